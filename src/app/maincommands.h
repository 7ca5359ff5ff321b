#pragma once

#include "app/commandtable.h"

#include <QObject>
#include <array>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace ravk
{

// What each command does, by its place in the command table.
using CommandHandlers = std::array<std::function<void()>, kCommandCount>;

// The main window's commands as the command table lays them out: one action per command, bound to
// its handler as it is built, the menu bar and the toolbar. A command runs only while `allowed`
// lets it (the list's commands keep their shortcuts in the report view, where they do nothing).
class MainCommands : public QObject
{
    Q_OBJECT

  public:
    // Every command must have a handler: a missing one is a programming error, reported at once.
    MainCommands(QMainWindow* window, CommandHandlers handlers, std::function<bool(Cmd)> allowed);

    // Runs the command as its menu item does, whether or not its action is enabled (the grid's
    // keys reach the level moves this way while the menu items are greyed).
    void run(Cmd id);

    QAction* action(Cmd id) const { return m_actions[static_cast<size_t>(id)]; }
    // The menu of the bar, or nothing (MenuId::None and MenuId::Bar).
    QMenu* menu(MenuId id) const { return m_menus[static_cast<size_t>(id)]; }
    QToolBar* toolBar() const { return m_toolBar; }

  private:
    void buildActions(QMainWindow* window);
    void buildMenus(QMainWindow* window);
    void buildToolBar(QMainWindow* window);

    CommandHandlers m_handlers;
    std::function<bool(Cmd)> m_allowed;
    std::array<QAction*, kCommandCount> m_actions{};
    std::array<QMenu*, 7> m_menus{};
    QToolBar* m_toolBar = nullptr;
};

} // namespace ravk
