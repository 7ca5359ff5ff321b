#include "commandtable.h"

namespace ravk
{

namespace
{

constexpr QKeyCombination kNone{};
constexpr QKeyCombination key(Qt::Key k)
{
    return QKeyCombination(k);
}
constexpr QKeyCombination key(Qt::KeyboardModifier m, Qt::Key k)
{
    return QKeyCombination(m, k);
}

using M = MenuId;

// clang-format off
constexpr std::array<CommandSpec, kCommandCount> kCommands{{
    {Cmd::MGDown, "MGDown", "Перейти на следующий уровень", "Следующий уровень", kNone, M::Action, 0, 0, "TBNext", "MGDown", false, false},
    {Cmd::MGUp, "MGUp", "Перейти на предыдущий уровень", "Предыдущий уровень", kNone, M::Action, 0, 0, "TBPrior", "MGUp", false, false},
    {Cmd::MGTop, "MGTop", "Перейти на верхний уровень", "Верхний уровень", kNone, M::Action, 0, 0, "TBTop", "MGTop", false, false},
    {Cmd::MAllDownSel, "MAllDownSel", "Показать и отметить все коды ниже по иерархии", "Показать и отметить все\nкоды ниже по иерерхии", kNone, M::Action, 1, 1, "TBAllDown", "MAllDownSel", false, false},
    {Cmd::MAllDownUn, "MAllDownUn", "Снять отметки со всех кодов ниже по иерархии", "Снять отметки со всех\nкодов ниже по иерархии", kNone, M::Action, 1, 1, "TBAllDownUn", "MAllDownUn", false, false},
    {Cmd::MAllDownCodes, "MAllDownCodes", "Вывести все коды ниже по иерахии", "", kNone, M::Action, 1, -1, "", "", false, false},
    {Cmd::MASel, "MASel", "Отметить все коды", "Отметить все коды", kNone, M::Action, 2, 2, "TBSelect", "MASel", false, false},
    {Cmd::MNSel, "MNSel", "Снять все отметки", "Снять отметки", kNone, M::Action, 2, 2, "TBUnselect", "MNSel", false, false},
    {Cmd::MISel, "MISel", "Инвертировать отметки", "Инвертировать отметки", kNone, M::Action, 2, 2, "TBReverse", "MISel", false, false},
    {Cmd::MDel, "MDel", "Удалить код", "Удалить текущий код", key(Qt::Key_Delete), M::Action, 3, 3, "TBDelete", "MDel", false, false},
    {Cmd::MSDel, "MSDel", "Удалить отмеченные коды", "Удалить отмеченные коды", key(Qt::ControlModifier, Qt::Key_Delete), M::Action, 3, 3, "TBSelDel", "MSDel", false, false},
    {Cmd::MUDel, "MUDel", "Удалить неотмеченные коды", "Удалить неотмеченные коды", key(Qt::AltModifier, Qt::Key_Delete), M::Action, 3, 3, "TBUnSelDel", "MUDel", false, false},
    {Cmd::MUndo, "MUndo", "Откат списка", "", key(Qt::ControlModifier, Qt::Key_Z), M::Action, 3, -1, "", "MUndo", false, false},
    {Cmd::MRedo, "MRedo", "Вернуть", "", key(Qt::ControlModifier, Qt::Key_Y), M::Action, 3, -1, "", "", false, false},
    {Cmd::MHistory, "MHistory", "История списка...", "", kNone, M::Action, 3, -1, "", "", false, false},
    {Cmd::MFind, "MFind", "Найти код", "Поиск кода", key(Qt::AltModifier, Qt::Key_F7), M::Action, 4, 4, "TBFind", "MFind", false, false},
    {Cmd::MContext, "MContext", "Найти часть кода", "Найти часть кода", key(Qt::ControlModifier, Qt::Key_F7), M::Action, 4, 4, "TBContext", "MContext", false, false},
    {Cmd::MGNFind, "MGNFind", "Найти контекст в наименованиях группировок", "", key(Qt::ControlModifier, Qt::Key_F8), M::Action, 4, -1, "", "", false, false},
    {Cmd::MGNIFind, "MGNIFind", "Найти контекст вниз от текущего кода", "", key(Qt::ControlModifier, Qt::Key_F9), M::Action, 4, -1, "", "", false, false},
    {Cmd::MFCont, "MFCont", "Продолжить поиск по контексту", "Найти далее", key(Qt::Key_F3), M::Action, 4, 4, "TBF3", "MFCont", false, false},
    {Cmd::MSearch, "MSearch", "Контекстный поиск", "Контекстный поиск", kNone, M::Action, 5, 4, "TBCSearch", "MSearch", false, false},
    {Cmd::MSearchC, "MSearchC", "Поиск в найденном", "", kNone, M::Action, 5, -1, "", "", false, false},
    {Cmd::MSearchLine, "MSearchLine", "Строка поиска", "", key(Qt::ControlModifier, Qt::Key_F), M::Action, 5, -1, "", "", false, false},
    {Cmd::MPasteCodes, "MPasteCodes", "Вставить коды", "", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V), M::Action, 8, -1, "", "", false, false},
    {Cmd::MCodesFromFile, "MCodesFromFile", "Коды из файла...", "", kNone, M::Action, 8, -1, "", "", false, false},
    {Cmd::MCopyCodes, "MCopyCodes", "Копировать коды", "", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C), M::Action, 8, -1, "", "", false, false},
    {Cmd::MSaveCodesTable, "MSaveCodesTable", "Сохранить коды как таблицу...", "", kNone, M::Action, 8, -1, "", "", false, false},
    {Cmd::MChooseClassifier, "MChooseClassifier", "Выбрать классификатор...", "", kNone, M::Action, 6, -1, "", "", false, false},
    {Cmd::MInstallClassifier, "MInstallClassifier", "Установить классификатор...", "", kNone, M::Action, 6, -1, "", "", false, false},
    {Cmd::MExit, "MExit", "Выход", "Выход", key(Qt::AltModifier, Qt::Key_F4), M::Action, 7, 7, "TBExit", "MExit", false, false},
    {Cmd::MRepGen, "MRepGen", "Формировать отчет", "", kNone, M::Report, 0, -1, "", "MRepGen", false, false},
    {Cmd::MReportCatalog, "MReportCatalog", "Каталог отчетов", "", kNone, M::Report, 0, -1, "", "MReportCatalog", false, false},
    {Cmd::MLLoad, "MLLoad", "Загрузить", "Загрузить список", kNone, M::List, 0, 5, "TBOpen", "MLLoad", false, false},
    {Cmd::MLSave, "MLSave", "Сохранить", "Сохранить список", kNone, M::List, 0, 5, "TBSave", "MLSave", false, false},
    {Cmd::MVI, "MVI", "Иерархия", "", kNone, M::View, 0, -1, "", "", true, true},
    {Cmd::MVO, "MVO", "Наименования группировок", "", kNone, M::View, 0, -1, "", "", true, true},
    {Cmd::MVE, "MVE", "Описание группировки. Исключения", "", kNone, M::View, 0, -1, "", "", true, false},
    {Cmd::MTreeView, "MTreeView", "Дерево Иерархии Кодов", "", kNone, M::View, 0, -1, "", "MTreeView", true, false},
    {Cmd::MOptions, "MOptions", "Настройки", "", kNone, M::View, 1, -1, "", "MOptions", false, false},
    {Cmd::MFont, "MFont", "Шрифт", "", kNone, M::View, 1, -1, "", "MFont", false, false},
    {Cmd::MContent, "MContent", "Содержание", "", kNone, M::Help, 0, -1, "", "MContent", false, false},
    {Cmd::MKeyboard, "MKeyboard", "Клавиши управления", "", kNone, M::Help, 0, -1, "", "MKeyboard", false, false},
    {Cmd::MDoc, "MDoc", "Документация", "", kNone, M::Help, 0, -1, "", "MDoc", false, false},
    {Cmd::MAbout, "MAbout", "О программе", "", kNone, M::Help, 1, -1, "", "MAbout", false, false},
    {Cmd::MReturn, "MReturn", "Возврат", "", kNone, M::Bar, 0, -1, "", "", false, false},
    {Cmd::MWord, "MWord", "MS Word", "", kNone, M::Bar, 0, -1, "", "", false, false},
    {Cmd::MRSave, "MRSave", "Сохранить", "", kNone, M::Bar, 0, -1, "", "", false, false},
    {Cmd::TBPrint, "TBPrint", "Печать", "Печать наименований\nгруппировок", kNone, M::None, 0, 6, "TBPrint", "TBPrint", false, false},
    {Cmd::TBClip, "TBClip", "Буфер обмена", "Забрать в буфер обмена\nнаименования группировок", kNone, M::None, 0, 6, "TBClip", "TBClip", false, false},
}};
// clang-format on

constexpr bool inOrder()
{
    for (int i = 0; i < kCommandCount; ++i) {
        if (static_cast<int>(kCommands[static_cast<size_t>(i)].id) != i)
            return false;
    }
    return true;
}
static_assert(inOrder(), "the command table follows the order of Cmd");

} // namespace

const std::array<CommandSpec, kCommandCount>& commandTable()
{
    return kCommands;
}

const CommandSpec& commandSpec(Cmd id)
{
    return kCommands[static_cast<size_t>(id)];
}

bool inReportViewMenus(Cmd id)
{
    const MenuId menu = commandSpec(id).menu;
    return menu == MenuId::Bar || menu == MenuId::Report || menu == MenuId::Help;
}

} // namespace ravk
