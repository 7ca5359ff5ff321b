#include "QelMain.h"

#include "Application.h"
#include "MessagePrompter.h"
#include "SplashScr.h"
#include "TextViewForm.h"
#include "card/CodeCard.h"
#include "card/NamesPanel.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "classifier/statements.h"
#include "configstore.h"
#include "platform/errorlog.h"
#include "platform/registry.h"
#include "platform/snapshot.h"
#include "platform/utf8.h"
#include "search/QelFindContext.h"
#include "worklist/ListGrid.h"
#include "worklist/SearchCode.h"
#include "worklist/codesearch.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ravk
{

TQelForm::TQelForm(QWidget* parent)
    : QMainWindow(parent), m_prompter(std::make_unique<MessagePrompter>(this))
{
    setObjectName(QStringLiteral("QelForm"));
    m_commands = std::make_unique<ListCommands>(m_s, *this);
    m_moves = std::make_unique<LevelMoves>(m_s, *this, *m_commands);
    m_search = std::make_unique<CodeSearch>(m_s, *this, *m_commands);
    m_s.list.setStatusSink(this);

    buildActions();
    buildMenus();
    buildToolBar();
    buildCentral();
    buildStatusBar();

    connect(&m_s.list, &WorkingList::markCountChanged, this,
            [this](int n) { m_panels[1]->setText(u("Выделено: ") + QString::number(n)); });
    connect(&m_s.list, &WorkingList::undoAvailabilityChanged, this,
            &TQelForm::setUndoCommandEnabled);
    connect(&m_s.list, &WorkingList::currentRowChanged, this, &TQelForm::onListCurrentRowChanged);
    m_panels[1]->setText(u("Выделено: ") + QString::number(0));
}

TQelForm::~TQelForm() = default;

void TQelForm::setPrompter(std::unique_ptr<Prompter> prompter)
{
    m_prompter = std::move(prompter);
}

QAction* TQelForm::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

QString TQelForm::statusText(int panel) const
{
    return m_panels[static_cast<size_t>(panel)]->text();
}

// ---------------------------------------------------------------- building the window

QAction* TQelForm::makeAction(const char* objectName, const QString& text, const QString& hint,
                              const QKeySequence& shortcut)
{
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(objectName));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

void TQelForm::buildActions()
{
    const auto h = [](const char* first, const char* second = nullptr) {
        return second ? u(first) + QLatin1Char('\n') + u(second) : u(first);
    };
    // Level moves and subtree commands.
    connect(makeAction("MGDown", u("Перейти на следующий уровень"), h("Следующий уровень")),
            &QAction::triggered, this, [this] { m_moves->GoDown(); });
    connect(makeAction("MGUp", u("Перейти на предыдущий уровень"), h("Предыдущий уровень")),
            &QAction::triggered, this, [this] { m_moves->GoUp(); });
    connect(makeAction("MGTop", u("Перейти на верхний уровень"), h("Верхний уровень")),
            &QAction::triggered, this, [this] { m_moves->MGTopClick(); });
    connect(makeAction("MAllDownSel", u("Показать и отметить все коды ниже по иерархии"),
                       h("Показать и отметить все", "коды ниже по иерерхии")),
            &QAction::triggered, this, [this] { m_moves->MAllDownSelClick(); });
    connect(makeAction("MAllDownUn", u("Снять отметки со всех кодов ниже по иерархии"),
                       h("Снять отметки со всех", "кодов ниже по иерархии")),
            &QAction::triggered, this, [this] { m_moves->MAllDownUnClick(); });
    connect(makeAction("MAllDownCodes", u("Вывести все коды ниже по иерахии")), &QAction::triggered,
            this, [this] { m_moves->MAllDownCodesClick(); });
    // Marks.
    connect(makeAction("MASel", u("Отметить все коды"), h("Отметить все коды")),
            &QAction::triggered, this, [this] { m_commands->TBSelectClick(); });
    connect(makeAction("MNSel", u("Снять все отметки"), h("Снять отметки")), &QAction::triggered,
            this, [this] { m_commands->TBUnselectClick(); });
    connect(makeAction("MISel", u("Инвертировать отметки"), h("Инвертировать отметки")),
            &QAction::triggered, this, [this] { m_commands->TBReverseClick(); });
    // Deletion and undo.
    connect(makeAction("MDel", u("Удалить код"), h("Удалить текущий код"),
                       QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, [this] { m_commands->DeleteCurrentCode(); });
    connect(makeAction("MSDel", u("Удалить отмеченные коды"), h("Удалить отмеченные коды"),
                       QKeySequence(Qt::CTRL | Qt::Key_Delete)),
            &QAction::triggered, this, [this] { m_commands->DeleteMarkedCodes(); });
    connect(makeAction("MUDel", u("Удалить неотмеченные коды"), h("Удалить неотмеченные коды"),
                       QKeySequence(Qt::ALT | Qt::Key_Delete)),
            &QAction::triggered, this, [this] { m_commands->DeleteUnmarkedCodes(); });
    QAction* undo =
        makeAction("MUndo", u("Откат списка"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, this, [this] {
        if (action(QStringLiteral("MUndo"))->isEnabled())
            m_commands->MUndoClick();
    });
    // Searches.
    connect(
        makeAction("MFind", u("Найти код"), h("Поиск кода"), QKeySequence(Qt::ALT | Qt::Key_F7)),
        &QAction::triggered, this, [this] { m_search->MFindClick(); });
    connect(makeAction("MContext", u("Найти часть кода"), h("Найти часть кода"),
                       QKeySequence(Qt::CTRL | Qt::Key_F7)),
            &QAction::triggered, this, [this] { m_search->MContextClick(); });
    connect(makeAction("MGNFind", u("Найти контекст в наименованиях группировок"), QString(),
                       QKeySequence(Qt::CTRL | Qt::Key_F8)),
            &QAction::triggered, this, [this] { m_search->SearchNames(false); });
    connect(makeAction("MGNIFind", u("Найти контекст вниз от текущего кода"), QString(),
                       QKeySequence(Qt::CTRL | Qt::Key_F9)),
            &QAction::triggered, this, [this] { m_search->SearchNames(true); });
    connect(makeAction("MFCont", u("Продолжить поиск по контексту"), h("Найти далее"),
                       QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, [this] { m_search->MFContClick(); });
    QAction* search = makeAction("MSearch", u("Контекстный поиск"), h("Контекстный поиск"));
    search->setEnabled(false);
    connect(search, &QAction::triggered, this, [this] { openContextSearch(false); });
    QAction* searchC = makeAction("MSearchC", u("Поиск в найденном"));
    searchC->setEnabled(false);
    connect(searchC, &QAction::triggered, this, [this] { openContextSearch(true); });
    // Lists, reports, printing: their windows are not built yet.
    makeAction("MLLoad", u("Загрузить"), h("Загрузить список"))->setEnabled(false);
    makeAction("MLSave", u("Сохранить"), h("Сохранить список"))->setEnabled(false);
    makeAction("MRepGen", u("Формировать отчет"))->setEnabled(false);
    makeAction("MReportCatalog", u("Каталог отчетов"))->setEnabled(false);
    makeAction("TBPrint", u("Печать"), h("Печать наименований", "группировок"))->setEnabled(false);
    makeAction("TBClip", u("Буфер обмена"), h("Забрать в буфер обмена", "наименования группировок"))
        ->setEnabled(false);
    // View.
    QAction* mvi = makeAction("MVI", u("Иерархия"));
    mvi->setCheckable(true);
    mvi->setChecked(true);
    connect(mvi, &QAction::triggered, this, [this] { MVIClick(); });
    QAction* mvo = makeAction("MVO", u("Наименования группировок"));
    mvo->setCheckable(true);
    mvo->setChecked(true);
    connect(mvo, &QAction::triggered, this, [this] { MVOClick(); });
    QAction* mve = makeAction("MVE", u("Описание группировки. Исключения"));
    mve->setCheckable(true);
    connect(mve, &QAction::triggered, this, [this] { MVEClick(); });
    QAction* tree = makeAction("MTreeView", u("Дерево Иерархии Кодов"));
    tree->setCheckable(true);
    tree->setEnabled(false);
    makeAction("MOptions", u("Настройки"))->setEnabled(false);
    makeAction("MFont", u("Шрифт"))->setEnabled(false);
    // Help.
    makeAction("MContent", u("Содержание"))->setEnabled(false);
    makeAction("MKeyboard", u("Клавиши управления"))->setEnabled(false);
    makeAction("MDoc", u("Документация"))->setEnabled(false);
    makeAction("MAbout", u("О программе"))->setEnabled(false);
    // Exit: only asks the window to close.
    connect(makeAction("MExit", u("Выход"), h("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4)),
            &QAction::triggered, this, &QWidget::close);
    // The report view's items (hidden except while a report is viewed).
    makeAction("MReturn", u("Возврат"));
    makeAction("MWord", u("MS Word"));
    makeAction("MRSave", u("Сохранить"));
}

void TQelForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    const auto a = [this](const char* name) { return action(QString::fromLatin1(name)); };
    for (const char* name : {"MReturn", "MWord", "MRSave"}) {
        bar->addAction(a(name));
        a(name)->setVisible(false);
    }
    MAction = bar->addMenu(u("Выполнить"));
    MAction->setObjectName(QStringLiteral("MAction"));
    const std::vector<std::vector<const char*>> actionGroups = {
        {"MGDown", "MGUp", "MGTop"},
        {"MAllDownSel", "MAllDownUn", "MAllDownCodes"},
        {"MASel", "MNSel", "MISel"},
        {"MDel", "MSDel", "MUDel", "MUndo"},
        {"MFind", "MContext", "MGNFind", "MGNIFind", "MFCont"},
        {"MSearch", "MSearchC"},
        {"MExit"},
    };
    for (size_t g = 0; g < actionGroups.size(); ++g) {
        if (g > 0)
            MAction->addSeparator();
        for (const char* name : actionGroups[g])
            MAction->addAction(a(name));
    }
    MReport = bar->addMenu(u("Отчет"));
    MReport->setObjectName(QStringLiteral("MReport"));
    MReport->addAction(a("MRepGen"));
    MReport->addAction(a("MReportCatalog"));
    MList = bar->addMenu(u("Список"));
    MList->setObjectName(QStringLiteral("MList"));
    MList->addAction(a("MLLoad"));
    MList->addAction(a("MLSave"));
    MView = bar->addMenu(u("Вид"));
    MView->setObjectName(QStringLiteral("MView"));
    for (const char* name : {"MVI", "MVO", "MVE", "MTreeView"})
        MView->addAction(a(name));
    MView->addSeparator();
    MView->addAction(a("MOptions"));
    MView->addAction(a("MFont"));
    MHelp = bar->addMenu(u("Помощь"));
    MHelp->setObjectName(QStringLiteral("MHelp"));
    for (const char* name : {"MContent", "MKeyboard", "MDoc"})
        MHelp->addAction(a(name));
    MHelp->addSeparator();
    MHelp->addAction(a("MAbout"));
}

namespace
{

// Toolbar pictures: a glyph drawn on a small square, so that no image files are needed.
QIcon glyphIcon(const QString& glyph, const QColor& color)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = QApplication::font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

} // namespace

void TQelForm::buildToolBar()
{
    m_toolBar = addToolBar(u("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    struct Button {
        const char* action;
        const char* button;
        const char* glyph;
        QColor color;
    };
    const QColor nav(0x1F, 0x3A, 0x68);
    const QColor mark(0x1E, 0x7B, 0x34);
    const QColor del(0xB0, 0x20, 0x20);
    const QColor find(0x6A, 0x3D, 0x9A);
    const std::vector<std::vector<Button>> groups = {
        {{"MGDown", "TBNext", "\u2193", nav},
         {"MGUp", "TBPrior", "\u2191", nav},
         {"MGTop", "TBTop", "\u21D1", nav}},
        {{"MAllDownSel", "TBAllDown", "\u21CA", mark},
         {"MAllDownUn", "TBAllDownUn", "\u21F5", mark}},
        {{"MASel", "TBSelect", "+", mark},
         {"MNSel", "TBUnselect", "\u2212", mark},
         {"MISel", "TBReverse", "*", mark}},
        {{"MDel", "TBDelete", "\u2715", del},
         {"MSDel", "TBSelDel", "\u2716", del},
         {"MUDel", "TBUnSelDel", "\u2717", del}},
        {{"MFind", "TBFind", "?", find},
         {"MContext", "TBContext", "\u2026", find},
         {"MFCont", "TBF3", "\u00BB", find},
         {"MSearch", "TBCSearch", "\u2315", find}},
        {{"MLLoad", "TBOpen", "\u25A4", nav}, {"MLSave", "TBSave", "\u25BC", nav}},
        {{"TBPrint", "TBPrint", "\u25A6", nav}, {"TBClip", "TBClip", "\u2702", nav}},
        {{"MExit", "TBExit", "\u2297", del}},
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0)
            m_toolBar->addSeparator();
        for (const Button& b : groups[g]) {
            QAction* a = action(QString::fromLatin1(b.action));
            a->setIcon(glyphIcon(QString::fromUtf8(b.glyph), b.color));
            m_toolBar->addAction(a);
            if (QWidget* w = m_toolBar->widgetForAction(a))
                w->setObjectName(QString::fromLatin1(b.button));
        }
    }
}

void TQelForm::buildCentral()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("RxSplitter1"));
    m_mainSplitter->setChildrenCollapsible(false);

    m_listPanel = new QGroupBox(u("Список"), m_mainSplitter);
    m_listPanel->setObjectName(QStringLiteral("GroupBox1"));
    m_grid = new ListGrid(m_listPanel);
    m_grid->setModel(&m_s.list);
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(2, 2, 2, 2);
    listLayout->addWidget(m_grid);

    m_card = new CodeCard(m_s, m_mainSplitter);
    connect(m_card, &CodeCard::codeCountShown, this,
            [this](int n) { m_panels[0]->setText(u("Кодов: ") + QString::number(n)); });
    connect(m_card, &CodeCard::unitsShown, this,
            [this](const QString& text) { m_panels[2]->setText(text); });
    connect(m_card, &CodeCard::progressShown, this, &TQelForm::setProgress);
    connect(m_card, &CodeCard::focusBackToList, this, &TQelForm::focusListGrid);

    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    m_listPanel->setMinimumWidth(60);
    setCentralWidget(m_mainSplitter);

    connect(m_grid, &ListGrid::currentRowChanged, this, &TQelForm::onGridCurrentChanged);
    connect(m_grid, &ListGrid::command, this, &TQelForm::onGridCommand);
    connect(m_grid, &ListGrid::rowPressed, this, &TQelForm::onGridPressed);
    connect(m_grid, &ListGrid::rowDoubleClicked, this, [this](int) { m_moves->GoDown(); });
}

void TQelForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    const int widths[] = {80, 100, 200};
    for (size_t i = 0; i < m_panels.size(); ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        label->setFixedWidth(widths[i]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label);
        m_panels[i] = label;
    }
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    bar->addWidget(m_progress, 1);
    m_clock = new QLabel(bar);
    m_clock->setObjectName(QStringLiteral("Clock"));
    m_clock->setFixedWidth(70);
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setFrameShape(QFrame::Panel);
    m_clock->setFrameShadow(QFrame::Sunken);
    bar->addWidget(m_clock);
    auto* timer = new QTimer(this);
    const auto tick = [this] {
        m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    };
    connect(timer, &QTimer::timeout, this, tick);
    tick();
    timer->start(1000);
}

// ---------------------------------------------------------------- start-up and exit

bool TQelForm::FormCreate()
{
    // 1. The text viewers, hidden.
    m_card->createViewers(this);
    // 2. Unhandled exceptions go to the error log: the application object does it (notify).
    // 3. The splash window, painted at once.
    if (!qEnvironmentVariableIsSet("RAVK_NO_SPLASH")) {
        m_splash = new TSplashScreen();
        m_splash->showNow();
    }

    const Registry registry;
    // 4. The catalogue and the product key values.
    OpenCatalogDatabase(registry);
    // 5, 6, 7.
    const InstalledFlags installed = DetectInstalledClassifiers(registry);
    WorkSettings settings;
    ReadWorkSettings(registry, installed, settings);
    m_s.TableName = settings.TableName;
    m_s.DatabasePath = settings.DatabasePath;
    m_s.list.UnmarkedSet = settings.UnmarkedSet;
    m_s.list.MarkedSet = settings.MarkedSet;
    m_s.ClassifierIndex = FindClassifierIndex(m_s.TableName);
    // 8.
    if (!ConnectClassifier(registry))
        return false;
    m_s.list.setConnection(&m_s.classifierDb, m_s.TableName);
    try {
        startWorkingList(settings);
    } catch (...) {
        // Anything else that fails here goes to the error log; the window still opens.
        LogException(std::current_exception());
    }
    // 16.
    FirstActivation = true;
    m_s.LevelMoveIdle = true;
    // 17. The data columns of the card grids are 10000 pixels wide (set when they are built).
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
    if (QFile::exists(settings.SettingsPath) && QFile::exists(m_s.exitSnapshotPath())) {
        try {
            m_s.list.loadSnapshot(m_s.exitSnapshotPath());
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
    ScrollNamesToCode(m_s.list.currentCode());
}

void TQelForm::OpenCatalogDatabase(const Registry& registry)
{
    const ProductValues values = readProductValues(registry);
    m_s.HelpPath = values.HelpPath;
    m_s.WorkFolder = values.WorkFolder;
    try {
        openCatalogue(m_s.catalogDb, values.catalogPath);
        m_s.catalogOpen = true;
    } catch (const DatabaseError&) {
        m_s.catalogOpen = false;
        m_prompter->error(catalogueMissingMessage());
        MList->menuAction()->setVisible(false);
        MReport->menuAction()->setVisible(false);
    }
}

bool TQelForm::ConnectClassifier(const Registry& registry)
{
    try {
        openClassifier(m_s.classifierDb, m_s.DatabasePath, databaseKey(registry));
        return true;
    } catch (const DatabaseError&) {
        m_prompter->message(classifierMissingMessage());
        return false;
    }
}

void TQelForm::ApplyCardLayout()
{
    const CardLayout& layout = cardLayout(m_s.ClassifierIndex);
    m_mainSplitter->setSizes(
        {layout.listPanelWidth, std::max(width() - layout.listPanelWidth, 400)});
    m_card->applyLayout(m_s.ClassifierIndex);
}

void TQelForm::ApplyClassifierMenus()
{
    QAction* mve = action(QStringLiteral("MVE"));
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
    const Registry registry;
    const QString key = classifierKey(m_s.TableName);
    const std::optional<qint64> value = registry.readInteger(key, QStringLiteral("Options"));
    if (!value) {
        m_card->namesPanel()->setQuickMode(true);
        m_s.QuickNames = true;
        m_s.setUndoEnabled(true);
        m_s.ReportAllCodes = false;
        return;
    }
    const qint64 v = *value;
    m_s.QuickNames = (v & 0x01) != 0;
    m_card->namesPanel()->setQuickMode(m_s.QuickNames);
    action(QStringLiteral("MVI"))->setChecked((v & 0x02) == 0);
    action(QStringLiteral("MVO"))->setChecked((v & 0x04) == 0);
    action(QStringLiteral("MVE"))->setChecked((v & 0x10) == 0);
    action(QStringLiteral("MTreeView"))->setChecked((v & 0x80) == 0);
    m_s.setUndoEnabled((v & 0x20) != 0);
    m_s.ReportAllCodes = (v & 0x40) != 0;
    MTreeViewClick();
    MVIClick();
    MVOClick();
    MVEClick();
}

bool TQelForm::event(QEvent* e)
{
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
    m_grid->setFocus(Qt::ActiveWindowFocusReason);
    if (FirstActivation) {
        FirstActivation = false;
        raiseSplash();
        ApplyOptions();
        RefreshNamesPanel();
    }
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
        accept = false;
    }
    if (accept)
        event->accept();
    else
        event->ignore();
}

bool TQelForm::FormClose()
{
    const Prompter::Answer answer = m_prompter->askYesNoCancel(u("Сохранить текущий список?"));
    if (answer == Prompter::Answer::Cancel)
        return false;
    if (answer == Prompter::Answer::Yes) {
        m_s.list.CaptureMarkedSet();
        {
            WaitGuard wait;
            m_s.list.saveSnapshot(m_s.exitSnapshotPath());
        }
        WorkSettings settings;
        settings.SettingsPath = settingsFilePath();
        settings.TableName = m_s.TableName;
        settings.UnmarkedSet = m_s.list.UnmarkedSet;
        settings.MarkedSet = m_s.list.MarkedSet;
        WriteWorkSettings(settings);
    }
    QFile::remove(m_s.undoSnapshotPath());
    for (int i = 0; i < 5; ++i) {
        if (TTextView* v = m_card->viewer(i))
            v->hide();
    }
    return true;
}

// ---------------------------------------------------------------- the "Вид" menu

void TQelForm::MVIClick()
{
    QAction* a = action(QStringLiteral("MVI"));
    a->setChecked(!a->isChecked());
    m_card->setHierarchyShown(a->isChecked());
}

void TQelForm::MVOClick()
{
    QAction* a = action(QStringLiteral("MVO"));
    a->setChecked(!a->isChecked());
    m_card->namesBox()->setVisible(a->isChecked());
}

void TQelForm::MVEClick()
{
    QAction* a = action(QStringLiteral("MVE"));
    a->setChecked(!a->isChecked());
    m_card->setDescriptionTicked(a->isChecked());
}

void TQelForm::MTreeViewClick()
{
    // The code tree is not built yet: its panel stays hidden and its item unticked.
    action(QStringLiteral("MTreeView"))->setChecked(false);
    m_card->treePanel()->hide();
}

// ---------------------------------------------------------------- the code card

void TQelForm::ShowCurrentCode()
{
    m_card->ShowCurrentCode();
    UpdateLevelMoves();
    m_card->ShowCodeDescription();
    m_card->ShowExtraUnits();
}

void TQelForm::UpdateLevelMoves()
{
    const int level = m_s.list.currentLevel();
    action(QStringLiteral("MGDown"))->setEnabled(level != m_s.MaxLevel);
    action(QStringLiteral("MGUp"))->setEnabled(level != 1);
}

void TQelForm::ShowExtraUnits()
{
    m_card->ShowExtraUnits();
}

void TQelForm::RefreshNamesPanel()
{
    m_card->RefreshNamesPanel();
}

void TQelForm::ScrollNamesToCode(const QString& code)
{
    m_card->ScrollNamesToCode(code);
}

void TQelForm::FollowCurrentRow()
{
    m_card->FollowCurrentRow();
}

void TQelForm::RemoveNamesOfCode(const QString& code)
{
    m_card->RemoveNamesOfCode(code);
}

void TQelForm::repaintCard()
{
    m_card->repaintGrids();
}

// ---------------------------------------------------------------- list grid events

void TQelForm::onGridCurrentChanged(int row)
{
    m_s.list.setCurrentRow(row);
}

void TQelForm::onListCurrentRowChanged(int row)
{
    m_grid->showRow(row);
}

void TQelForm::followAndShow()
{
    FollowCurrentRow();
    ShowCurrentCode();
}

void TQelForm::onGridCommand(int command)
{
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
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    m_s.list.setCurrentRow(row);
    if (button == Qt::RightButton) {
        if (mods == Qt::ControlModifier)
            m_commands->ToggleMark(false);
        else if (mods == Qt::ShiftModifier)
            m_commands->RangeMark(row);
        else {
            m_moves->GoUp();
            return;
        }
    } else if (button == Qt::LeftButton && mods == Qt::ControlModifier) {
        m_commands->ToggleMark(false);
    }
    followAndShow();
}

// ---------------------------------------------------------------- ListHost

void TQelForm::setUndoCommandEnabled(bool enabled)
{
    action(QStringLiteral("MUndo"))->setEnabled(enabled);
}

bool TQelForm::undoCommandEnabled() const
{
    return action(QStringLiteral("MUndo"))->isEnabled();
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

void TQelForm::setContextSearchWindow(TContextFinding* window)
{
    m_contextSearch = window;
    action(QStringLiteral("MSearch"))->setEnabled(window != nullptr);
    action(QStringLiteral("MSearchC"))->setEnabled(window != nullptr);
}

void TQelForm::openContextSearch(bool inFound)
{
    if (!m_contextSearch)
        return;
    m_contextSearch->setWindowTitle(inFound ? u("Поиск в найденном") : u("Контекстный поиск"));
    const bool undoWasEnabled = undoCommandEnabled();
    m_s.list.CaptureCodeSets();
    if (!undoWasEnabled)
        setUndoCommandEnabled(false);
    m_contextSearch->setSearchInFound(inFound);
    m_contextSearch->exec();
}

void TQelForm::setWaitText(const QString& text)
{
    m_panels[2]->setText(text);
    m_panels[2]->repaint();
}

void TQelForm::setProgress(int percent)
{
    m_progress->setValue(percent);
}

} // namespace ravk
