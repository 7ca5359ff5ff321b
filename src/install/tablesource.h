#pragma once

#include "install/adminerror.h"
#include "install/csvreader.h"
#include "install/inputfile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ravk::admin
{

// The kinds of table file a publisher gives out.
enum class TableFormat { Csv, Xlsx };

// One row of a table: its cells, and where it is in the file for messages (the line of a CSV
// file on which the record starts, the row number of a sheet).
struct TableRow {
    int line = 0;
    QStringList cells;
};

// How to read a table file; what is not given is told from the file.
struct TableReadOptions {
    std::optional<CsvEncoding> encoding; // CSV
    std::optional<char> separator;       // CSV
    QString sheet;                       // .xlsx: empty for the first sheet
    qint64 maxFileBytes = kMaxInputFileBytes;
};

// The part of a file a preview reads: enough for the first hundreds of rows of any classifier,
// little enough to read at once whatever the size of the file.
inline constexpr qint64 kTablePreviewBytes = 256 << 10;

// A cell longer than this (in characters) is not a classifier's text: a broken file.
inline constexpr qsizetype kMaxTableCellChars = 1 << 20;

// The rows of a table file and how it was read. CSV is read here; an .xlsx workbook is read by
// the workbook reader, which gives the names of its sheets and the rows of one sheet with their
// row numbers (readXlsxTable in tablesource.cpp is where it goes).
struct TableSource {
    QString path;
    TableFormat format = TableFormat::Csv;
    CsvDialect dialect;            // CSV: the separator and encoding used
    bool encodingGuessed = false;  // CSV: told from the bytes, not given
    bool separatorGuessed = false; // CSV: told from the first records, not given
    QStringList sheets;            // .xlsx: every sheet of the workbook
    QString sheet;                 // .xlsx: the sheet read
    std::vector<TableRow> rows;
    bool whole = true;               // the rows are all the file holds
    qint64 fileSize = 0;             // the file's size in bytes
    std::vector<Violation> problems; // faults found in the part read, each with its line

    // How the file was read, for people: "CSV, разделитель: точка с запятой, кодировка
    // Windows-1251 (определено по файлу)".
    QString description() const;

    // The whole table. Throws AdminError naming the file: a file that is not a regular file, too
    // large, neither CSV nor .xlsx, and every fault of its text (bytes not valid in the encoding,
    // a quote never closed, a cell over kMaxTableCellChars) with its line.
    static TableSource read(const QString& path, const TableReadOptions& options = {});

    // The first rows, from at most kTablePreviewBytes of the file: what a preview shows and what
    // the encoding, the separator and the columns are guessed from. Faults found are kept in
    // `problems` instead of being thrown; a file that cannot be read as a table at all still
    // throws.
    static TableSource readHead(const QString& path, const TableReadOptions& options = {});
};

} // namespace ravk::admin
