#include "configstore.h"

#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/config/safefile.h"
#include "platform/error.h"

#include <QFile>
#include <QScopeGuard>

namespace ravk
{

namespace
{

// Whether `name` is exactly one of the classifiers' table names.
bool isTableName(const QString& name)
{
    return findClassifier(name).has_value();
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
bool usable(const Registry& registry, const InstalledFlags& installed, const Classifier& c)
{
    return installed[static_cast<size_t>(c.index())] &&
           !ReadClassifierValue(registry, c.table(), QStringLiteral("Path")).isEmpty();
}

// The classifier the settings file names, when a run can use it.
std::optional<Classifier> usableLast(const Registry& registry, const InstalledFlags& installed,
                                     const QString& last)
{
    const std::optional<Classifier> c = findClassifier(last);
    if (c && usable(registry, installed, *c))
        return c;
    return std::nullopt;
}

void removeFile(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw Error(QStringLiteral("cannot remove ") + path);
}

void linkOrCopy(const QString& from, const QString& to)
{
    WriteFailure why;
    if (!linkOrCopyFile(from, to, {}, &why))
        throw Error(QStringLiteral("cannot write ") + why.error, why.reason);
}

} // namespace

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
    return SettingsDocument::defaultPath();
}

std::optional<Classifier> firstStartClassifier(const Registry& registry,
                                               const InstalledFlags& installed)
{
    // The most used classifier first; the obsolete ones at the head of the fixed order only when
    // nothing else is there.
    if (usable(registry, installed, OKVED))
        return Classifier(OKVED);
    for (int i = 0; i < kClassifierCount; ++i) {
        const Classifier c(static_cast<ClassifierId>(i));
        if (usable(registry, installed, c))
            return c;
    }
    return std::nullopt;
}

QString startClassifier(const Registry& registry, const QString& requested)
{
    if (!requested.isEmpty())
        return requested;
    const InstalledFlags installed = DetectInstalledClassifiers(registry);
    const SettingsDocument doc(settingsFilePath());
    std::optional<Classifier> chosen = usableLast(registry, installed, doc.lastClassifierName());
    if (!chosen)
        chosen = firstStartClassifier(registry, installed);
    return chosen ? chosen->table() : QString();
}

WorkStart::WorkStart(const Registry& registry, const InstalledFlags& installed,
                     std::optional<Classifier> requested, const QString& workFolder)
    : m_lock(std::make_unique<SettingsLock>(settingsFilePath())), m_doc(settingsFilePath()),
      m_workFolder(workFolder)
{
    m_settings.SettingsPath = m_doc.path();
    m_settings.historyBounds = m_doc.historyBounds();
    // A settings file that cannot be read counts as missing.
    const QString last = m_doc.lastClassifierName();
    const std::optional<Classifier> lastClassifier = usableLast(registry, installed, last);
    std::optional<Classifier> chosen = requested;
    if (!chosen)
        chosen = lastClassifier ? lastClassifier : firstStartClassifier(registry, installed);
    if (m_doc.exists() && !lastClassifier)
        dropLastClassifier(last);
    else if (chosen && lastClassifier && *chosen != *lastClassifier &&
             !m_doc.hasKeptList(workingListKey(*lastClassifier)))
        keepLastList(workingListKey(*lastClassifier));
    m_settings.classifier = chosen;
    if (!chosen)
        return; // nothing can be used: the start-up ends
    m_settings.DatabasePath =
        ReadClassifierValue(registry, chosen->table(), QStringLiteral("Path"));

    // The classifier's own kept list first: no other run writes it, whereas "Work" and "Exit.db"
    // follow whichever run chose or saved last. "Work" stands in for it in a file of an older
    // version.
    const bool isLast = lastClassifier && *chosen == *lastClassifier;
    const QString key = workingListKey(*chosen);
    CodeSets list;
    if (m_doc.hasKeptList(key)) {
        list = m_doc.keptList(key);
        m_settings.SnapshotName = keptSnapshotName(key);
        if (isLast && !QFile::exists(workFolder + m_settings.SnapshotName))
            m_settings.SnapshotName = lastSnapshotName();
        m_settings.ListSaved = true;
    } else if (isLast) {
        list = m_doc.lastList();
        m_settings.ListSaved = true;
    }
    m_settings.UnmarkedSet = list.unmarked;
    m_settings.MarkedSet = list.marked;
    if (!isLast && usable(registry, installed, *chosen))
        recordChoice(*chosen, list);
}

WorkStart::~WorkStart() = default;

// The classifier the settings file was last used with cannot be used any more: its list goes (the
// section "Work", its kept section and both exit snapshots), the other classifiers' lists stay.
void WorkStart::dropLastClassifier(const QString& last)
{
    m_doc.dropLastList();
    m_removeLastSnapshot = true;
    if (!last.isEmpty())
        m_doc.dropKeptList(last);
    // The name comes from the file: only a plain name (no folder, no "..") names a snapshot.
    if (plainName(last))
        m_dropSnapshot = keptSnapshotName(last);
    m_changed = true;
}

// The settings file of an older version keeps the list of the classifier used last only in
// "Work" and "Exit.db": before another classifier becomes the one used last, the list is kept for
// its classifier.
void WorkStart::keepLastList(const QString& lastKey)
{
    m_doc.setKeptList(lastKey, m_doc.lastList());
    m_keepSnapshot = keptSnapshotName(lastKey);
    m_changed = true;
}

// The chosen classifier is the one used last from now on, whether or not this run saves a list:
// "Work" names it with its kept list, and "Exit.db" is its kept snapshot or none.
void WorkStart::recordChoice(const Classifier& chosen, const CodeSets& list)
{
    m_doc.setLastList(chosen.table(), list);
    m_removeLastSnapshot = true;
    if (m_settings.ListSaved)
        m_linkSnapshot = m_settings.SnapshotName;
    m_changed = true;
}

void WorkStart::commit()
{
    const auto release = qScopeGuard([this] { m_lock.reset(); });
    if (!m_changed || !m_lock)
        return;
    if (m_lock->heldElsewhere() || !m_doc.canSave()) {
        appendErrorLog(
            QStringLiteral("the settings file is in use or unreadable, left as it is: ") +
            m_doc.path());
        return;
    }
    const QString lastSnapshot = m_workFolder + lastSnapshotName();
    try {
        // The snapshot is copied before the settings say it is kept; a copy left behind by a
        // failure is simply replaced the next time. Without "Exit.db" no list was saved, and a
        // snapshot of that name from long ago must not come back with the kept list.
        if (!m_keepSnapshot.isEmpty()) {
            if (QFile::exists(lastSnapshot))
                linkOrCopy(lastSnapshot, m_workFolder + m_keepSnapshot);
            else
                removeFile(m_workFolder + m_keepSnapshot);
        }
        if (!m_dropSnapshot.isEmpty())
            removeFile(m_workFolder + m_dropSnapshot);
        // "Exit.db" goes before the settings name another classifier, so that it never stands
        // for a list it does not hold.
        if (m_removeLastSnapshot)
            removeFile(lastSnapshot);
        m_doc.save();
        if (!m_linkSnapshot.isEmpty() && QFile::exists(m_workFolder + m_linkSnapshot))
            linkOrCopy(m_workFolder + m_linkSnapshot, lastSnapshot);
    } catch (const Error& e) {
        appendErrorLog(e.message());
    }
}

void WriteWorkSettings(const SettingsLock& lock, const Classifier& classifier, const CodeSets& list)
{
    lock.refuseIfHeldElsewhere();
    // The file is read again under the lock, so that what another run wrote stays, and replaced in
    // one step, so that a failed write leaves the previous settings whole.
    SettingsDocument doc(lock.settingsPath());
    doc.setLastList(classifier.table(), list);
    doc.setKeptList(workingListKey(classifier), list);
    doc.save();
}

} // namespace ravk
