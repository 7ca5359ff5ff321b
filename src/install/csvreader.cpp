#include "csvreader.h"

#include "install/adminerror.h"
#include "platform/config/textfile.h"

#include <QFile>
#include <QStringDecoder>
#include <iterator>

namespace ravk::admin
{

namespace
{

// Fields whose text is not valid in the file's encoding are reported one by one up to this many;
// a file in the wrong encoding would otherwise give a message for every line.
constexpr int kMaxEncodingProblems = 10;

// CP866 upper half, 0x80..0xFF: Cyrillic letters, box drawing, a few signs; every byte is a
// character. Qt 6 core knows no such code page, so the table is kept here.
const char16_t kCp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// How often each Russian letter, а to я, occurs in running text, per thousand letters (ё counted
// apart, at the end). Used only to tell which code page makes a text Russian.
const int kLetterFrequency[33] = {80, 16, 45, 17,  30, 85, 9,  16, 74, 12, 35,
                                  44, 32, 67, 110, 28, 47, 55, 63, 26, 3,  10,
                                  5,  14, 7,  4,   1,  19, 17, 3,  6,  20, 1};

int letterFrequency(char16_t c)
{
    if (c >= 0x0410 && c <= 0x042F)
        c = static_cast<char16_t>(c + 0x20);
    if (c >= 0x0430 && c <= 0x044F)
        return kLetterFrequency[c - 0x0430];
    if (c == 0x0401 || c == 0x0451)
        return kLetterFrequency[32];
    return 0;
}

// The length of the head of `bytes` that ends on a whole UTF-8 character.
qsizetype wholeUtf8Prefix(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype start = n;
    // A character is at most four bytes: find where the last one starts.
    for (int back = 1; back <= 4 && n - back >= 0; ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(n - back));
        if ((b & 0xC0) != 0x80) {
            start = n - back;
            break;
        }
    }
    if (start == n)
        return n;
    const auto lead = static_cast<unsigned char>(bytes.at(start));
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start + length > n ? start : n;
}

// Decodes the fields of one file and keeps count of those that are not valid text.
class FieldDecoder
{
  public:
    explicit FieldDecoder(CsvEncoding encoding)
        : m_encoding(encoding), m_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
    {
    }

    // The text of `bytes`; false when they are not valid in the encoding.
    bool decode(const QByteArray& bytes, QString& text)
    {
        switch (m_encoding) {
        case CsvEncoding::Windows1251: {
            bool ok = true;
            text = ravk::decodeCp1251(bytes, &ok);
            return ok;
        }
        case CsvEncoding::Cp866:
            text = decodeCp866(bytes);
            return true;
        case CsvEncoding::Utf8:
            break;
        }
        text = m_utf8.decode(bytes);
        if (!m_utf8.hasError())
            return true;
        m_utf8.resetState();
        return false;
    }

    QString encodingName() const { return csvEncodingName(m_encoding); }

  private:
    CsvEncoding m_encoding;
    QStringDecoder m_utf8;
};

} // namespace

QString decodeCp866(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : kCp866High[b - 0x80]);
    }
    return out;
}

std::optional<CsvEncoding> csvEncodingFromName(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return CsvEncoding::Utf8;
    if (n == QLatin1String("windows-1251") || n == QLatin1String("cp1251"))
        return CsvEncoding::Windows1251;
    if (n == QLatin1String("cp866") || n == QLatin1String("ibm866"))
        return CsvEncoding::Cp866;
    return std::nullopt;
}

CsvRecords parseCsvRecords(const QByteArray& bytes, const CsvDialect& dialect, bool partial)
{
    CsvRecords out;
    const CsvEncoding encoding = dialect.encoding;
    const char separator = dialect.separator;
    const qsizetype start =
        encoding == CsvEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    FieldDecoder decoder(encoding);
    int badFields = 0;

    QStringList record;
    QByteArray field;
    bool quoted = false;       // inside a quoted field
    bool fieldStarted = false; // the current record has at least one character or separator
    int line = 1;
    int recordLine = 1;
    int fieldLine = 1;
    int quoteLine = 1;
    qsizetype recordStart = start;

    auto endField = [&] {
        QString text;
        if (!decoder.decode(field, text)) {
            if (++badFields <= kMaxEncodingProblems) {
                out.problems.push_back(
                    {fieldLine, QStringLiteral("поле %1 — не текст в кодировке %2%3")
                                    .arg(record.size() + 1)
                                    .arg(decoder.encodingName(),
                                         encoding == CsvEncoding::Utf8
                                             ? QStringLiteral(" (если файл в кодировке "
                                                              "Windows-1251, укажите ее)")
                                             : QString())});
            }
        }
        record << text;
        field.clear();
        fieldLine = line;
    };
    auto endRecord = [&] {
        endField();
        out.records.push_back(record);
        out.lines.push_back(recordLine);
        record.clear();
        fieldStarted = false;
    };

    const qsizetype n = bytes.size();
    for (qsizetype i = start; i < n; ++i) {
        const char c = bytes.at(i);
        if (!fieldStarted) {
            recordLine = line;
            fieldLine = line;
            recordStart = i;
            fieldStarted = true;
        } else if (i - recordStart > kMaxCsvRecordBytes) {
            out.problems.push_back(
                {recordLine,
                 QStringLiteral("запись длиннее %1 МБ (не закрыта кавычка, слишком длинное поле "
                                "или это не файл CSV); чтение остановлено")
                     .arg(kMaxCsvRecordBytes >> 20)});
            return out;
        }
        // A CR ends a line unless an LF follows, which then ends it.
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 >= n || bytes.at(i + 1) != '\n'));
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && bytes.at(i + 1) == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (lineEnd)
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
        } else if (c == '"') {
            // A quote opens a quoted section; text around it is kept as it stands.
            quoted = true;
            quoteLine = line;
        } else if (lineEnd) {
            ++line;
            endRecord();
        } else if (c != '\r') { // the CR of a CRLF
            field += c;
        }
    }
    if (partial)
        return out; // the record cut at the end of the head is left out: only whole ones count

    if (quoted)
        out.problems.push_back({quoteLine, QStringLiteral("не закрыта кавычка поля")});
    if (fieldStarted)
        endRecord();
    if (badFields > kMaxEncodingProblems) {
        out.problems.push_back({line, QStringLiteral("еще полей не в кодировке %2: %1")
                                          .arg(badFields - kMaxEncodingProblems)
                                          .arg(decoder.encodingName())});
    }
    return out;
}

CsvTable parseCsv(const QByteArray& bytes, CsvEncoding encoding, char separator)
{
    CsvRecords records = parseCsvRecords(bytes, CsvDialect{separator, encoding});
    CsvTable table;
    table.problems = std::move(records.problems);
    if (records.records.empty())
        return table;
    table.header = std::move(records.records.front());
    table.records.assign(std::make_move_iterator(records.records.begin() + 1),
                         std::make_move_iterator(records.records.end()));
    table.lines.assign(records.lines.begin() + 1, records.lines.end());
    return table;
}

CsvTable readCsvFile(const QString& path, CsvEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AdminError(
            QStringLiteral("%1: не удается прочитать файл: %2").arg(path, file.errorString()));
    CsvTable table = parseCsv(file.readAll(), encoding);
    if (!table.problems.empty()) {
        std::vector<Violation> problems;
        for (const CsvProblem& p : table.problems)
            problems.push_back({path, p.line, p.reason});
        throw AdminError(std::move(problems));
    }
    return table;
}

CsvEncoding guessCsvEncoding(const QByteArray& bytes, bool partial)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return CsvEncoding::Utf8;
    const QByteArrayView checked =
        partial ? QByteArrayView(bytes).first(wholeUtf8Prefix(bytes)) : QByteArrayView(bytes);
    if (checked.isValidUtf8())
        return CsvEncoding::Utf8;
    // Each byte of the upper half read in both code pages; the reading that makes more of them
    // common Russian letters is the file's.
    long cp1251 = 0;
    long cp866 = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            continue;
        char16_t windows = 0;
        if (b >= 0xC0)
            windows = static_cast<char16_t>(0x0410 + (b - 0xC0));
        else if (b == 0xA8 || b == 0xB8)
            windows = b == 0xA8 ? 0x0401 : 0x0451;
        cp1251 += letterFrequency(windows);
        cp866 += letterFrequency(kCp866High[b - 0x80]);
    }
    return cp866 > cp1251 ? CsvEncoding::Cp866 : CsvEncoding::Windows1251;
}

QString csvEncodingName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Windows1251:
        return QStringLiteral("Windows-1251");
    case CsvEncoding::Cp866:
        return QStringLiteral("CP866");
    case CsvEncoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

} // namespace ravk::admin
