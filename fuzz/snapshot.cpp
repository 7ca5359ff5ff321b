// The snapshot reader. An input whose first byte is odd is wrapped into a file with the right
// mark and checksum, so that the fuzzer reaches the body behind them; an even one is the file as
// it stands.
#include "platform/db/snapshot.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace ravk;

namespace
{

// The file's checksum: FNV-1a over little-endian 8-byte words, then over the tail bytes.
quint64 checksum(const QByteArray& bytes)
{
    constexpr quint64 prime = 1099511628211ull;
    quint64 h = 14695981039346656037ull;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.constData() + i, sizeof word);
        h = (h ^ word) * prime;
    }
    for (; i < bytes.size(); ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= prime;
    }
    return h;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.db"));
    static const QString again = dir.filePath(QStringLiteral("again.db"));
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        bytes.prepend("RAVKSNAP");
        const quint64 sum = checksum(bytes);
        for (int i = 0; i < 8; ++i)
            bytes.append(static_cast<char>((sum >> (8 * i)) & 0xFF));
    }
    if (!writeFile(path, bytes))
        std::abort();
    RecordSet rows;
    try {
        rows = loadSnapshot(path);
    } catch (const SnapshotError&) {
        return 0;
    }
    // What was loaded is saved and loaded again unchanged.
    saveSnapshot(rows, path, SnapshotSync::Fast);
    const QByteArray saved = readFile(path);
    saveSnapshot(loadSnapshot(path), again, SnapshotSync::Fast);
    if (readFile(again) != saved)
        std::abort();
    return 0;
}
