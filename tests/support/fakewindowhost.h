#pragma once

#include "fixture.h"
#include "worklist/windowhost.h"

#include <QStringList>

namespace ravk::test
{

// The main window as a secondary window sees it, without the main window: the road of a list
// change runs on a session fixture's list commands and fake card (whose host records the card's
// steps). The operations that open dialogs of the main window are recorded, and so is every
// reopening of the working list ("list reopened"), so that a test sees whether a window changed
// the list.
class FakeWindowHost : public WindowHost
{
  public:
    explicit FakeWindowHost(SessionFixture& fixture) : m_f(fixture)
    {
        m_reopened = QObject::connect(&m_f.session.list, &WorkingList::listReopened,
                                      [this] { calls << QStringLiteral("list reopened"); });
    }
    ~FakeWindowHost() override { QObject::disconnect(m_reopened); }
    FakeWindowHost(const FakeWindowHost&) = delete;
    FakeWindowHost& operator=(const FakeWindowHost&) = delete;

    Session& session() override { return m_f.session; }
    Prompter& prompter() override { return m_f.host.prompts; }
    StatusSink* statusSink() override { return &m_f.host; }

    ListCommands& listCommands() override { return m_f.commands; }
    SaveResult SaveListAs(const QString& unmarkedSet, const QString& markedSet, int codeCount,
                          int markedCount) override
    {
        calls << QStringLiteral("SaveListAs %1|%2|%3|%4")
                     .arg(unmarkedSet, markedSet)
                     .arg(codeCount)
                     .arg(markedCount);
        return saveResult;
    }
    void OpenReportView(const QString& path, bool hideViewers) override
    {
        calls << QStringLiteral("OpenReportView %1 %2")
                     .arg(path, hideViewers ? QStringLiteral("hide") : QStringLiteral("keep"));
    }
    void CopyTextToClipboard(const QString& text) override
    {
        calls << QStringLiteral("CopyTextToClipboard ") + text;
    }

    QStringList calls;
    // What the save of a list answers.
    SaveResult saveResult = SaveResult::Saved;

  private:
    SessionFixture& m_f;
    QMetaObject::Connection m_reopened;
};

} // namespace ravk::test
