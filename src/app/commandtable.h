#pragma once

#include <QKeyCombination>
#include <QString>
#include <array>

namespace ravk
{

// Every command of the main window, by the name of its menu item (or tool button when it has no
// menu item). The enum indexes the window's actions, so a misspelt command is a compile error.
enum class Cmd : int {
    // "Выполнить"
    MGDown,
    MGUp,
    MGTop,
    MAllDownSel,
    MAllDownUn,
    MAllDownCodes,
    MASel,
    MNSel,
    MISel,
    MDel,
    MSDel,
    MUDel,
    MUndo,
    MRedo,
    MHistory,
    MFind,
    MContext,
    MGNFind,
    MGNIFind,
    MFCont,
    MSearch,
    MSearchC,
    MSearchLine,
    MPasteCodes,
    MCodesFromFile,
    MCopyCodes,
    MSaveCodesTable,
    MChooseClassifier,
    MInstallClassifier,
    MExit,
    // "Отчет"
    MRepGen,
    MReportCatalog,
    // "Список"
    MLLoad,
    MLSave,
    // "Вид"
    MVI,
    MVO,
    MVE,
    MTreeView,
    MOptions,
    MFont,
    // "Помощь"
    MContent,
    MKeyboard,
    MDoc,
    MAbout,
    // The report view's items of the menu bar
    MReturn,
    MWord,
    MRSave,
    // Tool buttons without a menu item
    TBPrint,
    TBClip,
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
