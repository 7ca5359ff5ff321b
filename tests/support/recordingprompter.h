#pragma once

#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace ravk::test
{

// Records every message, question, beep, print dialog and font dialog as a line ("message: ...",
// "error: ...", "question: ...", "error question: ...", "beep", "print dialog",
// "font: <family> <points>", "offer: <text> | <details> | [<action>]") and answers questions and
// font dialogs from scripts (Yes when the questions' script is empty, Cancel when the fonts' is).
// An error with details is recorded as "error: <text> | <details>". The print dialog is answered by
// `printerChoice`, which may set up the printer (a PDF file, for example); without one the dialog
// is cancelled. File dialogs are kept in `fileChoices` as they were asked and answered from the
// `files` script as a user types a name (see chooseFile); they leave no line in the log.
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

    // Answers a file dialog with the next name of `files`, taken as typed into the dialog: a name
    // in the dialog's folder or a full path, to which a save dialog adds its extension when the
    // name has none. An empty name or an empty script cancels. A save dialog refuses a name as the
    // real one does (the refusal is logged as an error) and takes the next name.
    std::optional<QString> chooseFile(const FileChoice& choice) override
    {
        fileChoices.push_back(choice);
        while (!files.empty()) {
            const QString typed = files.front();
            files.pop_front();
            if (typed.isEmpty())
                return std::nullopt;
            QString path = QDir(choice.folder).absoluteFilePath(typed);
            if (choice.kind == FileChoice::Kind::Save) {
                if (!choice.suffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
                    path += QLatin1Char('.') + choice.suffix;
                const QString refusal = refusedSaveName(path);
                if (!refusal.isEmpty()) {
                    error(refusal);
                    continue;
                }
            }
            return path;
        }
        return std::nullopt;
    }

    QStringList log;
    std::deque<Answer> answers;
    std::vector<FileChoice> fileChoices;
    std::deque<QString> files;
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
