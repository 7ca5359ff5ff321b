#pragma once

#include "fixture.h"
#include "worklist/windowhost.h"

#include <QStringList>

namespace ravk::test
{

// The main window as a secondary window sees it, without the main window: the road of a list
// change runs on a session fixture's list commands and fake card, and the operations that open
// dialogs of the main window are recorded.
class FakeWindowHost : public WindowHost
{
  public:
    explicit FakeWindowHost(SessionFixture& fixture) : m_f(fixture) {}

    Session& session() override { return m_f.session; }
    Prompter& prompter() override { return m_f.host.prompts; }
    StatusSink* statusSink() override { return &m_f.host; }

    void SaveUndoSnapshot(const QString& label = QString()) override
    {
        calls << QStringLiteral("SaveUndoSnapshot");
        m_f.commands.SaveUndoSnapshot(label);
    }
    bool RebuildList() override
    {
        calls << QStringLiteral("RebuildList");
        return m_f.commands.RebuildList();
    }
    void RestoreMarks() override
    {
        calls << QStringLiteral("RestoreMarks");
        m_f.session.list.RestoreMarks();
    }
    void ShowCurrentCode() override
    {
        calls << QStringLiteral("ShowCurrentCode");
        m_f.host.ShowCurrentCode();
    }
    void RefreshNamesPanel() override
    {
        calls << QStringLiteral("RefreshNamesPanel");
        m_f.host.RefreshNamesPanel();
    }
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
};

} // namespace ravk::test
