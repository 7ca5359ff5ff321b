#include "historyfolder.h"

#include "platform/config/errorlog.h"
#include "platform/config/safefile.h"
#include "platform/config/userfile.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk
{

namespace
{

const QString kIndexName = QStringLiteral("index");
// What is read of an index: far beyond any index of a few hundred steps.
constexpr qint64 kIndexBytes = qint64(16) << 20;

// Every file of the history: replaced whole, never through a link, readable by its owner alone;
// not flushed to the disk (a step lost to a power cut is a small loss, and each flush would cost
// the list's changes their speed).
WriteOptions historyWrite()
{
    WriteOptions options;
    options.durable = false;
    options.ownerOnly = true;
    options.links = LinkPolicy::Refuse;
    return options;
}

// --- names in the folder

// The number of a step file's name ("17.step"); none for any other name.
std::optional<quint64> stepIdOf(const QString& name)
{
    static const QRegularExpression shape(QStringLiteral("^([1-9][0-9]{0,17})\\.step$"));
    const QRegularExpressionMatch m = shape.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toULongLong();
}

// The name of a temporary file a write of the history left when it was cut short: the target's
// name, a dot and a few letters and digits (see SafeFile).
bool isTemporaryName(const QString& name)
{
    static const QRegularExpression shape(
        QStringLiteral("^(index|[1-9][0-9]{0,17}\\.step)\\.[0-9a-z]{1,13}$"));
    return shape.match(name).hasMatch();
}

enum class Kind { None, Regular, Other };

Kind kindOf(const QString& path, QString* what = nullptr)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::None;
    if (S_ISREG(st.st_mode))
        return Kind::Regular;
    if (what)
        *what = S_ISLNK(st.st_mode)   ? QStringLiteral("a link")
                : S_ISDIR(st.st_mode) ? QStringLiteral("a folder")
                                      : QStringLiteral("not a regular file");
    return Kind::Other;
}

// Removes a file of the history's own: only a regular file, never a link or anything else put
// in its place (that is left, and logged).
void removeOwnFile(const QString& path)
{
    QString what;
    switch (kindOf(path, &what)) {
    case Kind::None:
        return;
    case Kind::Regular:
        ::unlink(QFile::encodeName(path).constData());
        return;
    case Kind::Other:
        appendErrorLog(QStringLiteral("history file left alone, ") + what + QStringLiteral(": ") +
                       path);
        return;
    }
}

// Moves a damaged step file out of the history's way under a name it does not read
// ("17.step-damaged"): kept for whoever wants to look at it, never deleted.
void setAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int i = 1; i < 100; ++i) {
        const QString to = path + QStringLiteral("-damaged") +
                           (i > 1 ? QLatin1Char('-') + QString::number(i) : QString());
        if (::link(from.constData(), QFile::encodeName(to).constData()) == 0) {
            ::unlink(from.constData());
            appendErrorLog(QStringLiteral("history step file damaged, set aside as ") + to);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    appendErrorLog(QStringLiteral("history step file damaged, left in place: ") + path);
}

// What a folder holds under the history's names. Anything else is none of its business.
struct FolderScan {
    std::map<quint64, QString> stepFiles; // regular files by number
    bool indexPresent = false;            // a regular file
    bool indexBlocked = false;            // something else in the index's place
    quint64 highestId = 0;                // of every name of a step file's shape
};

// Scans `folder`: names of the history's shape that are not regular files go to `leftAlone`
// (and the log); files of writes cut short are removed.
FolderScan scanFolder(const QString& folder, QStringList& leftAlone)
{
    FolderScan found;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const bool isIndex = name == kIndexName;
        const std::optional<quint64> id = stepIdOf(name);
        const bool temporary = isTemporaryName(name);
        if (!isIndex && !id && !temporary)
            continue;
        if (id)
            found.highestId = std::max(found.highestId, *id);
        const QString path = folder + QLatin1Char('/') + name;
        QString what;
        if (kindOf(path, &what) != Kind::Regular) {
            leftAlone << name;
            appendErrorLog(QStringLiteral("history file left alone, ") + what +
                           QStringLiteral(": ") + path);
            found.indexBlocked = found.indexBlocked || isIndex;
        } else if (isIndex) {
            found.indexPresent = true;
        } else if (id) {
            found.stepFiles.emplace(*id, name);
        } else {
            removeOwnFile(path);
        }
    }
    return found;
}

// What the window tells once of an opening.
QString noticeOf(const HistoryOpening& opening, const QString& folder, bool indexBlocked)
{
    const QString where = QDir::toNativeSeparators(folder);
    QStringList notice;
    if (indexBlocked) {
        notice << u("В папке истории списка %1 на месте оглавления (файла index) стоит ссылка "
                    "или особый файл; программа его не трогает и читает историю по файлам "
                    "шагов. Восстановлено шагов: %2.")
                      .arg(where)
                      .arg(opening.steps);
    } else if (opening.rebuilt) {
        notice << u("Оглавление истории списка было повреждено или пропало; история "
                    "восстановлена по файлам шагов. Восстановлено шагов: %1.")
                      .arg(opening.steps);
    }
    if (opening.lost > 0)
        notice << u("Потеряно шагов истории списка: %1 (их файлы пропали или повреждены).")
                      .arg(opening.lost);
    QStringList others = opening.leftAlone;
    others.removeAll(kIndexName);
    if (!others.isEmpty())
        notice << u("В папке истории списка %1 на месте ее файлов стоят ссылки или особые файлы "
                    "(%2); программа их не меняет и не удаляет.")
                      .arg(where, others.join(QStringLiteral(", ")));
    return notice.join(QLatin1Char('\n'));
}

QString fileNameOf(quint64 id)
{
    return QString::number(id) + QStringLiteral(".step");
}

} // namespace

// --- the writer's side

// What the writer knows, shared with it: sizes of the files written, the writes that failed with
// their bytes, and the streak of failures. Every member under the mutex.
struct HistoryFolder::Disk {
    mutable QMutex mutex;
    QHash<quint64, qint64> sizes;
    std::map<quint64, QByteArray> unwritten; // step number -> its file's bytes
    QByteArray unwrittenIndex;
    bool failing = false;
    bool untold = false;
    QString failure; // the message of the streak
    int failedWrites = 0;
    QPointer<QObject> context;
    std::function<void()> handler;

    void reset()
    {
        QMutexLocker lock(&mutex);
        sizes.clear();
        unwritten.clear();
        unwrittenIndex.clear();
        failing = false;
        untold = false;
        failure.clear();
        failedWrites = 0;
    }

    // A write failed: the first of a streak is logged and given to the window.
    void failed(const WriteFailure& why)
    {
        bool tell = false;
        {
            QMutexLocker lock(&mutex);
            ++failedWrites;
            if (!failing) {
                failing = true;
                untold = true;
                tell = true;
                failure = u("История списка не записывается: %1. Программа попробует записать ее "
                            "снова при следующем изменении списка.")
                              .arg(why.userText);
                if (context && handler)
                    QMetaObject::invokeMethod(context.data(), handler, Qt::QueuedConnection);
            }
        }
        if (tell)
            appendErrorLog(QStringLiteral("history not written: ") + why.error);
    }

    // A write worked: when none waits any more, the streak is over.
    void written()
    {
        int failures = 0;
        {
            QMutexLocker lock(&mutex);
            if (!failing || !unwritten.empty() || !unwrittenIndex.isEmpty())
                return;
            failures = failedWrites;
            failing = false;
            untold = false;
            failure.clear();
            failedWrites = 0;
        }
        appendErrorLog(
            QStringLiteral("history written again after %1 failed writes").arg(failures));
    }

    void writeStep(const QString& path, quint64 id, const QByteArray& bytes)
    {
        WriteFailure why;
        if (!writeFileWhole(path, bytes, historyWrite(), &why)) {
            {
                QMutexLocker lock(&mutex);
                unwritten[id] = bytes;
            }
            failed(why);
            return;
        }
        {
            QMutexLocker lock(&mutex);
            sizes.insert(id, bytes.size());
            unwritten.erase(id);
        }
        written();
    }

    void writeIndex(const QString& path, const QByteArray& bytes)
    {
        WriteFailure why;
        if (!writeFileWhole(path, bytes, historyWrite(), &why)) {
            {
                QMutexLocker lock(&mutex);
                unwrittenIndex = bytes;
            }
            failed(why);
            return;
        }
        {
            QMutexLocker lock(&mutex);
            unwrittenIndex.clear();
        }
        written();
    }
};

HistoryFolder::HistoryFolder()
    : m_disk(std::make_shared<Disk>()), m_writer(std::make_unique<QThreadPool>())
{
    m_writer->setMaxThreadCount(1);
    m_writer->setExpiryTimeout(-1);
}

HistoryFolder::~HistoryFolder()
{
    flush();
}

QString HistoryFolder::stepPath(quint64 id) const
{
    return m_path + QLatin1Char('/') + fileNameOf(id);
}

QString HistoryFolder::indexPath() const
{
    return m_path + QLatin1Char('/') + kIndexName;
}

void HistoryFolder::enqueue(std::function<void()> job) const
{
    m_writer->start(std::move(job));
}

void HistoryFolder::flush() const
{
    m_writer->waitForDone();
}

void HistoryFolder::close()
{
    if (!m_path.isEmpty())
        retry();
    flush();
    m_path.clear();
    m_indexBlocked = false;
}

HistoryFolder::Loaded HistoryFolder::open(const QString& folder, const HistoryBounds& bounds)
{
    close();
    m_disk->reset();
    m_path = QDir::cleanPath(folder);
    QDir().mkpath(m_path);
    Loaded loaded;
    HistoryOpening& opening = loaded.opening;

    const FolderScan found = scanFolder(m_path, opening.leftAlone);
    m_indexBlocked = found.indexBlocked;
    const std::map<quint64, QString>& stepFiles = found.stepFiles;
    const bool indexPresent = found.indexPresent;
    const quint64 highestId = found.highestId;

    const auto readStepFile = [this](quint64 id) -> std::optional<HistoryStepFile> {
        const UserFileRead read = UserFile::readAll(stepPath(id), kHistoryStepBytes, Links::Refuse);
        if (!read.ok())
            return std::nullopt;
        std::optional<HistoryStepFile> file = parseHistoryStep(read.bytes);
        if (file && file->hasHeader && file->info.id != id)
            return std::nullopt; // another step's file under this name
        return file;
    };
    // A step read back from its file alone: its header, or for the older form what the file
    // itself tells (its number from its name, its time from the file's).
    const auto recovered = [this](quint64 id, const HistoryStepFile& file) {
        HistoryStepInfo info = file.info;
        if (!file.hasHeader) {
            info.id = id;
            info.label = u("Шаг без названия");
            info.time = QFileInfo(stepPath(id)).lastModified();
            info.fingerprint = stepContentFingerprint(file.content);
        }
        return info;
    };

    const auto rememberSize = [this](quint64 id, qint64 bytes) {
        QMutexLocker lock(&m_disk->mutex);
        m_disk->sizes.insert(id, bytes);
    };

    // Beyond the bound the oldest steps go, as they would have gone at the next step; steps read
    // back from their own files (after the index, or in place of it) may have gone past it.
    const auto keepWithinBound = [&] {
        const size_t most = static_cast<size_t>(std::max(1, bounds.steps));
        if (loaded.steps.size() <= most)
            return;
        const auto drop = static_cast<std::ptrdiff_t>(loaded.steps.size() - most);
        for (auto it = loaded.steps.begin(); it != loaded.steps.begin() + drop; ++it)
            removeOwnFile(stepPath(it->id));
        loaded.steps.erase(loaded.steps.begin(), loaded.steps.begin() + drop);
    };

    std::optional<HistoryIndex> index;
    QString indexProblem;
    if (indexPresent) {
        const UserFileRead read = UserFile::readAll(indexPath(), kIndexBytes, Links::Refuse);
        if (read.ok())
            index = parseHistoryIndex(read.bytes, indexProblem);
        else
            indexProblem = read.error.logText;
    }

    bool rewriteIndex = false;
    if (index) {
        std::set<quint64> named;
        int position = index->position;
        for (size_t i = 0; i < index->steps.size(); ++i) {
            HistoryStepInfo& step = index->steps[i];
            if (!stepFiles.count(step.id)) {
                ++opening.lost;
                appendErrorLog(QStringLiteral("history step named by the index is gone: ") +
                               stepPath(step.id));
                if (static_cast<int>(i) <= position)
                    --position;
                continue;
            }
            named.insert(step.id);
            rememberSize(step.id, step.bytes);
            loaded.steps.push_back(std::move(step));
        }
        // Files the index does not name: steps written after it (a run that ended before it
        // was written again), or steps dropped whose removal was cut short.
        std::vector<HistoryStepInfo> later;
        for (const auto& [id, name] : stepFiles) {
            if (named.count(id))
                continue;
            std::optional<HistoryStepFile> file = readStepFile(id);
            if (!file) {
                ++opening.lost;
                setAside(stepPath(id));
            } else if (id >= index->nextId) {
                later.push_back(recovered(id, *file));
                rememberSize(id, file->info.bytes);
            } else {
                removeOwnFile(stepPath(id));
            }
        }
        if (!later.empty()) {
            for (HistoryStepInfo& s : later)
                loaded.steps.push_back(std::move(s));
            keepWithinBound();
            position = static_cast<int>(loaded.steps.size()) - 1;
        }
        loaded.position = std::clamp(position, loaded.steps.empty() ? -1 : 0,
                                     static_cast<int>(loaded.steps.size()) - 1);
        loaded.nextId = std::max(index->nextId, highestId + 1);
        rewriteIndex = opening.lost > 0 || !later.empty();
    } else if (indexPresent || m_indexBlocked || !stepFiles.empty()) {
        // Read back from the steps' own files, in the order of their numbers.
        opening.rebuilt = true;
        appendErrorLog(QStringLiteral("history index ") + indexPath() + QStringLiteral(" ") +
                       (m_indexBlocked ? QStringLiteral("is not a file of the history")
                        : indexPresent
                            ? QStringLiteral("damaged (") + indexProblem + QLatin1Char(')')
                            : QStringLiteral("missing")) +
                       QStringLiteral(": the steps are read back from their files"));
        for (const auto& [id, name] : stepFiles) {
            std::optional<HistoryStepFile> file = readStepFile(id);
            if (!file) {
                ++opening.lost;
                setAside(stepPath(id));
                continue;
            }
            loaded.steps.push_back(recovered(id, *file));
            rememberSize(id, file->info.bytes);
        }
        keepWithinBound();
        loaded.position = static_cast<int>(loaded.steps.size()) - 1;
        loaded.nextId = highestId + 1;
        rewriteIndex = true;
    }
    opening.steps = static_cast<int>(loaded.steps.size());
    if (opening.rebuilt || opening.lost > 0)
        appendErrorLog(QStringLiteral("history %1: %2 steps kept, %3 lost")
                           .arg(m_path)
                           .arg(opening.steps)
                           .arg(opening.lost));

    opening.notice = noticeOf(opening, m_path, m_indexBlocked);

    if (rewriteIndex)
        writeIndex(loaded.steps, loaded.nextId, loaded.position);
    return loaded;
}

void HistoryFolder::writeStep(const HistoryStepInfo& info, std::shared_ptr<const ListState> state)
{
    enqueue([disk = m_disk, info, state = std::move(state), path = stepPath(info.id)] {
        disk->writeStep(path, info.id, encodeHistoryStep(info, *state));
    });
}

void HistoryFolder::removeStep(quint64 id)
{
    enqueue([disk = m_disk, id, path = stepPath(id)] {
        {
            QMutexLocker lock(&disk->mutex);
            disk->sizes.remove(id);
            disk->unwritten.erase(id);
        }
        removeOwnFile(path);
        disk->written(); // a dropped step no longer waits to be written
    });
}

void HistoryFolder::writeIndex(const std::vector<HistoryStepInfo>& steps, quint64 nextId,
                               int position)
{
    if (m_indexBlocked)
        return;
    // Written after the step files queued before it, so it names only files that are whole, with
    // their sizes as written.
    enqueue([disk = m_disk, steps, nextId, position, path = indexPath()] {
        std::vector<HistoryStepInfo> sized = steps;
        {
            QMutexLocker lock(&disk->mutex);
            for (HistoryStepInfo& s : sized)
                s.bytes = disk->sizes.value(s.id, 0);
        }
        disk->writeIndex(path, encodeHistoryIndex(sized, nextId, position));
    });
}

void HistoryFolder::retry()
{
    enqueue([disk = m_disk, folder = m_path, blocked = m_indexBlocked] {
        std::map<quint64, QByteArray> steps;
        QByteArray index;
        {
            QMutexLocker lock(&disk->mutex);
            steps = disk->unwritten;
            index = disk->unwrittenIndex;
        }
        for (const auto& [id, bytes] : steps)
            disk->writeStep(folder + QLatin1Char('/') + fileNameOf(id), id, bytes);
        if (!index.isEmpty() && !blocked)
            disk->writeIndex(folder + QLatin1Char('/') + kIndexName, index);
    });
}

bool HistoryFolder::nameFree(quint64 id) const
{
    return kindOf(stepPath(id)) == Kind::None;
}

std::optional<HistoryStepContent> HistoryFolder::readStep(quint64 id) const
{
    flush();
    QByteArray bytes;
    {
        QMutexLocker lock(&m_disk->mutex);
        const auto it = m_disk->unwritten.find(id);
        if (it != m_disk->unwritten.end())
            bytes = it->second;
    }
    if (bytes.isEmpty()) {
        UserFileRead read = UserFile::readAll(stepPath(id), kHistoryStepBytes, Links::Refuse);
        if (!read.ok())
            return std::nullopt;
        bytes = std::move(read.bytes);
    }
    std::optional<HistoryStepFile> file = parseHistoryStep(bytes);
    if (!file || (file->hasHeader && file->info.id != id))
        return std::nullopt;
    return std::move(file->content);
}

qint64 HistoryFolder::fileBytes(quint64 id) const
{
    QMutexLocker lock(&m_disk->mutex);
    return m_disk->sizes.value(id, 0);
}

QString HistoryFolder::takeWriteFailure()
{
    QMutexLocker lock(&m_disk->mutex);
    if (!m_disk->untold)
        return {};
    m_disk->untold = false;
    return m_disk->failure;
}

bool HistoryFolder::writeFailing() const
{
    QMutexLocker lock(&m_disk->mutex);
    return m_disk->failing;
}

int HistoryFolder::unwrittenSteps() const
{
    flush();
    QMutexLocker lock(&m_disk->mutex);
    return static_cast<int>(m_disk->unwritten.size());
}

void HistoryFolder::setWriteFailureHandler(QObject* context, std::function<void()> handler)
{
    QMutexLocker lock(&m_disk->mutex);
    m_disk->context = context;
    m_disk->handler = std::move(handler);
}

} // namespace ravk
