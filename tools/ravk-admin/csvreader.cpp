#include "csvreader.h"

#include "adminerror.h"

#include <QFile>

namespace ravk::admin
{

CsvTable parseCsv(const QByteArray& bytes)
{
    CsvTable table;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    QStringList record;
    QByteArray field;
    bool quoted = false;       // inside a quoted field
    bool fieldStarted = false; // the current record has at least one character or separator
    int line = 1;
    int recordLine = 1;
    bool first = true;

    auto endField = [&] {
        record << QString::fromUtf8(field);
        field.clear();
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

    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data.at(i);
        if (!fieldStarted) {
            recordLine = line;
            fieldStarted = true;
        }
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && data.at(i + 1) == '"') {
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
            break;
        case ',':
            endField();
            break;
        case '\r':
            if (i + 1 < n && data.at(i + 1) == '\n')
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
    if (fieldStarted)
        endRecord();
    return table;
}

CsvTable readCsvFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
    return parseCsv(file.readAll());
}

} // namespace ravk::admin
