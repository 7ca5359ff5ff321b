#pragma once

#include <QString>
#include <array>

namespace ravk
{

class Database;

// The content of the hierarchy grid: for the current code, the path from its level-1 grouping
// down to it, one row per level (row r = level r + 1), each row holding the level's title, the
// code and its name. The widget only draws what this holds.
//
// The path is kept between calls: moving to a sibling (same parent) reuses the rows above and
// runs no statement, so stepping through a list costs nothing for the path. A full walk costs at
// most level - 1 single-row lookups by key.
class HierarchyPath
{
  public:
    static constexpr int kRows = 9;
    enum Column { TitleColumn = 0, CodeColumn = 1, NameColumn = 2 };
    static constexpr int kColumns = 3;

    // Redraws the path for the code `code` of `table`, with its level, parent code (REL_KOD) and
    // name (INTERPRET). Level titles are rewritten on every call; a level outside 1 to 9 changes
    // nothing else. Lookups run on `db`; database errors propagate to the caller.
    void show(const Database& db, const QString& table, int classifier, const QString& code,
              int level, const QString& parent, const QString& name);

    // Writes the classifier's level titles into column 0 from row 0 on; rows past the last title
    // keep what they hold.
    void setLevelTitles(int classifier);

    // Empty text for a cell outside the table.
    QString cell(int row, int column) const;
    // The row whose texts the name viewer shows: the current code's row after show(), or the row
    // of a clicked name.
    int viewerRow() const { return m_viewerRow; }
    void setViewerRow(int row) { m_viewerRow = row; }
    // Rows of the grid: the number of levels of the classifier last shown (0 before any).
    int rowCount() const;

  private:
    using Row = std::array<QString, kColumns>;

    void clearRow(int row);
    void putCodeAndName(int row, const QString& code, const QString& name);

    std::array<Row, kRows> m_rows{};
    int m_viewerRow = 0;
    int m_classifier = -1;
};

} // namespace ravk
