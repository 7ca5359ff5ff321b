#include "csvreader.h"

#include "install/adminerror.h"
#include "platform/config/textfile.h"

#include <QFile>
#include <QStringDecoder>

namespace ravk::admin
{

namespace
{

// Fields whose text is not valid in the file's encoding are reported one by one up to this many;
// a file in the wrong encoding would otherwise give a message for every line.
constexpr int kMaxEncodingProblems = 10;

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
        if (m_encoding == CsvEncoding::Windows1251) {
            bool ok = true;
            text = ravk::decodeCp1251(bytes, &ok);
            return ok;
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

std::optional<CsvEncoding> csvEncodingFromName(const QString& name)
{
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
    bool first = true;

    auto endField = [&] {
        QString text;
        if (!decoder.decode(field, text)) {
            if (++badFields <= kMaxEncodingProblems) {
                table.problems.push_back(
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
        if (!fieldStarted) {
            recordLine = line;
            fieldLine = line;
            recordStart = i;
            fieldStarted = true;
        } else if (i - recordStart > kMaxCsvRecordBytes) {
            table.problems.push_back(
                {recordLine, QStringLiteral("запись длиннее %1 МБ и не кончается (не закрыта "
                                            "кавычка или это не файл CSV); чтение остановлено")
                                 .arg(kMaxCsvRecordBytes >> 20)});
            return table;
        }
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && bytes.at(i + 1) == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        switch (c) {
        case '"':
            // A quote opens a quoted section; text around it is kept as it stands.
            quoted = true;
            quoteLine = line;
            break;
        case ',':
            endField();
            break;
        case '\r':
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
    if (quoted)
        table.problems.push_back({quoteLine, QStringLiteral("не закрыта кавычка поля")});
    if (fieldStarted)
        endRecord();
    if (badFields > kMaxEncodingProblems) {
        table.problems.push_back({line, QStringLiteral("еще полей не в кодировке %2: %1")
                                            .arg(badFields - kMaxEncodingProblems)
                                            .arg(decoder.encodingName())});
    }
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

CsvEncoding guessCsvEncoding(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return utf8.hasError() ? CsvEncoding::Windows1251 : CsvEncoding::Utf8;
}

QString csvEncodingName(CsvEncoding encoding)
{
    return encoding == CsvEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251");
}

} // namespace ravk::admin
