#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace ravk
{

// Two runs of the program on different classifiers share the settings file and the exit
// snapshots. A run that changes them holds this lock (a lock file beside the settings file) from
// the moment it reads the file until the last file is written, so that each run changes only its
// own keys and never writes back what it read before the other's change. A lock left by a run
// that died is taken over.
class SettingsLock
{
  public:
    explicit SettingsLock(const QString& settingsPath, int waitMs = 5000);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    // The settings file this lock guards.
    const QString& settingsPath() const { return m_path; }
    // False when the lock could not be taken: another run held it for the whole wait
    // (heldElsewhere), or its file could not be made.
    bool isLocked() const;
    bool heldElsewhere() const;
    // Throws Error, with the user's words for the cause, when another run holds the lock. A lock
    // file that cannot be made (a full disk) does not stop a write: the write says what is
    // wrong, if anything.
    void refuseIfHeldElsewhere() const;

  private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace ravk
