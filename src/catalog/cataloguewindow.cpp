/*
 * Runs the modal catalogue dialog, which lists the saved lists or reports of one keyword and
 * opens, views, copies, moves, deletes or finds them. setCatalogue fixes the keyword and kind.
 * Each non-spontaneous show goes through FormActivate, which restores the grid layout, resets the
 * mode to Replace and lists the rows again from the session's catalogue database. Opening a row
 * first passes existingFileOf, then either loads the list through ravk::LoadList or hands a report
 * to the host, and closes with accept. Viewing a list swaps the grid for a code view until MReturn
 * brings the grid back.
 */
#include "cataloguewindow.h"

#include "catalog/cataloguemodel.h"
#include "filecopydialog.h"
#include "platform/prompter.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"
#include "worklist/codesearchdialog.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// The code view shows this many columns side by side.
constexpr int kCodeColumns = 5;

} // namespace

CatalogueWindow::CatalogueWindow(WindowHost& host, QWidget* parent)
    : QDialog(parent), m_host(host), m_model(new CatalogueModel(this)),
      m_codes(new QStringListModel(this))
{
    setObjectName(QStringLiteral("TListCatalog"));
    setWindowTitle(catalogueCaption(CatalogueKind::List));
    setModal(true);
    // Resizable, with a maximize box and no minimize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The status bar carries its own size grip, so the dialog's grip is turned off.
    setSizeGripEnabled(false);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWordWrap(false);
    // Tab leaves the grid instead of moving from cell to cell.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    // The vertical header is the row indicator: a mark at the current row, nothing else.
    QHeaderView* indicator = DBGrid1->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    // The row height follows the font plus a small margin; the indicator sections are fixed, so
    // the user cannot resize them.
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setHighlightSections(false);
    indicator->setSectionsClickable(false);
    indicator->setMinimumWidth(14);
    // Whatever makes a row current, whether keys, clicks or selectRow, moves the indicator mark
    // with it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_model->setIndicatorRow(current.row()); });
    // The filter on the grid catches Enter, and the filter on its viewport catches double clicks;
    // see eventFilter.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);

    // The code view: the codes of a list flow down a column and on into the next, five columns
    // across the view; the model hands the view only what it paints.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ListBox1 = new QListView(Panel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setModel(m_codes);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setViewMode(QListView::ListMode);
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Codes wrap into further columns rather than running down, so only a horizontal scroll bar
    // can appear.
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resize of the viewport refits the code columns in eventFilter.
    ListBox1->viewport()->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ListBox1);
    // Hidden until a list is viewed: the grid and the panel take the same space by turns.
    Panel1->hide();

    buildMenus();
    buildStatusBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(StatusBar1);
    resize(607, 214);
}

CatalogueWindow::~CatalogueWindow() = default;

void CatalogueWindow::buildMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setNativeMenuBar(false);
    const auto action = [this](const char* name, const char* caption) {
        auto* a = new QAction(u(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    MInfo = action("MInfo", "Информация");
    connect(MInfo, &QAction::triggered, this, &CatalogueWindow::MInfoClick);
    MainMenu->addAction(MInfo);

    MMode = MainMenu->addMenu(u("Режим"));
    MMode->setObjectName(QStringLiteral("MMode"));
    MMode->menuAction()->setObjectName(QStringLiteral("MMode"));
    m_modeGroup = new QActionGroup(this);
    // The exclusive group keeps exactly one mode checked at a time.
    m_modeGroup->setExclusive(true);
    const auto mode = [&](const char* name, const char* caption, ListOperation m) {
        QAction* a = action(name, caption);
        a->setCheckable(true);
        m_modeGroup->addAction(a);
        MMode->addAction(a);
        // Each mode action captures its own operation by value, so setLoadMode receives the right
        // one.
        connect(a, &QAction::triggered, this, [this, m] { setLoadMode(m); });
        return a;
    };
    MMr = mode("MMr", "Заменить", ListOperation::Replace);
    MMi = mode("MMi", "Объединить", ListOperation::Union);
    MMc = mode("MMc", "Пересечь", ListOperation::Intersect);
    MMe = mode("MMe", "Исключить", ListOperation::Exclude);
    // Replace is the starting mode, which matches the LoadMode that FormActivate sets.
    MMr->setChecked(true);

    MService = MainMenu->addMenu(u("Сервис"));
    MService->setObjectName(QStringLiteral("MService"));
    MService->menuAction()->setObjectName(QStringLiteral("MService"));
    MSView = action("MSView", "Просмотреть");
    MSCopy = action("MSCopy", "Копировать");
    MSMove = action("MSMove", "Переместить");
    MSDel = action("MSDel", "Удалить");
    MSFind = action("MSFind", "Найти");
    connect(MSView, &QAction::triggered, this, &CatalogueWindow::MSViewClick);
    connect(MSCopy, &QAction::triggered, this, &CatalogueWindow::MSCopyClick);
    connect(MSMove, &QAction::triggered, this, &CatalogueWindow::MSMoveClick);
    connect(MSDel, &QAction::triggered, this, &CatalogueWindow::MSDelClick);
    connect(MSFind, &QAction::triggered, this, &CatalogueWindow::MSFindClick);
    MService->addActions({MSView, MSCopy, MSMove, MSDel});
    MService->addSeparator();
    MService->addAction(MSFind);

    MReturn = action("MReturn", "Возврат");
    connect(MReturn, &QAction::triggered, this, &CatalogueWindow::returnFromReport);
    MainMenu->addAction(MReturn);
    // MReturn appears only while a list's codes are shown.
    MReturn->setVisible(false);

    MHelp = action("MHelp", "Помощь");
    connect(MHelp, &QAction::triggered, this, &CatalogueWindow::MHelpClick);
    MainMenu->addAction(MHelp);

    MExit = action("MExit", "Выход");
    connect(MExit, &QAction::triggered, this, &CatalogueWindow::MExitClick);
    MainMenu->addAction(MExit);
}

void CatalogueWindow::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    m_panel1 = new QLabel(StatusBar1);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    // The first panel holds the mode text at a fixed width, while the second stretches across the
    // rest of the bar.
    m_panel1->setFixedWidth(150);
    m_panel2 = new QLabel(StatusBar1);
    m_panel2->setObjectName(QStringLiteral("StatusPanel2"));
    // The last panel reaches to the right edge of the bar.
    m_panel2->setMinimumWidth(50);
    for (QLabel* panel : {m_panel1, m_panel2}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
    }
    StatusBar1->addWidget(m_panel1);
    StatusBar1->addWidget(m_panel2, 1);
}

// ---------------------------------------------------------------- opening and closing

void CatalogueWindow::setCatalogue(const QString& keyword, CatalogueKind kind)
{
    CatalogueKeyword = keyword;
    // ListMode records whether the kind is List; it steers the menus and what opening a row does.
    ListMode = kind == CatalogueKind::List;
    setWindowTitle(catalogueCaption(kind));
}

void CatalogueWindow::showCatalogue(const QString& keyword, CatalogueKind kind)
{
    setCatalogue(keyword, kind);
    // exec blocks until accept, reject or done ends the dialog.
    exec();
}

void CatalogueWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show that the program requests refreshes the window; a spontaneous show from the
    // system keeps the rows and the mode as they were.
    if (event->spontaneous())
        return;
    centreOnScreen(*this);
    FormActivate();
}

void CatalogueWindow::FormActivate()
{
    // Undoes any code view left from the last time the window was shown, before the rows are
    // listed again.
    returnFromReport();
    LoadMode = ListOperation::Replace;
    ResultNotEmpty = true;
    KindWord = catalogueKindWord(kind());
    // The mode menu is shown only for lists, because reports have nothing to combine.
    MMode->menuAction()->setVisible(ListMode);
    m_panel1->setText(ListMode ? loadModeText(ListOperation::Replace) : QString());
    // RefreshRows also makes the first row current.
    RefreshRows();
    MMr->setChecked(true);
}

void CatalogueWindow::done(int result)
{
    // The warning about an empty result is given as the dialog closes, whichever way it closes,
    // and only once.
    if (!ResultNotEmpty) {
        ResultNotEmpty = true; // said once
        m_host.prompter().message(emptyResultListMessage());
    }
    QDialog::done(result);
}

bool CatalogueWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter and Return are consumed here, so they open the current row instead of going on to
        // the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGrid1DblClick();
            return true;
        }
    } else if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a row opens it; one below the rows opens nothing.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = DBGrid1->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            DBGrid1->setCurrentIndex(index);
            DBGrid1DblClick();
        }
        // Every double click on the viewport is consumed, so the view's own double-click handling
        // never runs.
        return true;
    } else if (watched == ListBox1->viewport() && event->type() == QEvent::Resize) {
        // The resize event still goes on to the base filter, so the viewport handles it as usual.
        updateCodeColumns();
    }
    return QDialog::eventFilter(watched, event);
}

void CatalogueWindow::updateCodeColumns()
{
    // Five columns share the width; when the classifier's longest code does not fit a fifth,
    // fewer and wider ones, so that no code is cut.
    const QFontMetrics fm = ListBox1->fontMetrics();
    // For example, a 500-pixel viewport and a needed width of 120 give 500/120 = 4 columns, each
    // 125 wide. A needed width of 600 gives 0, which is clamped to 1 column that is 600 wide,
    // wider than the view.
    const int available = std::max(1, ListBox1->viewport()->width());
    const int needed =
        m_host.session().codeShapes().widestCode(ListBox1->font()) + 2 * fm.averageCharWidth();
    const int columns = std::clamp(available / std::max(needed, 1), 1, kCodeColumns);
    const QSize cell(std::max(available / columns, needed), fm.height() + 2);
    // An equal grid size is not set again, so an unchanged size causes no new layout.
    if (ListBox1->gridSize() != cell)
        ListBox1->setGridSize(cell);
}

// ---------------------------------------------------------------- the rows

void CatalogueWindow::RefreshRows()
{
    // The rows are read from the catalogue database each time, so the results of a copy, move or
    // delete show up.
    m_model->setRows(catalogueListing(m_host.session().catalogDb, CatalogueKeyword, kind()),
                     kind());
    QHeaderView* header = DBGrid1->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = CatalogueModel::columnWidth(c, kind());
        if (width < 0) {
            // The column without a width of its own is as wide as its title or a date, whichever
            // is wider, so that the columns fit the window as it opens.
            const QString title = m_model->headerData(c, Qt::Horizontal).toString();
            width = std::max(header->fontMetrics().horizontalAdvance(title),
                             DBGrid1->fontMetrics().horizontalAdvance(u("00.00.0000"))) +
                    12;
        }
        // The widths are set on every refresh, so a user's resizing lasts only until the rows are
        // listed again.
        header->resizeSection(c, width);
    }
    m_panel2->setText(catalogueCountText(kind(), m_model->rowCount()));
    // In an empty catalogue no row becomes current, because selectRow ignores row 0 then.
    selectRow(0);
}

void CatalogueWindow::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

std::optional<CatalogueRow> CatalogueWindow::currentRow() const
{
    const CatalogueRow* row = m_model->rowAt(DBGrid1->currentIndex().row());
    if (!row)
        return std::nullopt;
    // A copy is returned, so callers can keep it across RefreshRows, which replaces the model's
    // rows.
    return *row;
}

bool CatalogueWindow::DeleteRow(const CatalogueRow& row)
{
    bool deleted = true;
    try {
        deleteCatalogueRow(m_host.session().catalogDb, CatalogueKeyword, row.Name, row.Ext,
                           row.Path);
    } catch (const CatalogueWriteError& e) {
        m_host.prompter().error(e.userMessage());
        deleted = false;
    }
    // The rows are listed again even when deletion failed, and the grid goes back to its first
    // row.
    RefreshRows();
    return deleted;
}

QString CatalogueWindow::existingFileOf(const CatalogueRow& row)
{
    QString path = CatalogueFilePath(row);
    // An empty path from CatalogueFilePath ends the check here without any prompt.
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    // Something is there, but nothing a list or a report can be read from (and a pipe would
    // never end its reading).
    if (info.exists()) {
        m_host.prompter().error(notAFileMessage(kind(), path));
        return QString();
    }
    // The file is gone: the user may drop its row, and the empty result still tells the caller to
    // stop.
    if (m_host.prompter().askYesNoError(missingFileQuestion(kind())) == Prompter::Answer::Yes)
        DeleteRow(row);
    return QString();
}

void CatalogueWindow::setLoadMode(ListOperation mode)
{
    LoadMode = mode;
    // Checking the matching action does no harm when the click has already checked it; the panel
    // text follows the mode.
    switch (mode) {
    case ListOperation::Replace:
        MMr->setChecked(true);
        break;
    case ListOperation::Union:
        MMi->setChecked(true);
        break;
    case ListOperation::Intersect:
        MMc->setChecked(true);
        break;
    case ListOperation::Exclude:
        MMe->setChecked(true);
        break;
    }
    m_panel1->setText(loadModeText(mode));
}

// ---------------------------------------------------------------- opening a row

void CatalogueWindow::DBGrid1DblClick()
{
    const std::optional<CatalogueRow> row = currentRow();
    const QString path = row ? existingFileOf(*row) : QString();
    // With no current row, or with a file that is not there, nothing is opened once existingFileOf
    // has given its prompt.
    if (path.isEmpty())
        return;
    if (ListMode)
        LoadList(path);
    else
        OpenReport(path);
}

void CatalogueWindow::LoadList(const QString& path)
{
    const ListLoad load = ravk::LoadList(m_host, path, CatalogueKeyword, LoadMode);
    // The sets are kept even when loading fails, as the file gave them.
    ListUnmarked = load.sets.unmarked;
    ListMarked = load.sets.marked;
    if (!load.loaded) {
        m_host.prompter().error(load.message);
        return;
    }
    // An empty intersection or exclusion is remembered here and reported by done after accept.
    ResultNotEmpty = load.resultNotEmpty;
    accept();
}

void CatalogueWindow::OpenReport(const QString& path)
{
    m_host.OpenReportView(path, true);
    accept();
}

// ---------------------------------------------------------------- the menu

void CatalogueWindow::MInfoClick()
{
    const std::optional<CatalogueRow> row = currentRow();
    // A row with an empty Name shows nothing.
    if (!row || row->Name.isEmpty())
        return;
    m_host.prompter().message(catalogueRowInfo(*row));
}

void CatalogueWindow::MSViewClick()
{
    const std::optional<CatalogueRow> row = currentRow();
    const QString path = row ? existingFileOf(*row) : QString();
    if (path.isEmpty())
        return;
    // Type is compared in capitals, so "list" and "List" count as lists too.
    if (row->Type.toUpper() != QStringLiteral("LIST")) {
        // A report is shown in the main window, with the text viewers left as they are.
        StatusBar1->hide();
        m_host.OpenReportView(path, false);
        accept();
        return;
    }
    // Viewing reads the file with the same checks as loading but leaves the working list alone.
    const ListLoad read = readListForView(path, CatalogueKeyword);
    ListUnmarked = read.sets.unmarked;
    ListMarked = read.sets.marked;
    if (!read.message.isEmpty()) {
        m_host.prompter().error(read.message);
        return;
    }
    // The window turns into the code view: of the menu, only Return and Help remain.
    StatusBar1->hide();
    MInfo->setVisible(false);
    MMode->menuAction()->setVisible(false);
    MService->menuAction()->setVisible(false);
    MExit->setVisible(false);
    MReturn->setVisible(true);
    DBGrid1->hide();
    Panel1->show();
    m_codes->setStringList(listFileCodes(ListUnmarked, ListMarked));
    // The columns are fitted to the new codes now rather than at the next resize.
    updateCodeColumns();
    ListBox1->scrollToTop();
    ListBox1->setFocus(Qt::OtherFocusReason);
}

void CatalogueWindow::returnFromReport()
{
    StatusBar1->show();
    MInfo->setVisible(true);
    MMode->menuAction()->setVisible(ListMode);
    MService->menuAction()->setVisible(true);
    MExit->setVisible(true);
    MReturn->setVisible(false);
    Panel1->hide();
    // The code model is emptied, so no codes are kept once the grid is back.
    m_codes->setStringList(QStringList());
    DBGrid1->show();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void CatalogueWindow::MSCopyClick()
{
    copyOrMove(false);
}

void CatalogueWindow::MSMoveClick()
{
    copyOrMove(true);
}

void CatalogueWindow::copyOrMove(bool move)
{
    std::optional<CatalogueRow> row = currentRow();
    const QString path = row ? existingFileOf(*row) : QString();
    if (path.isEmpty())
        return;
    // The row is a copy, and it is given the catalogue keyword before the dialog receives it.
    row->Keyword = CatalogueKeyword;
    {
        // The dialog lives in its own block, so it is destroyed before the rows are listed again.
        FileCopyDialog dialog(m_host.session().catalogDb, m_host.prompter(), *row, move, this);
        dialog.exec();
    }
    // OK or Cancel: the rows are listed again, the grid on its first row.
    RefreshRows();
}

void CatalogueWindow::MSDelClick()
{
    const std::optional<CatalogueRow> row = currentRow();
    if (!row)
        return;
    // Unlike the other commands, this one takes the path without checking the file, so a row whose
    // file is gone can still be removed.
    const QString path = CatalogueFilePath(*row);
    if (path.isEmpty())
        return;
    if (m_host.prompter().askYesNo(deleteFileQuestion(path)) != Prompter::Answer::Yes)
        return;
    // The file goes only with its row: a row the catalogue kept still names its file.
    if (!DeleteRow(*row))
        return;
    const QFileInfo info(path);
    // A broken symbolic link still counts as something there, so it goes on to the checks below.
    if (!info.exists() && !info.isSymLink())
        return;
    // Only a file that lies right in the row's folder is deleted; the row is gone either way.
    if (!resolvesInside(path, row->Path))
        m_host.prompter().error(outsideFolderMessage(path, row->Path));
    else if (!info.isFile())
        m_host.prompter().error(notAFileMessage(kind(), path));
    else if (!QFile::remove(path))
        m_host.prompter().error(fileRemoveFailedMessage(path));
}

void CatalogueWindow::MSFindClick()
{
    // An empty catalogue gives no prompt at all.
    if (m_model->rowCount() == 0)
        return;
    const std::optional<QString> name =
        CodeSearchDialog::ask(this, catalogueFindCaption(kind()), KindWord + QLatin1Char(':'));
    if (!name)
        return;
    const int row = findCatalogueRow(m_model->rows(), *name);
    if (row < 0) {
        m_host.prompter().beep();
        m_host.prompter().message(catalogueNotFoundMessage(kind()));
        return;
    }
    selectRow(row);
}

void CatalogueWindow::MHelpClick()
{
    HelpWindow::openHelp(this, m_host.session().HelpPath, HelpCatalogue, &m_host.prompter());
}

void CatalogueWindow::MExitClick()
{
    // Closes the dialog through done like every other way out, so any pending empty-result warning
    // is still given.
    reject();
}

} // namespace ravk
