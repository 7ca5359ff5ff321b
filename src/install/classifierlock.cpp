/*
 * Implements per-classifier lock files in the configuration folder with QLockFile. A running copy
 * keeps one through ClassifierLock, while classifierOpenElsewhere only probes it. Both build the
 * lock the same way, so a lock is stale only when its owning process is gone.
 */
#include "classifierlock.h"

#include "platform/config/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

namespace ravk
{

namespace
{

std::unique_ptr<QLockFile> lockFile(const QString& tableName)
{
    auto file = std::make_unique<QLockFile>(classifierLockPath(tableName));
    // A copy keeps its classifier open for hours: only a lock whose process is gone is stale,
    // never one that is merely old.
    file->setStaleLockTime(0);
    return file;
}

} // namespace

QString classifierLockPath(const QString& tableName)
{
    return configDir() + QLatin1Char('/') + tableName + QStringLiteral(".lock");
}

ClassifierLock::ClassifierLock() = default;

ClassifierLock::~ClassifierLock()
{
    release();
}

bool ClassifierLock::hold(const QString& tableName)
{
    // Asking again for the held table succeeds without touching the file. Any other table first
    // releases the current lock, so a failed attempt leaves nothing held.
    if (m_file && m_table == tableName)
        return true;
    release();
    QDir().mkpath(configDir());
    std::unique_ptr<QLockFile> file = lockFile(tableName);
    if (!file->tryLock(0))
        return false;
    m_file = std::move(file);
    m_table = tableName;
    return true;
}

void ClassifierLock::release()
{
    if (m_file)
        m_file->unlock();
    m_file.reset();
    m_table.clear();
}

bool classifierOpenElsewhere(const QString& tableName)
{
    if (!QFile::exists(classifierLockPath(tableName)))
        return false;
    std::unique_ptr<QLockFile> probe = lockFile(tableName);
    // Success means no live process owned the file, so the probe unlocks at once. Unreadable lock
    // info counts as held elsewhere only on LockFailedError, and this process's own lock is
    // excluded by its pid.
    if (probe->tryLock(0)) {
        probe->unlock();
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (!probe->getLockInfo(&pid, &host, &application))
        return probe->error() == QLockFile::LockFailedError;
    return pid != QCoreApplication::applicationPid();
}

} // namespace ravk
