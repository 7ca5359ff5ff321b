#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ravk::admin
{

// The character encodings a CSV file may come in. Official data is often published in
// Windows-1251; the importer reads a file the way it is told (the installer window proposes the
// encoding guessed from the files, and the user sees it and can change it).
enum class CsvEncoding { Utf8, Windows1251 };

// "UTF-8" or "Windows-1251".
QString csvEncodingName(CsvEncoding encoding);

// UTF-8 when the bytes are valid UTF-8 (plain ASCII included), else Windows-1251, in which any
// byte is a character: Cyrillic text in Windows-1251 is practically never valid UTF-8.
CsvEncoding guessCsvEncoding(const QByteArray& bytes);

// "utf-8"/"utf8", "windows-1251"/"cp1251" (any case); nothing for another name.
std::optional<CsvEncoding> csvEncodingFromName(const QString& name);

// A fault of the file itself: bytes that are not text in its encoding, a quote never closed, a
// record that does not end.
struct CsvProblem {
    int line = 0;
    QString reason;
};

// A CSV file as read: the column names of the first row, then the data records, each with the
// line of the file on which it starts (the header is line 1), so that problems can be reported
// where the user will find them.
struct CsvTable {
    QStringList header;
    std::vector<QStringList> records;
    std::vector<int> lines;
    std::vector<CsvProblem> problems;
};

// A record longer than this has lost its end (a missing quote or line break, or not a CSV file).
inline constexpr qsizetype kMaxCsvRecordBytes = 1 << 20;

// Parses CSV text: comma separated, fields optionally enclosed in double quotes (a quoted field
// may hold commas, line breaks and doubled quotes), LF or CRLF line ends. In UTF-8 a leading byte
// order mark is skipped; a blank last line is not a record. Text that is not valid in the
// encoding is a problem, never replaced silently; so are a quote left open at the end and a record
// over kMaxCsvRecordBytes, which stops the parse.
CsvTable parseCsv(const QByteArray& bytes, CsvEncoding encoding = CsvEncoding::Utf8);

// Reads and parses a file; throws AdminError when it cannot be read or has problems (each with
// the file and its line).
CsvTable readCsvFile(const QString& path, CsvEncoding encoding = CsvEncoding::Utf8);

} // namespace ravk::admin
