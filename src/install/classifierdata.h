#pragma once

#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/progress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ravk
{
class Database;
}

namespace ravk::admin
{

// A side table of a classifier: its key column first, then its text columns.
struct SideTableData {
    QString name;
    QStringList columns;
    std::vector<QStringList> rows;
    QString sourceFile;         // where the rows came from, for messages; empty: "<name>.csv"
    std::vector<int> lines;     // line of each row in that file; empty: row i is on line i + 2
    bool sourceMissing = false; // there was no file: the table is written empty
};

// The columns a side table gets when it has no file: its key column, then the text columns the
// program reads by position (the unit; the handbook issue; the category; the occupation code and
// its name).
QStringList sideTableColumns(const SideTable& side);

// Where a classifier database's data came from, as the import records it in the database (a table
// of the installer's own, RAVK_IMPORT, which the program's statements never touch) and the
// installation copies it beside the classifier's "Path".
struct ImportRecord {
    QString source;  // the folder the CSV files were read from
    QString date;    // the day of the import, yyyy-MM-dd
    QString edition; // the label the user gave the data, by default the folder's name

    bool isEmpty() const { return source.isEmpty() && date.isEmpty() && edition.isEmpty(); }
};

// The contents of one classifier database. The main table's columns are K_O_D, NUM_UR, REL_KOD,
// INTERPRET, then the classifier's text columns; every value is held as text, as read from CSV.
struct ClassifierData {
    QString table;
    QStringList columns;
    std::vector<QStringList> rows;
    std::vector<SideTableData> sideTables;
    QString sourceFile;
    std::vector<int> lines;
    std::optional<ImportRecord> origin; // written into the database when set
};

// Checks the rules the program relies on: column names are present, distinct and printable, the
// code is the first column, one row per code, levels are integers from 1 to 9, every parent named
// exists and stands above its child, level-1 codes have no parent, no code holds a single quote, a
// comma or a control character (a code set lists codes in quotes separated by commas), every row
// has as many fields as its header. Every violation is reported, in file order.
std::vector<Violation> validateClassifierData(const ClassifierData& data);

// How a classifier database file is laid out. An encrypted file must be opened with the page
// size it was written with, so the installer records it beside the file's path.
struct FileLayout {
    int pageSize = 1024;    // bytes; 0: the engine's default (for plain files)
    bool clustered = false; // the main table is stored in code order (WITHOUT ROWID, K_O_D key)
    bool tuned = false;     // rows inserted in code order, ANALYZE and VACUUM at the end

    // What the installer writes: measured on a 300,000-code classifier, see the README.
    static FileLayout standard() { return {kStandardPageSize, true, true}; }
    // The layout of files written before page sizes were chosen: 1 KB pages, rows as given.
    static FileLayout legacy() { return {}; }
    // A plain database with the engine's default settings, for comparisons.
    static FileLayout engineDefault() { return {0, false, false}; }

    static constexpr int kStandardPageSize = 16384;
};

// Writes the classifier database to `outputPath`: built in a temporary file beside it and moved
// into place only when complete, so a failure never leaves a half-written database behind.
// A non-empty key encrypts the file. The three-argument form writes the legacy layout, for callers
// that open the file again without the recorded page size. `progress` hears how far the writing
// is, from 0 to 100. Throws AdminError or DatabaseError.
void writeClassifierDatabase(const ClassifierData& data, const QString& outputPath,
                             const QByteArray& key, const FileLayout& layout,
                             const Progress& progress = {});
void writeClassifierDatabase(const ClassifierData& data, const QString& outputPath,
                             const QByteArray& key);

// The import record of an open classifier database; nothing for a database written without one.
std::optional<ImportRecord> readImportRecord(const Database& db);

} // namespace ravk::admin
