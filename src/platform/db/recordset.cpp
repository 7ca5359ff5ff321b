/*
 * Holds a query result in memory as column names plus one row-major cell vector, shared read-only
 * through a shared_ptr, with a row count and cursor kept in each object. Copies and clones share
 * the same data and move their cursors on their own; subset() copies cells into new data. Every
 * out-of-range read returns a reference to one static null QVariant instead of failing.
 */
#include "platform/db/recordset.h"

namespace ravk
{

namespace
{
// at() hands out references to this for cells out of range, so it must outlive every caller.
const QVariant kNull;
}

RecordSet::RecordSet() : m_data(std::make_shared<const Data>()) {}

RecordSet::RecordSet(QStringList columns, std::vector<QVariant> cells)
{
    const auto cols = static_cast<size_t>(columns.size());
    // Rows are whole multiples of the column count, rounded down: 6 cells in 3 columns give 2
    // rows. A set without columns has no rows whatever its cells.
    m_rows = cols == 0 ? 0 : static_cast<int>(cells.size() / cols);
    m_data = std::make_shared<const Data>(Data{std::move(columns), std::move(cells)});
    m_pos = m_rows > 0 ? 0 : -1;
}

int RecordSet::columnIndex(const QString& name) const
{
    const QStringList& cols = m_data->columns;
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool RecordSet::moveTo(int row)
{
    if (row < 0 || row >= m_rows)
        return false;
    m_pos = row;
    return true;
}

bool RecordSet::locate(int column, const QString& value, Qt::CaseSensitivity cs)
{
    if (column < 0 || column >= columnCount())
        return false;
    for (int r = 0; r < m_rows; ++r) {
        if (at(r, column).toString().compare(value, cs) == 0) {
            m_pos = r;
            return true;
        }
    }
    return false;
}

QVariant RecordSet::value(const QString& column) const
{
    return value(columnIndex(column));
}

const QVariant& RecordSet::at(int row, int column) const
{
    const int cols = columnCount();
    if (row < 0 || row >= m_rows || column < 0 || column >= cols)
        return kNull;
    // Row-major index: row 2, column 1 of 3 columns is cell 2 * 3 + 1 = 7.
    return m_data->cells[static_cast<size_t>(row) * cols + column];
}

RecordSet RecordSet::clone() const
{
    RecordSet copy = *this;
    copy.m_pos = m_rows > 0 ? 0 : -1;
    return copy;
}

RecordSet RecordSet::subset(const std::vector<int>& rows) const
{
    const int cols = columnCount();
    std::vector<QVariant> cells;
    cells.reserve(rows.size() * static_cast<size_t>(cols));
    // A row index out of range copies null cells instead of being skipped, and a repeated index
    // repeats its row, so the result always has rows.size() rows.
    for (const int r : rows) {
        for (int c = 0; c < cols; ++c)
            cells.push_back(at(r, c));
    }
    return RecordSet(m_data->columns, std::move(cells));
}

} // namespace ravk
