#pragma once

#include "app/forwardedrequests.h"
#include "app/maincommands.h"
#include "app/optionshost.h"
#include "platform/prompter.h"
#include "platform/waitguard.h"
#include "worklist/listgrid.h"
#include "worklist/listhost.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace ravk
{

class CodeCard;
class CodesExchange;
class CodeSearch;
class LevelMoves;
class MainCommands;
class MainStatusBar;
class ListCommands;
class Registry;
class ReportView;
class SearchLine;
class ContextSearchWindow;
class CatalogueWindow;
class ReportSettingsWindow;
struct WorkSettings;

// The main window: builds the widgets, routes their events to the operations and offers the
// operations that the other windows call (WindowHost). The state lives in the Session, the work
// in the list, level-move and search objects and in the code card, which it owns; its own
// handlers stay short.
class MainWindow : public QMainWindow,
                   public ListHost,
                   public WindowHost,
                   public OptionsHost,
                   public CommandLineHost
{
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The classifier the run is to use instead of the one the settings file names (chosen when
    // the program was started); set before FormCreate.
    void setStartClassifier(const QString& tableName) { m_startClassifier = tableName; }
    // The start-up. False when the classifier could not be opened: the program then ends
    // without showing the window.
    bool FormCreate();
    // Puts the splash window back on top after the main window has been shown.
    void raiseSplash();
    // Tests answer the program's questions through a recording prompter.
    void setPrompter(std::unique_ptr<Prompter> prompter);
    // How another classifier is chosen and the program started again with it; tests replace
    // both (the defaults show the picker and start a new process).
    using ClassifierChooser = std::function<std::optional<QString>(const QString& current)>;
    using Restarter = std::function<bool(const QStringList& arguments)>;
    void setClassifierChooser(ClassifierChooser chooser)
    {
        m_chooseClassifier = std::move(chooser);
    }
    void setRestarter(Restarter restarter) { m_restart = std::move(restarter); }
    // How a second copy is started beside this one (the link of the other classifier of the pair
    // ОКПД2 - ОКВЭД2); tests replace it to see the arguments.
    void setCopyStarter(Restarter starter) { m_startCopy = std::move(starter); }

    // The parts of the window, for tests and the benchmark.
    ListCommands& commands() { return *m_commands; }
    LevelMoves& levelMoves() { return *m_moves; }
    CodeSearch& codeSearch() { return *m_search; }
    ListGrid* listGrid() const { return m_grid; }
    CodeCard* card() const { return m_card; }
    QAction* action(Cmd id) const;
    QString statusText(int panel) const;
    ContextSearchWindow* contextSearchWindow() const { return m_contextSearch; }
    CatalogueWindow* catalogWindow() const { return m_catalog; }
    ReportSettingsWindow* reportWindow() const { return m_report; }
    CodesExchange& codesExchange() { return *m_codes; }
    ReportView* reportView() const { return m_reportView; }
    SearchLine* searchLine() const { return m_searchLine; }
    bool reportViewShown() const;

    // --- ListHost
    CardView& cardView() override;
    void focusListGrid() override;
    bool listGridHasFocus() const override;
    std::optional<QString> askSearchText(const QString& caption, const QString& label) override;
    Prompter& prompter() override { return *m_prompter; }
    StatusSink* statusSink() override;

    // --- WindowHost
    Session& session() override { return m_session; }
    ListCommands& listCommands() override { return *m_commands; }
    SaveResult SaveListAs(const QString& unmarkedSet, const QString& markedSet, int codeCount,
                          int markedCount) override;
    void OpenReportView(const QString& path, bool hideViewers) override;
    void CopyTextToClipboard(const QString& text) override;

    // --- OptionsHost
    DisplayOptions shownOptions() const override;
    void setQuickNames(bool quick) override;
    void ApplyOptions() override;
    void ScrollNamesToCode(const QString& code) override;

    // The font of the lists: the list grid and the code card's grids, names panel and viewers.
    void ApplyFont(const QFont& font);
    // The code card shown for the current row, and the names panel filled for the list.
    void ShowCurrentCode();
    void RefreshNamesPanel() override;

    // --- CommandLineHost
    void bringToFront() override;
    void showCode(const QString& code) override;
    void showCodes(const QString& path) override;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildCentral();
    QMenu* menu(MenuId id) const;
    // What each menu item and tool button does; bound to the actions as they are built.
    CommandHandlers commandHandlers();
    bool commandAllowed(Cmd id) const;

    void OpenCatalogDatabase(const Registry& registry);
    // Opens the current classifier's database; false when it cannot be opened.
    bool ConnectClassifier(const Registry& registry);
    void ApplyCardLayout();
    void ApplyClassifierMenus();
    void startWorkingList(const WorkSettings& settings);
    // The windows that live as long as the program, created after the main window.
    void createWindows();
    void FormActivate();
    bool FormClose();
    // The end of a run after the question whether to save the list: Yes saves (false, and
    // said, when a file cannot be written), Yes and No delete the undo snapshot; Cancel keeps
    // the run (false).
    bool finishRun(Prompter::Answer answer);
    // Yes at exit: the exit snapshot and the settings file; false (and said) when one fails.
    bool saveListAtExit();
    // "Выбрать классификатор...": ends this run and starts the program with another classifier.
    void chooseClassifier();
    // Asks whether to save the list, then ends this run and starts the program with `tableName`.
    void restartWith(const QString& tableName);
    // "Установить классификатор...": the installer window; after it, the run goes over to the
    // classifier installed when the user says so (or at once when the open one was replaced).
    void installClassifier();

    void toggleHierarchy();
    void toggleNames();
    void toggleDescription();
    void toggleCodeTree();
    void chooseFont();
    void FormResize();
    void openContextSearch(bool inFound);
    // The "Список" menu and the report catalogue.
    void loadList();
    void showHistory();
    void saveList();
    void showReportCatalogue();
    // The "Помощь" menu.
    void showHelp(int topic);
    void showClassifierDocs();
    void showAbout();
    // The "Отчет" menu and the names panel's print and clipboard buttons.
    void makeReport();
    // Returns from the report view to the normal view when the report view is shown.
    void leaveReportView();
    // The report view in place of the panels, menus and toolbar of the list, or back.
    void switchReportView(bool shown);
    void returnFromReport();
    // Closes a window of another program that shows the report; nothing has such a window
    // here, so there is nothing to close.
    void CloseWordWindow() {}
    void printNames();
    void copyNames();

    void UpdateLevelMoves(bool down, bool up);
    void onGridCurrentChanged(int row);
    void onListCurrentRowChanged(int row);
    void onGridCommand(int command);
    void onGridPressed(int row, ListGrid::Press press);
    void followAndShow();

    Session m_session;
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<ListCommands> m_commands;
    std::unique_ptr<LevelMoves> m_moves;
    std::unique_ptr<CodeSearch> m_search;
    std::unique_ptr<CodesExchange> m_codes; // codes from and to other programs

    bool FirstActivation = false;
    QString m_startClassifier;
    ClassifierChooser m_chooseClassifier;
    Restarter m_restart;
    Restarter m_startCopy;
    void openPairedClassifier();
    // The run ends for a switch of classifier: the question has been answered already.
    bool m_closingForSwitch = false;
    // The font dialog starts from its own last choice; the choice is not stored.
    QFont m_fontChoice{QStringLiteral("MS Sans Serif"), 8};
    QPointer<class SplashScreen> m_splash;

    // Windows owned through the widget tree.
    CatalogueWindow* m_catalog = nullptr;
    ReportSettingsWindow* m_report = nullptr;
    ContextSearchWindow* m_contextSearch = nullptr;

    MainCommands* m_ui = nullptr;
    MainStatusBar* m_status = nullptr;

    QStackedWidget* m_pages = nullptr; // the panels, or the report view
    QWidget* m_listPage = nullptr;     // the search line above the panels
    SearchLine* m_searchLine = nullptr;
    ReportView* m_reportView = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QGroupBox* m_listPanel = nullptr;
    ListGrid* m_grid = nullptr;
    CodeCard* m_card = nullptr;
};

} // namespace ravk
