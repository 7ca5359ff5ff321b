/*
 * Serves the catalogue rows held in one vector to the grid as a read-only table. setRows replaces
 * the vector and the kind inside a model reset and clears the indicator, so a row number kept from
 * before never marks a new row. The kind decides the column count and whether CodeNum has a title.
 * The vertical header shows a mark only at the row setIndicatorRow last received, and a changed
 * indicator repaints just the two header sections involved.
 */
#include "cataloguemodel.h"

#include "platform/utf8.h"

namespace ravk
{

CatalogueModel::CatalogueModel(QObject* parent) : QAbstractTableModel(parent) {}

void CatalogueModel::setRows(std::vector<CatalogueRow> rows, CatalogueKind kind)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_kind = kind;
    m_indicator = -1;
    endResetModel();
}

const CatalogueRow* CatalogueModel::rowAt(int row) const
{
    // An invalid current index gives row -1, which lands here as nullptr.
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &m_rows[static_cast<size_t>(row)];
}

void CatalogueModel::setIndicatorRow(int row)
{
    if (row == m_indicator)
        return;
    const int old = m_indicator;
    m_indicator = row;
    // Either number may lie outside the rows (-1 for none), so each is checked before its section
    // is signalled.
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

int CatalogueModel::columnWidth(int column, CatalogueKind kind)
{
    switch (column) {
    case NameColumn:
        return 82;
    case ExtColumn:
        return 38;
    case PathColumn:
        return 145;
    case CommentColumn:
        // Reports have no CodeNum column, so the comment column takes its width as well.
        return kind == CatalogueKind::List ? 183 : 234;
    case CodeNumColumn:
        return 50;
    default:
        // DateColumn and any other number get -1, and the window sizes them itself.
        return -1;
    }
}

int CatalogueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The number of codes means nothing for a report.
    return m_kind == CatalogueKind::List ? CodeNumColumn + 1 : CodeNumColumn;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const
{
    const CatalogueRow* r = rowAt(index.row());
    // Rejects the CodeNum column of a report, whose columnCount is 5.
    if (!r || index.column() >= columnCount())
        return QVariant();
    if (role == Qt::TextAlignmentRole && index.column() == CodeNumColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip gives the same text as the cell, so a cut path or comment can be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case NameColumn:
        return r->Name;
    case ExtColumn:
        return r->Ext;
    case PathColumn:
        return r->Path;
    case DateColumn:
        return r->CreateDate;
    case CommentColumn:
        return r->Comment;
    case CodeNumColumn:
        return QString::number(r->CodeNum);
    default:
        return QVariant();
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section == m_indicator ? u("\u25B6") : QString();
    switch (section) {
    case NameColumn:
        return u("Имя");
    case ExtColumn:
        return u("Расш.");
    case PathColumn:
        return u("Путь");
    case DateColumn:
        return u("Дата созд.");
    case CommentColumn:
        return u("Комментарий");
    case CodeNumColumn:
        // A report's sixth section has no title.
        return m_kind == CatalogueKind::List ? u("Кодов") : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace ravk
