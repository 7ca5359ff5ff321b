/*
 * Backs the names panel: fill copies the working list and records which of its rows are listed,
 * and each listed code gives two model lines, the even code line and the odd name line, built only
 * when asked for. A map from code to entry is built on first lookup, answers codeLine, and is
 * dropped on every fill or removal. quickNamesCount sizes the quick mode's fill.
 */
#include "namesmodel.h"

#include <QBrush>
#include <QColor>
#include <cmath>

namespace ravk
{

int quickNamesCount(int clientHeight, int lineHeight, int currentRow, int rowCount)
{
    if (lineHeight <= 0 || rowCount <= 0)
        return 0;
    // With the default rounding mode a half rounds to even: a height of 90 over a line of 20 is
    // 4.5, giving 4 lines and so 2 codes.
    const int lines =
        static_cast<int>(std::nearbyint(static_cast<double>(clientHeight) / lineHeight));
    const int codes = lines / 2;
    // A negative current row counts from 0: with 10 rows and current row 7, at most 3 codes are
    // shown.
    const int remaining = rowCount - std::max(currentRow, 0);
    return std::max(0, std::min(codes, remaining));
}

NamesModel::NamesModel(QObject* parent) : QAbstractListModel(parent) {}

void NamesModel::fill(const RecordSet& rows, int first, int count,
                      const std::function<void(int percent)>& progress)
{
    beginResetModel();
    m_rows = rows.clone();
    m_codeColumn = std::max(0, m_rows.columnIndex(QStringLiteral("K_O_D")));
    m_nameColumn = m_rows.columnIndex(QStringLiteral("INTERPRET"));
    m_entries.clear();
    const int last = std::min(first + std::max(count, 0), m_rows.recordCount());
    if (first >= 0 && first < last) {
        const qint64 n = last - first;
        m_entries.reserve(static_cast<size_t>(n));
        int shown = -1;
        for (int r = first; r < last; ++r) {
            m_entries.push_back(r);
            if (!progress)
                continue;
            // The share after this code, told when it changes: a long list tells each percent
            // once, not once per code.
            const int percent = static_cast<int>((r - first + 1) * 100LL / n);
            if (percent != shown) {
                shown = percent;
                progress(percent);
            }
        }
    }
    m_entryOfCode.clear();
    m_indexed = false;
    endResetModel();
}

void NamesModel::clear()
{
    fill(RecordSet(), 0, 0);
}

int NamesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lineCount();
}

QString NamesModel::codeOf(int entry) const
{
    return m_rows.textAt(m_entries[static_cast<size_t>(entry)], m_codeColumn);
}

QString NamesModel::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    const int entry = line / 2;
    if (line % 2 == 0)
        return codeLinePrefix() + codeOf(entry);
    QString name = m_rows.textAt(m_entries[static_cast<size_t>(entry)], m_nameColumn);
    // A name spanning several lines stays on its one panel line: line breaks become spaces and
    // carriage returns are dropped.
    name.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return nameLinePrefix() + name;
}

QVariant NamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return lineText(index.row());
    case Qt::ForegroundRole:
        if (index.row() % 2 == 0)
            return QBrush(QColor(Qt::red));
        return QVariant();
    case CodeLineRole:
        return index.row() % 2 == 0;
    default:
        return QVariant();
    }
}

void NamesModel::indexCodes() const
{
    if (m_indexed)
        return;
    m_entryOfCode.clear();
    m_entryOfCode.reserve(m_entries.size());
    // emplace keeps the first entry of a code listed twice, so codeLine finds that code's first
    // occurrence.
    for (int e = 0; e < static_cast<int>(m_entries.size()); ++e)
        m_entryOfCode.emplace(codeOf(e), e);
    m_indexed = true;
}

int NamesModel::codeLine(const QString& code) const
{
    indexCodes();
    const auto it = m_entryOfCode.find(code);
    return it == m_entryOfCode.end() ? -1 : it->second * 2;
}

void NamesModel::removeCode(const QString& deleted, const QString& current)
{
    const int a = codeLine(deleted);
    if (a < 0)
        return;
    int b = codeLine(current);
    if (b < a)
        b = lineCount();
    if (b <= a)
        return;
    beginRemoveRows(QModelIndex(), a, b - 1);
    m_entries.erase(m_entries.begin() + a / 2, m_entries.begin() + b / 2);
    m_indexed = false;
    endRemoveRows();
}

QString NamesModel::text() const
{
    QString out;
    for (int l = 0; l < lineCount(); ++l) {
        if (l > 0)
            out += QLatin1Char('\n');
        out += lineText(l);
    }
    return out;
}

} // namespace ravk
