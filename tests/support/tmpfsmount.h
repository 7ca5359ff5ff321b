#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ravk::test
{

// A small RAM disk (tmpfs) of `bytes` mounted on a temporary folder for as long as the object
// lives: a disk that fills up for real. Mounting needs root; isMounted() is false otherwise, and
// why() says why, for the test's skip line.
class TmpfsMount
{
  public:
    explicit TmpfsMount(qint64 bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace ravk::test
