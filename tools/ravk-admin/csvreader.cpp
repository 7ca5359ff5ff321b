/*
 * Turns the bytes of a CSV file into a header and records of text, remembering the line each
 * record starts on and collecting problems with their lines. parseCsv walks the bytes once as a
 * small state machine, collecting a field's raw bytes and decoding them only when the field ends,
 * through FieldDecoder, which handles UTF-8 with QStringDecoder and Windows-1251 with a lookup
 * table. readCsvFile reads a whole file and throws an AdminError listing every problem as
 * path:line: reason, so callers only ever see a clean table. csvEncodingFromName maps a user-given
 * name to an encoding.
 */
#include "csvreader.h"

#include "adminerror.h"

#include <QFile>
#include <QStringDecoder>

namespace ravk::admin
{

namespace
{

// Windows-1251, 0x80..0xFF; 0 marks the one byte (0x98) the code page leaves undefined.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Fields whose text is not valid in the file's encoding are reported one by one up to this many;
// a file in the wrong encoding would otherwise give a message for every line.
constexpr int kMaxEncodingProblems = 10;

// Decodes the fields of one file and keeps count of those that are not valid text.
class FieldDecoder
{
  public:
    // The stateless UTF-8 decoder decodes each field on its own, without carrying bytes from one
    // field into the next.
    explicit FieldDecoder(CsvEncoding encoding)
        : m_encoding(encoding), m_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
    {
    }

    // The text of `bytes`; false when they are not valid in the encoding.
    bool decode(const QByteArray& bytes, QString& text)
    {
        if (m_encoding == CsvEncoding::Windows1251)
            return decodeCp1251(bytes, text);
        text = m_utf8.decode(bytes);
        if (!m_utf8.hasError())
            return true;
        // Clears the error, so hasError for the next field reflects only that field.
        m_utf8.resetState();
        return false;
    }

    QString encodingName() const
    {
        return m_encoding == CsvEncoding::Utf8 ? QStringLiteral("UTF-8")
                                               : QStringLiteral("Windows-1251");
    }

  private:
    // Every byte gives exactly one UTF-16 unit, so the text is sized to the byte count and filled
    // in place. Bytes below 0x80 map to themselves; a table entry of 0 marks the undefined byte,
    // which becomes U+FFFD and fails the field, while a zero byte itself stays U+0000 and passes.
    static bool decodeCp1251(const QByteArray& bytes, QString& text)
    {
        text.resize(bytes.size());
        QChar* out = text.data();
        bool ok = true;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            char16_t u = b < 0x80 ? char16_t(b) : kCp1251High[b - 0x80];
            if (u == 0 && b != 0) {
                ok = false;
                u = 0xFFFD;
            }
            *out++ = QChar(u);
        }
        return ok;
    }

    CsvEncoding m_encoding;
    QStringDecoder m_utf8;
};

} // namespace

std::optional<CsvEncoding> csvEncodingFromName(const QString& name)
{
    // The match ignores case, so "UTF8" and "CP1251" are accepted; any other name gives nullopt.
    const QString n = name.toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return CsvEncoding::Utf8;
    if (n == QLatin1String("windows-1251") || n == QLatin1String("cp1251"))
        return CsvEncoding::Windows1251;
    return std::nullopt;
}

CsvTable parseCsv(const QByteArray& bytes, CsvEncoding encoding)
{
    CsvTable table;
    // A UTF-8 byte order mark is skipped; with Windows-1251 the same bytes are kept as text.
    const qsizetype start =
        encoding == CsvEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    FieldDecoder decoder(encoding);
    // Counts every field that fails to decode; only the first kMaxEncodingProblems are reported
    // one by one.
    int badFields = 0;

    QStringList record;
    QByteArray field;
    bool quoted = false;       // inside a quoted field
    bool fieldStarted = false; // the current record has at least one character or separator
    // line counts the newlines read so far, quoted ones included; recordLine, fieldLine and
    // quoteLine hold where the current record, field and quoted section began.
    int line = 1;
    int recordLine = 1;
    int fieldLine = 1;
    int quoteLine = 1;
    // Byte offset where the current record began, for the length limit.
    qsizetype recordStart = start;
    // The first record read becomes the header, not a data record.
    bool first = true;

    // Decodes the collected bytes, reports a failure with the field's 1-based number
    // (record.size() + 1), and appends the text even when it failed.
    auto endField = [&] {
        QString text;
        if (!decoder.decode(field, text)) {
            if (++badFields <= kMaxEncodingProblems) {
                table.problems.push_back(
                    {fieldLine, QStringLiteral("field %1 is not valid %2 text%3")
                                    .arg(record.size() + 1)
                                    .arg(decoder.encodingName(),
                                         encoding == CsvEncoding::Utf8
                                             ? QStringLiteral(" (for a file in Windows-1251, "
                                                              "give --encoding windows-1251)")
                                             : QString())});
            }
        }
        record << text;
        field.clear();
        fieldLine = line;
    };
    // The header gets no entry in lines, so lines[i] always pairs with records[i].
    auto endRecord = [&] {
        endField();
        if (first) {
            table.header = record;
            first = false;
        } else {
            table.records.push_back(record);
            table.lines.push_back(recordLine);
        }
        record.clear();
        fieldStarted = false;
    };

    const qsizetype n = bytes.size();
    for (qsizetype i = start; i < n; ++i) {
        const char c = bytes.at(i);
        // The first byte of a record marks where it starts; a record that then grows past
        // kMaxCsvRecordBytes stops reading and the table parsed so far is returned without the
        // unfinished record.
        if (!fieldStarted) {
            recordLine = line;
            fieldLine = line;
            recordStart = i;
            fieldStarted = true;
        } else if (i - recordStart > kMaxCsvRecordBytes) {
            table.problems.push_back(
                {recordLine, QStringLiteral("the record is longer than %1 MB and has no end (a "
                                            "quote not closed, or not a CSV file); reading stopped")
                                 .arg(kMaxCsvRecordBytes >> 20)});
            return table;
        }
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote gives one quote and ++i skips its second half; a
                // single quote closes the section.
                if (i + 1 < n && bytes.at(i + 1) == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A newline inside quotes stays in the field and counts a line but does not end
                // the record.
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        switch (c) {
        // Quotes may open mid-field: ab"c,d"e reads a and b, quotes c,d with its comma kept, then
        // e, giving the single field abc,de.
        case '"':
            // A quote opens a quoted section; text around it is kept as it stands.
            quoted = true;
            quoteLine = line;
            break;
        case ',':
            endField();
            break;
        case '\r':
            // A CR right before an LF is dropped so CRLF ends a record just as LF does; a lone CR
            // is kept in the field.
            if (i + 1 < n && bytes.at(i + 1) == '\n')
                break; // the LF ends the record
            field += c;
            break;
        case '\n':
            ++line;
            endRecord();
            break;
        default:
            field += c;
            break;
        }
    }
    // An unclosed quote is reported at the line where it opened; the rest of the file was read
    // into that field.
    if (quoted)
        table.problems.push_back({quoteLine, QStringLiteral("a quoted field is not closed")});
    // Ends a last record that has no newline; a file ending in a newline adds no empty record,
    // since fieldStarted is false then.
    if (fieldStarted)
        endRecord();
    // With kMaxEncodingProblems at 10, 25 bad fields give ten messages and then "15 more fields".
    if (badFields > kMaxEncodingProblems) {
        table.problems.push_back({line, QStringLiteral("%1 more fields are not valid %2 text")
                                            .arg(badFields - kMaxEncodingProblems)
                                            .arg(decoder.encodingName())});
    }
    return table;
}

CsvTable readCsvFile(const QString& path, CsvEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
    // The whole file is read into memory; any problem, even one encoding message, turns the read
    // into an exception carrying all the messages.
    CsvTable table = parseCsv(file.readAll(), encoding);
    if (!table.problems.empty()) {
        QStringList messages;
        for (const CsvProblem& p : table.problems)
            messages << QStringLiteral("%1:%2: %3").arg(path).arg(p.line).arg(p.reason);
        throw AdminError(messages);
    }
    return table;
}

} // namespace ravk::admin
