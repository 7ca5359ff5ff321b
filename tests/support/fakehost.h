/*
 * Stands in for the windowed list host in tests of the list operations: one object plays the host,
 * its card view and its status sink, so cardView() and statusSink() hand back the object itself.
 * Card operations and search dialogs each append a line to `calls` for tests to compare, questions
 * and messages go to the RecordingPrompter in `prompts`, and search answers come from the
 * `searchTexts` script.
 */
#pragma once

#include "platform/waitguard.h"
#include "recordingprompter.h"
#include "worklist/cardview.h"
#include "worklist/listhost.h"

#include <deque>

namespace ravk::test
{

// A list host without windows: records what the list operations ask of the card, answers the
// search dialog from a script.
class FakeHost : public ListHost, public CardView, public StatusSink
{
  public:
    CardView& cardView() override { return *this; }
    void ShowCurrentCode() override { calls << QStringLiteral("ShowCurrentCode"); }
    void RefreshNamesPanel() override { calls << QStringLiteral("RefreshNamesPanel"); }
    void FollowCurrentRow() override { calls << QStringLiteral("FollowCurrentRow"); }
    void ScrollNamesToCode(const QString& code) override
    {
        calls << QStringLiteral("ScrollNamesToCode ") + code;
    }
    void RemoveNamesOfCode(const QString& code) override
    {
        calls << QStringLiteral("RemoveNamesOfCode ") + code;
    }
    void ShowExtraUnits() override { calls << QStringLiteral("ShowExtraUnits"); }
    void repaintCard() override {}
    void focusListGrid() override {}
    // Tests set `gridHasFocus` to steer the code that behaves differently when the list grid has
    // the focus.
    bool listGridHasFocus() const override { return gridHasFocus; }
    // Logs the caption and label, then takes the front of `searchTexts`: a nullopt entry plays a
    // cancelled dialog, and an exhausted script cancels as well.
    std::optional<QString> askSearchText(const QString& caption, const QString& label) override
    {
        calls << QStringLiteral("dialog ") + caption + QLatin1Char(' ') + label;
        if (searchTexts.empty())
            return std::nullopt;
        const std::optional<QString> t = searchTexts.front();
        searchTexts.pop_front();
        return t;
    }
    Prompter& prompter() override { return prompts; }
    StatusSink* statusSink() override { return this; }
    // An empty text is not recorded, so `waitTexts` holds only the texts that were actually set.
    void setWaitText(const QString& text) override
    {
        if (!text.isEmpty())
            waitTexts << text;
    }
    void setProgress(int) override {}

    RecordingPrompter prompts;
    QStringList calls;
    QStringList waitTexts;
    std::deque<std::optional<QString>> searchTexts;
    bool gridHasFocus = true;
};

} // namespace ravk::test
