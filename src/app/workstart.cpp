#include "app/workstart.h"

#include "platform/config/errorlog.h"
#include "platform/config/safefile.h"
#include "platform/error.h"

#include <QFile>
#include <QScopeGuard>

namespace ravk
{

namespace
{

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

WorkStart::WorkStart(const Registry& registry, const InstalledFlags& installed,
                     std::optional<Classifier> requested, const QString& workFolder)
    : m_lock(std::make_unique<SettingsLock>(settingsFilePath())), m_doc(settingsFilePath()),
      m_workFolder(workFolder)
{
    m_settings.SettingsPath = m_doc.path();
    m_settings.historyBounds = m_doc.historyBounds();
    // A settings file that cannot be read counts as missing.
    const QString last = m_doc.lastClassifierName();
    const std::optional<Classifier> lastClassifier =
        usableClassifierNamed(registry, installed, last);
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
    if (!isLast && isUsable(registry, installed, *chosen))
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

} // namespace ravk
