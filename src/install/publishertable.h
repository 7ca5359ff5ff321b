#pragma once

#include "install/classifierdata.h"
#include "install/columnmapping.h"
#include "install/progress.h"
#include "install/tablesource.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ravk::admin
{

// How to read a classifier from the table its publisher gives out: what is not given is guessed
// from the file.
struct PublisherTableOptions {
    TableReadOptions read;                // encoding, separator, sheet, size bound
    std::optional<ColumnMapping> columns; // which column holds what
};

// What the installer window shows before an import: how the file reads, its first rows, and
// which column is taken for what. Made from a bounded part of the file (kTablePreviewBytes of a
// CSV file); still, it reads a file, so it belongs off the interface thread.
struct PublisherTablePreview {
    TableSource source;                // the dialect, the sheets, the first rows
    std::optional<TableLayout> layout; // guessed, or with the columns given
    QString layoutProblem;             // why there is no layout
    QStringList targets; // what a column can be: "code", "name", then the text columns
};

// Whether the classifier `table` has rules that place codes as publishers write them.
bool hasPublisherRules(const QString& table);

// The first rows of the table `path` of the classifier `table` (at most `maxRows`, and always
// through the first data row) and their guessed layout. Throws AdminError only when the file
// cannot be read as a table at all (a missing or irregular file, a binary file); a layout that
// cannot be guessed is said in layoutProblem, faults of the rows read in source.problems.
PublisherTablePreview previewPublisherTable(const QString& table, const QString& path,
                                            const PublisherTableOptions& options = {},
                                            int maxRows = 100);

// Reads the classifier `table` from its publisher's table `path`: the columns guessed (or
// given), the codes placed by the classifier's rules into the program's form with their levels
// and parents, the text columns in their places, the side tables empty. The result is what a
// folder of the project's CSV files would give; `description`, when given, receives how the file
// was read and laid out, for the report. Throws AdminError naming the file, with every row no rule
// places and its line.
ClassifierData readPublisherTable(const QString& table, const QString& path,
                                  const PublisherTableOptions& options = {},
                                  const Progress& progress = {}, QString* description = nullptr);

} // namespace ravk::admin
