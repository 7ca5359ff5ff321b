#pragma once

#include "recordingprompter.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

namespace ravk::bench
{

// The main window as a secondary window sees it: the session, the road of a list change
// on the working list, the messages recorded.
class BenchWindowHost : public WindowHost
{
  public:
    Session& session() override { return s; }
    Prompter& prompter() override { return prompts; }
    StatusSink* statusSink() override { return nullptr; }
    void SaveUndoSnapshot(const QString& label = QString()) override { s.list.SaveUndoSnapshot(label); }
    bool RebuildList() override
    {
        s.list.RebuildList();
        return true;
    }
    void RestoreMarks() override { s.list.RestoreMarks(); }
    void ShowCurrentCode() override {}
    void RefreshNamesPanel() override {}
    SaveResult SaveListAs(const QString&, const QString&, int, int) override
    {
        return SaveResult::Cancelled;
    }
    void OpenReportView(const QString&, bool) override {}
    void CopyTextToClipboard(const QString&) override {}

    Session s;
    test::RecordingPrompter prompts;
};

} // namespace ravk::bench
