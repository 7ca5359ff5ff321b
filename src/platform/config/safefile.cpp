/*
 * Replaces files whole: the bytes go to a new file beside the target, and that file takes the
 * target's name by rename only after every check has passed. resolveTarget applies the link policy
 * to find the regular file to replace. SafeFile then needs open, any number of writes and commit,
 * in that order. Each failure passes through fail, which keeps the first cause and removes the new
 * file, as the destructor does for anything not committed. linkOrCopyFile first tries a hard link
 * renamed into place and copies only when that fails.
 */
#include "platform/config/safefile.h"

#include "platform/config/userfile.h"

#include <QDir>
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

// The folder a file lies in, all links resolved; empty when the folder does not exist.
QString canonicalFolderOf(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).canonicalPath();
}

// Where a write to a path goes: the file to replace, or why it is refused.
struct Target {
    QString path;
    int error = 0;
    QString detail;   // for a refusal without an error number
    QString userText; // the same in Russian
};

// A Target with an empty path is a refusal; with no error number, the two texts carry its cause.
Target refused(const char* detail, const char* userText)
{
    Target t;
    t.detail = QString::fromLatin1(detail);
    t.userText = QString::fromUtf8(userText);
    return t;
}

// Follows the links in the place of `path` as `policy` allows, up to a regular file or nothing.
Target resolveTarget(const QString& path, LinkPolicy policy)
{
    const QString folder = canonicalFolderOf(path);
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0;; ++hop) {
        struct stat st {
        };
        if (::lstat(nativeName(current).constData(), &st) != 0) {
            Target t;
            // A missing file is no refusal: its path becomes the place to create, which under
            // Follow includes the end of a dangling link.
            if (errno == ENOENT) // a new file (a link may lead to where it is to be)
                t.path = current;
            else
                t.error = errno;
            return t;
        }
        if (S_ISLNK(st.st_mode)) {
            if (policy == LinkPolicy::Refuse)
                return refused("a link, not written through here",
                               "на этом месте ссылка, а по ссылкам сюда не пишут");
            if (hop >= 40) {
                Target t;
                t.error = ELOOP;
                return t;
            }
            QByteArray link(4096, '\0');
            const ssize_t n = ::readlink(nativeName(current).constData(), link.data(),
                                         static_cast<size_t>(link.size()));
            // A result that fills all 4096 bytes may be cut short, so it counts as a name too
            // long.
            if (n < 0 || n >= link.size()) {
                Target t;
                t.error = n < 0 ? errno : ENAMETOOLONG;
                return t;
            }
            link.truncate(n);
            const QString next = QFile::decodeName(link);
            // A relative link is taken from the link's own folder: a link a/x.ini holding ../y.ini
            // leads to y.ini beside a.
            current =
                QDir::cleanPath(QDir::isAbsolutePath(next)
                                    ? next
                                    : QFileInfo(current).absolutePath() + QLatin1Char('/') + next);
            // A target in a folder that does not exist has an empty canonical folder, so it is
            // refused as well.
            if (policy == LinkPolicy::WithinFolder && canonicalFolderOf(current) != folder)
                return refused("a link leading out of its folder",
                               "это ссылка за пределы своей папки");
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            Target t;
            t.error = EISDIR;
            return t;
        }
        if (!S_ISREG(st.st_mode))
            return refused("not a regular file", "это не обычный файл");
        Target t;
        t.path = current;
        return t;
    }
}

// A name of its own beside `target`: no other writer of the same file meets it, and a rename
// from it stays on one file system.
QString temporaryBeside(const QString& target)
{
    // The suffix is a 32-bit random number written in base 36. A clash with an existing name is
    // met by the O_EXCL retry in open.
    return target + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace

SafeFile::SafeFile(const QString& path, WriteOptions options) : m_path(path), m_options(options) {}

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::fail(int error, const QString& detail, const QString& userText)
{
    // Only the first cause is kept, so a later write on the failed file changes nothing. A refusal
    // without Russian words shows its detail instead, as "not open" does.
    if (m_error.isEmpty()) {
        m_reason = error ? systemText(error) : detail;
        m_userText = error ? fileErrorText(error) : userText.isEmpty() ? detail : userText;
        m_errorNumber = error;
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
    // commit clears the name after the rename, so the file now under the target's name is never
    // unlinked here.
    if (!m_temporary.isEmpty()) {
        ::unlink(nativeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool SafeFile::open()
{
    discard();
    m_written = 0;
    m_error.clear();
    m_reason.clear();
    m_userText.clear();
    m_errorNumber = 0;
    const Target target = resolveTarget(m_path, m_options.links);
    if (target.path.isEmpty())
        return fail(target.error, target.detail, target.userText);
    m_target = target.path;

    const mode_t mode = m_options.ownerOnly ? 0600 : 0666;
    // O_EXCL never opens what already lies at the name, a planted link included. Only EEXIST tries
    // another name, up to 100 times; any other error ends the loop.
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
    // The mode given to open is narrowed by the umask, so the bits are set again here: 0600 for
    // owner-only, else the old file's permission bits. A new file keeps what the umask left.
    if (m_options.ownerOnly)
        ::fchmod(m_fd, 0600);
    else if (::stat(nativeName(m_target).constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777); // the file keeps its permissions
    return true;
}

bool SafeFile::write(const char* data, qint64 size)
{
    // After a failure the cause is already kept, so the call fails quietly; only a file that was
    // never opened records "not open".
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(0, QStringLiteral("not open")) : false;
    while (size > 0) {
        // A partial write carries on from where it stopped, and EINTR repeats the call. A write of
        // zero bytes counts as EIO so that the loop cannot spin.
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
    // Example: 10 bytes written but 8 on the disk fails with "8 of 10 bytes on the disk".
    if (st.st_size != m_written)
        return fail(0, QStringLiteral("%1 of %2 bytes on the disk")
                           .arg(static_cast<qint64>(st.st_size))
                           .arg(m_written));
    const int fd = m_fd;
    // The descriptor is dropped before close, so a failing close is not followed by a second close
    // in discard; the new file is still removed.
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
        *failure = {file.errorString(), file.reason(), file.userText(), file.errorNumber()};
    return ok;
}

bool copyFileWhole(const QString& source, const QString& destination, WriteOptions options,
                   WriteFailure* failure)
{
    const auto failedOut = [failure](const SafeFile& out) {
        if (failure)
            *failure = {out.errorString(), out.reason(), out.userText(), out.errorNumber()};
        return false;
    };
    const auto failedIn = [failure](const UserFile& in) {
        if (failure) {
            // The reason is the log text without its "path: " prefix, hence the path's length plus
            // two: "/a/b: not a regular file" gives "not a regular file".
            const UserFileError& e = in.error();
            *failure = {e.logText, e.logText.mid(in.path().size() + 2), e.message, e.errorNumber};
        }
        return false;
    };
    UserFile in(source, kNoSizeBound);
    if (!in.open())
        return failedIn(in);
    SafeFile out(destination, options);
    if (!out.open())
        return failedOut(out);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return failedIn(in);
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n))
            return failedOut(out);
    }
    if (!out.commit())
        return failedOut(out);
    return true;
}

bool linkOrCopyFile(const QString& source, const QString& destination, WriteOptions options,
                    WriteFailure* failure)
{
    // The destination's link policy is applied here as well, so the hard link replaces the real
    // target. A refusal is reported in the shape SafeFile gives.
    const Target resolved = resolveTarget(destination, options.links);
    if (resolved.path.isEmpty()) {
        if (failure) {
            const QString reason = resolved.error ? systemText(resolved.error) : resolved.detail;
            *failure = {destination + QStringLiteral(": ") + reason, reason,
                        resolved.error ? fileErrorText(resolved.error) : resolved.userText,
                        resolved.error};
        }
        return false;
    }
    const QString& target = resolved.path;
    // The second name is made at a random name beside the target, then renamed over it in one
    // step. EEXIST tries another name; any other error, such as a source on another file system,
    // falls back to copying.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = temporaryBeside(target);
        if (::link(nativeName(source).constData(), nativeName(temporary).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            break; // no second names here (or no source): copy
        }
        const bool renamed =
            ::rename(nativeName(temporary).constData(), nativeName(target).constData()) == 0;
        // Gone after a rename, unless the target was this very file already (a rename between
        // two names of one file leaves both).
        ::unlink(nativeName(temporary).constData());
        if (renamed)
            return true;
        break;
    }
    return copyFileWhole(source, destination, options, failure);
}

} // namespace ravk
