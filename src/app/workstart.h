#pragma once

#include "app/configstore.h"
#include "classifier/classifiers.h"
#include "worklist/history.h"
#include "worklist/settingsdocument.h"

#include <QString>
#include <memory>
#include <optional>

namespace ravk
{

class Registry;

// What the settings file and the installation give a run at its start: the current classifier and
// the code sets of its last working list.
struct WorkSettings {
    QString SettingsPath;
    // None when no classifier can be used: the start-up then ends.
    std::optional<Classifier> classifier;
    QString DatabasePath;
    QString UnmarkedSet;
    QString MarkedSet;
    // Where the saved working list of this classifier lies: the exit snapshot's file name in the
    // work folder, and whether a list was saved for it at all (the settings file names it).
    QString SnapshotName = lastSnapshotName();
    bool ListSaved = false;
    HistoryBounds historyBounds;
};

// The start of a run on the settings file. It reads the file once, chooses the current
// classifier and reads its list, holding the settings lock all along; commit() then writes what
// the choice changes, in one write, once the classifier has opened (a classifier that does not
// open is never recorded as the one used last).
//
// The choice: `requested` (a classifier chosen when the program was started) when given, else the
// one the settings file names when it can be used, else firstStartClassifier(). The list: the
// classifier's own kept list ("Work.<key>" and "Exit.<key>.db"), or, in a file of an older
// version, "Work" and "Exit.db" when they are that classifier's. Code set texts that are not in
// the code set form are dropped (and logged).
//
// What commit() changes: a settings file that names a classifier that cannot be used loses that
// classifier's list (its sections and its exit snapshots), the lists kept for the other
// classifiers stay; the list of the classifier used last is kept for it first when it was not
// yet (a file of an older version) and another one is chosen; and the chosen classifier becomes
// the one used last ("Work" names it with its list, "Exit.db" is its snapshot), so that a run
// that is killed is followed by a start on the same classifier. `workFolder` is where the
// snapshots lie.
class WorkStart
{
  public:
    WorkStart(const Registry& registry, const InstalledFlags& installed,
              std::optional<Classifier> requested = std::nullopt,
              const QString& workFolder = QString());
    ~WorkStart();
    WorkStart(const WorkStart&) = delete;
    WorkStart& operator=(const WorkStart&) = delete;

    const WorkSettings& settings() const { return m_settings; }

    // Writes the changes and gives the lock back; what cannot be written goes to the error log
    // and the run goes on. Nothing is written when another run held the lock all along, or when
    // nothing changed.
    void commit();

  private:
    void keepLastList(const QString& lastKey);
    void dropLastClassifier(const QString& last);
    void recordChoice(const Classifier& chosen, const CodeSets& list);

    std::unique_ptr<SettingsLock> m_lock;
    SettingsDocument m_doc;
    WorkSettings m_settings;
    QString m_workFolder;
    // What commit() does besides writing the document, in this order: the exit snapshot kept for
    // the classifier used last (a copy of Exit.db), the snapshots of a classifier that cannot be
    // used removed, Exit.db removed; then, after the document, Exit.db made the chosen
    // classifier's snapshot.
    bool m_changed = false;
    QString m_keepSnapshot;
    QString m_dropSnapshot;
    bool m_removeLastSnapshot = false;
    QString m_linkSnapshot;
};

} // namespace ravk
