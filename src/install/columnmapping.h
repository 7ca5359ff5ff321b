#pragma once

#include "install/tablesource.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ravk::admin
{

// Which column of a publisher's table holds what: the code, the name and each text column of the
// classifier (by the name textColumns() gives it). Columns count from 0; -1: none.
struct ColumnMapping {
    int code = -1;
    int name = -1;
    std::vector<std::pair<QString, int>> texts;

    // The column of a text column of the classifier; -1 when the table has none.
    int textColumn(const QString& column) const;

    // As the command line takes it, columns from 1: "code=1,name=2,GROUP_NAME=3".
    QString toString() const;

    // Reads "code=1,name=2,GROUP_NAME=3" (also "код=1,наименование=2"; text columns by their
    // names in any case) for classifier `classifier`. Throws AdminError saying what is wrong: an
    // unknown name, a column that is not a number from 1, a column given twice, no code or no
    // name.
    static ColumnMapping parse(const QString& text, int classifier);

    bool operator==(const ColumnMapping&) const = default;
};

// Where the data of a publisher's table is and what each column holds.
struct TableLayout {
    ColumnMapping columns;
    int headerRow = -1;   // the row (index into the rows) that names the columns; -1: none
    int firstDataRow = 0; // rows before it are the header and titles above it
};

// The rows a guess looks at: the first ones, as a preview shows them.
inline constexpr int kGuessedRows = 200;

// Guesses the layout of a table of classifier `classifier` from its first rows. The code column
// is the one whose cells most often hold codes as the publisher writes them (or section rows);
// the first row with a code starts the data, and the row above it, if any, is the header. The
// name column is the one the header calls so ("Наименование", "Name"), else the one with the
// longest texts among those filled in nearly every data row. The text columns are found by their
// header words ("Включает", "Исключает", "Примечание", GROUP_NAME ...), never by content.
// `given` replaces the guessed columns (the header is still found). Throws AdminError naming
// `file` when no column holds codes, or no column can be the name.
TableLayout guessTableLayout(const std::vector<TableRow>& rows, int classifier, const QString& file,
                             const ColumnMapping* given = nullptr);

} // namespace ravk::admin
