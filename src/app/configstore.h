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
};

// Chooses the current classifier and reads the code sets; deletes a settings file that names a
// classifier that cannot be used. Code set texts that are not in the code set form are dropped
// (and logged).
void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed,
                      WorkSettings& settings);

// Writes section "Work" of the settings file; throws Error when it cannot.
void WriteWorkSettings(const WorkSettings& settings);

} // namespace ravk
