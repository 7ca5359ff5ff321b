#pragma once

#include "fakehost.h"
#include "worklist/listcommands.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

namespace ravk::bench
{

// The main window as a secondary window sees it: the session, the road of a list change on the
// working list (with a card that shows nothing), the messages recorded.
class BenchWindowHost : public WindowHost
{
  public:
    Session& session() override { return s; }
    Prompter& prompter() override { return prompts; }
    StatusSink* statusSink() override { return nullptr; }
    ListCommands& listCommands() override { return commands; }
    SaveResult SaveListAs(const QString&, const QString&, int, int) override
    {
        return SaveResult::Cancelled;
    }
    void OpenReportView(const QString&, bool) override {}
    void CopyTextToClipboard(const QString&) override {}

    Session s;
    // The card and the grid of the list commands, which show nothing; its prompter records the
    // messages of the windows and of the list commands alike.
    test::FakeHost card;
    test::RecordingPrompter& prompts = card.prompts;
    ListCommands commands{s, card};
};

} // namespace ravk::bench
