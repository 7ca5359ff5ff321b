#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ravk::admin
{

// The character encodings a CSV file may come in. Official data is often published in
// Windows-1251, older files in CP866 (DOS); the importer reads a file the way it is told (the
// installer window proposes the encoding guessed from the files, and the user sees it and can
// change it).
enum class CsvEncoding { Utf8, Windows1251, Cp866 };

// "UTF-8", "Windows-1251" or "CP866".
QString csvEncodingName(CsvEncoding encoding);

// UTF-8 when the bytes are valid UTF-8 (plain ASCII included) or open with its byte order mark.
// Otherwise a single-byte Cyrillic code page, in which any byte is a character: Cyrillic text in
// them is practically never valid UTF-8. Windows-1251 and CP866 put the letters on different
// bytes, so the one whose reading gives the more frequent Russian letters wins (Windows-1251 on a
// tie). `partial`: the bytes are the head of a longer file, and a character cut at their end is
// no fault.
CsvEncoding guessCsvEncoding(const QByteArray& bytes, bool partial = false);

// "utf-8"/"utf8", "windows-1251"/"cp1251", "cp866"/"ibm866" (any case); nothing for another name.
std::optional<CsvEncoding> csvEncodingFromName(const QString& name);

// Bytes in a single-byte code page as text (UTF-8 is decoded field by field by the parser).
QString decodeCp866(const QByteArray& bytes);

// How a CSV file is written: the character between fields and the encoding.
struct CsvDialect {
    char separator = ',';
    CsvEncoding encoding = CsvEncoding::Utf8;
};

// A fault of the file itself: bytes that are not text in its encoding, a quote never closed, a
// record that does not end.
struct CsvProblem {
    int line = 0;
    QString reason;
};

// The records of a CSV file as read, none of them taken for a header, each with the line of the
// file on which it starts (from 1).
struct CsvRecords {
    std::vector<QStringList> records;
    std::vector<int> lines;
    std::vector<CsvProblem> problems;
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

// Parses CSV text: fields separated by the dialect's separator, optionally enclosed in double
// quotes (a quoted field may hold separators, line breaks and doubled quotes); LF, CRLF or CR
// alone end a line (files saved by old Macintosh programs end lines with CR only). In UTF-8 a
// leading byte order mark is skipped; a blank last line is not a record. Text that is not valid in
// the encoding is a problem, never replaced silently; so are a quote left open at the end and a
// record over kMaxCsvRecordBytes, which stops the parse. `partial`: the bytes are the head of a
// longer file; the record cut at their end is left out and an open quote there is no problem.
CsvRecords parseCsvRecords(const QByteArray& bytes, const CsvDialect& dialect,
                           bool partial = false);

// The same, with the first record taken as the column names.
CsvTable parseCsv(const QByteArray& bytes, CsvEncoding encoding = CsvEncoding::Utf8,
                  char separator = ',');

// Reads and parses a file; throws AdminError when it cannot be read or has problems (each with
// the file and its line).
CsvTable readCsvFile(const QString& path, CsvEncoding encoding = CsvEncoding::Utf8);

} // namespace ravk::admin
