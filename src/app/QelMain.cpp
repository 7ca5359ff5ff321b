/*
 * `TQelForm` is the main window. It owns the shared state `m_s` and three helpers: list commands,
 * level moves and code search. `MainCommands` routes every triggered action into `runCommand`,
 * which dispatches it to a helper or to a handler here. The central widget is a stack of two
 * pages: the list page holds the search line over a splitter with the list grid and the code card,
 * and the other page is the report view. The constructor builds the widgets; `FormCreate` then
 * opens the catalogue and the classifier and fills the working list; the first activation applies
 * the stored display options. Closing asks whether to save, and `finishRun` records and flushes
 * the history.
 */
#include "QelMain.h"

#include "About.h"
#include "Application.h"
#include "ClassifierChoice.h"
#include "InstallClassifier.h"
#include "MessagePrompter.h"
#include "QelOptions.h"
#include "SplashScr.h"
#include "app/MainCommands.h"
#include "app/MainStatusBar.h"
#include "card/CodeCard.h"
#include "card/NamesPanel.h"
#include "card/TextViewForm.h"
#include "card/pairedcodes.h"
#include "catalog/CatList.h"
#include "catalog/CodesExchange.h"
#include "catalog/Commentary.h"
#include "catalog/ListSaveDialog.h"
#include "catalog/filecopy.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "classifier/levelrules.h"
#include "configstore.h"
#include "displayoptions.h"
#include "exitsave.h"
#include "owncopy.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Icons.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/db/snapshot.h"
#include "platform/utf8.h"
#include "report/NamesPrinter.h"
#include "report/QelReport.h"
#include "report/ReportView.h"
#include "report/namesprint.h"
#include "report/reportstart.h"
#include "search/QelFindContext.h"
#include "search/SearchLine.h"
#include "worklist/HistoryWindow.h"
#include "worklist/ListGrid.h"
#include "worklist/SearchCode.h"
#include "worklist/codesearch.h"
#include "worklist/codeset.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// The first pane of `splitter` widened, when it is narrower, to the least its contents need (the
// list grid fits the classifier's longest code in its font); the room comes from the second.
void fitFirstPane(QSplitter* splitter)
{
    // The layout is activated first so that the pane's minimum size hint reflects its current
    // contents, for example after a font change.
    QWidget* pane = splitter->widget(0);
    if (QLayout* layout = pane->layout())
        layout->activate();
    QList<int> sizes = splitter->sizes();
    const int needed = pane->minimumSizeHint().width();
    // With fewer than two panes, or a first pane already wide enough, the sizes stay as they are.
    if (sizes.size() < 2 || sizes[0] >= needed)
        return;
    // Example: sizes {200, 600} and a needed width of 260 give {260, 540}; the second pane never
    // drops below 0.
    sizes[1] = std::max(0, sizes[1] - (needed - sizes[0]));
    sizes[0] = needed;
    splitter->setSizes(sizes);
}

} // namespace

TQelForm::TQelForm(QWidget* parent)
    : QMainWindow(parent), m_prompter(std::make_unique<MessagePrompter>(this))
{
    // Choosing a classifier and starting a new copy are held as callables;
    // `MChooseClassifierClick`, `restartWith` and `openPairedClassifier` go only through them.
    m_chooseClassifier = [this](const QString& current) {
        return TClassifierChoice::choose(this, classifierEntries(Registry(), current));
    };
    m_restart = [](const QStringList& arguments) { return startOwnCopy(arguments); };
    // Starting a paired copy uses the same callable as a restart until `m_startCopy` is
    // reassigned.
    m_startCopy = m_restart;
    setObjectName(QStringLiteral("QelForm"));
    // The level-move and search helpers take `*m_commands`, so the list commands must exist first.
    m_commands = std::make_unique<ListCommands>(m_s, *this);
    m_moves = std::make_unique<LevelMoves>(m_s, *this, *m_commands);
    m_search = std::make_unique<CodeSearch>(m_s, *this, *m_commands);
    // The actions and the status bar must exist before `buildCentral`, which reads
    // `action(Cmd::MSearchLine)` and hands `m_status` to the card.
    m_ui = new MainCommands(this, [this](Cmd id) { runCommand(id); });
    m_status = new MainStatusBar(statusBar());
    m_s.list.setStatusSink(m_status);
    buildCentral();
    // Built after `buildCentral`, because its index callback reads `m_searchLine`.
    m_codes = std::make_unique<CodesExchange>(*this, this,
                                              [this] { return m_searchLine->engine().index(); });

    connect(&m_s.list, &WorkingList::markCountChanged, m_status, &MainStatusBar::setMarkCount);
    // The undo command mirrors the list's undo availability.
    action(Cmd::MUndo)->setEnabled(false);
    connect(&m_s.list, &WorkingList::undoAvailableChanged, action(Cmd::MUndo),
            &QAction::setEnabled);
    // Redo follows the list's redo availability the same way undo does.
    action(Cmd::MRedo)->setEnabled(false);
    connect(&m_s.list, &WorkingList::redoAvailableChanged, action(Cmd::MRedo),
            &QAction::setEnabled);
    // This carries list-side row changes to the grid; `onGridCurrentChanged` carries grid-side
    // changes back to the list.
    connect(&m_s.list, &WorkingList::currentRowChanged, this, &TQelForm::onListCurrentRowChanged);
}

TQelForm::~TQelForm() = default;

void TQelForm::setPrompter(std::unique_ptr<Prompter> prompter)
{
    m_prompter = std::move(prompter);
}

QAction* TQelForm::action(Cmd id) const
{
    return m_ui->action(id);
}

QMenu* TQelForm::menu(MenuId id) const
{
    return m_ui->menu(id);
}

QString TQelForm::statusText(int panel) const
{
    return m_status->text(panel);
}

StatusSink* TQelForm::statusSink()
{
    return m_status;
}

// ---------------------------------------------------------------- building the window

void TQelForm::runCommand(Cmd id)
{
    // The shortcuts of the hidden menus stay bound: the report view ignores them, so that a key
    // never changes the list the user cannot see.
    if (reportViewShown() && !inReportViewMenus(id))
        return;
    // Ids that have no case here are ignored.
    switch (id) {
    case Cmd::MGDown:
        m_moves->GoDown();
        break;
    case Cmd::MGUp:
        m_moves->GoUp();
        break;
    case Cmd::MGTop:
        m_moves->MGTopClick();
        break;
    case Cmd::MAllDownSel:
        m_moves->MAllDownSelClick();
        break;
    case Cmd::MAllDownUn:
        m_moves->MAllDownUnClick();
        break;
    case Cmd::MAllDownCodes:
        m_moves->MAllDownCodesClick();
        break;
    case Cmd::MASel:
        m_commands->TBSelectClick();
        break;
    case Cmd::MNSel:
        m_commands->TBUnselectClick();
        break;
    case Cmd::MISel:
        m_commands->TBReverseClick();
        break;
    case Cmd::MDel:
        m_commands->DeleteCurrentCode();
        break;
    case Cmd::MSDel:
        m_commands->DeleteMarkedCodes();
        break;
    case Cmd::MUDel:
        m_commands->DeleteUnmarkedCodes();
        break;
    case Cmd::MUndo:
        // Undo runs only while it is available (a shortcut can arrive after it was disabled).
        if (m_s.list.undoAvailable())
            m_commands->MUndoClick();
        break;
    case Cmd::MRedo:
        // Unlike undo, redo is called without checking availability here.
        m_commands->MRedoClick();
        break;
    case Cmd::MHistory:
        MHistoryClick();
        break;
    case Cmd::MFind:
        m_search->MFindClick();
        break;
    case Cmd::MContext:
        m_search->MContextClick();
        break;
    case Cmd::MGNFind:
        m_search->SearchNames(false);
        break;
    case Cmd::MGNIFind:
        m_search->SearchNames(true);
        break;
    case Cmd::MFCont:
        m_search->MFContClick();
        break;
    case Cmd::MSearch:
        openContextSearch(false);
        break;
    case Cmd::MSearchC:
        openContextSearch(true);
        break;
    case Cmd::MSearchLine:
        m_searchLine->focusLine();
        break;
    case Cmd::MPasteCodes:
        m_codes->pasteCodes();
        break;
    case Cmd::MCodesFromFile:
        m_codes->codesFromFile();
        break;
    case Cmd::MCopyCodes:
        m_codes->copyCodes();
        break;
    case Cmd::MSaveCodesTable:
        m_codes->saveCodesTable();
        break;
    case Cmd::MChooseClassifier:
        MChooseClassifierClick();
        break;
    case Cmd::MInstallClassifier:
        MInstallClassifierClick();
        break;
    case Cmd::MExit:
        close(); // only asks the window to close
        break;
    case Cmd::MLLoad:
        MLLoadClick();
        break;
    case Cmd::MLSave:
        MLSaveClick();
        break;
    case Cmd::MReportCatalog:
        MReportCatalogClick();
        break;
    case Cmd::MVI:
        MVIClick();
        break;
    case Cmd::MVO:
        MVOClick();
        break;
    case Cmd::MVE:
        MVEClick();
        break;
    case Cmd::MTreeView:
        MTreeViewClick();
        break;
    case Cmd::MOptions:
        // The options dialog runs with this window as its host.
        TOptions::run(*this, this);
        break;
    case Cmd::MFont:
        MFontClick();
        break;
    case Cmd::MContent:
        showHelp(HelpContents);
        break;
    case Cmd::MKeyboard:
        showHelp(HelpKeyboard);
        break;
    case Cmd::MDoc:
        MDocClick();
        break;
    case Cmd::MAbout:
        MAboutClick();
        break;
    case Cmd::MRepGen:
        MRepGenClick();
        break;
    case Cmd::TBPrint:
        TBPrintClick();
        break;
    case Cmd::TBClip:
        TBClipClick();
        break;
    case Cmd::MReturn:
        MReturnClick();
        break;
    case Cmd::MWord:
        m_reportView->MWordClick();
        break;
    case Cmd::MRSave:
        // The Word window is closed before the report is saved; the row count comes from the
        // report settings object.
        CloseWordWindow();
        m_reportView->MRSaveClick(m_report->ReportRowCount());
        break;
    default:
        break;
    }
}

void TQelForm::buildCentral()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("RxSplitter1"));
    // Neither pane can be dragged down to zero width.
    m_mainSplitter->setChildrenCollapsible(false);

    m_listPanel = new QGroupBox(u("Список"), m_mainSplitter);
    m_listPanel->setObjectName(QStringLiteral("GroupBox1"));
    m_grid = new ListGrid(m_listPanel);
    // The grid shows the working list `m_s.list` as its model.
    m_grid->setModel(&m_s.list);
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(2, 2, 2, 2);
    listLayout->addWidget(m_grid);

    m_card = new CodeCard(m_s, m_mainSplitter);
    m_card->setStatusSink(m_status);
    connect(m_card, &CodeCard::codeCountShown, m_status, &MainStatusBar::setCodeCount);
    connect(m_card, &CodeCard::unitsShown, m_status, &MainStatusBar::setNote);
    connect(m_card, &CodeCard::progressShown, m_status, &MainStatusBar::setProgress);
    connect(m_card, &CodeCard::focusBackToList, this, &TQelForm::focusListGrid);
    connect(m_card, &CodeCard::levelMovesChanged, this, &TQelForm::UpdateLevelMoves);
    // A code named in a description is found as "Найти код" finds it.
    connect(m_card, &CodeCard::codeLinkActivated, this,
            [this](const QString& code) { m_search->FollowCodeLink(code); });
    connect(m_card, &CodeCard::pairedLinkActivated, this, &TQelForm::openPairedClassifier);

    // When the window is resized, extra width goes to the card and the list panel keeps its width.
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    // The list panel is never narrower than its grid, which fits the classifier's longest code.

    // The list page: the search line above the list and the card.
    m_listPage = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(m_listPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_searchLine = new SearchLine(*this, m_listPage);
    pageLayout->addWidget(m_searchLine);
    // The splitter takes all the height the search line leaves.
    pageLayout->addWidget(m_mainSplitter, 1);
    // A code chosen there is found as "Найти код" finds it.
    connect(m_searchLine, &SearchLine::codeChosen, this,
            [this](const QString& code) { m_search->FollowCodeLink(code); });
    connect(m_searchLine, &SearchLine::leaveRequested, this, &TQelForm::focusListGrid);
    // The slash key becomes a second shortcut, and the shortcut from the command table is kept.
    action(Cmd::MSearchLine)
        ->setShortcuts({action(Cmd::MSearchLine)->shortcut(), QKeySequence(Qt::Key_Slash)});

    // The list page is page 0 and the report view page 1; `switchReportView` chooses between them.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_listPage);
    m_reportView = new ReportView(*this, m_pages);
    m_pages->addWidget(m_reportView);
    setCentralWidget(m_pages);
    connect(m_reportView, &ReportView::returnRequested, this, &TQelForm::MReturnClick);

    connect(m_grid, &ListGrid::currentRowChanged, this, &TQelForm::onGridCurrentChanged);
    connect(m_grid, &ListGrid::command, this, &TQelForm::onGridCommand);
    connect(m_grid, &ListGrid::rowPressed, this, &TQelForm::onGridPressed);
    // Double-clicking a row goes down a level from it.
    connect(m_grid, &ListGrid::rowDoubleClicked, this, [this](int) { m_moves->GoDown(); });
}

// ---------------------------------------------------------------- start-up and exit

bool TQelForm::FormCreate()
{
    // 1. The text viewers, hidden.
    m_card->createViewers(this);
    // 2. Unhandled exceptions go to the error log: the application object does it (notify).
    // 3. The splash window, painted at once.
    if (!qEnvironmentVariableIsSet("RAVK_NO_SPLASH")) {
        // The splash window is not shown when `RAVK_NO_SPLASH` is set.
        m_splash = new TSplashScreen();
        m_splash->showNow();
    }

    // One registry object is used for all the start-up reads below.
    const Registry registry;
    // 4. The catalogue and the product key values.
    OpenCatalogDatabase(registry);
    // 5, 6, 7.
    const InstalledFlags installed = DetectInstalledClassifiers(registry);
    WorkSettings settings;
    ReadWorkSettings(registry, installed, settings, m_startClassifier, m_s.WorkFolder);
    m_s.TableName = settings.TableName;
    m_s.DatabasePath = settings.DatabasePath;
    m_s.list.setCodeSets(settings.UnmarkedSet, settings.MarkedSet);
    // The classifier index comes from the table name that was just read.
    m_s.ClassifierIndex = FindClassifierIndex(m_s.TableName);
    // 8.
    if (!ConnectClassifier(registry))
        return false;
    // The search line gets the classifier and an opener for its database.
    m_searchLine->setClassifier(
        m_s.ClassifierIndex, m_s.TableName,
        installedClassifierOpener(registry, m_s.TableName, m_s.DatabasePath));
    m_s.list.setConnection(&m_s.classifierDb, m_s.TableName);
    // The history lives in a folder chosen by the work folder and the table, with bounds taken
    // from the settings file.
    m_s.history.open(ListHistory::folderFor(m_s.WorkFolder, m_s.TableName),
                     readHistoryBounds(settings.SettingsPath));
    // A failure here is logged, and start-up goes on to the undo refresh and `createWindows`.
    try {
        startWorkingList(settings);
    } catch (...) {
        // Anything else that fails here goes to the error log; the window still opens.
        LogException(std::current_exception());
    }
    // Undo and redo as the history left them.
    m_commands->RefreshUndoRedo();
    // 16.
    FirstActivation = true;
    m_s.LevelMoveIdle = true;
    // 17. The data columns of the card grids are 10000 pixels wide (set when they are built).
    createWindows();
    // True even when the working list failed to start; only a classifier that cannot be connected
    // stops start-up.
    return true;
}

void TQelForm::startWorkingList(const WorkSettings& settings)
{
    // 9.
    setWindowTitle(classifierAt(m_s.ClassifierIndex).fullTitle);
    // 10.
    m_s.MaxLevel = QueryMaxLevel(m_s.classifierDb, m_s.TableName);
    // 11, 12.
    ApplyCardLayout();
    ApplyClassifierMenus();
    // 13. The working list: the exit snapshot with its marks, or the top level.
    bool restored = false;
    const QString snapshot = m_s.WorkFolder + settings.SnapshotName;
    // The snapshot is restored only when the list was saved and both the settings file and the
    // snapshot file exist.
    if (settings.ListSaved && QFile::exists(settings.SettingsPath) && QFile::exists(snapshot)) {
        try {
            m_s.list.loadSnapshot(snapshot);
            m_s.list.RestoreMarks();
            restored = true;
        } catch (const SnapshotError& e) {
            appendErrorLog(e.message());
        }
    }
    if (!restored)
        m_s.list.ShowTopLevel();
    // 14, 15.
    ShowCurrentCode();
    // The names panel scrolls to the list's current code.
    m_card->ScrollNamesToCode(m_s.list.currentCode());
}

void TQelForm::createWindows()
{
    // In the order the program has always created them: catalogue, report settings, context
    // search.
    m_catalog = new TListCatalog(*this, this);
    m_report = new TReportClass(*this, this);
    m_contextSearch = new TContextFinding(*this, this);
}

void TQelForm::OpenCatalogDatabase(const Registry& registry)
{
    // The help path and the work folder come from the product values read here.
    const ProductValues values = readProductValues(registry);
    m_s.HelpPath = values.HelpPath;
    m_s.WorkFolder = values.WorkFolder;
    try {
        openCatalogue(m_s.catalogDb, values.catalogPath);
        m_s.catalogOpen = true;
    } catch (const DatabaseError&) {
        // Without the catalogue, its flag is cleared, the user is told, and the List and Report
        // menus are hidden.
        m_s.catalogOpen = false;
        m_prompter->error(catalogueMissingMessage());
        menu(MenuId::List)->menuAction()->setVisible(false);
        menu(MenuId::Report)->menuAction()->setVisible(false);
        // Their tool buttons too: nothing may reach the missing catalogue.
        for (Cmd id : {Cmd::MLLoad, Cmd::MLSave, Cmd::MReportCatalog})
            action(id)->setEnabled(false);
    }
}

bool TQelForm::ConnectClassifier(const Registry& registry)
{
    // The links between the descriptions belong to the connection.
    m_s.codeLinks.clear();
    try {
        openClassifier(m_s.classifierDb, registry, m_s.TableName, m_s.DatabasePath);
        return true;
    } catch (const DatabaseError&) {
        // A classifier that cannot be opened is reported as a plain message, and `FormCreate` then
        // returns false.
        m_prompter->message(classifierMissingMessage());
        return false;
    }
}

void TQelForm::ApplyCardLayout()
{
    const CardLayout& layout = cardLayout(m_s.ClassifierIndex);
    m_grid->setCodeShapes(m_s.codeShapes());
    // Example: with a window 1000 wide and a list panel width of 300, the sizes are {300, 700};
    // with a window 600 wide they are {300, 400}, because the card side is at least 400.
    m_mainSplitter->setSizes(
        {layout.listPanelWidth, std::max(width() - layout.listPanelWidth, 400)});
    // The stored width may be too narrow for the grid's codes, so the first pane is widened if
    // needed.
    fitFirstPane(m_mainSplitter);
    m_card->applyLayout(m_s.ClassifierIndex);
}

void TQelForm::ApplyClassifierMenus()
{
    // The description item is hidden for OKDP and renamed for the others; its text is also what
    // `descriptionCaption` returns.
    QAction* mve = action(Cmd::MVE);
    switch (m_s.ClassifierIndex) {
    case OKDP:
        mve->setVisible(false);
        break;
    case OKP:
        mve->setText(u("Примечания"));
        break;
    case OKOF:
        mve->setText(u("Группа амортизации"));
        break;
    default:
        mve->setText(u("Описание группировки. Исключения"));
    }
}

void TQelForm::ApplyOptions()
{
    const std::optional<DisplayOptions> options = readDisplayOptions(Registry(), m_s.TableName);
    // With no stored options, quick names and undo are on and report-all-codes is off; the view
    // items keep their current check marks.
    if (!options) {
        m_card->namesPanel()->setQuickMode(true);
        m_s.QuickNames = true;
        m_s.setUndoEnabled(true);
        m_s.ReportAllCodes = false;
        return;
    }
    m_s.QuickNames = options->quickNames;
    m_card->namesPanel()->setQuickMode(m_s.QuickNames);
    // Each item is set to the opposite of what is asked; its click handler then flips it back
    // and shows or hides its panel to match.
    action(Cmd::MVI)->setChecked(!options->hierarchy);
    action(Cmd::MVO)->setChecked(!options->names);
    action(Cmd::MVE)->setChecked(!options->description);
    action(Cmd::MTreeView)->setChecked(!options->tree);
    m_s.setUndoEnabled(options->undo);
    m_s.ReportAllCodes = options->reportAllCodes;
    // Undo and redo are refreshed after the undo setting changes.
    m_commands->RefreshUndoRedo();
    // `MTreeViewClick` passes the current mark to the card, and the card returns the state to
    // show.
    MTreeViewClick();
    MVIClick();
    MVOClick();
    MVEClick();
}

bool TQelForm::event(QEvent* e)
{
    // The base class handles the event first; activation handling then runs, and the base result
    // is returned.
    const bool result = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void TQelForm::raiseSplash()
{
    // The splash stays on top of the window until its time is up.
    if (m_splash)
        m_splash->raise();
}

void TQelForm::FormActivate()
{
    m_card->repaintGrids();
    // While the report view is shown, focus is not pulled to the list grid.
    if (!reportViewShown())
        m_grid->setFocus(Qt::ActiveWindowFocusReason);
    if (FirstActivation) {
        raiseSplash();
        ApplyOptions();
        RefreshNamesPanel();
        // Cleared only when both ran: after a failure the next activation tries again.
        FirstActivation = false;
    }
    // Each activation resets the range anchor, so a Shift+right-click range starts afresh.
    m_commands->RangeAnchor = -1;
}

void TQelForm::closeEvent(QCloseEvent* event)
{
    bool accept = false;
    try {
        accept = FormClose();
    } catch (...) {
        // A failed write leaves the window open; the user can close again.
        LogException(std::current_exception());
        // An exception counts as a refusal, so the window stays open.
        accept = false;
    }
    if (accept)
        event->accept();
    else
        event->ignore();
}

bool TQelForm::FormClose()
{
    // During a classifier switch, `restartWith` has already asked and run `finishRun`, so the
    // window closes without asking again.
    if (m_closingForSwitch)
        return true;
    return finishRun(m_prompter->askYesNoCancel(u("Сохранить текущий список?")));
}

bool TQelForm::finishRun(Prompter::Answer answer)
{
    // Cancel keeps the window open and records nothing.
    if (answer == Prompter::Answer::Cancel)
        return false;
    // The list as it stands is the newest step of the history, saved or not.
    m_commands->RecordListStep(u("Список при выходе"));
    // A failed save on Yes keeps the window open; No skips the save.
    if (answer == Prompter::Answer::Yes && !saveListAtExit())
        return false;
    // The history is written out and the undo snapshot file is removed before the window goes.
    m_s.history.flush();
    QFile::remove(m_s.undoSnapshotPath());
    // All five viewer slots are visited; an empty slot is skipped.
    for (int i = 0; i < 5; ++i) {
        if (TTextView* v = m_card->viewer(i))
            v->hide();
    }
    return true;
}

void TQelForm::MChooseClassifierClick()
{
    const std::optional<QString> chosen = m_chooseClassifier(m_s.TableName);
    // A cancelled choice, or the classifier already open, changes nothing.
    if (!chosen || *chosen == m_s.TableName)
        return;
    // A classifier that cannot be opened is refused here; this run goes on.
    if (!classifierOpens(Registry(), *chosen)) {
        m_prompter->message(classifierMissingMessage());
        return;
    }
    restartWith(*chosen);
}

void TQelForm::restartWith(const QString& tableName)
{
    // The same question as on close; Cancel, or a failed save, aborts the switch.
    if (!finishRun(m_prompter->askYesNoCancel(u("Сохранить текущий список?"))))
        return;
    // The new copy starts with `--classifier` and the table name; if it cannot start, the user is
    // told and this window stays open, though `finishRun` has already flushed the history.
    if (!m_restart({QStringLiteral("--classifier"), tableName})) {
        m_prompter->error(u("Не удалось запустить программу с классификатором «%1».")
                              .arg(classifierAt(FindClassifierIndex(tableName)).shortTitle));
        return;
    }
    // Set before `close` so that `FormClose` accepts at once.
    m_closingForSwitch = true;
    close();
}

void TQelForm::MInstallClassifierClick()
{
    TInstallClassifier installer(*m_prompter, m_s.TableName, this);
    // The installer runs as a modal dialog.
    installer.exec();
    // The classifier this run has open was replaced: the run goes on with the new one.
    if (installer.replacedOpenClassifier())
        restartWith(m_s.TableName);
}

bool TQelForm::saveListAtExit()
{
    // A file that cannot be written keeps the window open and says so: the user may close again
    // and leave with No.
    if (const std::optional<ExitSaveFailure> failed = saveWorkingListAtExit(m_s)) {
        m_prompter->error(exitSaveFailedMessage(*failed));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the "Вид" menu

void TQelForm::MVIClick()
{
    QAction* a = action(Cmd::MVI);
    // Flips the check mark and shows or hides the hierarchy to match its new state.
    a->setChecked(!a->isChecked());
    m_card->setHierarchyShown(a->isChecked());
}

void TQelForm::MVOClick()
{
    QAction* a = action(Cmd::MVO);
    // Flips the check mark and shows or hides the names box to match.
    a->setChecked(!a->isChecked());
    m_card->namesBox()->setVisible(a->isChecked());
}

void TQelForm::MVEClick()
{
    QAction* a = action(Cmd::MVE);
    // Flips the check mark and passes the new state to the card's description.
    a->setChecked(!a->isChecked());
    m_card->setDescriptionTicked(a->isChecked());
}

void TQelForm::MTreeViewClick()
{
    // The card takes the current mark and returns the tree state that ends up checked.
    action(Cmd::MTreeView)->setChecked(m_card->MTreeViewClick(action(Cmd::MTreeView)->isChecked()));
}

void TQelForm::MFontClick()
{
    // The dialog opens on the last chosen font; a cancelled dialog leaves everything as it was.
    if (const std::optional<QFont> font = m_prompter->chooseFont(m_fontChoice)) {
        m_fontChoice = *font;
        ApplyFont(*font);
    }
}

void TQelForm::ApplyFont(const QFont& font)
{
    m_grid->setFont(font);
    // A larger grid font may need a wider list pane.
    fitFirstPane(m_mainSplitter);
    m_card->ApplyFont(font);
}

void TQelForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The base class handles the resize first, then the card relays out.
    FormResize();
}

void TQelForm::FormResize()
{
    m_card->FormResize();
}

// ---------------------------------------------------------------- the list grid

void TQelForm::UpdateLevelMoves(bool down, bool up)
{
    action(Cmd::MGDown)->setEnabled(down);
    action(Cmd::MGUp)->setEnabled(up);
}

void TQelForm::onGridCurrentChanged(int row)
{
    // A row chosen in the grid becomes the list's current row.
    m_s.list.setCurrentRow(row);
}

void TQelForm::onListCurrentRowChanged(int row)
{
    // A row change made in the list is scrolled into view in the grid.
    m_grid->showRow(row);
}

void TQelForm::followAndShow()
{
    // The card first follows the current row and then shows its code.
    m_card->FollowCurrentRow();
    m_card->ShowCurrentCode();
}

void TQelForm::onGridCommand(int command)
{
    // Grid commands with no case here are ignored.
    switch (command) {
    case ListGrid::GoDown:
        m_moves->GoDown();
        break;
    case ListGrid::GoUp:
        m_moves->GoUp();
        break;
    case ListGrid::GoTop:
        m_moves->MGTopClick();
        break;
    case ListGrid::ResetSearch:
        m_search->ResetSearch();
        break;
    case ListGrid::ToggleMark:
        m_commands->ToggleMark(true);
        break;
    case ListGrid::DeleteCurrent:
        m_commands->DeleteCurrentCode();
        break;
    case ListGrid::InvertMarks:
        m_commands->TBReverseClick();
        break;
    case ListGrid::MarkAll:
        m_commands->TBSelectClick();
        break;
    case ListGrid::UnmarkAll:
        m_commands->TBUnselectClick();
        break;
    case ListGrid::FindNext:
        m_search->MFContClick();
        break;
    case ListGrid::FollowRow:
        followAndShow();
        break;
    default:
        break;
    }
}

void TQelForm::onGridPressed(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt are kept, so for example Ctrl+Shift matches neither the Ctrl case
    // nor the Shift case.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The pressed row becomes current before any mark or move.
    m_s.list.setCurrentRow(row);
    if (button == Qt::RightButton) {
        if (mods == Qt::ControlModifier) {
            // Ctrl+right-click toggles the mark, as Ctrl+left-click does below.
            m_commands->ToggleMark(false);
        } else if (mods == Qt::ShiftModifier) {
            // Shift+right-click marks a range that ends at the pressed row.
            m_commands->RangeMark(row);
        } else {
            // Up a level from the clicked row; when the move is refused the clicked row stays
            // current, and the card must show it.
            if (m_moves->GoUp())
                return;
        }
    } else if (button == Qt::LeftButton && mods == Qt::ControlModifier) {
        m_commands->ToggleMark(false);
    }
    // Reached for every press except a level move up that succeeded.
    followAndShow();
}

// ---------------------------------------------------------------- ListHost

CardView& TQelForm::cardView()
{
    return *m_card;
}

void TQelForm::focusListGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool TQelForm::listGridHasFocus() const
{
    return m_grid->hasFocus();
}

std::optional<QString> TQelForm::askSearchText(const QString& caption, const QString& label)
{
    return TSearch::ask(this, caption, label);
}

// ---------------------------------------------------------------- WindowHost

void TQelForm::SaveUndoSnapshot(const QString& label)
{
    m_commands->SaveUndoSnapshot(label);
}

bool TQelForm::RebuildList()
{
    return m_commands->RebuildList();
}

void TQelForm::RestoreMarks()
{
    m_s.list.RestoreMarks();
}

void TQelForm::ShowCurrentCode()
{
    m_card->ShowCurrentCode();
}

void TQelForm::RefreshNamesPanel()
{
    m_card->RefreshNamesPanel();
}

WindowHost::SaveResult TQelForm::SaveListAs(const QString& unmarkedSet, const QString& markedSet,
                                            int codeCount, int markedCount)
{
    // The save dialog opens in a folder derived from the database path and offers `.lst` files.
    ListSaveDialog LSave(this, *m_prompter, listSaveFolder(m_s.DatabasePath),
                         QStringLiteral("*.lst"), QStringLiteral("lst"));
    const std::optional<QString> file = LSave.choose();
    // No file chosen means the save was cancelled.
    if (!file)
        return SaveResult::Cancelled;
    QString error;
    const CommentEntry entry =
        prepareListSave(*file, unmarkedSet, markedSet, codeCount, markedCount, error);
    // `prepareListSave` reports failure through a non-empty error text, which is shown, and the
    // save counts as cancelled.
    if (!error.isEmpty()) {
        m_prompter->error(error);
        return SaveResult::Cancelled;
    }
    const std::optional<ReestrOutcome> saved =
        TComment::ask(this, m_s.catalogDb, m_s.TableName, *m_prompter, entry);
    // Counts as saved only when the comment dialog returned an outcome that is marked registered.
    return saved && saved->registered ? SaveResult::Saved : SaveResult::Cancelled;
}

void TQelForm::OpenReportView(const QString& path, bool hideViewers)
{
    // The view is switched only when it is not already shown, so its menus are not toggled twice.
    if (!reportViewShown())
        switchReportView(true);
    m_reportView->open(path);
    if (hideViewers)
        m_card->hideViewersForReport();
}

void TQelForm::CopyTextToClipboard(const QString& text)
{
    // Unicode text; whatever the clipboard held before is replaced.
    QGuiApplication::clipboard()->setText(text);
}

void TQelForm::showHelp(int topic)
{
    HelpWindow::openHelp(this, m_s.HelpPath, topic, m_prompter.get());
}

void TQelForm::MDocClick()
{
    // The classifier's own documentation, read from its registry key each time.
    const QString file = ReadClassifierValue(Registry(), m_s.TableName, QStringLiteral("Help"));
    // No help value for the classifier means a message naming it, and no window is opened.
    if (file.isEmpty()) {
        m_prompter->message(u("Документация к классификатору «%1» не установлена.")
                                .arg(classifierAt(m_s.ClassifierIndex).shortTitle));
        return;
    }
    // The classifier's file is opened at the keyboard topic.
    HelpWindow::openHelp(this, file, HelpKeyboard, m_prompter.get());
}

void TQelForm::MAboutClick()
{
    AboutInfo info;
    const InstalledFlags installed = DetectInstalledClassifiers(Registry());
    // The short titles of the installed classifiers are listed in classifier order.
    for (int i = 0; i < kClassifierCount; ++i) {
        if (installed[static_cast<size_t>(i)])
            info.classifiers << classifierAt(i).shortTitle;
    }
    info.dataFolder = dataDir();
    info.helpPath = m_s.HelpPath;
    TAboutBox::showAbout(this, info, m_prompter.get());
}

void TQelForm::MLLoadClick()
{
    // The capture leaves undo exactly as available as it was.
    const bool undoWas = m_s.list.undoAvailable();
    m_s.list.CaptureCodeSets();
    m_s.list.setUndoAvailable(undoWas);
    // The catalogue opens on saved lists for the current table.
    m_catalog->showCatalogue(m_s.TableName, CatalogueKind::List);
}

void TQelForm::MHistoryClick()
{
    // The list as it stands is the newest step shown.
    m_commands->RecordListStep(QString());
    THistoryWindow::showHistory(this, m_s.history, *m_commands, *this);
}

void TQelForm::MLSaveClick()
{
    // The code sets are captured first, so the save gets the list as it stands.
    m_s.list.CaptureCodeSets();
    SaveListAs(m_s.list.unmarkedSet(), m_s.list.markedSet(), m_s.list.count(),
               m_s.list.markCount());
}

void TQelForm::MReportCatalogClick()
{
    m_catalog->showCatalogue(m_s.TableName, CatalogueKind::Report);
}

void TQelForm::openContextSearch(bool inFound)
{
    // The window title names the mode: a search within the found codes or a plain context search.
    m_contextSearch->setWindowTitle(inFound ? u("Поиск в найденном") : u("Контекстный поиск"));
    // The capture leaves undo exactly as available as it was.
    const bool undoWas = m_s.list.undoAvailable();
    m_s.list.CaptureCodeSets();
    m_s.list.setUndoAvailable(undoWas);
    m_contextSearch->setSearchInFound(inFound);
    m_contextSearch->exec();
}

// ---------------------------------------------------------------- reports, print, clipboard

void TQelForm::MRepGenClick()
{
    // The report starter gets two callbacks: one to leave the report view and one to run the
    // report settings dialog.
    startReport(
        m_s, *m_prompter, [this] { leaveReportView(); }, [this] { m_report->exec(); });
}

void TQelForm::leaveReportView()
{
    if (reportViewShown())
        MReturnClick();
}

bool TQelForm::reportViewShown() const
{
    // Whether the report view is shown is read from the Return item's visibility, which
    // `switchReportView` sets.
    return action(Cmd::MReturn)->isVisible();
}

void TQelForm::switchReportView(bool shown)
{
    // The report items appear and the View, Action and List menus, the toolbar and the status bar
    // hide; `false` reverses all of it.
    for (Cmd id : {Cmd::MReturn, Cmd::MWord, Cmd::MRSave})
        action(id)->setVisible(shown);
    for (MenuId id : {MenuId::View, MenuId::Action, MenuId::List})
        menu(id)->menuAction()->setVisible(!shown);
    m_ui->toolBar()->setVisible(!shown);
    statusBar()->setVisible(!shown);
    // The cast gives both branches of the conditional one type.
    m_pages->setCurrentWidget(shown ? static_cast<QWidget*>(m_reportView) : m_listPage);
}

void TQelForm::MReturnClick()
{
    switchReportView(false);
    // Leaving the report view closes the Word window, clears the document, shows the viewers again
    // and returns focus to the list.
    CloseWordWindow();
    m_reportView->clearDocument();
    m_card->namesPanel()->update();
    m_card->showViewersAgain();
    focusListGrid();
}

void TQelForm::TBPrintClick()
{
    // Every code of the list, not only those the panel's quick mode shows.
    NamesPrinter(*m_prompter)
        .print(m_s.list.records(), m_card->namesPanel()->font(),
               classifierAt(m_s.ClassifierIndex).shortTitle);
}

void TQelForm::TBClipClick()
{
    // The clipboard is cleared, then filled with the plain-text names of every code in the list.
    QGuiApplication::clipboard()->clear();
    CopyTextToClipboard(namesPlainText(m_s.list.records()));
}

// ---------------------------------------------------------------- OptionsHost

DisplayOptions TQelForm::shownOptions() const
{
    // Gathers the state `ApplyOptions` reads back: the view check marks and the flags in `m_s`.
    DisplayOptions o;
    o.quickNames = m_s.QuickNames;
    o.hierarchy = action(Cmd::MVI)->isChecked();
    o.names = action(Cmd::MVO)->isChecked();
    o.description = action(Cmd::MVE)->isChecked();
    o.tree = action(Cmd::MTreeView)->isChecked();
    o.undo = m_s.UndoEnabled;
    o.reportAllCodes = m_s.ReportAllCodes;
    return o;
}

QString TQelForm::descriptionCaption() const
{
    return action(Cmd::MVE)->text();
}

void TQelForm::setQuickNames(bool quick)
{
    m_s.QuickNames = quick;
    m_card->namesPanel()->setQuickMode(quick);
}

void TQelForm::ScrollNamesToCode(const QString& code)
{
    m_card->ScrollNamesToCode(code);
}

// ---------------------------------------------------------------- CommandLineHost

void TQelForm::bringToFront()
{
    // Clears only the minimized bit and keeps the maximized or full-screen state.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TQelForm::showCode(const QString& code)
{
    // Any report view is left first, so the code shows on the list page.
    leaveReportView();
    // The code is upper-cased and normalised for the current classifier before it is looked up.
    m_search->FollowCodeLink(NormalizeCodeInput(code.toUpper(), m_s.ClassifierIndex));
    focusListGrid();
}

void TQelForm::showCodes(const QString& path)
{
    leaveReportView();
    QStringList codes;
    QString error;
    // A file that cannot be read is logged and reported; the list is untouched.
    if (!readCodesFile(path, codes, &error)) {
        appendErrorLog(error);
        m_prompter->error(error);
        return;
    }
    CodeSetBuilder set;
    for (const QString& code : codes)
        set.append(NormalizeCodeInput(code.toUpper(), m_s.ClassifierIndex));
    const QString none = u("В файле %1 нет кодов классификатора").arg(path);
    // A file with no codes leaves the list as it was and says so.
    if (set.isEmpty()) {
        m_prompter->message(none);
        return;
    }
    // The list as it was is a step of undo, as after a search.
    WorkingList& list = m_s.list;
    // The code sets are captured before the undo snapshot, so undo brings the previous list back.
    list.CaptureCodeSets();
    SaveUndoSnapshot(u("Коды из файла %1").arg(QFileInfo(path).fileName()));
    // The file's codes become the unmarked set, and the marked set is emptied.
    list.setCodeSets(set.take(), QString());
    if (!RebuildList())
        return; // refused and rolled back; the user has been told
    // Example: a file holding only codes of another classifier rebuilds to 0 rows, so the change
    // is rolled back and the same message is shown.
    if (list.count() == 0) {
        // None of them is this classifier's: the list it had comes back.
        m_commands->RollBackChange();
        m_prompter->message(none);
        return;
    }
    RestoreMarks();
    ShowCurrentCode();
    RefreshNamesPanel();
    focusListGrid();
}

void TQelForm::openPairedClassifier()
{
    const auto& row = m_card->pairedRow();
    // With no paired row there is nothing to open.
    if (!row)
        return;
    QString error;
    const QStringList arguments = pairedCopyArguments(*row, m_s.WorkFolder, &error);
    // An empty argument list means the code list could not be written; the cause is logged and a
    // general error shown.
    if (arguments.isEmpty()) {
        appendErrorLog(error);
        m_prompter->error(u("Не удалось записать список кодов для второй копии программы."));
        return;
    }
    // If the second copy cannot start, the error names the paired classifier, not the one open
    // here.
    if (!m_startCopy(arguments))
        m_prompter->error(u("Не удалось запустить программу с классификатором «%1».")
                              .arg(classifierAt(FindClassifierIndex(row->table)).shortTitle));
}

} // namespace ravk
