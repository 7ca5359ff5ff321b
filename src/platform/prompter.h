#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QPrinter;

namespace ravk
{

// Every message box, question, beep and font dialog of the program goes through one Prompter, so
// that the program uses real dialogs and tests a recording one that answers from a script.
class Prompter
{
  public:
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Prompter() = default;

    // A plain message box with an OK button (notices: nothing found, nothing to delete).
    virtual void message(const QString& text) = 0;
    // An error box with one OK button; `details`, when given, stand under the text in smaller
    // type (a file's path, for example).
    virtual void error(const QString& text, const QString& details = QString()) = 0;
    // A confirmation with Yes, No and Cancel.
    virtual Answer askYesNoCancel(const QString& text) = 0;
    // A question with Yes and No.
    virtual Answer askYesNo(const QString& text) = 0;
    // A question with Yes and No about a failure, shown with the error icon. Prompters that do
    // not tell the two apart ask it as any other question.
    virtual Answer askYesNoError(const QString& text) { return askYesNo(text); }
    // A notice with OK and one more button captioned `action`; `details` stand under the text
    // (a file's path, for example). True when the user pressed `action`. Prompters without such
    // a box ask it as a question with Yes and No.
    virtual bool offer(const QString& text, const QString& details, const QString& action)
    {
        return askYesNo(text + QLatin1Char('\n') + details + QStringLiteral("\n\n") + action +
                        QLatin1Char('?')) == Answer::Yes;
    }
    // The warning beep.
    virtual void beep() = 0;
    // The print dialog: the user picks a printer or a file for `printer` and its settings.
    // False when the dialog was cancelled.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // The font dialog, opened on `initial`: the chosen font, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
};

} // namespace ravk
