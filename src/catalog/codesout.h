#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QMimeData;

namespace ravk
{

class WorkingList;

// One code of the working list as it leaves the program: the code as stored, its name, its level.
struct CodeOut {
    QString code;
    QString name;
    int level = 0;
};

// The codes of the working list in list order: all of them, or only the marked ones.
std::vector<CodeOut> listCodesOut(const WorkingList& list, bool onlyMarked);

// Plain text: code, tab, name, one code a line, each line ending in CR LF.
QString codesPlainText(const std::vector<CodeOut>& codes);
// An HTML table of two columns, code and name, whose cells are marked as text in the forms that
// spreadsheets read from the clipboard (the cell's number format "@"), so that "01.11" stays a
// code and not a date, and "0302110000" keeps its leading zero.
QString codesHtml(const std::vector<CodeOut>& codes);
// What the clipboard receives: both forms.
QMimeData* codesMimeData(const std::vector<CodeOut>& codes);

// The header row of the workbook: "Код", "Наименование", "Уровень".
QStringList codesTableHeader();
// Writes the codes as a workbook of text cells: the header row, then code, name and the title of
// the code's level (`levelTitles`, row 0 = level 1) per code. The file is written under a
// temporary name in the same folder and renamed to `path` when whole; an existing file at `path`
// (the save dialog asked before) is replaced only then. Throws WorkbookError.
void writeCodesWorkbook(const QString& path, const std::vector<CodeOut>& codes,
                        const QStringList& levelTitles);

// --- the texts
// The question when the list has marks: Yes copies the marked codes only, No every code.
QString copyMarkedQuestion(int marked, int all);
// The status note after copying.
QString codesCopiedNote(int count);
// The status note after the workbook was written.
QString codesTableWrittenNote(const QString& path);
// The error box when the workbook could not be written.
QString codesTableFailedMessage(const QString& path);
// The title of the save dialog.
QString codesTableDialogTitle();

} // namespace ravk
