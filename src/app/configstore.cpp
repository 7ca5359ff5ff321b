#include "configstore.h"

#include "platform/errorlog.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/textfile.h"
#include "worklist/codeset.h"

#include <QFile>

#include <stdexcept>

namespace ravk {

namespace {

const QString kSection = QStringLiteral("Work");
const QString kBase = QStringLiteral("Base");
const QString kList = QStringLiteral("List");
const QString kSelect = QStringLiteral("Select");

// A set that the profile reader cut at its length limit is read again from the raw line.
QString readCodeSet(const QString& path, const QString& key)
{
    QString value = profile::readString(path, kSection, key);
    if (!value.isEmpty() && !value.endsWith(QLatin1Char(')')))
        value = ReadRawIniValue(path, key);
    if (!isValidCodeSet(value)) {
        appendErrorLog(QStringLiteral("Ravk.ini: the value of \"") + key
                       + QStringLiteral("\" is not a list of codes and was ignored"));
        value.clear();
    }
    return value;
}

bool readable(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

} // namespace

InstalledFlags DetectInstalledClassifiers(const Registry& registry)
{
    InstalledFlags flags{};
    for (int i = 0; i < kClassifierCount; ++i)
        flags[static_cast<size_t>(i)] = registry.keyExists(classifierKey(tableNameAt(i)));
    return flags;
}

QString ReadClassifierValue(const Registry& registry, const QString& tableName, const QString& name)
{
    const QString key = classifierKey(tableName);
    if (!registry.keyExists(key))
        return QString();
    return registry.readString(key, name);
}

QString settingsFilePath()
{
    return configDir() + QStringLiteral("/Ravk.ini");
}

void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed, WorkSettings& settings)
{
    // At most two runs: the second one finds no settings file.
    for (int run = 0; run < 2; ++run) {
        settings.SettingsPath = settingsFilePath();
        const QString& path = settings.SettingsPath;
        if (!QFile::exists(path) || !readable(path)) {
            for (int i = 0; i < kClassifierCount; ++i) {
                if (!installed[static_cast<size_t>(i)])
                    continue;
                const QString dbPath = ReadClassifierValue(registry, tableNameAt(i), QStringLiteral("Path"));
                if (!dbPath.isEmpty()) {
                    settings.TableName = tableNameAt(i);
                    settings.DatabasePath = dbPath;
                    break;
                }
            }
            return;
        }
        settings.TableName = profile::readString(path, kSection, kBase);
        settings.UnmarkedSet = readCodeSet(path, kList);
        settings.MarkedSet = readCodeSet(path, kSelect);
        if (!settings.TableName.isEmpty()
            && installed[static_cast<size_t>(FindClassifierIndex(settings.TableName))]) {
            settings.DatabasePath = ReadClassifierValue(registry, settings.TableName, QStringLiteral("Path"));
            if (!settings.DatabasePath.isEmpty())
                return;
        }
        QFile::remove(path);
    }
}

void WriteWorkSettings(const WorkSettings& settings)
{
    const QString& path = settings.SettingsPath;
    if (!QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the settings file " + path.toStdString());
    }
    if (!profile::eraseSection(path, kSection) || !profile::writeString(path, kSection, kBase, settings.TableName)
        || !profile::writeString(path, kSection, kList, settings.UnmarkedSet)
        || !profile::writeString(path, kSection, kSelect, settings.MarkedSet))
        throw std::runtime_error("cannot write the settings file " + path.toStdString());
}

} // namespace ravk
