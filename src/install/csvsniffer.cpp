#include "csvsniffer.h"

#include <QHash>

namespace ravk::admin
{

namespace
{

// Records looked at to tell the separator: enough to see past a title or a header, few enough
// that the guess stays cheap on a head of a few hundred kilobytes.
constexpr size_t kSniffedRecords = 200;

struct Fit {
    int fields = 0;   // the most common number of fields of a non-blank record
    double share = 0; // the share of non-blank records that have that many
};

Fit fitOf(const QByteArray& bytes, const CsvDialect& dialect, bool partial)
{
    const CsvRecords parsed = parseCsvRecords(bytes, dialect, partial);
    QHash<int, int> counts;
    int records = 0;
    for (size_t i = 0; i < parsed.records.size() && i < kSniffedRecords; ++i) {
        const QStringList& record = parsed.records[i];
        if (record.size() == 1 && record.front().trimmed().isEmpty())
            continue;
        ++records;
        ++counts[static_cast<int>(record.size())];
    }
    Fit fit;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() > fit.fields)) {
            most = it.value();
            fit.fields = it.key();
        }
    }
    fit.share = records > 0 ? double(most) / records : 0;
    return fit;
}

} // namespace

CsvDialect sniffCsvDialect(const QByteArray& bytes, bool partial,
                           std::optional<CsvEncoding> encoding, std::optional<char> separator)
{
    CsvDialect dialect;
    dialect.encoding = encoding ? *encoding : guessCsvEncoding(bytes, partial);
    if (separator) {
        dialect.separator = *separator;
        return dialect;
    }
    // Only the start of the file is looked at: the first records settle it.
    const QByteArray head = bytes.size() > (64 << 10) ? bytes.left(64 << 10) : bytes;
    const bool cut = partial || head.size() < bytes.size();
    double best = 0;
    for (const char candidate : kCsvSeparators) {
        const Fit fit = fitOf(head, CsvDialect{candidate, dialect.encoding}, cut);
        if (fit.fields >= 2 && fit.share > best) {
            best = fit.share;
            dialect.separator = candidate;
        }
    }
    return dialect;
}

QString csvSeparatorName(char separator)
{
    switch (separator) {
    case ';':
        return QStringLiteral("точка с запятой");
    case ',':
        return QStringLiteral("запятая");
    case '\t':
        return QStringLiteral("табуляция");
    case '|':
        return QStringLiteral("вертикальная черта");
    default:
        return QStringLiteral("«%1»").arg(QLatin1Char(separator));
    }
}

std::optional<char> csvSeparatorFromName(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("tab") || n == QLatin1String("\\t") || n == QLatin1String("\t"))
        return '\t';
    if (n.size() == 1) {
        for (const char c : kCsvSeparators) {
            if (n.at(0) == QLatin1Char(c))
                return c;
        }
    }
    return std::nullopt;
}

} // namespace ravk::admin
