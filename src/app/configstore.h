#pragma once

#include "classifier/classifiers.h"

#include <QString>
#include <array>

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

// Chooses the current classifier and reads the code sets; deletes a settings file that names a
// classifier that cannot be used. Code set texts that are not in the code set form are dropped
// (and logged). `requested` is a classifier chosen when the program was started (installed,
// with a database path): its kept list is read, and the list of the classifier used last is kept
// for it first when it was not yet (a settings file of an older version). `workFolder` is where
// the snapshots lie.
void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed,
                      WorkSettings& settings, const QString& requested = QString(),
                      const QString& workFolder = QString());

// Writes section "Work" of the settings file and the kept list of the classifier; throws Error
// when it cannot.
void WriteWorkSettings(const WorkSettings& settings);

// The installed classifiers whose registry key names a database: those a run can use.
QStringList usableClassifiers(const Registry& registry);

} // namespace ravk
