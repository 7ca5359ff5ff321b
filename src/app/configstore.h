#pragma once

#include "classifier/classifiers.h"
#include "worklist/history.h"

#include <QLockFile>
#include <QString>
#include <array>
#include <memory>

namespace ravk
{

class Registry;

using InstalledFlags = std::array<bool, kClassifierCount>;

// One flag per classifier: its registry subkey exists.
InstalledFlags DetectInstalledClassifiers(const Registry& registry);

// A string value of a classifier's subkey; empty when the subkey or the value is missing.
QString ReadClassifierValue(const Registry& registry, const QString& tableName,
                            const QString& name);

// The settings file Ravk.ini in the configuration folder.
QString settingsFilePath();

// The bounds of the list's history: section "History", keys "Steps" and "Megabytes" of the
// settings file; a missing or unusable value keeps its default (100 steps, 50 MB).
ListHistory::Bounds readHistoryBounds(const QString& settingsPath);

// What the settings file and the installation give at start: the current classifier and the
// code sets of the last working list.
struct WorkSettings {
    QString SettingsPath;
    QString TableName;
    QString DatabasePath;
    QString UnmarkedSet;
    QString MarkedSet;
    // Where the saved working list of this classifier lies: the exit snapshot's file name in the
    // work folder, and whether a list was saved for it at all (the settings file names it).
    QString SnapshotName = QStringLiteral("Exit.db");
    bool ListSaved = false;
};

// The lists of the classifiers that are not current. The settings file's section "Work" and
// "Exit.db" always belong to the classifier used last, as they always have; every list saved at
// an exit is also kept for its classifier, in the section "Work.<table>" (keys "Unmarked" and
// "Marked", whole values) and in the snapshot "Exit.<table>.db", so that coming back to a
// classifier brings its list back.
QString keptListSection(const QString& tableName);
QString keptSnapshotName(const QString& tableName);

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

// The classifier a run would use: `requested` when given, else the one the settings file names
// when it can be used, else the first installed one with a database path (empty when there is
// none). Only reads.
QString startClassifier(const Registry& registry, const QString& requested = QString());

// Chooses the current classifier and reads the code sets. A settings file that names a
// classifier that cannot be used loses that classifier's list (its sections and its exit
// snapshots); the lists kept for the other classifiers stay. Code set texts that are not in the
// code set form are dropped (and logged). `requested` is a classifier chosen when the program
// was started (installed, with a database path): its kept list is read, and the list of the
// classifier used last is kept for it first when it was not yet (a settings file of an older
// version). `workFolder` is where the snapshots lie.
void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed,
                      WorkSettings& settings, const QString& requested = QString(),
                      const QString& workFolder = QString());

// Writes section "Work" of the settings file and the kept list of the classifier, re-reading the
// file first so that the other classifiers' lists stay as the file has them now; throws Error
// when it cannot, and when another run holds the settings lock. The caller has taken the lock
// (a lock file that cannot be made, on a full disk, leaves the write to say what is wrong).
void WriteWorkSettings(const WorkSettings& settings, const SettingsLock& lock);

// The installed classifiers whose registry key names a database: those a run can use.
QStringList usableClassifiers(const Registry& registry);

} // namespace ravk
