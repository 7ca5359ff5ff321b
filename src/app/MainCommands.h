#pragma once

#include "app/commands.h"

#include <QObject>
#include <array>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace ravk
{

// The main window's commands as the command table lays them out: one action per command, the
// menu bar and the toolbar. A triggered action runs its command through `run`.
class MainCommands : public QObject
{
    Q_OBJECT

  public:
    MainCommands(QMainWindow* window, std::function<void(Cmd)> run);

    QAction* action(Cmd id) const { return m_actions[static_cast<size_t>(id)]; }
    // The menu of the bar, or nothing (MenuId::None and MenuId::Bar).
    QMenu* menu(MenuId id) const { return m_menus[static_cast<size_t>(id)]; }
    QToolBar* toolBar() const { return m_toolBar; }

  private:
    void buildActions(QMainWindow* window);
    void buildMenus(QMainWindow* window);
    void buildToolBar(QMainWindow* window);

    std::function<void(Cmd)> m_run;
    std::array<QAction*, kCommandCount> m_actions{};
    std::array<QMenu*, 7> m_menus{};
    QToolBar* m_toolBar = nullptr;
};

} // namespace ravk
