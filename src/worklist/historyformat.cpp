/*
 * Builds and reads back the history's two file forms and the helpers they share. encodeHistoryStep
 * writes the magic, a header, the list payload (front-coded codes, one bit a mark, each set only
 * when it differs from the one the rows and marks give, and the statement with the sets' texts
 * replaced by placeholders) compressed with qCompress, then an MD5 sum over all before it.
 * parseHistoryStep and parseHistoryIndex undo this and reject any input whose checksum, version,
 * counts or step order do not hold, while uncompressed caps what a damaged size prefix can make
 * the reader allocate. Fingerprints come from a fixed mixing hash, so values kept on disk compare
 * equal across runs.
 */
#include "historyformat.h"

#include "codeset.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace ravk
{

namespace
{

const QByteArray kIndexMagic = QByteArrayLiteral("RAVKHIX1");
// Step files: the list alone (the older form), and with a header and a checksum.
const QByteArray kStepMagicOld = QByteArrayLiteral("RAVKHST1");
const QByteArray kStepMagic = QByteArrayLiteral("RAVKHST2");
// The parsers require each version to be exactly equal, so a file with any other number is treated
// as damaged, not read.
constexpr quint32 kIndexVersion = 1;
constexpr quint32 kPayloadVersion = 1;
constexpr quint32 kHeaderVersion = 2;
// MD5 gives 16 bytes; both parsers split this many bytes off the end as the stored sum.
constexpr int kChecksumBytes = 16;

QByteArray checksumOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// Any negative result from columnIndex becomes column 0, so the codes are then taken from the
// first column.
int codeColumnOf(const RecordSet& rows)
{
    return std::max(0, rows.columnIndex(QStringLiteral("K_O_D")));
}

// The codes of the rows, front-coded (each code as the length it shares with the code before it,
// and the rest), in row order: sorted codes then compress to a small part of their text.
QByteArray frontCoded(const RecordSet& rows)
{
    const int column = codeColumnOf(rows);
    QByteArray out;
    QByteArray previous;
    out.reserve(qsizetype{rows.recordCount()} * 6);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QByteArray code = rows.textView(r, column).toUtf8();
        int shared = 0;
        // The shared prefix is capped at 255 so it fits the single length byte below; a longer
        // common prefix only leaves more of the code spelled out. Example: previous "12345", code
        // "12399" gives shared 3, so the entry is byte 3, "99", '\n'.
        const int limit =
            static_cast<int>(std::min<qsizetype>({previous.size(), code.size(), qsizetype(255)}));
        while (shared < limit && previous[shared] == code[shared])
            ++shared;
        out += static_cast<char>(shared);
        out += code.mid(shared);
        out += '\n';
        previous = code;
    }
    return out;
}

// Undoes frontCoded; any malformed entry returns an empty list, which decodePayload then rejects
// unless the stored count is zero.
QStringList fromFrontCoded(const QByteArray& bytes)
{
    QStringList codes;
    QByteArray previous;
    qsizetype p = 0;
    while (p < bytes.size()) {
        // Read unsigned so that lengths 128 to 255 are not negative; a prefix longer than the
        // previous code means the bytes are damaged.
        const int shared = static_cast<unsigned char>(bytes[p]);
        // The search starts after the length byte, so a length of 10, which is the byte '\n', is
        // not taken as the entry's end.
        const qsizetype end = bytes.indexOf('\n', p + 1);
        if (end < 0 || shared > previous.size())
            return {};
        const QByteArray code = previous.left(shared) + bytes.mid(p + 1, end - p - 1);
        codes << QString::fromUtf8(code);
        previous = code;
        p = end + 1;
    }
    return codes;
}

// Mark i goes to bit i % 8 of byte i / 8, lowest bit first, the layout stepMarkAt reads. Example:
// marks {1, 0, 1} give the single byte 0x05.
QByteArray markBits(const std::vector<char>& marks)
{
    QByteArray bits((static_cast<qsizetype>(marks.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i])
            bits[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
    }
    return bits;
}

// A statement line that ends in one of the sets keeps a mark in its place.
const QString kMarkedHole = QStringLiteral("\x01M");
// Both placeholders are two characters long; statementWithSets strips exactly two characters from
// a line ending in either.
const QString kUnmarkedHole = QStringLiteral("\x01U");

// The marked set is tested first, so when a line ends with both sets the marked placeholder is
// used. An empty set is never replaced, since every line ends with an empty string.
QStringList withHoles(const ListState& state)
{
    QStringList lines;
    lines.reserve(state.statement.size());
    for (const QString& line : state.statement) {
        if (!state.markedSet.isEmpty() && line.endsWith(state.markedSet))
            lines << line.left(line.size() - state.markedSet.size()) + kMarkedHole;
        else if (!state.unmarkedSet.isEmpty() && line.endsWith(state.unmarkedSet))
            lines << line.left(line.size() - state.unmarkedSet.size()) + kUnmarkedHole;
        else
            lines << line;
    }
    return lines;
}

// The list of a step: its codes, marks, the sets when they are not the ones the marks give, and
// the statement.
QByteArray encodePayload(const ListState& state)
{
    QString unmarked;
    QString marked;
    derivedCodeSets(state, unmarked, marked);
    // A set equal to the derived one is stored as a true flag with an empty byte array in its
    // place.
    const bool unmarkedDerived = unmarked == state.unmarkedSet;
    const bool markedDerived = marked == state.markedSet;
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // The field order must match decodePayload's reads; the row count written here is what the
    // reader checks the decoded codes against.
    out << kPayloadVersion << frontCoded(state.rows) << markBits(state.marks)
        << static_cast<qint32>(state.rows.recordCount()) << unmarkedDerived << markedDerived
        << (unmarkedDerived ? QByteArray() : state.unmarkedSet.toUtf8())
        << (markedDerived ? QByteArray() : state.markedSet.toUtf8())
        << withHoles(state).join(QLatin1Char('\n')).toUtf8();
    return payload;
}

// zlib's data as qCompress writes it, uncompressed; none when it is damaged or would be larger
// than a step can be (its first four bytes give the size, and a damaged one must not make the
// reader allocate it).
std::optional<QByteArray> uncompressed(const QByteArray& compressed)
{
    // Fewer than five bytes hold neither the four-byte size prefix nor any data.
    if (compressed.size() < 5)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(compressed.constData());
    // qCompress puts the uncompressed length first as a big-endian 32-bit number; it is checked
    // here before qUncompress allocates. Example: prefix bytes 00 01 00 00 mean 65536 bytes.
    const quint32 size =
        (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    if (size == 0 || size > quint32(kHistoryStepBytes))
        return std::nullopt;
    QByteArray out = qUncompress(compressed);
    // qUncompress gives an empty array on failure, and a length other than the prefix's is
    // rejected as well.
    if (out.size() != qsizetype(size))
        return std::nullopt;
    return out;
}

std::optional<HistoryStepContent> decodePayload(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    QByteArray codes;
    QByteArray unmarked;
    QByteArray marked;
    QByteArray statement;
    qint32 count = 0;
    HistoryStepContent d;
    in >> version >> codes >> d.marks >> count >> d.unmarkedDerived >> d.markedDerived >>
        unmarked >> marked >> statement;
    // QDataStream leaves the Ok status once the bytes run out, so this one check covers a payload
    // cut short at any field.
    if (in.status() != QDataStream::Ok || version != kPayloadVersion)
        return std::nullopt;
    d.codes = fromFrontCoded(codes);
    if (d.codes.size() != count)
        return std::nullopt;
    // A single code failing isValidCode rejects the whole step.
    for (const QString& c : d.codes) {
        if (!isValidCode(c))
            return std::nullopt;
    }
    d.unmarked = QString::fromUtf8(unmarked);
    d.marked = QString::fromUtf8(marked);
    // Sets read from a file obey the code set form, as everywhere.
    if (!isValidCodeSet(d.unmarked) || !isValidCodeSet(d.marked))
        return std::nullopt;
    // An empty statement stays an empty list instead of becoming the one empty line that split
    // would give.
    if (!statement.isEmpty())
        d.statement = QString::fromUtf8(statement).split(QLatin1Char('\n'));
    return d;
}

// Only bits below codes.size() are counted, so padding bits in the last byte are ignored.
int markedCount(const HistoryStepContent& content)
{
    int n = 0;
    for (qsizetype i = 0; i < content.codes.size(); ++i)
        n += stepMarkAt(content.marks, i) ? 1 : 0;
    return n;
}

// A 64-bit hash taken eight bytes at a time, the same on every run, so that a fingerprint kept on
// disk stays valid.
struct Mix {
    quint64 h = 14695981039346656037ULL;
    // Each word is xored in, multiplied by a fixed odd constant and folded with its own bits
    // shifted right by 29, so every earlier word affects the state.
    void word(quint64 w)
    {
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    void add(QStringView text)
    {
        const char* p = reinterpret_cast<const char*>(text.data());
        // Each UTF-16 unit is two bytes, so the text is hashed as its raw bytes eight at a time,
        // the tail padded with zeros.
        qsizetype bytes = text.size() * 2;
        for (; bytes >= 8; bytes -= 8, p += 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        quint64 last = 0;
        if (bytes > 0) // an empty view may have no data at all
            std::memcpy(&last, p, static_cast<size_t>(bytes));
        // Mixing in the length separates texts that differ only by trailing zero bytes and closes
        // each code, so neighbouring codes cannot run together: "AB" and "AB" plus a NUL would
        // otherwise pad to the same last word.
        word(last ^ (static_cast<quint64>(text.size()) << 56));
    }
    void add(const std::vector<char>& bytes)
    {
        const char* p = bytes.data();
        size_t n = bytes.size();
        for (; n >= 8; n -= 8, p += 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        quint64 last = 0;
        if (n > 0) // an empty vector may have no data at all
            std::memcpy(&last, p, n);
        // The marks' length is mixed in the same way, shifted by 32.
        word(last ^ (static_cast<quint64>(bytes.size()) << 32));
    }
};

} // namespace

// A bit past the end of `marks` reads as unmarked, so a short array is accepted.
bool stepMarkAt(const QByteArray& marks, qsizetype i)
{
    return i / 8 < marks.size() && (marks[i / 8] & (1 << (i % 8)));
}

void derivedCodeSets(const ListState& state, QString& unmarked, QString& marked)
{
    const int column = codeColumnOf(state.rows);
    CodeSetBuilder u;
    CodeSetBuilder m;
    for (int r = 0; r < state.rows.recordCount(); ++r) {
        // Rows past the end of state.marks count as unmarked.
        const bool on = static_cast<size_t>(r) < state.marks.size() && state.marks[size_t(r)];
        (on ? m : u).append(state.rows.textView(r, column));
    }
    unmarked = u.take();
    marked = m.take();
}

QStringList statementWithSets(const QStringList& lines, const QString& unmarked,
                              const QString& marked)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        // Example: a line "a" followed by kMarkedHole, with marked "b", comes back as "ab".
        if (line.endsWith(kMarkedHole))
            out << line.left(line.size() - 2) + marked;
        else if (line.endsWith(kUnmarkedHole))
            out << line.left(line.size() - 2) + unmarked;
        else
            out << line;
    }
    return out;
}

QByteArray listFingerprint(int count, const std::function<QStringView(int)>& codeAt,
                           const std::vector<char>& marks)
{
    Mix codes;
    for (int r = 0; r < count; ++r)
        codes.add(codeAt(r));
    Mix marksMix;
    marksMix.add(marks);
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // Written in QDataStream's default big-endian order: 8 + 8 + 4 = 20 bytes, equal for equal
    // codes, marks and count.
    s << codes.h << marksMix.h << static_cast<qint32>(count);
    return out;
}

QByteArray stepContentFingerprint(const HistoryStepContent& content)
{
    // Each bit becomes 0 or 1, so the marks hash matches a live list whose marks are held as 0 and
    // 1.
    std::vector<char> marks(static_cast<size_t>(content.codes.size()), 0);
    for (qsizetype i = 0; i < content.codes.size(); ++i)
        marks[static_cast<size_t>(i)] = stepMarkAt(content.marks, i) ? 1 : 0;
    return listFingerprint(
        static_cast<int>(content.codes.size()),
        [&content](int i) { return QStringView(content.codes[i]); }, marks);
}

// A step's file: the magic, the header, the list compressed, and the checksum over all of them.
QByteArray encodeHistoryStep(const HistoryStepInfo& info, const ListState& state)
{
    QByteArray bytes = kStepMagic;
    {
        // The stream lives in its own scope so it is done with `bytes` before the checksum is
        // appended to the same array.
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_0);
        // The header order must match parseHistoryStep's reads; level 1 is zlib's fastest
        // compression.
        out << kHeaderVersion << info.id << info.time.toMSecsSinceEpoch() << info.label
            << static_cast<qint32>(info.codes) << static_cast<qint32>(info.marked)
            << info.fingerprint << qCompress(encodePayload(state), 1);
    }
    bytes += checksumOf(bytes);
    return bytes;
}

// A step file read back whole and checked; none when it is not one or is damaged.
std::optional<HistoryStepFile> parseHistoryStep(const QByteArray& bytes)
{
    HistoryStepFile file;
    QByteArray compressed;
    if (bytes.startsWith(kStepMagic)) {
        const qsizetype body = bytes.size() - kChecksumBytes;
        // The body must be longer than the magic, and its MD5 must equal the stored tail.
        if (body <= kStepMagic.size() || checksumOf(bytes.left(body)) != bytes.mid(body))
            return std::nullopt;
        QDataStream in(bytes.left(body).mid(kStepMagic.size()));
        in.setVersion(QDataStream::Qt_6_0);
        quint32 version = 0;
        qint64 msecs = 0;
        qint32 codes = 0;
        qint32 marked = 0;
        in >> version >> file.info.id >> msecs >> file.info.label >> codes >> marked >>
            file.info.fingerprint >> compressed;
        // Bytes left after the compressed list mean the file is not of this form.
        if (in.status() != QDataStream::Ok || !in.atEnd() || version != kHeaderVersion)
            return std::nullopt;
        file.hasHeader = true;
        file.info.time = QDateTime::fromMSecsSinceEpoch(msecs);
        file.info.codes = codes;
        file.info.marked = marked;
    } else if (bytes.startsWith(kStepMagicOld)) {
        // The older form has neither header nor checksum: only the size check and the payload
        // decoding guard it.
        compressed = bytes.mid(kStepMagicOld.size());
    } else {
        return std::nullopt;
    }
    const std::optional<QByteArray> payload = uncompressed(compressed);
    if (!payload)
        return std::nullopt;
    std::optional<HistoryStepContent> content = decodePayload(*payload);
    if (!content)
        return std::nullopt;
    file.content = std::move(*content);
    const int marked = markedCount(file.content);
    // With a header, its counts must agree with the list it carries, or the file is taken as
    // damaged.
    if (file.hasHeader &&
        (file.info.codes != file.content.codes.size() || file.info.marked != marked))
        return std::nullopt;
    // Both forms leave with counts taken from the content and the whole file's size.
    file.info.codes = static_cast<int>(file.content.codes.size());
    file.info.marked = marked;
    file.info.bytes = bytes.size();
    return file;
}

QByteArray encodeHistoryIndex(const std::vector<HistoryStepInfo>& steps, quint64 nextId,
                              int position)
{
    QByteArray bytes = kIndexMagic;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_0);
        // Each entry writes the label before the time, unlike a step file's header.
        out << kIndexVersion << nextId << static_cast<qint32>(position)
            << static_cast<qint32>(steps.size());
        for (const HistoryStepInfo& s : steps)
            out << s.id << s.label << s.time.toMSecsSinceEpoch() << static_cast<qint32>(s.codes)
                << static_cast<qint32>(s.marked) << s.fingerprint << s.bytes;
    }
    bytes += checksumOf(bytes);
    return bytes;
}

// The index read back and checked; none, and `why`, when it is damaged.
std::optional<HistoryIndex> parseHistoryIndex(const QByteArray& bytes, QString& why)
{
    const qsizetype body = bytes.size() - kChecksumBytes;
    if (!bytes.startsWith(kIndexMagic) || body <= kIndexMagic.size()) {
        why = QStringLiteral("not an index");
        return std::nullopt;
    }
    if (checksumOf(bytes.left(body)) != bytes.mid(body)) {
        why = QStringLiteral("checksum does not match");
        return std::nullopt;
    }
    QDataStream in(bytes.left(body).mid(kIndexMagic.size()));
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    qint32 position = -1;
    qint32 n = 0;
    HistoryIndex index;
    in >> version >> index.nextId >> position >> n;
    if (in.status() != QDataStream::Ok || version != kIndexVersion || n < 0 || position < -1 ||
        position >= std::max(n, 1)) {
        why = QStringLiteral("unknown version or header");
        return std::nullopt;
    }
    // The loop stops early once the stream fails; the check after it catches that.
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        HistoryStepInfo step;
        qint64 msecs = 0;
        qint32 codes = 0;
        qint32 marked = 0;
        in >> step.id >> step.label >> msecs >> codes >> marked >> step.fingerprint >> step.bytes;
        step.time = QDateTime::fromMSecsSinceEpoch(msecs);
        step.codes = codes;
        step.marked = marked;
        // Steps are numbered as they come: each after the one before it, below the next number.
        if (step.id == 0 || step.id >= index.nextId ||
            (!index.steps.empty() && step.id <= index.steps.back().id)) {
            why = QStringLiteral("steps out of order");
            return std::nullopt;
        }
        index.steps.push_back(std::move(step));
    }
    // Bytes left after the last entry reject the index just as a short one does.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        why = QStringLiteral("entries cut short");
        return std::nullopt;
    }
    index.position = n == 0 ? -1 : position;
    return index;
}

} // namespace ravk
