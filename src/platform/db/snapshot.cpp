#include "platform/db/snapshot.h"

#include "platform/config/safefile.h"
#include "platform/config/userfile.h"

#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace ravk
{

namespace
{

constexpr char kMagic[8] = {'R', 'A', 'V', 'K', 'S', 'N', 'A', 'P'};
constexpr quint32 kVersion = 2;
// A hundred thousand rows of a classifier with long names take some tens of megabytes.
constexpr qint64 kSnapshotBytes = qint64(1) << 30;

enum CellType : quint8 { Null = 0, Integer = 1, Text = 2, Real = 3 };

// FNV-1a over 8-byte words (then the tail byte by byte): fast enough for snapshots of a
// hundred thousand rows, and any changed or missing byte changes it. Fed in pieces, it gives
// the same value as over the whole text at once.
class Checksum
{
  public:
    void add(const char* data, qsizetype n)
    {
        qsizetype i = 0;
        // Complete a word left open by the previous piece.
        while (m_pending > 0 && m_pending < 8 && i < n)
            m_word[m_pending++] = data[i++];
        if (m_pending == 8) {
            mixWord(m_word);
            m_pending = 0;
        }
        for (; i + 8 <= n; i += 8)
            mixWord(data + i);
        for (; i < n; ++i)
            m_word[m_pending++] = data[i];
    }
    quint64 value() const
    {
        quint64 h = m_h;
        for (int i = 0; i < m_pending; ++i) {
            h ^= static_cast<unsigned char>(m_word[i]);
            h *= 1099511628211ull;
        }
        return h;
    }

  private:
    void mixWord(const char* p)
    {
        quint64 w = 0;
        std::memcpy(&w, p, sizeof w);
        m_h = (m_h ^ w) * 1099511628211ull;
    }
    quint64 m_h = 14695981039346656037ull;
    char m_word[8] = {};
    int m_pending = 0;
};

quint64 checksum(const char* data, qsizetype n)
{
    Checksum c;
    c.add(data, n);
    return c.value();
}

// Writes the snapshot through a fixed buffer of about a megabyte, checksumming what it writes:
// a list of a hundred thousand rows needs no buffer of its own size.
class Writer
{
  public:
    explicit Writer(SafeFile& out) : m_out(out) { m_buf.reserve(kChunk + qsizetype{64} * 1024); }
    void u8(quint8 v) { m_buf.append(static_cast<char>(v)); }
    void u32(quint32 v)
    {
        char b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        m_buf.append(b, 4);
    }
    void u64(quint64 v)
    {
        u32(static_cast<quint32>(v));
        u32(static_cast<quint32>(v >> 32));
    }
    // A length-prefixed UTF-8 text, encoded straight into the buffer.
    void text(QStringView s)
    {
        const qsizetype start = m_buf.size();
        m_buf.resize(start + 4 + s.size() * 3);
        char* out = m_buf.data() + start + 4;
        char* end = m_encoder.appendToBuffer(out, s);
        const auto n = static_cast<quint32>(end - out);
        for (int i = 0; i < 4; ++i)
            m_buf[start + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        m_buf.resize(start + 4 + n);
        if (m_buf.size() >= kChunk)
            flush();
    }
    void raw(const char* p, qsizetype n) { m_buf.append(p, n); }
    // Writes the checksum of everything written so far and flushes; false when the device
    // refused a write.
    bool finish()
    {
        flush();
        const quint64 sum = m_sum.value();
        u64(sum);
        if (!m_out.write(m_buf))
            m_failed = true;
        m_buf.clear();
        return !m_failed;
    }

  private:
    static constexpr qsizetype kChunk = qsizetype{1024} * 1024;

    void flush()
    {
        m_sum.add(m_buf.constData(), m_buf.size());
        if (!m_out.write(m_buf))
            m_failed = true;
        m_buf.resize(0);
    }

    SafeFile& m_out;
    QByteArray m_buf;
    Checksum m_sum;
    bool m_failed = false;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

class Reader
{
  public:
    Reader(const char* p, qsizetype n) : m_p(p), m_end(p + n) {}
    void need(qsizetype n) const
    {
        if (m_end - m_p < n)
            throw SnapshotError(QStringLiteral("snapshot file is cut short"));
    }
    quint8 u8()
    {
        need(1);
        return static_cast<quint8>(*m_p++);
    }
    quint32 u32()
    {
        need(4);
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<quint32>(static_cast<unsigned char>(m_p[i])) << (8 * i);
        m_p += 4;
        return v;
    }
    quint64 u64()
    {
        const quint64 lo = u32();
        const quint64 hi = u32();
        return lo | (hi << 32);
    }
    QString text()
    {
        const quint32 n = u32();
        need(n);
        QString s = QString::fromUtf8(m_p, n);
        m_p += n;
        return s;
    }
    bool atEnd() const { return m_p == m_end; }

  private:
    const char* m_p;
    const char* m_end;
};

} // namespace

namespace
{

void writeSnapshot(const RecordSet& rows, Writer& w)
{
    w.raw(kMagic, sizeof kMagic);
    w.u32(kVersion);
    const int cols = rows.columnCount();
    w.u32(static_cast<quint32>(cols));
    for (const QString& c : rows.columns())
        w.text(c);
    w.u32(static_cast<quint32>(rows.recordCount()));
    for (const QVariant& v : rows.cells()) {
        if (v.isNull()) {
            w.u8(Null);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            w.u8(Integer);
            w.u64(static_cast<quint64>(v.toLongLong()));
        } else if (v.typeId() == QMetaType::Double) {
            w.u8(Real);
            const double d = v.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            w.u64(bits);
        } else if (v.typeId() == QMetaType::QString) {
            w.u8(Text);
            w.text(*static_cast<const QString*>(v.constData()));
        } else {
            w.u8(Text);
            w.text(v.toString());
        }
    }
}

} // namespace

void saveSnapshot(const RecordSet& rows, const QString& path, SnapshotSync sync)
{
    WriteOptions options;
    options.durable = sync == SnapshotSync::Durable;
    options.links = LinkPolicy::WithinFolder; // snapshots belong to the work folder
    SafeFile file(path, options);
    if (file.open()) {
        Writer w(file);
        writeSnapshot(rows, w);
        if (w.finish() && file.commit())
            return;
    }
    throw SnapshotError(QStringLiteral("cannot write ") + file.errorString(), file.reason());
}

RecordSet loadSnapshot(const QString& path)
{
    // Only a regular file, within a bound far beyond any list's snapshot: a FIFO or a device in
    // the work folder must not hold the program at start.
    const UserFileRead read = UserFile::readAll(path, kSnapshotBytes);
    if (!read.ok())
        throw SnapshotError(QStringLiteral("cannot read ") + read.error.logText);
    const QByteArray& data = read.bytes;
    const qsizetype headerSize = static_cast<qsizetype>(sizeof kMagic) + 4;
    if (data.size() < headerSize + 8 || std::memcmp(data.constData(), kMagic, sizeof kMagic) != 0)
        throw SnapshotError(QStringLiteral("not a snapshot file: ") + path);
    Reader tail(data.constData() + data.size() - 8, 8);
    if (tail.u64() != checksum(data.constData(), data.size() - 8))
        throw SnapshotError(QStringLiteral("snapshot file is damaged: ") + path);

    Reader r(data.constData() + sizeof kMagic,
             data.size() - static_cast<qsizetype>(sizeof kMagic) - 8);
    const quint32 version = r.u32();
    if (version != kVersion)
        throw SnapshotError(QStringLiteral("unknown snapshot version %1: ").arg(version) + path);
    const quint32 cols = r.u32();
    QStringList columns;
    for (quint32 c = 0; c < cols; ++c)
        columns << r.text();
    const quint32 rowCount = r.u32();
    std::vector<QVariant> cells;
    // Every cell takes at least one byte, so the bytes left bound what is worth reserving.
    cells.reserve(static_cast<size_t>(std::min<quint64>(static_cast<quint64>(rowCount) * cols,
                                                        static_cast<quint64>(data.size()))));
    for (quint64 i = 0; i < static_cast<quint64>(rowCount) * cols; ++i) {
        switch (r.u8()) {
        case Null:
            cells.emplace_back();
            break;
        case Integer:
            cells.emplace_back(static_cast<qint64>(r.u64()));
            break;
        case Real: {
            const quint64 bits = r.u64();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            cells.emplace_back(d);
            break;
        }
        case Text:
            cells.emplace_back(r.text());
            break;
        default:
            throw SnapshotError(QStringLiteral("snapshot file is damaged: ") + path);
        }
    }
    if (!r.atEnd())
        throw SnapshotError(QStringLiteral("snapshot file is damaged: ") + path);
    return RecordSet(std::move(columns), std::move(cells));
}

} // namespace ravk
