#pragma once

#include "platform/prompter.h"
#include "platform/waitguard.h"
#include "worklist/listhost.h"
#include "worklist/session.h"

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
class QTableView;
class QToolBar;

namespace ravk
{

class CodeCard;
class ListCommands;
class ListGrid;
class LevelMoves;
class CodeSearch;
class Registry;
class TContextFinding;
struct WorkSettings;

// The main window: builds the widgets, routes their events to the operations and offers the
// operations that the other windows call. The state lives in the Session and the work in the
// list, level-move and search objects it owns.
class TQelForm : public QMainWindow, public ListHost, public StatusSink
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

    Session& session() { return m_s; }
    ListCommands& commands() { return *m_commands; }
    LevelMoves& levelMoves() { return *m_moves; }
    CodeSearch& codeSearch() { return *m_search; }
    // The context search window, opened by "Контекстный поиск" and "Поиск в найденном".
    void setContextSearchWindow(TContextFinding* window);
    void openContextSearch(bool inFound);
    // Tests answer the program's questions through a recording prompter.
    void setPrompter(std::unique_ptr<Prompter> prompter);

    ListGrid* listGrid() const { return m_grid; }
    CodeCard* card() const { return m_card; }
    QString statusText(int panel) const;
    QAction* action(const QString& objectName) const;

    // --- ListHost
    void ShowCurrentCode() override;
    void RefreshNamesPanel() override;
    void FollowCurrentRow() override;
    void ScrollNamesToCode(const QString& code) override;
    void RemoveNamesOfCode(const QString& code) override;
    void ShowExtraUnits() override;
    void repaintCard() override;
    void setUndoCommandEnabled(bool enabled) override;
    bool undoCommandEnabled() const override;
    void focusListGrid() override;
    bool listGridHasFocus() const override;
    std::optional<QString> askSearchText(const QString& caption, const QString& label) override;
    Prompter& prompter() override { return *m_prompter; }
    StatusSink* statusSink() override { return this; }

    // --- StatusSink
    void setWaitText(const QString& text) override;
    void setProgress(int percent) override;

    void UpdateLevelMoves();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentral();
    void buildStatusBar();
    QAction* makeAction(const char* objectName, const QString& text,
                        const QString& hint = QString(),
                        const QKeySequence& shortcut = QKeySequence());

    void OpenCatalogDatabase(const Registry& registry);
    bool ConnectClassifier(const Registry& registry);
    void ApplyCardLayout();
    void ApplyClassifierMenus();
    void ApplyOptions();
    void startWorkingList(const WorkSettings& settings);
    void FormActivate();
    bool FormClose();

    void MVIClick();
    void MVOClick();
    void MVEClick();
    void MTreeViewClick();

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
    TContextFinding* m_contextSearch = nullptr;
    QPointer<class TSplashScreen> m_splash;

    // Widgets.
    QSplitter* m_mainSplitter = nullptr;
    QGroupBox* m_listPanel = nullptr;
    ListGrid* m_grid = nullptr;
    CodeCard* m_card = nullptr;
    std::array<QLabel*, 3> m_panels{};
    QProgressBar* m_progress = nullptr;
    QLabel* m_clock = nullptr;
    QToolBar* m_toolBar = nullptr;

    QMenu* MAction = nullptr;
    QMenu* MReport = nullptr;
    QMenu* MList = nullptr;
    QMenu* MView = nullptr;
    QMenu* MHelp = nullptr;
};

} // namespace ravk
