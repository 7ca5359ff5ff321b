#include "configstore.h"

#include "catalog/filecopy.h"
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
// Keys of the kept lists: other names than those of "Work", whose cut values are read back from
// the first line that holds their key.
const QString kKeptUnmarked = QStringLiteral("Unmarked");
const QString kKeptMarked = QStringLiteral("Marked");

// A set of any length, read as the list files read theirs.
QString readCodeSet(const QString& path, const QString& key)
{
    QString value = profile::readLongString(path, kSection, key);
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

// A kept set is read whole (it is our own section, never cut) and checked like any other.
QString keptCodeSet(const IniDocument& doc, const QString& section, const QString& key)
{
    QString value = doc.value(section, key).trimmed();
    if (!isValidCodeSet(value)) {
        appendErrorLog(QStringLiteral("Ravk.ini: the value of \"") + section + QLatin1Char('/') +
                       key + QStringLiteral("\" is not a list of codes and was ignored"));
        value.clear();
    }
    return value;
}

// Whether `name` is exactly one of the classifiers' table names.
bool isTableName(const QString& name)
{
    return !name.isEmpty() && tableNameAt(FindClassifierIndex(name)) == name;
}

// Reads the list kept for `requested`; first keeps the list of the classifier used last when the
// settings file has none kept for it yet.
void readRequested(const Registry& registry, const QString& requested, const QString& workFolder,
                   WorkSettings& settings)
{
    const QString& path = settings.SettingsPath;
    settings.TableName = requested;
    settings.DatabasePath = ReadClassifierValue(registry, requested, QStringLiteral("Path"));
    if (!QFile::exists(path) || !readable(path))
        return;
    const QString last = profile::readString(path, kSection, kBase);
    if (last == requested) {
        settings.UnmarkedSet = readCodeSet(path, kList);
        settings.MarkedSet = readCodeSet(path, kSelect);
        settings.ListSaved = true;
        return;
    }
    IniDocument doc = IniDocument::load(path);
    if (isTableName(last) && !doc.hasSection(keptListSection(last))) {
        // The snapshot is copied before the settings say it is kept: a copy left behind by a
        // failure is simply replaced the next time.
        const QString lastSnapshot = workFolder + QStringLiteral("Exit.db");
        if (!QFile::exists(lastSnapshot) ||
            copyFileReplacing(lastSnapshot, workFolder + keptSnapshotName(last))) {
            doc.setValue(keptListSection(last), kKeptUnmarked, oneLine(readCodeSet(path, kList)));
            doc.setValue(keptListSection(last), kKeptMarked, oneLine(readCodeSet(path, kSelect)));
            if (!doc.save(path))
                appendErrorLog(QStringLiteral("cannot write the settings file ") + path);
        } else {
            appendErrorLog(QStringLiteral("cannot keep the list of ") + last +
                           QStringLiteral(": ") + lastSnapshot);
        }
    }
    const QString section = keptListSection(requested);
    if (doc.hasSection(section)) {
        settings.UnmarkedSet = keptCodeSet(doc, section, kKeptUnmarked);
        settings.MarkedSet = keptCodeSet(doc, section, kKeptMarked);
        settings.SnapshotName = keptSnapshotName(requested);
        settings.ListSaved = true;
    }
}

} // namespace

QString keptListSection(const QString& tableName)
{
    return kSection + QLatin1Char('.') + tableName;
}

QString keptSnapshotName(const QString& tableName)
{
    return QStringLiteral("Exit.") + tableName + QStringLiteral(".db");
}

QStringList usableClassifiers(const Registry& registry)
{
    QStringList out;
    for (int i = 0; i < kClassifierCount; ++i) {
        if (!ReadClassifierValue(registry, tableNameAt(i), QStringLiteral("Path")).isEmpty())
            out << tableNameAt(i);
    }
    return out;
}

InstalledFlags DetectInstalledClassifiers(const Registry& registry)
{
    InstalledFlags flags{};
    for (int i = 0; i < kClassifierCount; ++i)
        flags[static_cast<size_t>(i)] = registry.keyExists(classifierKey(tableNameAt(i)));
    return flags;
}

QString ReadClassifierValue(const Registry& registry, const QString& tableName, const QString& name)
{
    // Classifier keys are named by the table names exactly: "okved" is no classifier, although
    // the registry itself compares key paths without regard to case.
    const QString key = classifierKey(tableName);
    if (!isTableName(tableName) || !registry.keyExists(key))
        return QString();
    return registry.readString(key, name);
}

QString settingsFilePath()
{
    return configDir() + QStringLiteral("/Ravk.ini");
}

void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed,
                      WorkSettings& settings, const QString& requested, const QString& workFolder)
{
    settings.SettingsPath = settingsFilePath();
    if (!requested.isEmpty()) {
        readRequested(registry, requested, workFolder, settings);
        return;
    }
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
            if (!settings.DatabasePath.isEmpty()) {
                settings.ListSaved = true;
                return;
            }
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
    if (isTableName(settings.TableName)) {
        const QString kept = keptListSection(settings.TableName);
        doc.removeSection(kept);
        doc.setValue(kept, kKeptUnmarked, oneLine(settings.UnmarkedSet));
        doc.setValue(kept, kKeptMarked, oneLine(settings.MarkedSet));
    }
    if (!doc.save(path))
        throw Error(QStringLiteral("cannot write the settings file ") + path);
}

} // namespace ravk
