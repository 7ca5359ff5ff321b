#pragma once

#include "platform/prompter.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace ravk::test
{

// Records every message, question, beep, print dialog and font dialog as a line ("message: ...",
// "error: ...", "question: ...", "error question: ...", "beep", "print dialog",
// "font: <family> <points>", "offer: <text> | <details> | [<action>]") and answers questions and
// font dialogs from scripts (Yes when the questions' script is empty, Cancel when the fonts' is).
// An error with details is recorded as "error: <text> | <details>". The print dialog is answered by
// `printerChoice`, which may set up the printer (a PDF file, for example); without one the dialog
// is cancelled.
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
    Answer askYesNoError(const QString& text) override
    {
        return ask(text, QStringLiteral("error question: "));
    }
    // Answered from the questions' script: Yes presses the action.
    bool offer(const QString& text, const QString& details, const QString& action) override
    {
        return ask(text + QStringLiteral(" | ") + details + QStringLiteral(" | [") + action +
                       QLatin1Char(']'),
                   QStringLiteral("offer: ")) == Answer::Yes;
    }
    void beep() override { log << QStringLiteral("beep"); }
    bool choosePrinter(QPrinter& printer) override
    {
        log << QStringLiteral("print dialog");
        return printerChoice ? printerChoice(printer) : false;
    }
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
    std::function<bool(QPrinter&)> printerChoice;
    std::deque<std::optional<QFont>> fonts;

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
