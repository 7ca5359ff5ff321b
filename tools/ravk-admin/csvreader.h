#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace ravk::admin
{

// A CSV file as read: the column names of the first row, then the data records, each with the
// line of the file on which it starts (the header is line 1), so that problems can be reported
// where the user will find them.
struct CsvTable {
    QStringList header;
    std::vector<QStringList> records;
    std::vector<int> lines;
};

// Parses UTF-8 CSV text: comma separated, fields optionally enclosed in double quotes (a quoted
// field may hold commas, line breaks and doubled quotes), LF or CRLF line ends. A leading UTF-8
// byte order mark is skipped; a blank last line is not a record.
CsvTable parseCsv(const QByteArray& bytes);

// Reads and parses a file; throws AdminError when it cannot be read.
CsvTable readCsvFile(const QString& path);

} // namespace ravk::admin
