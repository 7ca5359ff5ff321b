#pragma once

#include "platform/prompter.h"

#include <QStringList>
#include <deque>

namespace ravk::test
{

// Records every message, question and beep as a line ("message: ...", "error: ...",
// "question: ...", "error question: ...", "beep") and answers questions from a script (Yes when
// the script is empty).
class RecordingPrompter : public Prompter
{
  public:
    void message(const QString& text) override { log << QStringLiteral("message: ") + text; }
    void error(const QString& text) override { log << QStringLiteral("error: ") + text; }
    Answer askYesNoCancel(const QString& text) override { return ask(text); }
    Answer askYesNo(const QString& text) override { return ask(text); }
    Answer askYesNoError(const QString& text) override
    {
        return ask(text, QStringLiteral("error question: "));
    }
    void beep() override { log << QStringLiteral("beep"); }

    QStringList log;
    std::deque<Answer> answers;

  private:
    Answer ask(const QString& text, const QString& kind = QStringLiteral("question: "))
    {
        log << kind + text;
        if (answers.empty())
            return Answer::Yes;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace ravk::test
