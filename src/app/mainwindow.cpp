#include "mainwindow.h"

#include "aboutbox.h"
#include "app/maincommands.h"
#include "app/mainstatusbar.h"
#include "application.h"
#include "card/codecard.h"
#include "card/namespanel.h"
#include "card/pairedclassifier.h"
#include "card/textviewer.h"
#include "catalog/cataloguewindow.h"
#include "catalog/codesexchange.h"
#include "catalog/commententry.h"
#include "catalog/savelist.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "classifierchoicedialog.h"
#include "configstore.h"
#include "displayoptions.h"
#include "exitsave.h"
#include "installclassifierdialog.h"
#include "workstart.h"
#include "messageprompter.h"
#include "optionsdialog.h"
#include "owncopy.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/db/snapshot.h"
#include "platform/ui/helpwindow.h"
#include "platform/utf8.h"
#include "report/namesprint.h"
#include "report/namesprintdialog.h"
#include "report/reportsettingswindow.h"
#include "report/reportstart.h"
#include "report/reportview.h"
#include "search/contextsearchwindow.h"
#include "search/searchline.h"
#include "splashscreen.h"
#include "worklist/codesearch.h"
#include "worklist/codesearchdialog.h"
#include "worklist/codeset.h"
#include "worklist/codespellings.h"
#include "worklist/historywindow.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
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
    QWidget* pane = splitter->widget(0);
    if (QLayout* layout = pane->layout())
        layout->activate();
    QList<int> sizes = splitter->sizes();
    const int needed = pane->minimumSizeHint().width();
    if (sizes.size() < 2 || sizes[0] >= needed)
        return;
    sizes[1] = std::max(0, sizes[1] - (needed - sizes[0]));
    sizes[0] = needed;
    splitter->setSizes(sizes);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_prompter(std::make_unique<MessagePrompter>(this))
{
    m_chooseClassifier = [this](const QString& current) {
        return ClassifierChoiceDialog::choose(this, classifierEntries(Registry(), current));
    };
    m_restart = [](const QStringList& arguments) { return startOwnCopy(arguments); };
    m_startCopy = m_restart;
    setObjectName(QStringLiteral("QelForm"));
    m_commands = std::make_unique<ListCommands>(m_session, *this);
    m_moves = std::make_unique<LevelMoves>(m_session, *this, *m_commands);
    m_search = std::make_unique<CodeSearch>(m_session, *this, *m_commands);
    m_ui = new MainCommands(this, commandHandlers(), [this](Cmd id) { return commandAllowed(id); });
    m_status = new MainStatusBar(statusBar());
    m_session.list.setStatusSink(m_status);
    buildCentral();
    m_codes = std::make_unique<CodesExchange>(*this, this,
                                              [this] { return m_searchLine->engine().index(); });

    connect(&m_session.list, &WorkingList::markCountChanged, m_status,
            &MainStatusBar::setMarkCount);
    // The undo command mirrors the list's undo availability.
    action(Cmd::Undo)->setEnabled(false);
    connect(&m_session.list, &WorkingList::undoAvailableChanged, action(Cmd::Undo),
            &QAction::setEnabled);
    action(Cmd::Redo)->setEnabled(false);
    connect(&m_session.list, &WorkingList::redoAvailableChanged, action(Cmd::Redo),
            &QAction::setEnabled);
    connect(&m_session.list, &WorkingList::currentRowChanged, this,
            &MainWindow::onListCurrentRowChanged);
}

MainWindow::~MainWindow() = default;

void MainWindow::setPrompter(std::unique_ptr<Prompter> prompter)
{
    m_prompter = std::move(prompter);
}

QAction* MainWindow::action(Cmd id) const
{
    return m_ui->action(id);
}

QMenu* MainWindow::menu(MenuId id) const
{
    return m_ui->menu(id);
}

QString MainWindow::statusText(int panel) const
{
    return m_status->text(panel);
}

StatusSink* MainWindow::statusSink()
{
    return m_status;
}

// ---------------------------------------------------------------- building the window

CommandHandlers MainWindow::commandHandlers()
{
    CommandHandlers h;
    const auto on = [&h](Cmd id, std::function<void()> handler) {
        h[static_cast<size_t>(id)] = std::move(handler);
    };
    // "Выполнить"
    on(Cmd::LevelDown, [this] { m_moves->GoDown(); });
    on(Cmd::LevelUp, [this] { m_moves->GoUp(); });
    on(Cmd::TopLevel, [this] { m_moves->goTop(); });
    on(Cmd::ShowAndMarkAllBelow, [this] { m_moves->showAndMarkAllBelow(); });
    on(Cmd::UnmarkAllBelow, [this] { m_moves->unmarkAllBelow(); });
    on(Cmd::ShowAllBelow, [this] { m_moves->showAllBelow(); });
    on(Cmd::MarkAll, [this] { m_commands->markAll(); });
    on(Cmd::UnmarkAll, [this] { m_commands->unmarkAll(); });
    on(Cmd::InvertMarks, [this] { m_commands->invertMarks(); });
    on(Cmd::DeleteCode, [this] { m_commands->DeleteCurrentCode(); });
    on(Cmd::DeleteMarked, [this] { m_commands->DeleteMarkedCodes(); });
    on(Cmd::DeleteUnmarked, [this] { m_commands->DeleteUnmarkedCodes(); });
    // Undo runs only while it is available (a shortcut can arrive after it was disabled).
    on(Cmd::Undo, [this] {
        if (m_session.list.undoAvailable())
            m_commands->undo();
    });
    on(Cmd::Redo, [this] { m_commands->redo(); });
    on(Cmd::History, [this] { showHistory(); });
    on(Cmd::FindCode, [this] { m_search->findCodeFromDialog(); });
    on(Cmd::FindCodePart, [this] { m_search->findCodePart(); });
    on(Cmd::FindInNames, [this] { m_search->SearchNames(false); });
    on(Cmd::FindInNamesBelow, [this] { m_search->SearchNames(true); });
    on(Cmd::FindNext, [this] { m_search->findNext(); });
    on(Cmd::ContextSearch, [this] { openContextSearch(false); });
    on(Cmd::ContextSearchInFound, [this] { openContextSearch(true); });
    on(Cmd::SearchLine, [this] { m_searchLine->focusLine(); });
    on(Cmd::PasteCodes, [this] { m_codes->pasteCodes(); });
    on(Cmd::CodesFromFile, [this] { m_codes->codesFromFile(); });
    on(Cmd::CopyCodes, [this] { m_codes->copyCodes(); });
    on(Cmd::SaveCodesTable, [this] { m_codes->saveCodesTable(); });
    on(Cmd::ChooseClassifier, [this] { chooseClassifier(); });
    on(Cmd::InstallClassifier, [this] { installClassifier(); });
    on(Cmd::Exit, [this] { close(); }); // only asks the window to close
    // "Отчет" and "Список"
    on(Cmd::MakeReport, [this] { makeReport(); });
    on(Cmd::ReportCatalogue, [this] { showReportCatalogue(); });
    on(Cmd::LoadList, [this] { loadList(); });
    on(Cmd::SaveList, [this] { saveList(); });
    // "Вид"
    on(Cmd::ShowHierarchy, [this] { toggleHierarchy(); });
    on(Cmd::ShowNames, [this] { toggleNames(); });
    on(Cmd::ShowDescription, [this] { toggleDescription(); });
    on(Cmd::ShowCodeTree, [this] { toggleCodeTree(); });
    on(Cmd::Options, [this] { OptionsDialog::run(*this, this); });
    on(Cmd::Font, [this] { chooseFont(); });
    // "Помощь"
    on(Cmd::HelpContents, [this] { showHelp(HelpContents); });
    on(Cmd::HelpKeys, [this] { showHelp(HelpKeyboard); });
    on(Cmd::ClassifierDocs, [this] { showClassifierDocs(); });
    on(Cmd::About, [this] { showAbout(); });
    // The report view's items and the names panel's buttons
    on(Cmd::ReturnFromReport, [this] { returnFromReport(); });
    on(Cmd::OpenReportInProgram, [this] { m_reportView->openInDefaultProgram(); });
    on(Cmd::SaveReport, [this] {
        CloseWordWindow();
        m_reportView->saveReportAs(m_report->ReportRowCount());
    });
    on(Cmd::PrintNames, [this] { printNames(); });
    on(Cmd::CopyNames, [this] { copyNames(); });
    return h;
}

bool MainWindow::commandAllowed(Cmd id) const
{
    // The shortcuts of the hidden menus stay bound: the report view ignores them, so that a key
    // never changes the list the user cannot see.
    return !reportViewShown() || inReportViewMenus(id);
}

void MainWindow::buildCentral()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("RxSplitter1"));
    m_mainSplitter->setChildrenCollapsible(false);

    m_listPanel = new QGroupBox(u("Список"), m_mainSplitter);
    m_listPanel->setObjectName(QStringLiteral("GroupBox1"));
    m_grid = new ListGrid(m_listPanel);
    m_grid->setModel(&m_session.list);
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(2, 2, 2, 2);
    listLayout->addWidget(m_grid);

    m_card = new CodeCard(m_session, m_mainSplitter);
    m_card->setStatusSink(m_status);
    connect(m_card, &CodeCard::codeCountShown, m_status, &MainStatusBar::setCodeCount);
    connect(m_card, &CodeCard::unitsShown, m_status, &MainStatusBar::setNote);
    connect(m_card, &CodeCard::progressShown, m_status, &MainStatusBar::setProgress);
    connect(m_card, &CodeCard::focusBackToList, this, &MainWindow::focusListGrid);
    connect(m_card, &CodeCard::levelMovesChanged, this, &MainWindow::UpdateLevelMoves);
    // A code named in a description is found as "Найти код" finds it.
    connect(m_card, &CodeCard::codeLinkActivated, this,
            [this](const QString& code) { m_search->FollowCodeLink(code); });
    connect(m_card, &CodeCard::pairedLinkActivated, this, &MainWindow::openPairedClassifier);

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
    pageLayout->addWidget(m_mainSplitter, 1);
    // A code chosen there is found as "Найти код" finds it.
    connect(m_searchLine, &SearchLine::codeChosen, this, [this](const QString& code) {
        m_search->followCode(code, u("Строка поиска: %1").arg(code));
    });
    connect(m_searchLine, &SearchLine::leaveRequested, this, &MainWindow::focusListGrid);
    action(Cmd::SearchLine)
        ->setShortcuts({action(Cmd::SearchLine)->shortcut(), QKeySequence(Qt::Key_Slash)});

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_listPage);
    m_reportView = new ReportView(*this, m_pages);
    m_pages->addWidget(m_reportView);
    setCentralWidget(m_pages);
    connect(m_reportView, &ReportView::returnRequested, this, &MainWindow::returnFromReport);

    connect(m_grid, &ListGrid::currentRowChanged, this, &MainWindow::onGridCurrentChanged);
    connect(m_grid, &ListGrid::command, this, &MainWindow::onGridCommand);
    connect(m_grid, &ListGrid::rowPressed, this, &MainWindow::onGridPressed);
    connect(m_grid, &ListGrid::rowDoubleClicked, this, [this](int) { m_moves->GoDown(); });
}

// ---------------------------------------------------------------- start-up and exit

bool MainWindow::FormCreate()
{
    // The text viewers, hidden until a link or a button opens one.
    m_card->createViewers(this);
    // Unhandled exceptions go to the error log: the application object does it (notify).
    // The splash window, painted at once.
    if (!qEnvironmentVariableIsSet("RAVK_NO_SPLASH")) {
        m_splash = new SplashScreen();
        m_splash->showNow();
    }

    const Registry registry;
    // The catalogue, the help file and the work folder.
    OpenCatalogDatabase(registry);
    // Which classifiers are installed, the run's settings and the classifier it starts with.
    const InstalledFlags installed = DetectInstalledClassifiers(registry);
    WorkSettings settings;
    bool connected = false;
    // A name given at the start that is no classifier's opens nothing.
    const std::optional<Classifier> requested =
        m_startClassifier.isEmpty() ? std::nullopt : findClassifier(m_startClassifier);
    if (requested || m_startClassifier.isEmpty()) {
        WorkStart start(registry, installed, requested, m_session.WorkFolder);
        settings = start.settings();
        if (settings.classifier) {
            m_session.classifier = *settings.classifier;
            m_session.DatabasePath = settings.DatabasePath;
            m_session.list.setCodeSets(settings.UnmarkedSet, settings.MarkedSet);
            // The classifier's database; without it the run ends here.
            connected = ConnectClassifier(registry);
        }
        // The settings file names the classifier once it has opened.
        if (connected)
            start.commit();
    }
    if (!connected) {
        m_prompter->message(classifierMissingMessage());
        return false;
    }
    const QString table = m_session.classifier.table();
    m_searchLine->setClassifier(m_session.classifier.index(), table,
                                installedClassifierOpener(registry, table, m_session.DatabasePath));
    m_session.list.setConnection(&m_session.classifierDb, table);
    m_session.history.open(
        ListHistory::folderFor(m_session.WorkFolder, workingListKey(m_session.classifier)),
        settings.historyBounds);
    try {
        startWorkingList(settings);
    } catch (...) {
        // Anything else that fails here goes to the error log; the window still opens.
        LogException(std::current_exception());
    }
    // Undo and redo as the history left them.
    m_commands->RefreshUndoRedo();
    // The first activation finishes the start; level moves may run from now on.
    FirstActivation = true;
    m_session.LevelMoveIdle = true;
    // The secondary windows. (The data columns of the card grids are 10000 pixels wide, set when
    // they are built.)
    createWindows();
    return true;
}

void MainWindow::startWorkingList(const WorkSettings& settings)
{
    // The window's title names the classifier.
    setWindowTitle(m_session.classifier.fullTitle());
    // The deepest level, which ends the moves down.
    m_session.MaxLevel = QueryMaxLevel(m_session.classifierDb, m_session.classifier.table());
    // The card's panels and the menus as this classifier has them.
    ApplyCardLayout();
    ApplyClassifierMenus();
    // The working list: the exit snapshot with its marks, or the top level.
    bool restored = false;
    const QString snapshot = m_session.WorkFolder + settings.SnapshotName;
    if (settings.ListSaved && QFile::exists(settings.SettingsPath) && QFile::exists(snapshot)) {
        try {
            m_session.list.loadSnapshot(snapshot);
            m_session.list.RestoreMarks();
            restored = true;
        } catch (const SnapshotError& e) {
            appendErrorLog(e.message());
        }
    }
    if (!restored)
        m_session.list.ShowTopLevel();
    // The card shows the current code, and the names panel scrolls to it.
    ShowCurrentCode();
    m_card->ScrollNamesToCode(m_session.list.currentCode());
}

void MainWindow::createWindows()
{
    // In the order the program has always created them: catalogue, report settings, context
    // search.
    m_catalog = new CatalogueWindow(*this, this);
    m_report = new ReportSettingsWindow(*this, this);
    m_contextSearch = new ContextSearchWindow(*this, this);
}

void MainWindow::OpenCatalogDatabase(const Registry& registry)
{
    const ProductValues values = readProductValues(registry);
    m_session.HelpPath = values.HelpPath;
    m_session.WorkFolder = values.WorkFolder;
    try {
        openCatalogue(m_session.catalogDb, values.catalogPath);
        m_session.catalogOpen = true;
    } catch (const DatabaseError&) {
        m_session.catalogOpen = false;
        m_prompter->error(catalogueMissingMessage());
        menu(MenuId::List)->menuAction()->setVisible(false);
        menu(MenuId::Report)->menuAction()->setVisible(false);
        // Their tool buttons too: nothing may reach the missing catalogue.
        for (Cmd id : {Cmd::LoadList, Cmd::SaveList, Cmd::ReportCatalogue})
            action(id)->setEnabled(false);
    }
}

bool MainWindow::ConnectClassifier(const Registry& registry)
{
    // The links between the descriptions belong to the connection.
    m_session.codeLinks.clear();
    try {
        openClassifier(m_session.classifierDb, registry, m_session.classifier.table(),
                       m_session.DatabasePath);
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

void MainWindow::ApplyCardLayout()
{
    const CardLayout& layout = cardLayout(m_session.classifier.index());
    m_grid->setCodeShapes(m_session.codeShapes());
    m_mainSplitter->setSizes(
        {layout.listPanelWidth, std::max(width() - layout.listPanelWidth, 400)});
    fitFirstPane(m_mainSplitter);
    m_card->applyLayout(m_session.classifier.index());
}

void MainWindow::ApplyClassifierMenus()
{
    QAction* mve = action(Cmd::ShowDescription);
    if (hasDescription(m_session.classifier.index()))
        mve->setText(descriptionCaption(m_session.classifier.index()));
    else
        mve->setVisible(false);
}

void MainWindow::ApplyOptions()
{
    const std::optional<DisplayOptions> options =
        readDisplayOptions(Registry(), m_session.classifier.table());
    if (!options) {
        m_card->namesPanel()->setQuickMode(true);
        m_session.QuickNames = true;
        m_session.setUndoEnabled(true);
        m_session.ReportAllCodes = false;
        return;
    }
    m_session.QuickNames = options->quickNames;
    m_card->namesPanel()->setQuickMode(m_session.QuickNames);
    // Each item is set to the opposite of what is asked; its click handler then flips it back
    // and shows or hides its panel to match.
    action(Cmd::ShowHierarchy)->setChecked(!options->hierarchy);
    action(Cmd::ShowNames)->setChecked(!options->names);
    action(Cmd::ShowDescription)->setChecked(!options->description);
    action(Cmd::ShowCodeTree)->setChecked(!options->tree);
    m_session.setUndoEnabled(options->undo);
    m_session.ReportAllCodes = options->reportAllCodes;
    m_commands->RefreshUndoRedo();
    toggleCodeTree();
    toggleHierarchy();
    toggleNames();
    toggleDescription();
}

bool MainWindow::event(QEvent* e)
{
    const bool result = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void MainWindow::raiseSplash()
{
    // The splash stays on top of the window until its time is up.
    if (m_splash)
        m_splash->raise();
}

void MainWindow::FormActivate()
{
    m_card->repaintGrids();
    if (!reportViewShown())
        m_grid->setFocus(Qt::ActiveWindowFocusReason);
    if (FirstActivation) {
        raiseSplash();
        ApplyOptions();
        RefreshNamesPanel();
        // Cleared only when both ran: after a failure the next activation tries again.
        FirstActivation = false;
    }
    m_commands->RangeAnchor = -1;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool accept = false;
    try {
        accept = FormClose();
    } catch (...) {
        // A failed write leaves the window open; the user can close again.
        LogException(std::current_exception());
        accept = false;
    }
    if (accept)
        event->accept();
    else
        event->ignore();
}

bool MainWindow::FormClose()
{
    if (m_closingForSwitch)
        return true;
    return finishRun(m_prompter->askYesNoCancel(u("Сохранить текущий список?")));
}

bool MainWindow::finishRun(Prompter::Answer answer)
{
    if (answer == Prompter::Answer::Cancel)
        return false;
    // The list as it stands is the newest step of the history, saved or not.
    m_commands->RecordListStep(u("Список при выходе"));
    if (answer == Prompter::Answer::Yes && !saveListAtExit())
        return false;
    m_session.history.flush();
    QFile::remove(m_session.undoSnapshotPath());
    for (int i = 0; i < 5; ++i) {
        if (TextViewer* v = m_card->viewer(i))
            v->hide();
    }
    return true;
}

void MainWindow::chooseClassifier()
{
    const std::optional<QString> chosen = m_chooseClassifier(m_session.classifier.table());
    if (!chosen || *chosen == m_session.classifier.table())
        return;
    // A classifier that cannot be opened is refused here; this run goes on.
    if (!classifierOpens(Registry(), *chosen)) {
        m_prompter->message(classifierMissingMessage());
        return;
    }
    restartWith(*chosen);
}

void MainWindow::restartWith(const QString& tableName)
{
    if (!finishRun(m_prompter->askYesNoCancel(u("Сохранить текущий список?"))))
        return;
    if (!m_restart({QStringLiteral("--classifier"), tableName})) {
        m_prompter->error(u("Не удалось запустить программу с классификатором «%1».")
                              .arg(shortTitleOf(tableName)));
        return;
    }
    m_closingForSwitch = true;
    close();
}

void MainWindow::installClassifier()
{
    InstallClassifierDialog installer(*m_prompter, m_session.classifier.table(), this);
    installer.exec();
    // The classifier this run has open was replaced: the run goes on with the new one.
    if (installer.replacedOpenClassifier()) {
        restartWith(m_session.classifier.table());
        return;
    }
    // Another classifier was installed: the user may go over to it now.
    const std::optional<QString> installed = installer.installedTable();
    if (!installed || *installed == m_session.classifier.table())
        return;
    if (m_prompter->askYesNo(u("Классификатор «%1» установлен. Перейти к нему сейчас?")
                                 .arg(shortTitleOf(*installed))) == Prompter::Answer::Yes)
        restartWith(*installed);
}

bool MainWindow::saveListAtExit()
{
    // A file that cannot be written keeps the window open and says so: the user may close again
    // and leave with No.
    if (const std::optional<ExitSaveFailure> failed = saveWorkingListAtExit(m_session)) {
        m_prompter->error(exitSaveFailedMessage(*failed));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the "Вид" menu

void MainWindow::toggleHierarchy()
{
    QAction* a = action(Cmd::ShowHierarchy);
    a->setChecked(!a->isChecked());
    m_card->setHierarchyShown(a->isChecked());
}

void MainWindow::toggleNames()
{
    QAction* a = action(Cmd::ShowNames);
    a->setChecked(!a->isChecked());
    m_card->namesBox()->setVisible(a->isChecked());
}

void MainWindow::toggleDescription()
{
    QAction* a = action(Cmd::ShowDescription);
    a->setChecked(!a->isChecked());
    m_card->setDescriptionTicked(a->isChecked());
}

void MainWindow::toggleCodeTree()
{
    action(Cmd::ShowCodeTree)
        ->setChecked(m_card->toggleCodeTree(action(Cmd::ShowCodeTree)->isChecked()));
}

void MainWindow::chooseFont()
{
    if (const std::optional<QFont> font = m_prompter->chooseFont(m_fontChoice)) {
        m_fontChoice = *font;
        ApplyFont(*font);
    }
}

void MainWindow::ApplyFont(const QFont& font)
{
    m_grid->setFont(font);
    fitFirstPane(m_mainSplitter);
    m_card->ApplyFont(font);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWindow::FormResize()
{
    m_card->FormResize();
}

// ---------------------------------------------------------------- the list grid

void MainWindow::UpdateLevelMoves(bool down, bool up)
{
    action(Cmd::LevelDown)->setEnabled(down);
    action(Cmd::LevelUp)->setEnabled(up);
}

void MainWindow::onGridCurrentChanged(int row)
{
    m_session.list.setCurrentRow(row);
}

void MainWindow::onListCurrentRowChanged(int row)
{
    m_grid->showRow(row);
}

void MainWindow::followAndShow()
{
    m_card->FollowCurrentRow();
    m_card->ShowCurrentCode();
}

void MainWindow::onGridCommand(int command)
{
    // The grid's keys that stand for a menu command run it as the menu does; the others belong to
    // the grid alone.
    static constexpr std::pair<ListGrid::Command, Cmd> kMenuKeys[] = {
        {ListGrid::GoDown, Cmd::LevelDown},        {ListGrid::GoUp, Cmd::LevelUp},
        {ListGrid::GoTop, Cmd::TopLevel},          {ListGrid::DeleteCurrent, Cmd::DeleteCode},
        {ListGrid::InvertMarks, Cmd::InvertMarks}, {ListGrid::MarkAll, Cmd::MarkAll},
        {ListGrid::UnmarkAll, Cmd::UnmarkAll},     {ListGrid::FindNext, Cmd::FindNext},
    };
    for (const auto& [key, id] : kMenuKeys) {
        if (key == command) {
            m_ui->run(id);
            return;
        }
    }
    switch (command) {
    case ListGrid::ResetSearch:
        m_search->ResetSearch();
        break;
    case ListGrid::ToggleMark:
        m_commands->ToggleMark(true);
        break;
    case ListGrid::FollowRow:
        followAndShow();
        break;
    default:
        break;
    }
}

void MainWindow::onGridPressed(int row, ListGrid::Press press)
{
    m_session.list.setCurrentRow(row);
    switch (press) {
    case ListGrid::Press::ToggleMark:
        m_commands->ToggleMark(false);
        break;
    case ListGrid::Press::RangeMark:
        m_commands->RangeMark(row);
        break;
    case ListGrid::Press::GoUp:
        // When the move is refused the clicked row stays current, and the card must show it.
        if (m_moves->GoUp())
            return;
        break;
    case ListGrid::Press::Follow:
        break;
    }
    followAndShow();
}

// ---------------------------------------------------------------- ListHost

CardView& MainWindow::cardView()
{
    return *m_card;
}

void MainWindow::focusListGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::listGridHasFocus() const
{
    return m_grid->hasFocus();
}

std::optional<QString> MainWindow::askSearchText(const QString& caption, const QString& label)
{
    return CodeSearchDialog::ask(this, caption, label);
}

// ---------------------------------------------------------------- the card for the list

void MainWindow::ShowCurrentCode()
{
    m_card->ShowCurrentCode();
}

void MainWindow::RefreshNamesPanel()
{
    m_card->RefreshNamesPanel();
}

// ---------------------------------------------------------------- WindowHost

WindowHost::SaveResult MainWindow::SaveListAs(const QString& unmarkedSet, const QString& markedSet,
                                              int codeCount, int markedCount)
{
    const ListToSave list{unmarkedSet, markedSet, codeCount, markedCount};
    return saveListAs(this, m_session, *m_prompter, list, listSaveFolder()) ? SaveResult::Saved
                                                                            : SaveResult::Cancelled;
}

void MainWindow::OpenReportView(const QString& path, bool hideViewers)
{
    if (!reportViewShown())
        switchReportView(true);
    m_reportView->open(path);
    if (hideViewers)
        m_card->hideViewersForReport();
}

void MainWindow::CopyTextToClipboard(const QString& text)
{
    // Unicode text; whatever the clipboard held before is replaced.
    QGuiApplication::clipboard()->setText(text);
}

void MainWindow::showHelp(int topic)
{
    HelpWindow::openHelp(this, m_session.HelpPath, topic, m_prompter.get());
}

void MainWindow::showClassifierDocs()
{
    // The classifier's own documentation, read from its registry key each time.
    const QString file =
        ReadClassifierValue(Registry(), m_session.classifier.table(), QStringLiteral("Help"));
    if (file.isEmpty()) {
        m_prompter->message(u("Документация к классификатору «%1» не установлена.")
                                .arg(m_session.classifier.shortTitle()));
        return;
    }
    HelpWindow::openHelp(this, file, HelpKeyboard, m_prompter.get());
}

void MainWindow::showAbout()
{
    AboutInfo info;
    const InstalledFlags installed = DetectInstalledClassifiers(Registry());
    for (int i = 0; i < kClassifierCount; ++i) {
        if (installed[static_cast<size_t>(i)])
            info.classifiers << classifierAt(i).shortTitle;
    }
    info.dataFolder = dataDir();
    info.helpPath = m_session.HelpPath;
    AboutBox::showAbout(this, info, m_prompter.get());
}

void MainWindow::loadList()
{
    m_session.list.CaptureCodeSetsKeepingUndoAvailable();
    m_catalog->showCatalogue(m_session.classifier.table(), CatalogueKind::List);
}

void MainWindow::showHistory()
{
    // The list as it stands is the newest step shown.
    m_commands->RecordListStep(QString());
    HistoryWindow::showHistory(this, *this);
}

void MainWindow::saveList()
{
    m_session.list.CaptureCodeSets();
    SaveListAs(m_session.list.unmarkedSet(), m_session.list.markedSet(), m_session.list.count(),
               m_session.list.markCount());
}

void MainWindow::showReportCatalogue()
{
    m_catalog->showCatalogue(m_session.classifier.table(), CatalogueKind::Report);
}

void MainWindow::openContextSearch(bool inFound)
{
    m_contextSearch->setWindowTitle(inFound ? u("Поиск в найденном") : u("Контекстный поиск"));
    m_session.list.CaptureCodeSetsKeepingUndoAvailable();
    m_contextSearch->setSearchInFound(inFound);
    m_contextSearch->exec();
}

// ---------------------------------------------------------------- reports, print, clipboard

void MainWindow::makeReport()
{
    startReport(
        m_session, *m_prompter, [this] { leaveReportView(); }, [this] { m_report->exec(); });
}

void MainWindow::leaveReportView()
{
    if (reportViewShown())
        returnFromReport();
}

bool MainWindow::reportViewShown() const
{
    return action(Cmd::ReturnFromReport)->isVisible();
}

void MainWindow::switchReportView(bool shown)
{
    for (Cmd id : {Cmd::ReturnFromReport, Cmd::OpenReportInProgram, Cmd::SaveReport})
        action(id)->setVisible(shown);
    for (MenuId id : {MenuId::View, MenuId::Action, MenuId::List})
        menu(id)->menuAction()->setVisible(!shown);
    m_ui->toolBar()->setVisible(!shown);
    statusBar()->setVisible(!shown);
    m_pages->setCurrentWidget(shown ? static_cast<QWidget*>(m_reportView) : m_listPage);
}

void MainWindow::returnFromReport()
{
    switchReportView(false);
    CloseWordWindow();
    m_reportView->clearDocument();
    m_card->namesPanel()->update();
    m_card->showViewersAgain();
    focusListGrid();
}

void MainWindow::printNames()
{
    // Every code of the list, not only those the panel's quick mode shows.
    NamesPrintDialog(*m_prompter)
        .print(m_session.list.records(), m_card->namesPanel()->font(),
               m_session.classifier.shortTitle());
}

void MainWindow::copyNames()
{
    QGuiApplication::clipboard()->clear();
    CopyTextToClipboard(namesPlainText(m_session.list.records()));
}

// ---------------------------------------------------------------- OptionsHost

DisplayOptions MainWindow::shownOptions() const
{
    DisplayOptions o;
    o.quickNames = m_session.QuickNames;
    o.hierarchy = action(Cmd::ShowHierarchy)->isChecked();
    o.names = action(Cmd::ShowNames)->isChecked();
    o.description = action(Cmd::ShowDescription)->isChecked();
    o.tree = action(Cmd::ShowCodeTree)->isChecked();
    o.undo = m_session.UndoEnabled;
    o.reportAllCodes = m_session.ReportAllCodes;
    return o;
}

void MainWindow::setQuickNames(bool quick)
{
    m_session.QuickNames = quick;
    m_card->namesPanel()->setQuickMode(quick);
}

void MainWindow::ScrollNamesToCode(const QString& code)
{
    m_card->ScrollNamesToCode(code);
}

// ---------------------------------------------------------------- CommandLineHost

void MainWindow::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::showCode(const QString& code)
{
    leaveReportView();
    m_search->showTypedCode(code);
    focusListGrid();
}

void MainWindow::showCodes(const QString& path)
{
    leaveReportView();
    QStringList codes;
    QString error;
    if (!readCodesFile(path, codes, &error)) {
        appendErrorLog(error);
        m_prompter->error(error);
        return;
    }
    // Each line read as "Найти код" reads a typed code, with the spellings it takes.
    CodeSpellings spellings(m_session, m_status);
    CodeSetBuilder set;
    QSet<QString> seen;
    for (const QString& line : codes) {
        const QString code = spellings.codeOfLine(line);
        if (code.isEmpty() || !isValidCode(code) || seen.contains(code))
            continue;
        seen.insert(code);
        set.append(code);
    }
    const QString none = u("В файле %1 нет кодов классификатора").arg(path);
    if (set.isEmpty()) {
        m_prompter->message(none);
        return;
    }
    // The list as it was is a step of undo, as after a search.
    WorkingList& list = m_session.list;
    list.CaptureCodeSets();
    m_commands->SaveUndoSnapshot(u("Коды из файла %1").arg(QFileInfo(path).fileName()));
    list.setCodeSets(set.take(), QString());
    if (!m_commands->RebuildList())
        return; // refused and rolled back; the user has been told
    if (list.count() == 0) {
        // None of them is this classifier's: the list it had comes back.
        m_commands->RollBackChange();
        m_prompter->message(none);
        return;
    }
    list.RestoreMarks();
    ShowCurrentCode();
    RefreshNamesPanel();
    focusListGrid();
}

void MainWindow::openPairedClassifier()
{
    const auto& row = m_card->pairedRow();
    if (!row)
        return;
    QString error;
    const QStringList arguments = pairedCopyArguments(*row, m_session.WorkFolder, &error);
    if (arguments.isEmpty()) {
        appendErrorLog(error);
        m_prompter->error(u("Не удалось записать список кодов для второй копии программы."));
        return;
    }
    if (!m_startCopy(arguments))
        m_prompter->error(u("Не удалось запустить программу с классификатором «%1».")
                              .arg(shortTitleOf(row->table)));
}

} // namespace ravk
