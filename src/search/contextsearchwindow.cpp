/*
 * Runs the context search dialog. The user types at least three characters, chooses the fields and
 * the join method, and searches the current classifier's table; the found codes fill a wrapping
 * multi-column list. Each showing by the program resets the window through FormActivate. The check
 * marks live in m_checks, and the field menu only mirrors them. The Выполнить commands build
 * FoundSet and either combine it with the working list or save it, and FinishOperation closes the
 * window only when the result is not empty.
 */
#include "contextsearchwindow.h"

#include "platform/db/recordset.h"
#include "platform/prompter.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "search/foundcodes.h"
#include "worklist/listcommands.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace ravk
{

namespace
{

constexpr int kListColumns = 5;

// The action is parented to `owner`, which deletes it, and gets an object name and a converted
// caption.
QAction* namedAction(QWidget* owner, const char* name, const char* caption)
{
    auto* a = new QAction(u(caption), owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// Every widget is created in the initialiser list with this window or the group box as its parent,
// so Qt deletes them with the window.
ContextSearchWindow::ContextSearchWindow(WindowHost& host, QWidget* parent)
    : QDialog(parent), m_host(host), m_found(new FoundCodesModel(this)),
      ContextString(new QLineEdit(this)), BSearch(new QPushButton(u("Искать"), this)),
      GroupBox1(new QGroupBox(u("Список найденных кодов"), this)), DList(new QListView(GroupBox1)),
      Label1(new QLabel(u("Кодов:"), GroupBox1)), Label2(new QLabel(QStringLiteral("0"), GroupBox1))
{
    setObjectName(QStringLiteral("TContextFinding"));
    setWindowTitle(u("Контекстный поиск"));
    setModal(true);
    ContextString->setObjectName(QStringLiteral("ContextString"));
    BSearch->setObjectName(QStringLiteral("BSearch"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DList->setObjectName(QStringLiteral("DList"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));

    // Enter in the search text searches, as long as the button is enabled.
    BSearch->setDefault(true);
    // The button starts disabled; ContextStringKeyUp enables it once the cleaned text has three
    // characters.
    BSearch->setEnabled(false);
    connect(BSearch, &QPushButton::clicked, this, &ContextSearchWindow::BSearchClick);
    ContextString->installEventFilter(this);
    // A text pasted with the mouse changes no key: the button follows the text as well.
    connect(ContextString, &QLineEdit::textChanged, this, &ContextSearchWindow::ContextStringKeyUp);

    // The codes run down the first column, then down the next, across five columns; only the
    // codes in view are ever asked for.
    DList->setModel(m_found);
    DList->setViewMode(QListView::ListMode);
    DList->setFlow(QListView::TopToBottom);
    // Top-to-bottom flow with wrapping turns the list into columns, and with the vertical bar off,
    // any overflow runs sideways.
    DList->setWrapping(true);
    DList->setResizeMode(QListView::Adjust);
    DList->setUniformItemSizes(true);
    DList->setLayoutMode(QListView::SinglePass);
    DList->setMovement(QListView::Static);
    DList->setSelectionMode(QAbstractItemView::SingleSelection);
    DList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DList->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    // Viewport resizes reach eventFilter, which lays the columns out again.
    DList->viewport()->installEventFilter(this);

    auto* count = new QHBoxLayout;
    count->addWidget(Label1);
    count->addWidget(Label2);
    count->addStretch();
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(DList, 1);
    group->addLayout(count);

    auto* top = new QHBoxLayout;
    top->addWidget(ContextString, 1);
    top->addWidget(BSearch);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(bar);
    layout->addLayout(top);
    layout->addWidget(GroupBox1, 1);
    buildMenus(bar);

    resize(360, 640);
    // With m_codeWidth still 0, the first layout uses the minimum column width of four average
    // characters.
    layoutColumns();
}

ContextSearchWindow::~ContextSearchWindow() = default;

void ContextSearchWindow::buildMenus(QMenuBar* bar)
{
    MFRegion = bar->addMenu(u("Область поиска"));
    MFRegion->setObjectName(QStringLiteral("MFRegion"));
    const std::array<const char*, kSearchFieldCount> names{"MSRGroup", "MSRDescription", "MSRExcl",
                                                           "MSRIncl", "MSRPost"};
    // The captions as designed; every showing sets those of the current classifier.
    const std::array<const char*, kSearchFieldCount> captions{"Наименования группировок",
                                                              "Описание группировки", "Исключения",
                                                              "Группировка включает", ""};
    for (int i = 0; i < kSearchFieldCount; ++i) {
        QAction* a =
            namedAction(this, names[static_cast<size_t>(i)], captions[static_cast<size_t>(i)]);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { searchFieldClick(i); });
        MFRegion->addAction(a);
        m_fieldItems[static_cast<size_t>(i)] = a;
    }

    MFMethod = bar->addMenu(u("Метод поиска"));
    MFMethod->setObjectName(QStringLiteral("MFMethod"));
    // The group is exclusive and union starts checked, so exactly one method is checked at any
    // time.
    auto* method = new QActionGroup(this);
    method->setExclusive(true);
    MFOb = namedAction(this, "MFOb", "Объединение");
    MFPer = namedAction(this, "MFPer", "Пересечение");
    for (QAction* a : {MFOb, MFPer}) {
        a->setCheckable(true);
        method->addAction(a);
        MFMethod->addAction(a);
    }
    MFOb->setChecked(true);

    MFExec = bar->addMenu(u("Выполнить"));
    MFExec->setObjectName(QStringLiteral("MFExec"));
    const std::array<std::pair<const char*, const char*>, 5> commands{{
        {"MFRepl", "Заменить"},
        {"MFAdd", "Объединить"},
        {"MFCross", "Пересечь"},
        {"MFExcl", "Исключить"},
        {"MFSave", "Записать на диск"},
    }};
    // handlers matches commands by index, so the i-th action calls the i-th handler.
    const std::array<void (ContextSearchWindow::*)(), 5> handlers{
        &ContextSearchWindow::MFReplClick, &ContextSearchWindow::MFAddClick,
        &ContextSearchWindow::MFCrossClick, &ContextSearchWindow::MFExclClick,
        &ContextSearchWindow::MFSaveClick};
    for (size_t i = 0; i < commands.size(); ++i) {
        QAction* a = namedAction(this, commands[i].first, commands[i].second);
        connect(a, &QAction::triggered, this, handlers[i]);
        MFExec->addAction(a);
    }
    // The operations stay disabled until showFound finds codes.
    setExecEnabled(false);

    MFExit = namedAction(this, "MFExit", "Выход");
    connect(MFExit, &QAction::triggered, this, &QDialog::close);
    bar->addAction(MFExit);
}

// ---------------------------------------------------------------- showing

void ContextSearchWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showings that come from the window system, such as restoring a minimised window, keep the
    // user's set-up; only a show by the program resets it.
    if (event->spontaneous())
        return;
    FormActivate();
    centreOnScreen(*this);
    ContextString->setFocus(Qt::OtherFocusReason);
    ContextString->selectAll();
}

void ContextSearchWindow::FormActivate()
{
    // Text kept from the last showing still decides whether the search button is enabled.
    ContextStringKeyUp();
    setExecEnabled(false);
    m_checks = initialFieldChecks();
    clearFound();
    // Captions and visibility follow the classifier that is current at this showing; hidden items
    // keep their last caption.
    const SearchFields& fields = searchFields(m_host.session().classifier.index());
    for (int i = 0; i < kSearchFieldCount; ++i) {
        const SearchField& f = fields[static_cast<size_t>(i)];
        QAction* a = m_fieldItems[static_cast<size_t>(i)];
        if (f.visible())
            a->setText(f.caption);
        a->setVisible(f.visible());
    }
    showFieldChecks();
}

bool ContextSearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Key releases keep the button in step with the typed text, and viewport resizes recompute the
    // columns; the event then goes on to the base filter.
    if (watched == ContextString && event->type() == QEvent::KeyRelease)
        ContextStringKeyUp();
    else if (watched == DList->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    return QDialog::eventFilter(watched, event);
}

void ContextSearchWindow::ContextStringKeyUp()
{
    BSearch->setEnabled(canSearchText(ContextString->text()));
}

// ---------------------------------------------------------------- search fields

void ContextSearchWindow::searchFieldClick(int item)
{
    // The action has already flipped its own mark; the rule decides what it shows.
    clickSearchField(m_checks, item);
    // The marks are written back from m_checks, which undoes the action's own flip when the rule
    // refused it.
    showFieldChecks();
}

void ContextSearchWindow::showFieldChecks()
{
    for (int i = 0; i < kSearchFieldCount; ++i)
        m_fieldItems[static_cast<size_t>(i)]->setChecked(m_checks[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------- the search

void ContextSearchWindow::BSearchClick()
{
    // Cleaning is repeated here; an empty result gives a message and returns the focus to the
    // text.
    const QString text = searchTextOf(ContextString->text());
    if (text.isEmpty()) {
        m_host.prompter().message(emptySearchTextMessage());
        ContextString->setFocus(Qt::OtherFocusReason);
        return;
    }
    Session& s = m_host.session();
    ContextSearchRequest request;
    request.table = s.classifier.table();
    request.classifier = s.classifier.index();
    request.checks = m_checks;
    request.method = MFOb->isChecked() ? SearchMethod::Union : SearchMethod::Intersection;
    request.inFound = SearchInFound;
    // The unmarked set is taken for every search, but the statement uses it only when inFound is
    // set.
    request.unmarkedSet = s.list.unmarkedSet();
    request.text = text;

    // Old results are dropped first, so a search that finds nothing leaves the list empty and the
    // operations disabled.
    clearFound();
    // Among found codes with every code of the list marked there is nothing to search.
    if (!SearchInFound || !request.unmarkedSet.isEmpty()) {
        RecordSet rows;
        {
            // The wait guard covers only the query and ends at the closing brace, before the list
            // is filled.
            WaitGuard wait(m_host.statusSink());
            rows = s.classifierDb.query(contextSearchStatement(request));
        }
        showFound(rows);
    }
    // The message covers both an empty query result and a search among found codes that was
    // skipped.
    if (m_found->isEmpty())
        m_host.prompter().message(nothingFoundMessage());
}

void ContextSearchWindow::showFound(const RecordSet& rows)
{
    m_found->setRows(rows);
    // Columns as wide as the classifier's longest code, whatever was found.
    const QString longest = m_found->longestCode();
    // Example: found codes at most 40 pixels wide, with the classifier's widest code at 60, give
    // an m_codeWidth of 60, so columns keep the same width from one search to the next.
    m_codeWidth = std::max(longest.isEmpty() ? 0 : DList->fontMetrics().horizontalAdvance(longest),
                           m_host.session().codeShapes().widestCode(DList->font()));
    layoutColumns();
    Label2->setText(QString::number(m_found->count()));
    setExecEnabled(!m_found->isEmpty());
}

void ContextSearchWindow::clearFound()
{
    m_found->clear();
    m_codeWidth = 0;
    Label2->setText(QStringLiteral("0"));
    setExecEnabled(false);
}

void ContextSearchWindow::setExecEnabled(bool on)
{
    MFExec->menuAction()->setEnabled(on);
    MFExec->setEnabled(on);
}

void ContextSearchWindow::layoutColumns()
{
    // Five columns share the width; when the codes are too long for five, fewer and wider ones,
    // so that no column is cut at the right edge.
    const QFontMetrics fm = DList->fontMetrics();
    // At least 1, so a viewport that is not yet laid out still yields a positive cell.
    const int available = std::max(1, DList->viewport()->width());
    // A column holds the code plus two average characters of spacing, and never less than four
    // characters.
    const int needed = std::max(m_codeWidth + fm.averageCharWidth() * 2, fm.averageCharWidth() * 4);
    // Example: a 500-pixel viewport with needed at 120 gives 4 columns of 125 pixels; a 100-pixel
    // viewport gives 1 column 120 wide.
    const int columns = std::clamp(available / needed, 1, kListColumns);
    const QSize cell(std::max(available / columns, needed), fm.height() + 2);
    // The grid is set only when it differs, so a resize that changes nothing triggers no new
    // layout.
    if (DList->gridSize() != cell)
        DList->setGridSize(cell);
}

// ---------------------------------------------------------------- operations

void ContextSearchWindow::ApplyFound(ListOperation operation)
{
    // The menu is enabled only while the list holds codes.
    if (m_found->isEmpty())
        return;
    ListChange change = ListChange::Combined;
    {
        WaitGuard wait(m_host.statusSink());
        // The found codes become one set, kept in FoundSet, which combineWith applies to the
        // working list under `operation`.
        FoundSet = m_found->BuildFoundSet();
        // Any operation other than the first three is labelled Исключить in the text passed to
        // combineWith.
        const QString verb = operation == ListOperation::Replace     ? u("Заменить")
                             : operation == ListOperation::Union     ? u("Добавить")
                             : operation == ListOperation::Intersect ? u("Пересечь")
                                                                     : u("Исключить");
        change = m_host.listCommands().combineWith(operation, FoundSet, QString(),
                                                   u("Контекстный поиск (%1)").arg(verb));
    }
    // Any other change result counts as an empty list, and FinishOperation then keeps the window
    // open with the empty-result message.
    ResultNotEmpty = change == ListChange::Combined;
    FinishOperation();
}

void ContextSearchWindow::MFSaveClick()
{
    if (m_found->isEmpty())
        return;
    FoundSet = m_found->BuildFoundSet();
    // A save that was cancelled keeps the window with its found codes, for another try or
    // another operation.
    if (m_host.SaveListAs(FoundSet, QString(), m_found->count(), 0) !=
        WindowHost::SaveResult::Saved)
        return;
    ResultNotEmpty = true;
    // The working list is shown again from its unchanged sets; nothing is there to undo.
    m_host.listCommands().rebuildAndShow();
    FinishOperation();
}

void ContextSearchWindow::FinishOperation()
{
    // The working list has been rebuilt and shown by the caller.
    clearFound();
    if (ResultNotEmpty)
        accept();
    else
        m_host.prompter().message(emptyResultListMessage());
}

} // namespace ravk
