#pragma once

#include "platform/prompter.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace ravk::test
{

// Records every message, question and beep as a line ("message: ...", "error: ...",
// "question: ...", "beep") and answers questions from a script (Yes when the script is empty).
// An error with details is recorded as "error: <text> | <details>". The print dialog is
// recorded as "print dialog" and answered by `printerChoice`, which may set up the printer (a
// PDF file, for example); without one the dialog is cancelled.
class RecordingPrompter : public Prompter
{
  public:
    void message(const QString& text) override { log << QStringLiteral("message: ") + text; }
    void error(const QString& text, const QString& details = QString()) override
    {
        QString line = QStringLiteral("error: ") + text;
        if (!details.isEmpty())
            line += QStringLiteral(" | ") + details;
        log << line;
    }
    Answer askYesNoCancel(const QString& text) override { return ask(text); }
    Answer askYesNo(const QString& text) override { return ask(text); }
    void beep() override { log << QStringLiteral("beep"); }
    bool choosePrinter(QPrinter& printer) override
    {
        log << QStringLiteral("print dialog");
        return printerChoice ? printerChoice(printer) : false;
    }

    QStringList log;
    std::deque<Answer> answers;
    std::function<bool(QPrinter&)> printerChoice;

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
