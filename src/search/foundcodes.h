#pragma once

#include "platform/db/recordset.h"

#include <QAbstractListModel>
#include <QString>

namespace ravk
{

// The result list of the context search: the codes found, in the order of the search query. It
// keeps the query's rows as they came (no copy per code), so that a result of a hundred thousand
// codes is shown at once by a view that asks only for the codes it paints.
class FoundCodesModel : public QAbstractListModel
{
    Q_OBJECT

  public:
    explicit FoundCodesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Takes the rows of a search; the code is their K_O_D column (the first when it has no such
    // name).
    void setRows(const RecordSet& rows);
    void clear();
    int count() const { return m_rows.recordCount(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QString codeAt(int row) const;
    // The longest code, by characters; a view sizes its columns by it.
    QString longestCode() const;

    // The codes as a code set text, in list order: "('a','b')", or empty when there are none.
    QString BuildFoundSet() const;

  private:
    RecordSet m_rows;
    int m_codeColumn = 0;
};

} // namespace ravk
