/*
 * Provides a real full-disk condition for tests by mounting a size-limited tmpfs over a folder (a
 * new temporary one when none is given) for the object's lifetime. Construction records a skip
 * reason when the process is not root or when the mount fails. fill() then writes a filler file
 * until the file system reports no space, and the destructor detaches the mount.
 */
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace ravk::test
{

SmallDisk::SmallDisk(const QString& folder, int kilobytes)
{
    if (folder.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        m_path = m_temporary->path();
    } else {
        m_path = QDir::cleanPath(folder);
        QDir().mkpath(m_path);
    }
    // Without an effective uid of 0 the mount is not attempted; `m_path` still exists, but
    // isMounted() stays false.
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("a full disk is a small tmpfs, and mounting one needs the "
                                      "superuser: the file size limit stands in for it");
        return;
    }
    // The default of 64 kilobytes gives "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_skipReason = QStringLiteral("cannot mount a tmpfs for a full disk (") +
                       QString::fromLocal8Bit(std::strerror(errno)) +
                       QStringLiteral("): the file size limit stands in for it");
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts lazily, so teardown goes ahead even when files inside are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    if (!m_mounted)
        return false;
    const QByteArray name = QFile::encodeName(m_path + QStringLiteral("/.filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool full = false;
    // Writes full blocks until write() fails; a partial write just continues with the next block.
    while (true) {
        const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
        if (n < 0) {
            // Only ENOSPC counts as a full disk; any other error makes fill() return false.
            full = errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

} // namespace ravk::test
