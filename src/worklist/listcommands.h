#pragma once

#include "worklist/setoperation.h"

#include <QString>
#include <functional>

namespace ravk
{

class ListHost;
struct Session;

// What a change of the list by combineWith came to. A combined list that the engine refuses has
// been rolled back and told, like every refused rebuild, and counts as combined.
enum class ListChange {
    Combined,    // the working list is the combined one
    EmptyResult, // the result would be empty: the list was rebuilt as it was
};

// The commands that change the working list or its marks: rebuild with rollback, undo, marking,
// deletion, and the road of a change by another list. They run on the session's list and report
// through the host.
class ListCommands
{
  public:
    ListCommands(Session& session, ListHost& host);

    // Reopens the list from the two sets; when the engine refuses, says so and rolls back.
    // Returns false when it rolled back.
    bool RebuildList();

    // --- undo and the history of the list. `label` names the change that follows, for the
    // history.
    void SaveUndoSnapshot(const QString& label = QString());
    void SaveUndoSnapshotIfEnabled(const QString& label = QString());
    // One step back: the first time exactly the list and marks before the last change; then,
    // while the history has older steps, each further back.
    void undo();
    // One step forward again, after undo.
    void redo();
    // Shows step `index` of the history as a new step.
    void ReturnToStep(int index);
    // Records the list as it stands (at exit, before the history is shown).
    void RecordListStep(const QString& label);
    // Puts back the list as it was before the change that was just refused or came to nothing;
    // the change leaves no step.
    void RollBackChange();
    // Sets the undo and redo commands as the history allows.
    void RefreshUndoRedo();

    // --- marks
    void ToggleMark(bool moveOn);
    void markAll();
    void unmarkAll();
    void invertMarks();
    // Shift with the right button on `row`.
    void RangeMark(int row);
    int RangeAnchor = -1;

    // --- the road of a change by another list (the catalogue, the context search, the codes
    // found in a text, the search line). The working list has been captured into its sets before.
    // The list as it stands is kept for undo first (a step of the history); the sets are
    // combined with the other list's by `operation` (see combineCodeSets); then rebuildAndShow.
    // `label` names the step in the list's history.
    ListChange combineWith(ListOperation operation, const QString& listUnmarked,
                           const QString& listMarked, const QString& label);
    // The end of that road alone: the list is reopened from its two sets (rolled back when the
    // engine refuses), its marks restored, the code card and the names panel shown for it.
    void rebuildAndShow();

    // --- deletion
    void DeleteCurrentCode();
    void DeleteMarkedCodes();
    void DeleteUnmarkedCodes();

    static QString refusedListMessage();
    static QString refusedMarksMessage();

  private:
    void afterStep();
    // A move through the history (undo, redo, a return to a step) under `waitText`: a list the
    // engine refuses is told and the step the history stands on comes back; when `move` finds
    // nothing to go by, `otherwise` runs. Then the card follows the list, and undo and redo show
    // what the history allows.
    void stepThroughHistory(const QString& waitText, const std::function<bool()>& move,
                            const std::function<void()>& otherwise = {});

    Session& m_session;
    ListHost& m_host;
    bool m_inRollback = false;
};

} // namespace ravk
