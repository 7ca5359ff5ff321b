#include "configstore.h"

#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/textfile.h"
#include "worklist/codeset.h"

#include <QFile>

namespace ravk
{

namespace
{

const QString kSection = QStringLiteral("Work");
const QString kBase = QStringLiteral("Base");
const QString kList = QStringLiteral("List");
const QString kSelect = QStringLiteral("Select");

// A set that the profile reader cut at its length limit is read again from the raw line.
QString readCodeSet(const QString& path, const QString& key)
{
    QString value = profile::readString(path, kSection, key);
    if (!value.isEmpty() && !value.endsWith(QLatin1Char(')')))
        value = ReadRawIniValue(path, key).trimmed(); // blanks around "=", as the reader drops them
    if (!isValidCodeSet(value)) {
        appendErrorLog(QStringLiteral("Ravk.ini: the value of \"") + key +
                       QStringLiteral("\" is not a list of codes and was ignored"));
        value.clear();
    }
    return value;
}

// A value is one line of the file whatever it holds.
QString oneLine(QString value)
{
    return value.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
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

void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed,
                      WorkSettings& settings)
{
    settings.SettingsPath = settingsFilePath();
    const QString& path = settings.SettingsPath;
    // A settings file that cannot be read counts as missing.
    if (QFile::exists(path) && readable(path)) {
        settings.TableName = profile::readString(path, kSection, kBase);
        settings.UnmarkedSet = readCodeSet(path, kList);
        settings.MarkedSet = readCodeSet(path, kSelect);
        if (!settings.TableName.isEmpty() &&
            installed[static_cast<size_t>(FindClassifierIndex(settings.TableName))]) {
            settings.DatabasePath =
                ReadClassifierValue(registry, settings.TableName, QStringLiteral("Path"));
            if (!settings.DatabasePath.isEmpty())
                return;
        }
        // The file names a classifier that cannot be used: drop it and fall back to the first
        // installed one, whether or not the file could actually be removed.
        QFile::remove(path);
    }
    for (int i = 0; i < kClassifierCount; ++i) {
        if (!installed[static_cast<size_t>(i)])
            continue;
        const QString dbPath =
            ReadClassifierValue(registry, tableNameAt(i), QStringLiteral("Path"));
        if (!dbPath.isEmpty()) {
            settings.TableName = tableNameAt(i);
            settings.DatabasePath = dbPath;
            return;
        }
    }
}

void WriteWorkSettings(const WorkSettings& settings)
{
    const QString& path = settings.SettingsPath;
    // The section is erased and its three values written in order; the file is replaced in one
    // step, so a failed write leaves the previous settings whole.
    bool ok = false;
    IniDocument doc = IniDocument::load(path, &ok);
    if (!ok && QFile::exists(path))
        throw Error(QStringLiteral("cannot read the settings file ") + path);
    doc.removeSection(kSection);
    doc.setValue(kSection, kBase, oneLine(settings.TableName));
    doc.setValue(kSection, kList, oneLine(settings.UnmarkedSet));
    doc.setValue(kSection, kSelect, oneLine(settings.MarkedSet));
    if (!doc.save(path))
        throw Error(QStringLiteral("cannot write the settings file ") + path);
}

} // namespace ravk
