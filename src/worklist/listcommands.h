#pragma once

#include <QString>

namespace ravk
{

class ListHost;
struct Session;

// The commands that change the working list or its marks: rebuild with rollback, undo, marking,
// deletion. They run on the session's list and report through the host.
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
