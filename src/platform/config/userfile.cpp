#include "platform/config/userfile.h"

#include "platform/utf8.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk
{

namespace
{

using Problem = UserFileError::Problem;

// What a file that is not a regular file is, in the words of a message.
QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return u("канал");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u("устройство");
    if (S_ISSOCK(mode))
        return u("сокет");
    return u("особый файл");
}

// The bound as the message gives it: in megabytes from one on, else in kilobytes or bytes.
QString boundText(qint64 bytes)
{
    if (bytes >= qint64(1) << 20)
        return QString::number(bytes >> 20) + u(" МБ");
    if (bytes >= 1024)
        return QString::number(bytes >> 10) + u(" КБ");
    return QString::number(bytes) + u(" байт");
}

QString messageFor(Problem problem, const QString& path, qint64 maxBytes, int errorNumber,
                   const QString& kind)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return u("Файл «%1» не найден.").arg(name);
    case Problem::NoAccess:
        return u("Нет прав на чтение файла «%1».").arg(name);
    case Problem::Directory:
        return u("«%1»: это папка, а не файл.").arg(name);
    case Problem::NotRegular:
        return u("«%1»: это не обычный файл, а %2; такие файлы программа не читает.")
            .arg(name, kind);
    case Problem::Link:
        return u("«%1»: это ссылка на другой файл; по ссылке программа его не читает.").arg(name);
    case Problem::TooLarge:
        return u("«%1»: файл больше %2; такой файл программа не читает.")
            .arg(name, boundText(maxBytes));
    case Problem::ReadFailed:
        break;
    }
    return u("Не удалось прочитать файл «%1»: %2.").arg(name, fileErrorText(errorNumber));
}

// The error log's words: the file and what was wrong, as the system or the check says it.
QString logTextFor(Problem problem, const QString& path, qint64 maxBytes, int errorNumber)
{
    QString why;
    switch (problem) {
    case Problem::Directory:
        why = QStringLiteral("a folder, not a file");
        break;
    case Problem::NotRegular:
        why = QStringLiteral("not a regular file");
        break;
    case Problem::Link:
        why = QStringLiteral("a link, not followed here");
        break;
    case Problem::TooLarge:
        why = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        break;
    default:
        why = errorNumber ? QString::fromLocal8Bit(std::strerror(errorNumber))
                          : QStringLiteral("cannot be read");
        break;
    }
    return path + QStringLiteral(": ") + why;
}

// The problem an error number of stat() or open() stands for.
Problem problemOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return Problem::Missing;
    case EACCES:
    case EPERM:
        return Problem::NoAccess;
    case ENXIO: // a socket, or a device with nothing behind it
        return Problem::NotRegular;
    default:
        return Problem::ReadFailed;
    }
}

} // namespace

QString fileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return u("на диске нет места");
    case EDQUOT:
        return u("исчерпана дисковая квота");
    case EACCES:
    case EPERM:
        return u("нет прав");
    case EROFS:
        return u("диск доступен только для чтения");
    case EIO:
        return u("ошибка ввода-вывода");
    case ENOENT:
        return u("нет такого файла или папки");
    case ENOTDIR:
        return u("часть пути — не папка");
    case EISDIR:
        return u("это папка");
    case ELOOP:
        return u("ссылка, по которой здесь не пишут и не читают");
    case ENAMETOOLONG:
        return u("слишком длинное имя");
    case EFBIG:
        return u("файл слишком велик для этого диска");
    case EMFILE:
    case ENFILE:
        return u("открыто слишком много файлов");
    case 0:
        return u("причина неизвестна");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

UserFile::UserFile(const QString& path, qint64 maxBytes, Links links)
    : m_path(path), m_maxBytes(maxBytes), m_links(links)
{
}

UserFile::~UserFile()
{
    m_device.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UserFile::fail(Problem problem, int errorNumber, const QString& kind)
{
    if (m_error.problem == Problem::None) {
        m_error.problem = problem;
        m_error.errorNumber = errorNumber;
        m_error.message = messageFor(problem, m_path, m_maxBytes, errorNumber, kind);
        m_error.logText = logTextFor(problem, m_path, m_maxBytes, errorNumber);
    }
    m_device.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return false;
}

bool UserFile::open()
{
    if (m_fd >= 0 || failed())
        return m_fd >= 0;
    const QByteArray name = QFile::encodeName(m_path);
    if (name.isEmpty())
        return fail(Problem::Missing, ENOENT);
    // The kind first, before anything is opened: opening a device may itself do something.
    struct stat st {
    };
    if (m_links == Links::Refuse) {
        if (::lstat(name.constData(), &st) != 0)
            return fail(problemOf(errno), errno);
        if (S_ISLNK(st.st_mode))
            return fail(Problem::Link);
    } else if (::stat(name.constData(), &st) != 0) {
        return fail(problemOf(errno), errno);
    }
    const auto refusedKind = [this](const struct stat& s) {
        if (S_ISDIR(s.st_mode))
            return fail(Problem::Directory);
        return fail(Problem::NotRegular, 0, kindOf(s.st_mode));
    };
    if (!S_ISREG(st.st_mode))
        return refusedKind(st);
    if (m_maxBytes >= 0 && st.st_size > m_maxBytes)
        return fail(Problem::TooLarge);

    // Without blocking: a FIFO put in the file's place since the check must not hold the reader.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (m_links == Links::Refuse)
        flags |= O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP && m_links == Links::Refuse)
            return fail(Problem::Link);
        return fail(problemOf(error), error);
    }
    m_fd = fd;
    // What was opened is what counts.
    if (::fstat(m_fd, &st) != 0)
        return fail(Problem::ReadFailed, errno);
    if (!S_ISREG(st.st_mode))
        return refusedKind(st);
    if (m_maxBytes >= 0 && st.st_size > m_maxBytes)
        return fail(Problem::TooLarge);
    m_size = st.st_size;
    // A regular file reads the same either way; the reads that follow may wait for the disk.
    const int now = ::fcntl(m_fd, F_GETFL);
    if (now >= 0)
        ::fcntl(m_fd, F_SETFL, now & ~O_NONBLOCK);
    return true;
}

qint64 UserFile::read(char* data, qint64 max)
{
    if (m_fd < 0) {
        if (!failed())
            fail(Problem::ReadFailed, EBADF);
        return -1;
    }
    if (max <= 0)
        return 0;
    // One byte past the bound is asked for, so that a file grown past it is noticed.
    if (m_maxBytes >= 0)
        max = std::min(max, m_maxBytes - m_read + 1);
    ssize_t n = -1;
    do {
        n = ::read(m_fd, data, static_cast<size_t>(max));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        fail(Problem::ReadFailed, errno);
        return -1;
    }
    m_read += n;
    if (m_maxBytes >= 0 && m_read > m_maxBytes) {
        fail(Problem::TooLarge);
        return -1;
    }
    return n;
}

bool UserFile::readRest(QByteArray& bytes)
{
    bytes.clear();
    if (!isOpen() && !open())
        return false;
    // The size at open() is a good guess; a file that grows or has no size (some files of the
    // system's own folders) is read on in pieces up to the bound.
    constexpr qint64 piece = qint64(1) << 20;
    constexpr qint64 mostAtOnce = qint64(256) << 20;
    qint64 guess = std::max<qint64>(m_size - m_read, 0) + 1;
    if (m_maxBytes >= 0)
        guess = std::min(guess, m_maxBytes - m_read + 1);
    bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(guess, 0, mostAtOnce)));
    while (true) {
        const qsizetype before = bytes.size();
        const qint64 want = std::max(piece, static_cast<qint64>(bytes.capacity() - before));
        bytes.resize(before + static_cast<qsizetype>(want));
        const qint64 n = read(bytes.data() + before, want);
        if (n < 0) {
            bytes.clear();
            return false;
        }
        bytes.resize(before + static_cast<qsizetype>(n));
        if (n == 0)
            return true;
    }
}

QFile& UserFile::device()
{
    if (!m_device) {
        m_device = std::make_unique<QFile>();
        if (m_fd >= 0)
            m_device->open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    }
    return *m_device;
}

UserFileRead UserFile::readAll(const QString& path, qint64 maxBytes, Links links)
{
    UserFileRead result;
    UserFile file(path, maxBytes, links);
    if (!file.readRest(result.bytes))
        result.error = file.error();
    return result;
}

void UserFile::readLater(const QString& path, qint64 maxBytes, QObject* context,
                         std::function<void(const UserFileRead&)> done, Links links)
{
    // The watcher lives on the context's thread as its child: gone with it, and with it the
    // call of `done`.
    auto* watcher = new QFutureWatcher<UserFileRead>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)] {
                         const UserFileRead read = watcher->result();
                         watcher->deleteLater();
                         done(read);
                     });
    watcher->setFuture(readLater(path, maxBytes, links));
}

QFuture<UserFileRead> UserFile::readLater(const QString& path, qint64 maxBytes, Links links)
{
    auto promise = std::make_shared<QPromise<UserFileRead>>();
    QFuture<UserFileRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, maxBytes, links] {
        promise->addResult(readAll(path, maxBytes, links));
        promise->finish();
    });
    return future;
}

} // namespace ravk
