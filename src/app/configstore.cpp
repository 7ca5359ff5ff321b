#include "configstore.h"

#include "platform/config/errorlog.h"
#include "platform/config/profile.h"
#include "platform/config/registry.h"
#include "platform/config/safefile.h"
#include "platform/config/textfile.h"
#include "platform/error.h"
#include "platform/utf8.h"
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

// Whether `name` is made of letters, digits and "_" alone, as every table name is.
bool plainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Whether the classifier can be used by a run: installed, with a database path.
bool usable(const Registry& registry, const InstalledFlags& installed, const QString& table)
{
    return isTableName(table) && installed[static_cast<size_t>(FindClassifierIndex(table))] &&
           !ReadClassifierValue(registry, table, QStringLiteral("Path")).isEmpty();
}

QString firstUsable(const Registry& registry, const InstalledFlags& installed)
{
    for (int i = 0; i < kClassifierCount; ++i) {
        if (usable(registry, installed, tableNameAt(i)))
            return tableNameAt(i);
    }
    return QString();
}

// The settings file as it stands; false when it is missing or cannot be read.
bool present(const QString& path)
{
    return QFile::exists(path) && readable(path);
}

void removeFile(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        appendErrorLog(QStringLiteral("cannot remove ") + path);
}

// The classifier the settings file was last used with cannot be used any more: its list goes (the
// section "Work", its kept section and both exit snapshots), the other classifiers' lists stay. A
// file left without sections is removed, as the file of one classifier always was.
void dropUnusableClassifier(const QString& path, const QString& last, const QString& workFolder)
{
    const SettingsLock lock(path);
    if (lock.heldElsewhere()) {
        appendErrorLog(QStringLiteral("the settings file is in use, left as it is: ") + path);
        return;
    }
    bool ok = false;
    IniDocument doc = IniDocument::load(path, &ok);
    // Another run may have named a classifier of its own in the meantime.
    if (ok && profile::readString(path, kSection, kBase) != last)
        return;
    doc.removeSection(kSection);
    removeFile(workFolder + QStringLiteral("Exit.db"));
    if (!last.isEmpty())
        doc.removeSection(keptListSection(last));
    // The name comes from the file: only a plain name (no folder, no "..") names a snapshot.
    if (plainName(last))
        removeFile(workFolder + keptSnapshotName(last));
    if (!ok || doc.sectionNames().isEmpty()) {
        // Removed whether or not it could be, as before: the next choice falls back anyway.
        QFile::remove(path);
        return;
    }
    WriteFailure why;
    if (!doc.save(path, IniDocument::Access::Default, &why))
        appendErrorLog(QStringLiteral("cannot write the settings file ") + why.error);
}

// The settings file of an older version keeps the list of the classifier used last only in
// "Work" and "Exit.db": before another classifier's run can write them, the list is kept for its
// classifier.
void keepLastList(const QString& path, const QString& last, const QString& workFolder)
{
    const SettingsLock lock(path);
    if (lock.heldElsewhere()) {
        appendErrorLog(QStringLiteral("the settings file is in use, left as it is: ") + path);
        return;
    }
    IniDocument doc = IniDocument::load(path);
    if (doc.hasSection(keptListSection(last)) || profile::readString(path, kSection, kBase) != last)
        return;
    // The snapshot is copied before the settings say it is kept: a copy left behind by a failure
    // is simply replaced the next time.
    const QString lastSnapshot = workFolder + QStringLiteral("Exit.db");
    WriteFailure why;
    if (QFile::exists(lastSnapshot) &&
        !linkOrCopyFile(lastSnapshot, workFolder + keptSnapshotName(last), {}, &why)) {
        appendErrorLog(QStringLiteral("cannot keep the list of ") + last + QStringLiteral(": ") +
                       why.error);
        return;
    }
    doc.setValue(keptListSection(last), kKeptUnmarked, oneLine(readCodeSet(path, kList)));
    doc.setValue(keptListSection(last), kKeptMarked, oneLine(readCodeSet(path, kSelect)));
    if (!doc.save(path, IniDocument::Access::Default, &why))
        appendErrorLog(QStringLiteral("cannot write the settings file ") + why.error);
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

ListHistory::Bounds readHistoryBounds(const QString& settingsPath)
{
    ListHistory::Bounds bounds;
    const auto positive = [&](const char* key) -> qint64 {
        bool ok = false;
        const qint64 v =
            profile::readString(settingsPath, QStringLiteral("History"), QString::fromLatin1(key))
                .trimmed()
                .toLongLong(&ok);
        return ok && v > 0 ? v : 0;
    };
    if (const qint64 steps = positive("Steps"))
        bounds.steps = static_cast<int>(std::min<qint64>(steps, 100000));
    if (const qint64 mb = positive("Megabytes"))
        bounds.bytes = std::min<qint64>(mb, 1 << 20) * 1024 * 1024;
    return bounds;
}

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

QString startClassifier(const Registry& registry, const QString& requested)
{
    if (!requested.isEmpty())
        return requested;
    const InstalledFlags installed = DetectInstalledClassifiers(registry);
    const QString path = settingsFilePath();
    if (present(path)) {
        QString last = profile::readString(path, kSection, kBase);
        if (usable(registry, installed, last))
            return last;
    }
    return firstUsable(registry, installed);
}

void ReadWorkSettings(const Registry& registry, const InstalledFlags& installed,
                      WorkSettings& settings, const QString& requested, const QString& workFolder)
{
    settings.SettingsPath = settingsFilePath();
    const QString& path = settings.SettingsPath;
    // A settings file that cannot be read counts as missing.
    QString last;
    if (present(path)) {
        last = profile::readString(path, kSection, kBase);
        if (!usable(registry, installed, last)) {
            dropUnusableClassifier(path, last, workFolder);
        } else if (!requested.isEmpty() && requested != last) {
            keepLastList(path, last, workFolder);
        }
    }
    const bool lastUsable = usable(registry, installed, last);
    QString chosen = requested;
    if (chosen.isEmpty())
        chosen = lastUsable ? last : firstUsable(registry, installed);
    if (chosen.isEmpty()) {
        // Nothing can be used: the names read stay, and the connection fails.
        settings.TableName = last;
        return;
    }
    settings.TableName = chosen;
    settings.DatabasePath = ReadClassifierValue(registry, chosen, QStringLiteral("Path"));
    if (!present(path))
        return;
    // The classifier's own kept list first: no other run writes it, whereas "Work" and "Exit.db"
    // follow whichever run saved last. "Work" stands in for it in a file of an older version.
    const IniDocument doc = IniDocument::load(path);
    const QString section = keptListSection(chosen);
    if (doc.hasSection(section)) {
        settings.UnmarkedSet = keptCodeSet(doc, section, kKeptUnmarked);
        settings.MarkedSet = keptCodeSet(doc, section, kKeptMarked);
        settings.SnapshotName = keptSnapshotName(chosen);
        if (chosen == last && !QFile::exists(workFolder + settings.SnapshotName))
            settings.SnapshotName = QStringLiteral("Exit.db");
        settings.ListSaved = true;
    } else if (chosen == last && lastUsable) {
        settings.UnmarkedSet = readCodeSet(path, kList);
        settings.MarkedSet = readCodeSet(path, kSelect);
        settings.ListSaved = true;
    }
}

void WriteWorkSettings(const WorkSettings& settings, const SettingsLock& lock)
{
    const QString& path = settings.SettingsPath;
    lock.refuseIfHeldElsewhere();
    // The section is erased and its three values written in order; the file is read again first,
    // so that what another run wrote stays, and replaced in one step, so that a failed write
    // leaves the previous settings whole.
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
    WriteFailure why;
    if (!doc.save(path, IniDocument::Access::Default, &why))
        throw Error(QStringLiteral("cannot write the settings file ") + why.error, why.reason);
}

} // namespace ravk
