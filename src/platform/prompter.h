#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

namespace ravk
{

// What a file dialog asks for: a file to open, a name to save under, or a folder.
struct FileChoice {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString name;        // the dialog window's object name
    QString title;       // its caption
    QString folder;      // the folder it opens in
    QString proposed;    // the name (or full path) that stands in the name field
    QStringList filters; // name filters, "Тексты (*.txt)"; none shows every file
    QString suffix;      // for saving: the extension added to a name typed without one
};

// The refusal of a name chosen in a save dialog: a name in a folder that is not there could never
// be saved, so the dialog says so and stays open. Empty when `file` may be taken (a name of a
// folder that exists is the dialog's own business: it goes into that folder).
QString refusedSaveName(const QString& file);
// The message when the folder of a chosen name does not exist.
QString missingFolderMessage(const QString& folder);

// Every message box, question, beep and file, print or font dialog of the program goes through one
// Prompter, so that the program uses real dialogs and tests a recording one that answers from a
// script.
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
    // The file dialog of `choice`: the chosen full path, or nothing when cancelled. A save dialog
    // asks before replacing a file and takes a name only when refusedSaveName() has no objection;
    // otherwise it shows the refusal as an error and stays open for another choice.
    virtual std::optional<QString> chooseFile(const FileChoice& choice) = 0;
};

} // namespace ravk
