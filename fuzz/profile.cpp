// The settings-file reader: the in-memory document, the profile reader and the raw value reader
// on a file holding the input.
#include "platform/config/profile.h"

#include "platform/config/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace ravk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // A document written out and read again is the same document.
    const IniDocument document = IniDocument::parse(decodeText(bytes));
    const QString written = document.toText();
    if (IniDocument::parse(written).toText() != written)
        std::abort();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    // Every value the document holds, read through the profile reader from the file: the same
    // value, cut at the reader's limit; the raw reader gives it whole, and never more than
    // one line.
    const IniDocument loaded = IniDocument::load(path);
    QString section;
    int asked = 0;
    for (const QString& line : loaded.toText().split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = profile::readString(path, section, key);
        if (value != loaded.value(section, key).left(profile::kMaxReadLength))
            std::abort();
        const QString whole = ReadRawIniValue(path, section, key);
        if (whole.contains(QLatin1Char('\n')) || whole.contains(QLatin1Char('\r')) ||
            !whole.startsWith(value))
            std::abort();
        if (++asked == 8)
            break;
    }
    ReadRawIniValue(path, QStringLiteral("Work"), QStringLiteral("List"));
    return 0;
}
