#pragma once

#include "catalog/catalogue.h"
#include "catalog/listfile.h"
#include "worklist/setoperation.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ravk
{

class WindowHost;

// --- the texts of the catalogue window
// "Список" or "Отчет": the first word of several messages.
QString catalogueKindWord(CatalogueKind kind);
// "Каталог списков" or "Каталог отчетов".
QString catalogueCaption(CatalogueKind kind);
// The first status panel: "Режим: " and the operation's name.
QString loadModeText(ListOperation mode);
// The second status panel: "Количество списков: " or "Количество отчетов: " and the number.
QString catalogueCountText(CatalogueKind kind, int rows);
// The caption of the find dialog: "Поиск списка" or "Поиск отчета".
QString catalogueFindCaption(CatalogueKind kind);
// The kind word and " не найден".
QString catalogueNotFoundMessage(CatalogueKind kind);
// The question about a row whose file is gone.
QString missingFileQuestion(CatalogueKind kind);
// The message for a row whose path is there but is no file (a folder, a pipe, a device).
QString notAFileMessage(CatalogueKind kind, const QString& path);
// The question before a file and its row are deleted.
QString deleteFileQuestion(const QString& path);
// The details of a row that "Информация" shows.
QString catalogueRowInfo(const CatalogueRow& row);
// The error box for a list file that gives no codes: why, and that the list was not loaded. Empty
// when the file was read with codes.
QString listFileMessage(const QString& path, const ListFileSets& sets);

// The first row whose Name equals `name`, capitals and small letters alike; -1 when none does.
int findCatalogueRow(const std::vector<CatalogueRow>& rows, const QString& name);

// The codes of a saved list as the code view shows them: the unmarked ones, then the marked ones,
// each in the order of its set.
QStringList listFileCodes(const QString& unmarkedSet, const QString& markedSet);

// What loading a list file did.
struct ListLoad {
    bool loaded = false;        // the working list went through the operation and the rebuild
    bool resultNotEmpty = true; // false: intersection or exclusion would leave nothing
    ListFileSets sets;          // the two sets read from the file
    QString message;            // the error box for a file that cannot be loaded; else empty
};

// Combines the working list with a list given by its two sets, by `mode`, on the road every list
// change takes (ListCommands::combineWith), as a step of the list's history named `label`. The
// main window has captured the working list into its sets before.
ListLoad combineWithList(WindowHost& host, const QString& listUnmarked, const QString& listMarked,
                         ListOperation mode, const QString& label);
// The same for codes found in a text (the codes window of "Вставить коды" and "Коды из
// файла..."): the step is named "Вставка кодов (Объединить): 3", the operation and the number
// of codes.
ListLoad combineWithList(WindowHost& host, const QString& listUnmarked, const QString& listMarked,
                         ListOperation mode);

// Loads the list file `path` into the working list by `mode`, as the catalogue window does when a
// row is opened. The main window has captured the working list into its sets before the window
// was shown. The file is read first: a file that cannot be read, or whose sets are not lists of
// codes, changes nothing and is reported in the result's message. Otherwise the saved list's sets
// are combined with the working list's as combineWithList does. A file that gives no codes
// (another classifier's list among them) is not loaded, whatever the mode: the message says why.
ListLoad LoadList(WindowHost& host, const QString& path, const QString& keyword,
                  ListOperation mode);

// Reads a list file for viewing: the sets, or the message of an error box when the file gives no
// codes (the same conditions as for loading).
ListLoad readListForView(const QString& path, const QString& keyword);

} // namespace ravk
