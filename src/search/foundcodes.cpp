/*
 * Serves the rows of a search as a one-column list model: each row's text is the code read from
 * one column of the kept RecordSet, and the same rows give the longest code and the code set text.
 * After clear the model holds an empty RecordSet, so every count and lookup then sees zero rows.
 */
#include "foundcodes.h"

#include "worklist/codeset.h"

namespace ravk
{

FoundCodesModel::FoundCodesModel(QObject* parent) : QAbstractListModel(parent) {}

int FoundCodesModel::rowCount(const QModelIndex& parent) const
{
    // A list model has no children, so a valid parent always gets zero rows.
    return parent.isValid() ? 0 : m_rows.recordCount();
}

QVariant FoundCodesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.recordCount())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return codeAt(index.row());
    return QVariant();
}

void FoundCodesModel::setRows(const RecordSet& rows)
{
    beginResetModel();
    m_rows = rows;
    // A negative index from columnIndex falls back to column 0, the first column.
    m_codeColumn = std::max(0, rows.columnIndex(QStringLiteral("K_O_D")));
    endResetModel();
}

void FoundCodesModel::clear()
{
    setRows(RecordSet());
}

QString FoundCodesModel::codeAt(int row) const
{
    return m_rows.textAt(row, m_codeColumn);
}

QString FoundCodesModel::longestCode() const
{
    int best = -1;
    qsizetype length = -1;
    for (int r = 0; r < m_rows.recordCount(); ++r) {
        const QStringView code = m_rows.textView(r, m_codeColumn);
        // An empty view stands for a cell without string text (a number, for one), so its length
        // is taken from the converted text codeAt gives.
        const qsizetype n = code.isEmpty() ? codeAt(r).size() : code.size();
        if (n > length) {
            length = n;
            best = r;
        }
    }
    return best < 0 ? QString() : codeAt(best);
}

QString FoundCodesModel::BuildFoundSet() const
{
    CodeSetBuilder set;
    const int n = m_rows.recordCount();
    // About sixteen characters reserved per code: 100 rows reserve 1600.
    set.reserve(static_cast<qsizetype>(n) * 16);
    for (int r = 0; r < n; ++r) {
        const QStringView code = m_rows.textView(r, m_codeColumn);
        if (!code.isEmpty())
            set.append(code);
        else
            set.append(codeAt(r)); // a code the engine gave as a number
    }
    return set.take();
}

} // namespace ravk
