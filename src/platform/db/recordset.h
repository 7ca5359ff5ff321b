#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace ravk
{

// A client-side result set: the column names and every row in memory, with a cursor. A bookmark
// is a row index. A clone shares the rows and has its own cursor. Cells hold a null, a qint64 or
// a QString.
class RecordSet
{
  public:
    using Bookmark = int;

    RecordSet();
    RecordSet(QStringList columns, std::vector<QVariant> cells);

    // --- shape
    const QStringList& columns() const { return m_data->columns; }
    int columnCount() const { return static_cast<int>(m_data->columns.size()); }
    // Index of a column by name, compared case-insensitively as the database engine does; -1.
    int columnIndex(const QString& name) const;
    int recordCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    // --- cursor (position -1 in an empty set, which is at its end from the start)
    int position() const { return m_pos; }
    bool atEnd() const { return m_pos < 0 || m_pos >= m_rows; }
    void first() { m_pos = m_rows > 0 ? 0 : -1; }
    void last() { m_pos = m_rows - 1; }
    void next()
    {
        if (m_pos < m_rows)
            ++m_pos;
    }
    void prior()
    {
        if (m_pos > 0)
            --m_pos;
    }
    // Moves to `row` when it is a valid row; returns whether it did.
    bool moveTo(int row);
    Bookmark bookmark() const { return m_pos; }
    bool gotoBookmark(Bookmark b) { return moveTo(b); }

    // Finds the first row whose `column` equals `value` and makes it current.
    bool locate(int column, const QString& value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // --- values of the current row
    const QVariant& value(int column) const { return at(m_pos, column); }
    QVariant value(const QString& column) const;
    QString text(int column) const { return value(column).toString(); }

    // --- values of any row
    const QVariant& at(int row, int column) const;
    QString textAt(int row, int column) const { return at(row, column).toString(); }
    // A text cell without a copy; empty for cells that do not hold text (null or numbers).
    QStringView textView(int row, int column) const
    {
        const QVariant& v = at(row, column);
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString*>(v.constData());
        return {};
    }

    RecordSet clone() const;
    // A record set of the given rows (indexes into this one, in the order given).
    RecordSet subset(const std::vector<int>& rows) const;

    // Two record sets with the same identity share their rows (one is a clone of the other).
    const void* identity() const { return m_data.get(); }

    // Raw access for writers of the snapshot format.
    const std::vector<QVariant>& cells() const { return m_data->cells; }

  private:
    struct Data {
        QStringList columns;
        std::vector<QVariant> cells; // row-major
    };
    std::shared_ptr<const Data> m_data;
    int m_rows = 0;
    int m_pos = -1;
};

} // namespace ravk
