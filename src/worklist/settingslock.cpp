#include "worklist/settingslock.h"

#include "platform/error.h"
#include "platform/utf8.h"

namespace ravk
{

SettingsLock::SettingsLock(const QString& settingsPath, int waitMs)
    : m_path(settingsPath),
      m_lock(std::make_unique<QLockFile>(settingsPath + QStringLiteral(".lock")))
{
    // A run holds the lock for a few writes at most: a lock older than a minute was left behind.
    m_lock->setStaleLockTime(60000);
    m_lock->tryLock(waitMs);
}

SettingsLock::~SettingsLock() = default;

bool SettingsLock::isLocked() const
{
    return m_lock->isLocked();
}

bool SettingsLock::heldElsewhere() const
{
    return m_lock->error() == QLockFile::LockFailedError;
}

void SettingsLock::refuseIfHeldElsewhere() const
{
    if (heldElsewhere())
        throw Error(QStringLiteral("the settings file is in use by another run: ") + m_path,
                    u("файл занят другой копией программы"));
}

} // namespace ravk
