#pragma once

#include "catalog/catalogue.h"

#include <QAbstractTableModel>
#include <vector>

namespace ravk
{

// The rows of the catalogue window's grid: the catalogue rows of one classifier and kind, read
// only. The columns are Name, Ext, Path, CreateDate and Comment, and for lists CodeNum as well.
// The vertical header marks the current row (the row indicator).
class CatalogueModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum Column { NameColumn, ExtColumn, PathColumn, DateColumn, CommentColumn, CodeNumColumn };

    explicit CatalogueModel(QObject* parent = nullptr);

    void setRows(std::vector<CatalogueRow> rows, CatalogueKind kind);
    const std::vector<CatalogueRow>& rows() const { return m_rows; }
    CatalogueKind kind() const { return m_kind; }
    // The row at `row`, or nullptr outside the rows.
    const CatalogueRow* rowAt(int row) const;

    // The row the indicator points at; -1 for none.
    void setIndicatorRow(int row);

    // The width of a column in pixels for a kind of catalogue; -1 for the view's default.
    static int columnWidth(int column, CatalogueKind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<CatalogueRow> m_rows;
    CatalogueKind m_kind = CatalogueKind::List;
    int m_indicator = -1;
};

} // namespace ravk
