/*
 * Turns the command table into the main window's actions, menus and toolbar, and sends every
 * triggered action through run, which asks the `allowed` predicate before calling the command's
 * handler. The constructor checks the handlers first, then builds the actions, and only then the
 * menus and the toolbar, because those two look each action up by its command id. Separators in
 * the menus and on the toolbar come from changes of group number between neighbouring commands.
 */
#include "maincommands.h"

#include "platform/ui/icons.h"
#include "platform/utf8.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <stdexcept>
#include <string>

namespace ravk
{

MainCommands::MainCommands(QMainWindow* window, CommandHandlers handlers,
                           std::function<bool(Cmd)> allowed)
    : QObject(window), m_handlers(std::move(handlers)), m_allowed(std::move(allowed))
{
    for (const CommandSpec& c : commandTable()) {
        // A missing handler throws before any action is created, so nothing of the window's
        // commands is half built.
        if (!m_handlers[static_cast<size_t>(c.id)])
            throw std::logic_error(std::string("command without a handler: ") + c.name);
    }
    // Actions first: buildMenus and buildToolBar fetch them through action(id), which is null
    // until this has run.
    buildActions(window);
    buildMenus(window);
    buildToolBar(window);
}

void MainCommands::buildActions(QMainWindow* window)
{
    for (const CommandSpec& c : commandTable()) {
        auto* a = new QAction(u(c.caption), window);
        a->setObjectName(QString::fromLatin1(c.name));
        if (*c.hint)
            a->setToolTip(u(c.hint));
        if (c.shortcut.toCombined() != 0)
            a->setShortcut(QKeySequence(c.shortcut));
        a->setCheckable(c.checkable);
        a->setChecked(c.checked);
        if (*c.icon)
            a->setIcon(commandIcon(QString::fromLatin1(c.icon)));
        const Cmd id = c.id;
        // The id is captured by value, so each action keeps its own command however the loop goes
        // on.
        connect(a, &QAction::triggered, this, [this, id, a] {
            // Qt ticks or unticks a checkable item before it reports the click; the handlers of
            // the "Вид" items flip the tick themselves, from the state before the click.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            run(id);
        });
        m_actions[static_cast<size_t>(id)] = a;
    }
    // "Вернуть" answers both keys editors use for it.
    action(Cmd::Redo)->setShortcuts(
        {QKeySequence(commandSpec(Cmd::Redo).shortcut),
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z))});
}

void MainCommands::run(Cmd id)
{
    if (m_allowed(id))
        m_handlers[static_cast<size_t>(id)]();
}

void MainCommands::buildMenus(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    const auto addMenu = [this, bar](MenuId id, const char* objectName, const char* caption) {
        QMenu* m = bar->addMenu(u(caption));
        m->setObjectName(QString::fromLatin1(objectName));
        m_menus[static_cast<size_t>(id)] = m;
    };
    // The report view's items stand first in the bar, hidden until a report is viewed.
    for (const CommandSpec& c : commandTable()) {
        if (c.menu == MenuId::Bar) {
            bar->addAction(action(c.id));
            action(c.id)->setVisible(false);
        }
    }
    addMenu(MenuId::Action, "MAction", "Выполнить");
    addMenu(MenuId::Report, "MReport", "Отчет");
    addMenu(MenuId::List, "MList", "Список");
    addMenu(MenuId::View, "MView", "Вид");
    addMenu(MenuId::Help, "MHelp", "Помощь");
    // One last-seen group per menu, -1 meaning no item yet, so no menu ever starts with a
    // separator; groups 0, 0, 1 give two items, a separator, then the third.
    std::array<int, 7> lastGroup{};
    lastGroup.fill(-1);
    for (const CommandSpec& c : commandTable()) {
        QMenu* m = menu(c.menu);
        // MenuId::Bar and MenuId::None have no QMenu and are skipped here; the Bar items were
        // added above.
        if (!m)
            continue;
        int& last = lastGroup[static_cast<size_t>(c.menu)];
        if (last >= 0 && last != c.menuGroup)
            m->addSeparator();
        last = c.menuGroup;
        m->addAction(action(c.id));
    }
}

void MainCommands::buildToolBar(QMainWindow* window)
{
    m_toolBar = window->addToolBar(u("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    int lastGroup = -1;
    // Groups are visited in order 0 to 7, each pass scanning the whole table; a command whose
    // toolbarGroup lies outside that range never reaches the toolbar. An empty group adds no
    // separator, since lastGroup changes only when an item is added.
    for (int group = 0; group < 8; ++group) {
        for (const CommandSpec& c : commandTable()) {
            if (c.toolbarGroup != group)
                continue;
            if (lastGroup >= 0 && lastGroup != group)
                m_toolBar->addSeparator();
            lastGroup = group;
            QAction* a = action(c.id);
            m_toolBar->addAction(a);
            // The tool button made for the action gets the spec's button name.
            if (QWidget* w = m_toolBar->widgetForAction(a))
                w->setObjectName(QString::fromLatin1(c.button));
        }
    }
}

} // namespace ravk
