#include "platform/config/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk
{

namespace
{

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

// A name of its own beside `target`: no other writer of the same file meets it, and a rename
// from it stays on one file system.
QString temporaryBeside(const QString& target)
{
    return target + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace

SafeFile::SafeFile(const QString& path, WriteOptions options) : m_path(path), m_options(options) {}

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::fail(int error, const QString& detail)
{
    if (m_error.isEmpty()) {
        m_reason = error ? systemText(error) : detail;
        m_error = m_path + QStringLiteral(": ") + m_reason;
    }
    discard();
    return false;
}

void SafeFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(nativeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool SafeFile::open()
{
    discard();
    m_error.clear();
    m_written = 0;
    const QFileInfo given(m_path);
    m_target = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    const QFileInfo target(m_target);
    if (target.isDir())
        return fail(EISDIR);

    const mode_t mode = m_options.ownerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryBeside(m_target);
        m_fd = ::open(nativeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      mode);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return fail(error);
    }
    struct stat old {
    };
    if (m_options.ownerOnly)
        ::fchmod(m_fd, 0600);
    else if (::stat(nativeName(m_target).constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777); // the file keeps its permissions
    return true;
}

bool SafeFile::write(const char* data, qint64 size)
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(0, QStringLiteral("not open")) : false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(EIO);
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

bool SafeFile::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(0, QStringLiteral("not open")) : false;
    // The data alone: the rename that follows is what names the file, and a rename that a power
    // cut undoes leaves the old file, whole.
    if (m_options.durable && ::fdatasync(m_fd) != 0)
        return fail(errno);
    struct stat st {
    };
    if (::fstat(m_fd, &st) != 0)
        return fail(errno);
    if (st.st_size != m_written)
        return fail(0, QStringLiteral("%1 of %2 bytes on the disk")
                           .arg(static_cast<qint64>(st.st_size))
                           .arg(m_written));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(nativeName(m_temporary).constData(), nativeName(m_target).constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return true;
}

bool writeFileWhole(const QString& path, const QByteArray& bytes, WriteOptions options,
                    WriteFailure* failure)
{
    SafeFile file(path, options);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && failure)
        *failure = {file.errorString(), file.reason()};
    return ok;
}

bool copyFileWhole(const QString& source, const QString& destination, WriteOptions options,
                   WriteFailure* failure)
{
    const auto failed = [failure](const QString& error, const QString& reason) {
        if (failure)
            *failure = {error, reason};
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(source + QStringLiteral(": ") + in.errorString(), in.errorString());
    SafeFile out(destination, options);
    if (!out.open())
        return failed(out.errorString(), out.reason());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return failed(source + QStringLiteral(": ") + in.errorString(), in.errorString());
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n))
            return failed(out.errorString(), out.reason());
    }
    if (!out.commit())
        return failed(out.errorString(), out.reason());
    return true;
}

bool linkOrCopyFile(const QString& source, const QString& destination, WriteOptions options,
                    WriteFailure* failure)
{
    const QFileInfo given(destination);
    const QString target = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    if (!QFileInfo(target).isDir()) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString temporary = temporaryBeside(target);
            if (::link(nativeName(source).constData(), nativeName(temporary).constData()) != 0) {
                if (errno == EEXIST)
                    continue;
                break; // no second names here (or no source): copy
            }
            const bool renamed =
                ::rename(nativeName(temporary).constData(), nativeName(target).constData()) == 0;
            // Gone after a rename, unless the target was this very file already (a rename
            // between two names of one file leaves both).
            ::unlink(nativeName(temporary).constData());
            if (renamed)
                return true;
            break;
        }
    }
    return copyFileWhole(source, destination, options, failure);
}

} // namespace ravk
