#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace ravk::test
{

// A small file system of its own (tmpfs), mounted over a folder while the object lives, for the
// tests of a full disk. Mounting needs the superuser (tests run as root here and in CI); without
// the right, isMounted() is false and skipReason() says why, for a QSKIP.
class SmallDisk
{
  public:
    // Mounts over `folder` (made when missing), or over a new temporary folder when empty.
    explicit SmallDisk(const QString& folder = QString(), int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& skipReason() const { return m_skipReason; }
    // The mounted folder, without a trailing slash.
    const QString& path() const { return m_path; }
    // Takes up the rest of the disk with a file of its own (".filler"); false when the disk
    // did not become full.
    bool fill();

  private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_path;
    QString m_skipReason;
    bool m_mounted = false;
};

} // namespace ravk::test
