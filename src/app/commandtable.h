#pragma once

#include <QKeyCombination>
#include <QString>
#include <array>

namespace ravk
{

// Every command of the main window, named by what it does. The enum indexes the window's actions,
// so a misspelt command is a compile error. The object names of the actions and tool buttons
// ("MUndo", "TBClip" ...) are data of the command table below; tests and the toolbar find the
// widgets by them.
enum class Cmd : int {
    // "Выполнить"
    LevelDown,
    LevelUp,
    TopLevel,
    ShowAndMarkAllBelow,
    UnmarkAllBelow,
    ShowAllBelow,
    MarkAll,
    UnmarkAll,
    InvertMarks,
    DeleteCode,
    DeleteMarked,
    DeleteUnmarked,
    Undo,
    Redo,
    History,
    FindCode,
    FindCodePart,
    FindInNames,
    FindInNamesBelow,
    FindNext,
    ContextSearch,
    ContextSearchInFound,
    SearchLine,
    PasteCodes,
    CodesFromFile,
    CopyCodes,
    SaveCodesTable,
    ChooseClassifier,
    InstallClassifier,
    Exit,
    // "Отчет"
    MakeReport,
    ReportCatalogue,
    // "Список"
    LoadList,
    SaveList,
    // "Вид"
    ShowHierarchy,
    ShowNames,
    ShowDescription,
    ShowCodeTree,
    Options,
    Font,
    // "Помощь"
    HelpContents,
    HelpKeys,
    ClassifierDocs,
    About,
    // The report view's items of the menu bar
    ReturnFromReport,
    OpenReportInProgram,
    SaveReport,
    // Tool buttons without a menu item
    PrintNames,
    CopyNames,
    Count
};

inline constexpr int kCommandCount = static_cast<int>(Cmd::Count);

// Where a command stands in the menu bar.
enum class MenuId { None, Bar, Action, Report, List, View, Help };

// One row of the command table: what the action is called, says and is bound to, and where it
// stands in the menus and on the toolbar.
struct CommandSpec {
    Cmd id;
    const char* name;    // object name of the action: the menu item's component name
    const char* caption; // UTF-8
    const char* hint;    // UTF-8 tool tip, lines separated by '\n'; empty for none
    QKeyCombination shortcut;
    MenuId menu;
    int menuGroup;      // separators stand between groups of one menu
    int toolbarGroup;   // -1: not on the toolbar
    const char* button; // object name of the tool button
    const char* icon;   // the name of its picture in the program's icon set; empty: none
    bool checkable;
    bool checked;
};

const std::array<CommandSpec, kCommandCount>& commandTable();
const CommandSpec& commandSpec(Cmd id);
// Whether the command's menu item stays shown in the report view ("Возврат", "MS Word",
// "Сохранить", and the "Отчет" and "Помощь" menus).
bool inReportViewMenus(Cmd id);

} // namespace ravk
