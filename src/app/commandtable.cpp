/*
 * Keeps a description of every main-window command in one compile-time array, where each row's
 * position equals its Cmd value, so a lookup is a plain index. A row gives the action's object
 * name, caption, tool tip, shortcut, menu and toolbar group, tool button name, icon and checkable
 * state. A compile-time check rejects a table whose rows drift from the enum's order. The
 * accessors hand out references into that one static table.
 */
#include "commandtable.h"

namespace ravk
{

namespace
{

// A default key combination, meaning no shortcut: rows that hold kNone give their action no key
// binding.
constexpr QKeyCombination kNone{};
// Both helpers are constexpr so the rows stay constant expressions and the whole table can be
// checked at compile time. This one builds a single-key shortcut such as Delete or F3.
constexpr QKeyCombination key(Qt::Key k)
{
    return QKeyCombination(k);
}
// A key held with one modifier, for example Ctrl with Z for Undo. Rows that need two modifiers
// build their QKeyCombination directly.
constexpr QKeyCombination key(Qt::KeyboardModifier m, Qt::Key k)
{
    return QKeyCombination(m, k);
}

using M = MenuId;

// clang-format off
constexpr std::array<CommandSpec, kCommandCount> kCommands{{
    {Cmd::LevelDown, "MGDown", "Перейти на следующий уровень", "Следующий уровень", kNone, M::Action, 0, 0, "TBNext", "MGDown", false, false},
    {Cmd::LevelUp, "MGUp", "Перейти на предыдущий уровень", "Предыдущий уровень", kNone, M::Action, 0, 0, "TBPrior", "MGUp", false, false},
    {Cmd::TopLevel, "MGTop", "Перейти на верхний уровень", "Верхний уровень", kNone, M::Action, 0, 0, "TBTop", "MGTop", false, false},
    {Cmd::ShowAndMarkAllBelow, "MAllDownSel", "Показать и отметить все коды ниже по иерархии", "Показать и отметить все\nкоды ниже по иерерхии", kNone, M::Action, 1, 1, "TBAllDown", "MAllDownSel", false, false},
    {Cmd::UnmarkAllBelow, "MAllDownUn", "Снять отметки со всех кодов ниже по иерархии", "Снять отметки со всех\nкодов ниже по иерархии", kNone, M::Action, 1, 1, "TBAllDownUn", "MAllDownUn", false, false},
    {Cmd::ShowAllBelow, "MAllDownCodes", "Вывести все коды ниже по иерахии", "", kNone, M::Action, 1, -1, "", "", false, false},
    {Cmd::MarkAll, "MASel", "Отметить все коды", "Отметить все коды", kNone, M::Action, 2, 2, "TBSelect", "MASel", false, false},
    {Cmd::UnmarkAll, "MNSel", "Снять все отметки", "Снять отметки", kNone, M::Action, 2, 2, "TBUnselect", "MNSel", false, false},
    {Cmd::InvertMarks, "MISel", "Инвертировать отметки", "Инвертировать отметки", kNone, M::Action, 2, 2, "TBReverse", "MISel", false, false},
    {Cmd::DeleteCode, "MDel", "Удалить код", "Удалить текущий код", key(Qt::Key_Delete), M::Action, 3, 3, "TBDelete", "MDel", false, false},
    {Cmd::DeleteMarked, "MSDel", "Удалить отмеченные коды", "Удалить отмеченные коды", key(Qt::ControlModifier, Qt::Key_Delete), M::Action, 3, 3, "TBSelDel", "MSDel", false, false},
    {Cmd::DeleteUnmarked, "MUDel", "Удалить неотмеченные коды", "Удалить неотмеченные коды", key(Qt::AltModifier, Qt::Key_Delete), M::Action, 3, 3, "TBUnSelDel", "MUDel", false, false},
    {Cmd::Undo, "MUndo", "Откат списка", "", key(Qt::ControlModifier, Qt::Key_Z), M::Action, 3, -1, "", "MUndo", false, false},
    {Cmd::Redo, "MRedo", "Вернуть", "", key(Qt::ControlModifier, Qt::Key_Y), M::Action, 3, -1, "", "", false, false},
    {Cmd::History, "MHistory", "История списка...", "", kNone, M::Action, 3, -1, "", "", false, false},
    {Cmd::FindCode, "MFind", "Найти код", "Поиск кода", key(Qt::AltModifier, Qt::Key_F7), M::Action, 4, 4, "TBFind", "MFind", false, false},
    {Cmd::FindCodePart, "MContext", "Найти часть кода", "Найти часть кода", key(Qt::ControlModifier, Qt::Key_F7), M::Action, 4, 4, "TBContext", "MContext", false, false},
    {Cmd::FindInNames, "MGNFind", "Найти контекст в наименованиях группировок", "", key(Qt::ControlModifier, Qt::Key_F8), M::Action, 4, -1, "", "", false, false},
    {Cmd::FindInNamesBelow, "MGNIFind", "Найти контекст вниз от текущего кода", "", key(Qt::ControlModifier, Qt::Key_F9), M::Action, 4, -1, "", "", false, false},
    {Cmd::FindNext, "MFCont", "Продолжить поиск по контексту", "Найти далее", key(Qt::Key_F3), M::Action, 4, 4, "TBF3", "MFCont", false, false},
    {Cmd::ContextSearch, "MSearch", "Контекстный поиск", "Контекстный поиск", kNone, M::Action, 5, 4, "TBCSearch", "MSearch", false, false},
    {Cmd::ContextSearchInFound, "MSearchC", "Поиск в найденном", "", kNone, M::Action, 5, -1, "", "", false, false},
    {Cmd::SearchLine, "MSearchLine", "Строка поиска", "", key(Qt::ControlModifier, Qt::Key_F), M::Action, 5, -1, "", "", false, false},
    {Cmd::PasteCodes, "MPasteCodes", "Вставить коды", "", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V), M::Action, 8, -1, "", "", false, false},
    {Cmd::CodesFromFile, "MCodesFromFile", "Коды из файла...", "", kNone, M::Action, 8, -1, "", "", false, false},
    {Cmd::CopyCodes, "MCopyCodes", "Копировать коды", "", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C), M::Action, 8, -1, "", "", false, false},
    {Cmd::SaveCodesTable, "MSaveCodesTable", "Сохранить коды как таблицу...", "", kNone, M::Action, 8, -1, "", "", false, false},
    {Cmd::ChooseClassifier, "MChooseClassifier", "Выбрать классификатор...", "", kNone, M::Action, 6, -1, "", "", false, false},
    {Cmd::InstallClassifier, "MInstallClassifier", "Установить классификатор...", "", kNone, M::Action, 6, -1, "", "", false, false},
    {Cmd::Exit, "MExit", "Выход", "Выход", key(Qt::AltModifier, Qt::Key_F4), M::Action, 7, 7, "TBExit", "MExit", false, false},
    {Cmd::MakeReport, "MRepGen", "Формировать отчет", "", kNone, M::Report, 0, -1, "", "MRepGen", false, false},
    {Cmd::ReportCatalogue, "MReportCatalog", "Каталог отчетов", "", kNone, M::Report, 0, -1, "", "MReportCatalog", false, false},
    {Cmd::LoadList, "MLLoad", "Загрузить", "Загрузить список", kNone, M::List, 0, 5, "TBOpen", "MLLoad", false, false},
    {Cmd::SaveList, "MLSave", "Сохранить", "Сохранить список", kNone, M::List, 0, 5, "TBSave", "MLSave", false, false},
    {Cmd::ShowHierarchy, "MVI", "Иерархия", "", kNone, M::View, 0, -1, "", "", true, true},
    {Cmd::ShowNames, "MVO", "Наименования группировок", "", kNone, M::View, 0, -1, "", "", true, true},
    {Cmd::ShowDescription, "MVE", "Описание группировки. Исключения", "", kNone, M::View, 0, -1, "", "", true, false},
    {Cmd::ShowCodeTree, "MTreeView", "Дерево Иерархии Кодов", "", kNone, M::View, 0, -1, "", "MTreeView", true, false},
    {Cmd::Options, "MOptions", "Настройки", "", kNone, M::View, 1, -1, "", "MOptions", false, false},
    {Cmd::Font, "MFont", "Шрифт", "", kNone, M::View, 1, -1, "", "MFont", false, false},
    {Cmd::HelpContents, "MContent", "Содержание", "", kNone, M::Help, 0, -1, "", "MContent", false, false},
    {Cmd::HelpKeys, "MKeyboard", "Клавиши управления", "", kNone, M::Help, 0, -1, "", "MKeyboard", false, false},
    {Cmd::ClassifierDocs, "MDoc", "Документация", "", kNone, M::Help, 0, -1, "", "MDoc", false, false},
    {Cmd::About, "MAbout", "О программе", "", kNone, M::Help, 1, -1, "", "MAbout", false, false},
    {Cmd::ReturnFromReport, "MReturn", "Возврат", "", kNone, M::Bar, 0, -1, "", "", false, false},
    {Cmd::OpenReportInProgram, "MWord", "MS Word", "", kNone, M::Bar, 0, -1, "", "", false, false},
    {Cmd::SaveReport, "MRSave", "Сохранить", "", kNone, M::Bar, 0, -1, "", "", false, false},
    {Cmd::PrintNames, "TBPrint", "Печать", "Печать наименований\nгруппировок", kNone, M::None, 0, 6, "TBPrint", "TBPrint", false, false},
    {Cmd::CopyNames, "TBClip", "Буфер обмена", "Забрать в буфер обмена\nнаименования группировок", kNone, M::None, 0, 6, "TBClip", "TBClip", false, false},
}};
// clang-format on

constexpr bool inOrder()
{
    // Walks every row and compares its id with its position. For example, row 0 must hold
    // Cmd::LevelDown (0) and row 9 must hold Cmd::DeleteCode (9). A row that is moved or dropped
    // shifts the rows after it, and the first mismatch makes the result false.
    for (int i = 0; i < kCommandCount; ++i) {
        if (static_cast<int>(kCommands[static_cast<size_t>(i)].id) != i)
            return false;
    }
    return true;
}
// This is evaluated at compile time, so a table out of step with Cmd stops the build instead of
// letting commandSpec return the wrong row.
static_assert(inOrder(), "the command table follows the order of Cmd");

} // namespace

// The whole table in Cmd order, for code that creates one action per row.
const std::array<CommandSpec, kCommandCount>& commandTable()
{
    return kCommands;
}

const CommandSpec& commandSpec(Cmd id)
{
    // The Cmd value is used directly as the array index, which the compile-time order check makes
    // correct. The id must name a command, not Cmd::Count, which lies one past the last row.
    return kCommands[static_cast<size_t>(id)];
}

bool inReportViewMenus(Cmd id)
{
    // Decided by the row's menu alone. MakeReport (Report), About (Help) and ReturnFromReport
    // (Bar) give true; LoadList (List), ShowHierarchy (View) and the toolbar-only PrintNames
    // (None) give false.
    const MenuId menu = commandSpec(id).menu;
    return menu == MenuId::Bar || menu == MenuId::Report || menu == MenuId::Help;
}

} // namespace ravk
