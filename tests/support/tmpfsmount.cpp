/*
 * Mounts a size-limited tmpfs over a QTemporaryDir for the object's lifetime; each failure leaves
 * m_mounted false and a reason in m_why.
 */
#include "tmpfsmount.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace ravk::test
{

TmpfsMount::TmpfsMount(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder to mount on");
        return;
    }
    // Without an effective root user the mount is not tried at all.
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small tmpfs needs root; this test runs as root in CI");
        return;
    }
    const QByteArray target = QFile::encodeName(m_dir.path());
    // For example, bytes = 65536 gives "size=65536,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        m_why = QStringLiteral("cannot mount a tmpfs on %1: %2")
                    .arg(m_dir.path(), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH unmounts lazily, so a file still open does not block it; m_dir removes the folder
    // afterwards, when its own destructor runs.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

} // namespace ravk::test
