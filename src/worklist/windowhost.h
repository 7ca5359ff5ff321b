#pragma once

#include <QString>

namespace ravk
{

class Prompter;
class StatusSink;
struct Session;

// What the secondary windows (the catalogue, the context search, the report settings) ask of
// the main window. They read and write the shared state of the run (the current classifier, the
// connections, the folders, the working list and its code sets) and change the working list by
// the road every change takes: undo snapshot, new sets, rebuild, marks, card, names panel. They
// never see the main window's class.
class WindowHost
{
  public:
    virtual ~WindowHost() = default;

    virtual Session& session() = 0;
    virtual Prompter& prompter() = 0;
    virtual StatusSink* statusSink() = 0;

    // --- the road of a list change, after the caller wrote the new sets
    // `label` names the change for the history of the list.
    virtual void SaveUndoSnapshot(const QString& label = QString()) = 0;
    // Reopens the list from the sets; when the engine refuses it, says so and rolls back.
    virtual bool RebuildList() = 0;
    virtual void RestoreMarks() = 0;
    virtual void ShowCurrentCode() = 0;
    virtual void RefreshNamesPanel() = 0;

    // --- operations of the main window that the windows call
    // The save dialog and the comment dialog for a list given by its sets and counts. Saved when
    // the list file was written and registered; Cancelled when the save dialog was cancelled, the
    // comment dialog closed without OK, or the save failed (and said so).
    enum class SaveResult { Saved, Cancelled };
    virtual SaveResult SaveListAs(const QString& unmarkedSet, const QString& markedSet,
                                  int codeCount, int markedCount) = 0;
    // Shows a report document in the main window; `hideViewers` hides the open text viewers.
    virtual void OpenReportView(const QString& path, bool hideViewers) = 0;
    virtual void CopyTextToClipboard(const QString& text) = 0;
};

} // namespace ravk
