#include "history.h"

#include "codeset.h"
#include "platform/config/errorlog.h"
#include "platform/config/safefile.h"
#include "platform/db/database.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <cstring>

namespace ravk
{

namespace
{

const QByteArray kIndexMagic = QByteArrayLiteral("RAVKHIX1");
const QByteArray kStepMagic = QByteArrayLiteral("RAVKHST1");
constexpr quint32 kVersion = 1;
const QString kIndexName = QStringLiteral("index");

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

QStringList fromFrontCoded(const QByteArray& bytes)
{
    QStringList codes;
    QByteArray previous;
    qsizetype p = 0;
    while (p < bytes.size()) {
        const int shared = static_cast<unsigned char>(bytes[p]);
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

QByteArray markBits(const std::vector<char>& marks)
{
    QByteArray bits((static_cast<qsizetype>(marks.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i])
            bits[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
    }
    return bits;
}

bool bitAt(const QByteArray& bits, qsizetype i)
{
    return i / 8 < bits.size() && (bits[i / 8] & (1 << (i % 8)));
}

// The two sets the rows and marks describe, as a capture builds them.
void derivedSets(const ListState& state, QString& unmarked, QString& marked)
{
    const int column = codeColumnOf(state.rows);
    CodeSetBuilder u;
    CodeSetBuilder m;
    for (int r = 0; r < state.rows.recordCount(); ++r) {
        const bool on = static_cast<size_t>(r) < state.marks.size() && state.marks[size_t(r)];
        (on ? m : u).append(state.rows.textView(r, column));
    }
    unmarked = u.take();
    marked = m.take();
}

// A statement line that ends in one of the sets keeps a mark in its place.
const QString kMarkedHole = QStringLiteral("\x01M");
const QString kUnmarkedHole = QStringLiteral("\x01U");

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

QStringList filledHoles(const QStringList& lines, const QString& unmarked, const QString& marked)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        if (line.endsWith(kMarkedHole))
            out << line.left(line.size() - 2) + marked;
        else if (line.endsWith(kUnmarkedHole))
            out << line.left(line.size() - 2) + unmarked;
        else
            out << line;
    }
    return out;
}

// A step's file: the magic, then its content compressed (zlib's own checksum covers it).
QByteArray encodeStep(const ListState& state)
{
    QString unmarked;
    QString marked;
    derivedSets(state, unmarked, marked);
    const bool unmarkedDerived = unmarked == state.unmarkedSet;
    const bool markedDerived = marked == state.markedSet;
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kVersion << frontCoded(state.rows) << markBits(state.marks)
            << static_cast<qint32>(state.rows.recordCount()) << unmarkedDerived << markedDerived
            << (unmarkedDerived ? QByteArray() : state.unmarkedSet.toUtf8())
            << (markedDerived ? QByteArray() : state.markedSet.toUtf8())
            << withHoles(state).join(QLatin1Char('\n')).toUtf8();
    }
    return kStepMagic + qCompress(payload, 1);
}

// A 64-bit hash taken eight bytes at a time, the same on every run, so that a fingerprint kept on
// disk stays valid.
struct Mix {
    quint64 h = 14695981039346656037ULL;
    void word(quint64 w)
    {
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    void add(QStringView text)
    {
        const char* p = reinterpret_cast<const char*>(text.data());
        qsizetype bytes = text.size() * 2;
        for (; bytes >= 8; bytes -= 8, p += 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        quint64 last = 0;
        if (bytes > 0) // an empty view may have no data at all
            std::memcpy(&last, p, static_cast<size_t>(bytes));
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
        word(last ^ (static_cast<quint64>(bytes.size()) << 32));
    }
};

} // namespace

// Sizes of the step files, filled in by the writer as it writes them.
struct ListHistory::Sizes {
    QMutex mutex;
    QHash<quint64, qint64> bytes;
    qint64 of(quint64 id)
    {
        QMutexLocker lock(&mutex);
        return bytes.value(id, 0);
    }
    void set(quint64 id, qint64 size)
    {
        QMutexLocker lock(&mutex);
        bytes.insert(id, size);
    }
    void remove(quint64 id)
    {
        QMutexLocker lock(&mutex);
        bytes.remove(id);
    }
};

struct ListHistory::Decoded {
    QStringList codes;
    QByteArray marks;
    QString unmarked;
    QString marked;
    bool unmarkedDerived = true;
    bool markedDerived = true;
    QStringList statement; // with holes
};

ListHistory::ListHistory()
    : m_sizes(std::make_shared<Sizes>()), m_writer(std::make_unique<QThreadPool>())
{
    m_writer->setMaxThreadCount(1);
    m_writer->setExpiryTimeout(-1);
}

ListHistory::~ListHistory()
{
    flush();
}

QString ListHistory::folderFor(const QString& workFolder, const QString& tableName)
{
    return QDir(workFolder)
        .filePath(QStringLiteral("History.") +
                  (tableName.isEmpty() ? QStringLiteral("list") : tableName));
}

QString ListHistory::stepPath(quint64 id) const
{
    return m_folder + QLatin1Char('/') + QString::number(id) + QStringLiteral(".step");
}

void ListHistory::enqueue(std::function<void()> job) const
{
    m_writer->start(std::move(job));
}

void ListHistory::flush() const
{
    m_writer->waitForDone();
}

QByteArray ListHistory::fingerprintOf(const ListState& state)
{
    Mix codes;
    const int column = codeColumnOf(state.rows);
    for (int r = 0; r < state.rows.recordCount(); ++r)
        codes.add(state.rows.textView(r, column));
    Mix marks;
    marks.add(state.marks);
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << codes.h << marks.h << static_cast<qint32>(state.rows.recordCount());
    return out;
}

void ListHistory::open(const QString& folder, Bounds bounds)
{
    close();
    m_folder = QDir::cleanPath(folder);
    m_bounds = bounds;
    QDir().mkpath(m_folder);
    QFile file(m_folder + QLatin1Char('/') + kIndexName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const qsizetype body = bytes.size() - 16;
        if (body > 0 && bytes.startsWith(kIndexMagic) &&
            QCryptographicHash::hash(bytes.left(body), QCryptographicHash::Md5) ==
                bytes.mid(body)) {
            QDataStream in(bytes.left(body).mid(kIndexMagic.size()));
            in.setVersion(QDataStream::Qt_6_0);
            quint32 version = 0;
            qint32 pos = -1;
            qint32 n = 0;
            in >> version >> m_nextId >> pos >> n;
            for (qint32 i = 0; version == kVersion && i < n && in.status() == QDataStream::Ok;
                 ++i) {
                Step step;
                qint64 msecs = 0;
                in >> step.id >> step.label >> msecs >> step.codes >> step.marked >>
                    step.fingerprint >> step.bytes;
                step.time = QDateTime::fromMSecsSinceEpoch(msecs);
                if (in.status() != QDataStream::Ok)
                    break;
                if (!QFileInfo::exists(stepPath(step.id))) {
                    if (i <= pos)
                        --pos;
                    continue;
                }
                m_sizes->set(step.id, step.bytes);
                m_steps.push_back(std::move(step));
            }
            m_pos = std::clamp(pos, m_steps.empty() ? -1 : 0, static_cast<int>(m_steps.size()) - 1);
        }
    }
    // Files no step names: a step whose index was never written, or a write cut short.
    QSet<QString> named;
    for (const Step& s : m_steps)
        named.insert(QString::number(s.id) + QStringLiteral(".step"));
    const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files) {
        if (name != kIndexName && !named.contains(name))
            QFile::remove(m_folder + QLatin1Char('/') + name);
    }
    for (const Step& s : m_steps)
        m_nextId = std::max(m_nextId, s.id + 1);
    m_unsettled = !m_steps.empty();
    m_settledThisRun = false;
}

void ListHistory::close()
{
    flush();
    m_folder.clear();
    m_steps.clear();
    m_pos = -1;
    m_pending.reset();
    m_unsettled = false;
}

qint64 ListHistory::diskBytes() const
{
    flush();
    qint64 total = 0;
    for (const Step& s : m_steps)
        total += m_sizes->of(s.id);
    return total;
}

void ListHistory::beforeChange(const ListState& state, const QString& label)
{
    if (!isOpen())
        return;
    settle(state, QString());
    m_pending = Pending{label, QDateTime::currentDateTime()};
}

bool ListHistory::settle(const ListState& state, const QString& label)
{
    if (!isOpen())
        return false;
    m_unsettled = false;
    const bool firstOfRun = !std::exchange(m_settledThisRun, true);
    std::optional<Pending> pending = std::exchange(m_pending, std::nullopt);
    if (m_pos >= 0) {
        const Step& here = m_steps[static_cast<size_t>(m_pos)];
        // The same rows, shared, with the same marks: nothing to compare further.
        if (here.memory && here.memory->rows.identity() == state.rows.identity() &&
            here.memory->marks == state.marks)
            return false;
    }
    const QByteArray fingerprint = fingerprintOf(state);
    if (m_pos >= 0 && m_steps[static_cast<size_t>(m_pos)].fingerprint == fingerprint)
        return false;
    QString name = pending ? pending->label : label;
    if (name.isEmpty())
        name = QString::fromUtf8(firstOfRun ? "Список при запуске" : "Изменение отметок");
    push(state, fingerprint, name, pending ? pending->time : QDateTime::currentDateTime());
    return true;
}

void ListHistory::push(const ListState& state, const QByteArray& fingerprint, const QString& label,
                       const QDateTime& time)
{
    // The steps ahead of the one the list stood on are gone.
    while (static_cast<int>(m_steps.size()) > m_pos + 1) {
        removeFile(m_steps.back().id);
        m_steps.pop_back();
    }
    Step step;
    step.id = m_nextId++;
    step.label = label;
    step.time = time;
    step.codes = state.rows.recordCount();
    step.marked = state.markCount;
    step.fingerprint = fingerprint;
    auto kept = std::make_shared<const ListState>(state);
    step.memory = kept;
    const QString path = stepPath(step.id);
    const quint64 id = step.id;
    enqueue([kept, path, id, sizes = m_sizes] {
        const QByteArray bytes = encodeStep(*kept);
        WriteFailure why;
        if (!writeFileWhole(path, bytes, {false, true}, &why)) {
            appendErrorLog(QStringLiteral("history step not written: ") + why.error);
            return;
        }
        sizes->set(id, bytes.size());
    });
    m_steps.push_back(std::move(step));
    m_pos = static_cast<int>(m_steps.size()) - 1;
    // Only the newest keep their rows.
    const int oldInMemory = static_cast<int>(m_steps.size()) - 1 - kMemorySteps;
    if (oldInMemory >= 0)
        m_steps[static_cast<size_t>(oldInMemory)].memory.reset();
    trim();
    writeIndex();
}

void ListHistory::trim()
{
    const auto total = [this] {
        qint64 t = 0;
        for (const Step& s : m_steps)
            t += std::max(s.bytes, m_sizes->of(s.id));
        return t;
    };
    qint64 bytes = total();
    while (m_steps.size() > 1 &&
           (static_cast<int>(m_steps.size()) > std::max(1, m_bounds.steps) ||
            bytes > m_bounds.bytes) &&
           m_pos > 0) {
        bytes -= std::max(m_steps.front().bytes, m_sizes->of(m_steps.front().id));
        removeFile(m_steps.front().id);
        m_steps.erase(m_steps.begin());
        --m_pos;
    }
}

void ListHistory::removeFile(quint64 id)
{
    const QString path = stepPath(id);
    enqueue([path, id, sizes = m_sizes] {
        QFile::remove(path);
        sizes->remove(id);
    });
}

void ListHistory::writeIndex()
{
    struct Entry {
        quint64 id;
        QString label;
        qint64 msecs;
        qint32 codes;
        qint32 marked;
        QByteArray fingerprint;
    };
    std::vector<Entry> entries;
    entries.reserve(m_steps.size());
    for (const Step& s : m_steps)
        entries.push_back(
            {s.id, s.label, s.time.toMSecsSinceEpoch(), s.codes, s.marked, s.fingerprint});
    const QString path = m_folder + QLatin1Char('/') + kIndexName;
    const quint64 nextId = m_nextId;
    const qint32 pos = m_pos;
    // Written after the step files queued before it, so it names only files that are whole.
    enqueue([entries = std::move(entries), path, nextId, pos, sizes = m_sizes] {
        QByteArray bytes = kIndexMagic;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
            out.setVersion(QDataStream::Qt_6_0);
            out << kVersion << nextId << pos << static_cast<qint32>(entries.size());
            for (const Entry& e : entries)
                out << e.id << e.label << e.msecs << e.codes << e.marked << e.fingerprint
                    << sizes->of(e.id);
        }
        bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
        WriteFailure why;
        if (!writeFileWhole(path, bytes, {false, true}, &why))
            appendErrorLog(QStringLiteral("history index not written: ") + why.error);
    });
}

bool ListHistory::canUndo() const
{
    if (!isOpen())
        return false;
    return m_pos > 0 || ((m_pending || m_unsettled) && m_pos >= 0);
}

bool ListHistory::canRedo() const
{
    return isOpen() && !m_pending && m_pos + 1 < static_cast<int>(m_steps.size());
}

std::optional<ListHistory::Decoded> ListHistory::readStep(int index) const
{
    flush();
    QFile file(stepPath(m_steps[static_cast<size_t>(index)].id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(kStepMagic))
        return std::nullopt;
    const QByteArray payload = qUncompress(bytes.mid(kStepMagic.size()));
    if (payload.isEmpty())
        return std::nullopt;
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    QByteArray codes, marks, unmarked, marked, statement;
    qint32 count = 0;
    Decoded d;
    in >> version >> codes >> marks >> count >> d.unmarkedDerived >> d.markedDerived >> unmarked >>
        marked >> statement;
    if (in.status() != QDataStream::Ok || version != kVersion)
        return std::nullopt;
    d.codes = fromFrontCoded(codes);
    if (d.codes.size() != count)
        return std::nullopt;
    for (const QString& c : d.codes) {
        if (!isValidCode(c))
            return std::nullopt;
    }
    d.marks = marks;
    d.unmarked = QString::fromUtf8(unmarked);
    d.marked = QString::fromUtf8(marked);
    if (!statement.isEmpty())
        d.statement = QString::fromUtf8(statement).split(QLatin1Char('\n'));
    return d;
}

bool ListHistory::show(int index, WorkingList& list)
{
    const Step& step = m_steps[static_cast<size_t>(index)];
    if (step.memory) {
        list.restoreState(*step.memory);
        return true;
    }
    std::optional<Decoded> d = readStep(index);
    if (!d)
        return false;
    // The rows come back through one statement on the codes; the marks follow the codes.
    CodeSetBuilder all;
    for (const QString& c : d->codes)
        all.append(c);
    if (all.isEmpty()) {
        list.open(
            {QStringLiteral("SELECT * FROM ") + list.tableName() + QStringLiteral(" WHERE 0")});
    } else {
        list.open({QStringLiteral("SELECT * FROM ") + list.tableName() + QStringLiteral(" WHERE"),
                   QStringLiteral(" K_O_D IN ") + all.take(), QStringLiteral(" ORDER BY K_O_D")});
    }
    ListState state;
    state.rows = list.records();
    const int column = codeColumnOf(state.rows);
    const int n = state.rows.recordCount();
    state.marks.assign(static_cast<size_t>(n), 0);
    bool sameOrder = n == d->codes.size();
    for (int r = 0; sameOrder && r < n; ++r)
        sameOrder = state.rows.textView(r, column) == d->codes[r];
    if (sameOrder) {
        for (int r = 0; r < n; ++r)
            state.marks[size_t(r)] = bitAt(d->marks, r) ? 1 : 0;
    } else {
        QSet<QString> markedCodes;
        for (qsizetype i = 0; i < d->codes.size(); ++i) {
            if (bitAt(d->marks, i))
                markedCodes.insert(d->codes[i]);
        }
        for (int r = 0; r < n; ++r)
            state.marks[size_t(r)] =
                markedCodes.contains(state.rows.textView(r, column).toString()) ? 1 : 0;
    }
    state.markCount = static_cast<int>(std::count(state.marks.begin(), state.marks.end(), 1));
    QString unmarked;
    QString marked;
    if (d->unmarkedDerived || d->markedDerived)
        derivedSets(state, unmarked, marked);
    state.unmarkedSet = d->unmarkedDerived ? unmarked : d->unmarked;
    state.markedSet = d->markedDerived ? marked : d->marked;
    state.statement = filledHoles(d->statement, state.unmarkedSet, state.markedSet);
    list.restoreState(state);
    return true;
}

bool ListHistory::back(WorkingList& list)
{
    if (!isOpen())
        return false;
    settle(list.state(), QString());
    if (m_pos <= 0)
        return false;
    if (!show(m_pos - 1, list))
        return false;
    --m_pos;
    writeIndex();
    return true;
}

bool ListHistory::forward(WorkingList& list)
{
    if (!canRedo())
        return false;
    if (!show(m_pos + 1, list))
        return false;
    ++m_pos;
    writeIndex();
    return true;
}

bool ListHistory::returnTo(int index, WorkingList& list, const QString& label)
{
    if (!isOpen() || index < 0 || index >= static_cast<int>(m_steps.size()))
        return false;
    settle(list.state(), QString());
    if (index == m_pos)
        return true;
    if (!show(index, list))
        return false;
    const ListState state = list.state();
    // A new step, the newest: the steps after the one left stay as they are.
    m_pos = static_cast<int>(m_steps.size()) - 1;
    push(state, fingerprintOf(state), label, QDateTime::currentDateTime());
    return true;
}

bool ListHistory::restoreCurrent(WorkingList& list)
{
    m_pending.reset();
    if (!isOpen() || m_pos < 0)
        return false;
    return show(m_pos, list);
}

bool ListHistory::codeSetsOf(int index, QString& unmarked, QString& marked) const
{
    if (index < 0 || index >= static_cast<int>(m_steps.size()))
        return false;
    const Step& step = m_steps[static_cast<size_t>(index)];
    if (step.memory) {
        derivedSets(*step.memory, unmarked, marked);
        return true;
    }
    std::optional<Decoded> d = readStep(index);
    if (!d)
        return false;
    CodeSetBuilder u;
    CodeSetBuilder m;
    for (qsizetype i = 0; i < d->codes.size(); ++i)
        (bitAt(d->marks, i) ? m : u).append(d->codes[i]);
    unmarked = u.take();
    marked = m.take();
    return true;
}

} // namespace ravk
