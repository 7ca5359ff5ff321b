#pragma once

#include "app/commands.h"
#include "platform/prompter.h"
#include "platform/waitguard.h"
#include "worklist/listhost.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;

namespace ravk
{

class CodeCard;
class CodeSearch;
class LevelMoves;
class ListCommands;
class ListGrid;
class Registry;
class TContextFinding;
class TListCatalog;
class TReportClass;
struct WorkSettings;

// The main window: builds the widgets, routes their events to the operations and offers the
// operations that the other windows call (WindowHost). The state lives in the Session, the work
// in the list, level-move and search objects and in the code card, which it owns; its own
// handlers stay short.
class TQelForm : public QMainWindow, public ListHost, public WindowHost, public StatusSink
{
    Q_OBJECT

  public:
    explicit TQelForm(QWidget* parent = nullptr);
    ~TQelForm() override;

    // The start-up. False when the classifier could not be opened: the program then ends
    // without showing the window.
    bool FormCreate();
    // Puts the splash window back on top after the main window has been shown.
    void raiseSplash();
    // Tests answer the program's questions through a recording prompter.
    void setPrompter(std::unique_ptr<Prompter> prompter);

    // The parts of the window, for tests and the benchmark.
    ListCommands& commands() { return *m_commands; }
    LevelMoves& levelMoves() { return *m_moves; }
    CodeSearch& codeSearch() { return *m_search; }
    ListGrid* listGrid() const { return m_grid; }
    CodeCard* card() const { return m_card; }
    QAction* action(Cmd id) const { return m_actions[static_cast<size_t>(id)]; }
    QString statusText(int panel) const;
    TContextFinding* contextSearchWindow() const { return m_contextSearch; }
    TListCatalog* catalogWindow() const { return m_catalog; }
    TReportClass* reportWindow() const { return m_report; }

    // --- ListHost
    CardView& cardView() override;
    void focusListGrid() override;
    bool listGridHasFocus() const override;
    std::optional<QString> askSearchText(const QString& caption, const QString& label) override;
    Prompter& prompter() override { return *m_prompter; }
    StatusSink* statusSink() override { return this; }

    // --- WindowHost
    Session& session() override { return m_s; }
    void SaveUndoSnapshot() override;
    bool RebuildList() override;
    void RestoreMarks() override;
    void ShowCurrentCode() override;
    void RefreshNamesPanel() override;
    void SaveListAs(const QString& unmarkedSet, const QString& markedSet, int codeCount,
                    int markedCount) override;
    void OpenReportView(const QString& path, bool hideViewers) override;
    void CopyTextToClipboard(const QString& text) override;

    // --- StatusSink
    void setWaitText(const QString& text) override;
    void setProgress(int percent) override;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentral();
    void buildStatusBar();
    QMenu* menu(MenuId id) const { return m_menus[static_cast<size_t>(id)]; }
    // Runs the command of a menu item or tool button.
    void runCommand(Cmd id);

    void OpenCatalogDatabase(const Registry& registry);
    bool ConnectClassifier(const Registry& registry);
    void ApplyCardLayout();
    void ApplyClassifierMenus();
    void ApplyOptions();
    void startWorkingList(const WorkSettings& settings);
    // The windows that live as long as the program, created after the main window.
    void createWindows();
    void FormActivate();
    bool FormClose();

    void MVIClick();
    void MVOClick();
    void MVEClick();
    void MTreeViewClick();
    void openContextSearch(bool inFound);
    // The "Список" menu and the report catalogue.
    void MLLoadClick();
    void MLSaveClick();
    void MReportCatalogClick();
    // The "Помощь" menu.
    void showHelp(int topic);
    void MDocClick();
    void MAboutClick();

    void UpdateLevelMoves(bool down, bool up);
    void onGridCurrentChanged(int row);
    void onListCurrentRowChanged(int row);
    void onGridCommand(int command);
    void onGridPressed(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void followAndShow();

    Session m_s;
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<ListCommands> m_commands;
    std::unique_ptr<LevelMoves> m_moves;
    std::unique_ptr<CodeSearch> m_search;

    bool FirstActivation = false;
    QPointer<class TSplashScreen> m_splash;

    // Windows owned through the widget tree.
    TListCatalog* m_catalog = nullptr;
    TReportClass* m_report = nullptr;
    TContextFinding* m_contextSearch = nullptr;

    std::array<QAction*, kCommandCount> m_actions{};
    std::array<QMenu*, 7> m_menus{}; // by MenuId; None and Bar have none

    QSplitter* m_mainSplitter = nullptr;
    QGroupBox* m_listPanel = nullptr;
    ListGrid* m_grid = nullptr;
    CodeCard* m_card = nullptr;
    std::array<QLabel*, 3> m_panels{};
    QProgressBar* m_progress = nullptr;
    QLabel* m_clock = nullptr;
    QToolBar* m_toolBar = nullptr;
};

} // namespace ravk
