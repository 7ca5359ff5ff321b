#pragma once

#include "classifier/classifiers.h"
#include "worklist/settingsdocument.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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

// The installed classifiers whose registry key names a database: those a run can use.
QStringList usableClassifiers(const Registry& registry);

// Whether a run can use the classifier: installed, with a database path.
bool isUsable(const Registry& registry, const InstalledFlags& installed, const Classifier& c);
// The classifier of `tableName` when a run can use it; nothing for another name.
std::optional<Classifier> usableClassifierNamed(const Registry& registry,
                                                const InstalledFlags& installed,
                                                const QString& tableName);

// The classifier a run opens when none was used yet (or the one used last can no longer be
// used): ОКВЭД when a run can use it, else the first one that can be used in the fixed order.
std::optional<Classifier> firstStartClassifier(const Registry& registry,
                                               const InstalledFlags& installed);

// The classifier a run would use: `requested` when given, else the one the settings file names
// when it can be used, else firstStartClassifier() (empty when there is none). Only reads.
QString startClassifier(const Registry& registry, const QString& requested = QString());

// Writes the list of `classifier` at exit: section "Work" of the settings file (the classifier
// used last) and the classifier's kept list, re-reading the file first so that the other
// classifiers' lists stay as the file has them now; throws Error when it cannot, and when another
// run holds the settings lock. The caller has taken the lock (a lock file that cannot be made, on
// a full disk, leaves the write to say what is wrong).
void WriteWorkSettings(const SettingsLock& lock, const Classifier& classifier,
                       const CodeSets& list);

} // namespace ravk
