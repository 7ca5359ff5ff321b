// The settings-file reader: the in-memory document, the profile reader and the raw value reader
// on a file holding the input.
#include "platform/profile.h"

#include "platform/textfile.h"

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
    const IniDocument loaded = IniDocument::load(path);
    int asked = 0;
    for (const QString& section : loaded.sectionNames()) {
        const QString key = section.isEmpty() ? QStringLiteral("List") : section.left(8);
        const QString value = profile::readString(path, section, key, QStringLiteral("-"));
        if (value.size() > profile::kMaxReadLength)
            std::abort();
        // A raw value is the rest of one line.
        const QString raw = ReadRawIniValue(path, key);
        if (raw.contains(QLatin1Char('\n')))
            std::abort();
        if (++asked == 4)
            break;
    }
    ReadRawIniValue(path, QStringLiteral("List"));
    return 0;
}
