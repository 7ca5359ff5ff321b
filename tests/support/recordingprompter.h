#pragma once

#include "platform/prompter.h"

#include <QStringList>
#include <deque>

namespace ravk::test
{

// Records every message, question, beep and font dialog as a line ("message: ...", "error: ...",
// "question: ...", "beep", "font: <family> <points>") and answers questions and font dialogs
// from scripts (Yes when the questions' script is empty, Cancel when the fonts' is).
class RecordingPrompter : public Prompter
{
  public:
    void message(const QString& text) override { log << QStringLiteral("message: ") + text; }
    void error(const QString& text) override { log << QStringLiteral("error: ") + text; }
    Answer askYesNoCancel(const QString& text) override { return ask(text); }
    Answer askYesNo(const QString& text) override { return ask(text); }
    void beep() override { log << QStringLiteral("beep"); }
    std::optional<QFont> chooseFont(const QFont& initial) override
    {
        log << QStringLiteral("font: %1 %2").arg(initial.family()).arg(initial.pointSize());
        if (fonts.empty())
            return std::nullopt;
        const std::optional<QFont> f = fonts.front();
        fonts.pop_front();
        return f;
    }

    QStringList log;
    std::deque<Answer> answers;
    std::deque<std::optional<QFont>> fonts;

  private:
    Answer ask(const QString& text)
    {
        log << QStringLiteral("question: ") + text;
        if (answers.empty())
            return Answer::Yes;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace ravk::test
