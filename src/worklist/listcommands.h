#pragma once

#include "worklist/setoperations.h"

#include <QString>

namespace ravk
{

class ListHost;
struct Session;

// What a change of the list by combineWith came to. A combined list that the engine refuses has
// been rolled back and told, like every refused rebuild, and counts as combined.
enum class ListChange {
    Combined,       // the working list is the combined one
    EmptyResult,    // the result would be empty: the list was rebuilt as it was
    UndoCopyFailed, // no undo snapshot could be written: nothing changed (the error log says why)
};

// The error box when the undo copy cannot be written before a change: the list stays as it was.
QString undoCopyFailedMessage();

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

    // --- undo
    void SaveUndoSnapshot();
    void SaveUndoSnapshotIfEnabled();
    void MUndoClick();

    // --- marks
    void ToggleMark(bool moveOn);
    void TBSelectClick();
    void TBUnselectClick();
    void TBReverseClick();
    // Shift with the right button on `row`.
    void RangeMark(int row);
    int RangeAnchor = -1;

    // --- the road of a change by another list (the catalogue, the context search, the codes
    // found in a text, the search line). The working list has been captured into its sets before.
    // The undo snapshot is written first (when it cannot be, nothing changes); the sets are
    // combined with the other list's by `operation` (see combineCodeSets); then rebuildAndShow.
    ListChange combineWith(ListOperation operation, const QString& listUnmarked,
                           const QString& listMarked);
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
    Session& m_s;
    ListHost& m_host;
    bool m_inRollback = false;
};

} // namespace ravk
