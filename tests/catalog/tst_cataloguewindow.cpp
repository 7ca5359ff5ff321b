// The catalogue window driven through its widgets, over a session fixture without the main
// window: both modes, opening a row, the code view, copy, move, delete, find, the missing file.

#include "catalog/cataloguemodel.h"
#include "catalog/cataloguewindow.h"
#include "catalog/filecopydialog.h"
#include "catalog/listfile.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "fakewindowhost.h"
#include "install/installation.h"
#include "modaldriver.h"
#include "platform/ui/helpwindow.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codesearchdialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>
#include <sys/stat.h>

using namespace ravk;
using namespace ravk::test;

namespace
{

// A session on the small OKVED table with a catalogue of two lists and a report of OKVED, and
// one list of another classifier, whose files lie in the folder "lists".
struct Catalogue {
    SessionFixture f{OKVED, smallOkved()};
    FakeWindowHost host{f};
    QString lists;

    Catalogue()
    {
        // Catalog.db lives in the fixture's folder; the database is created and opened before any
        // row is inserted, and catalogOpen is set so the window finds a catalogue to list.
        const QString db = f.dir.filePath(u("Catalog.db"));
        admin::createCatalogue(db);
        openCatalogue(f.session.catalogDb, db);
        f.session.catalogOpen = true;
        QDir(f.dir.path()).mkdir(u("lists"));
        QDir(f.dir.path()).mkdir(u("other"));
        // lists must be set before addList and add run, because file() builds paths from it and
        // add() stores it as each row's Path.
        lists = f.dir.filePath(u("lists"));
        // Зерно holds three unmarked codes and one marked code, so its row gets CodeNum 4 and
        // SelCodeNum 1; the grid, info and view tests check these numbers.
        addList(u("Зерно"), u("зерновые"), u("('A 01.2','B 05.1','C')"), u("('A 02')"));
        // уголь has a single unmarked code and no marked set, which gives CodeNum 1 and SelCodeNum
        // 0; the delete, missing-file and copy tests use this row.
        addList(u("уголь"), u("уголь"), u("('B 05.1')"), QString());
        add(u("OKVED"), u("отчет"), u("rtf"), u("Report"), u("квартал"));
        // This row is filed under OKPD and has no file; listings for OKVED leave it out, which the
        // find test relies on.
        add(u("OKPD"), u("чужой"), u("lst"), u("List"), u("другой классификатор"));
        // Only the report's file is written here; the two list files come from WriteListFile in
        // addList.
        writeBytes(file(u("отчет.rtf")), "{\\rtf1 x}");
    }

    QString file(const QString& name) const { return lists + QLatin1Char('/') + name; }

    // Inserts a row straight into the catalogue database and writes no file, so a caller that
    // needs a file on disk writes it itself; codes and marked default to zero.
    void add(const QString& keyword, const QString& name, const QString& ext, const QString& type,
             const QString& comment, int codes = 0, int marked = 0)
    {
        CatalogueRow r;
        r.Keyword = keyword;
        r.Name = name;
        r.Ext = ext;
        r.Path = lists;
        // The fixed date and time are what the info message and the moved row's CreateDate are
        // compared against.
        r.CreateDate = u("05.03.2024");
        r.CreateTime = u("9:07:03");
        r.Comment = comment;
        r.CodeNum = codes;
        r.SelCodeNum = marked;
        r.Type = type;
        insertCatalogueRow(f.session.catalogDb, r);
    }

    // Writes the list file first and then its row. CodeNum counts the codes of both sets and
    // SelCodeNum only the marked set; for Зерно that is 3 + 1 = 4 and 1.
    void addList(const QString& name, const QString& comment, const QString& unmarked,
                 const QString& marked)
    {
        WriteListFile(file(name + u(".lst")), u("OKVED"), comment, unmarked, marked);
        add(u("OKVED"), name, u("lst"), u("List"), comment,
            static_cast<int>(listFileCodes(unmarked, marked).size()),
            static_cast<int>(listFileCodes(QString(), marked).size()));
    }

    // Reads the database rather than the window, so a test can see which folder each row points to
    // after a copy or move, as "Path|Name".
    QStringList names(CatalogueKind kind = CatalogueKind::List) const
    {
        QStringList out;
        for (const CatalogueRow& r : catalogueListing(f.session.catalogDb, u("OKVED"), kind))
            out << r.Path + QLatin1Char('|') + r.Name;
        return out;
    }
};

// The catalogue window shown as the main window shows it, but without waiting for it to close.
struct Window {
    CatalogueWindow w;
    QTableView* grid;

    // setCatalogue comes before show, and show is used instead of exec, so the test keeps control
    // while the window is open.
    Window(Catalogue& c, CatalogueKind kind) : w(c.host, nullptr)
    {
        w.setCatalogue(u("OKVED"), kind);
        w.show();
        // The grid is found by its object name once the window has been shown.
        grid = child<QTableView>(&w, "DBGrid1");
    }

    QAction* action(const char* name) { return child<QAction>(&w, name); }
    QString status(int panel)
    {
        // Panel 1 shows the load mode (empty in report mode), panel 2 shows the row count.
        return child<QLabel>(&w, panel == 1 ? "StatusPanel1" : "StatusPanel2")->text();
    }
    // Makes the row with file name `name` current, as a click on it does.
    bool go(const QString& name)
    {
        // A negative row means the name is not listed; go then returns false so that the caller's
        // QVERIFY fails.
        const int row = findCatalogueRow(w.model()->rows(), name);
        if (row < 0)
            return false;
        // Setting the current index at column 0 moves the current row the way a click would, but
        // without sending a mouse event.
        grid->setCurrentIndex(w.model()->index(row, 0));
        return true;
    }
    QString currentName() const
    {
        // rowAt may return null, for instance when no row is current; an empty name is returned in
        // that case.
        const CatalogueRow* r = w.model()->rowAt(grid->currentIndex().row());
        return r ? r->Name : QString();
    }
    QStringList rowNames() const
    {
        QStringList out;
        // The model's rows in grid order; the tests compare them with the database view from
        // Catalogue::names.
        for (const CatalogueRow& r : w.model()->rows())
            out << r.Name;
        return out;
    }
};

} // namespace

// Each test builds its own Catalogue and Window, so no state passes from one test to the next;
// each _data slot feeds rows to the slot of the same name.
class TestCatalogueWindow : public QObject
{
    Q_OBJECT

  private slots:
    void opensInEitherMode_data();
    void opensInEitherMode();
    void everyShowingStartsAfresh();
    void openingLoadsTheList_data();
    void openingLoadsTheList();
    void listWithoutCodesIsNotLoaded_data();
    void listWithoutCodesIsNotLoaded();
    void viewShowsTheCodes();
    void largeListViewedAtOnce();
    void infoShowsTheRow();
    void copyAndMoveRefreshTheRows();
    void replacingAFileAsks_data();
    void replacingAFileAsks();
    void rowsLeavingTheirFolderAreLeftOut();
    void notAFile_data();
    void notAFile();
    void deleteKeepsWhatLiesOutside();
    void deleteAsks_data();
    void deleteAsks();
    void missingFile_data();
    void missingFile();
    void find_data();
    void find();
    void reportRowsGoToTheMainWindow();
    void emptyCatalogueDoesNothing();
    void helpOpensItsTopic();
};

void TestCatalogueWindow::opensInEitherMode_data()
{
    QTest::addColumn<CatalogueKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("commentWidth");
    QTest::addColumn<QString>("panel1");
    QTest::addColumn<QString>("panel2");
    QTest::addColumn<QStringList>("rows");

    // The five titles shared by both modes; list mode adds the "Кодов" column, so a report grid
    // has 5 columns and a list grid 6.
    const QStringList common{u("Имя"), u("Расш."), u("Путь"), u("Дата созд."), u("Комментарий")};
    // In list mode panel 1 shows the default Replace mode and the comment column is 183 wide; in
    // report mode panel 1 is empty and the column is 234 wide.
    QTest::newRow("lists") << CatalogueKind::List << u("Каталог списков")
                           << common + QStringList{u("Кодов")} << 183 << u("Режим: Заменить")
                           << u("Количество списков: 2") << QStringList{u("Зерно"), u("уголь")};
    QTest::newRow("reports") << CatalogueKind::Report << u("Каталог отчетов") << common << 234
                             << QString() << u("Количество отчетов: 1") << QStringList{u("отчет")};
}

void TestCatalogueWindow::opensInEitherMode()
{
    QFETCH(CatalogueKind, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(int, commentWidth);
    QFETCH(QString, panel1);
    QFETCH(QString, panel2);
    QFETCH(QStringList, rows);

    Catalogue c;
    Window win(c, kind);
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    QCOMPARE(win.w.windowTitle(), caption);
    // The window opens at a fixed 607 by 214, modal, with a maximize button and no minimize
    // button.
    QCOMPARE(win.w.size(), QSize(607, 214));
    QVERIFY(win.w.isModal());
    QVERIFY(win.w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!win.w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const QRect screen = win.w.screen()->availableGeometry();
    // Centred on the screen's available area, allowing up to 2 pixels of total offset for
    // rounding.
    QVERIFY((win.w.frameGeometry().center() - screen.center()).manhattanLength() <= 2);

    QStringList shown;
    for (int col = 0; col < win.grid->model()->columnCount(); ++col)
        shown << win.grid->model()->headerData(col, Qt::Horizontal).toString();
    QCOMPARE(shown, titles);
    const QHeaderView* header = win.grid->horizontalHeader();
    QCOMPARE(header->sectionSize(CatalogueModel::NameColumn), 82);
    QCOMPARE(header->sectionSize(CatalogueModel::ExtColumn), 38);
    QCOMPARE(header->sectionSize(CatalogueModel::PathColumn), 145);
    QCOMPARE(header->sectionSize(CatalogueModel::CommentColumn), commentWidth);
    if (kind == CatalogueKind::List)
        QCOMPARE(header->sectionSize(CatalogueModel::CodeNumColumn), 50);
    QVERIFY(win.grid->editTriggers() == QAbstractItemView::NoEditTriggers);
    QVERIFY(win.grid->verticalHeader()->isVisible());

    QCOMPARE(win.rowNames(), rows);
    // Opening makes the first row current.
    QCOMPARE(win.grid->currentIndex().row(), 0);
    // The row indicator stands at the current row.
    QCOMPARE(win.grid->model()->headerData(0, Qt::Vertical).toString(), u("\u25B6"));
    // Only list mode has a second row to move to, and only list mode has the code count column.
    if (rows.size() > 1) {
        // Moving to row 1 has to take the ▶ indicator off row 0 and put it on row 1.
        QVERIFY(win.go(rows[1]));
        QCOMPARE(win.grid->model()->headerData(0, Qt::Vertical).toString(), QString());
        QCOMPARE(win.grid->model()->headerData(1, Qt::Vertical).toString(), u("\u25B6"));
        // The list's number of codes.
        QCOMPARE(win.grid->model()->index(0, CatalogueModel::CodeNumColumn).data().toString(),
                 u("4"));
    }
    QCOMPARE(win.status(1), panel1);
    QCOMPARE(win.status(2), panel2);
    QCOMPARE(child<QLabel>(&win.w, "StatusPanel1")->width(), 150);

    // The mode menu exists only in list mode; the return item stays hidden until the code view is
    // opened.
    QCOMPARE(win.action("MMode")->isVisible(), kind == CatalogueKind::List);
    for (const char* visible : {"MInfo", "MService", "MHelp", "MExit"})
        QVERIFY2(win.action(visible)->isVisible(), visible);
    QVERIFY(!win.action("MReturn")->isVisible());
    QVERIFY(!child<QWidget>(&win.w, "Panel1")->isVisible());
    QVERIFY(win.grid->isVisible());
    // Replace is checked by default, matching "Режим: Заменить" in panel 1.
    QVERIFY(win.action("MMr")->isChecked());
    // Just showing the window must ask nothing of the host.
    QVERIFY(c.host.calls.isEmpty());
}

void TestCatalogueWindow::everyShowingStartsAfresh()
{
    Catalogue c;
    Window win(c, CatalogueKind::List);
    // Choosing Exclude updates the check marks, panel 1 and LoadMode together; the test then opens
    // the code view so it can check that a later showing closes it.
    win.action("MMe")->trigger();
    QVERIFY(win.action("MMe")->isChecked());
    QVERIFY(!win.action("MMr")->isChecked());
    QCOMPARE(win.status(1), u("Режим: Исключить"));
    QCOMPARE(win.w.LoadMode, ListOperation::Exclude);
    win.action("MSView")->trigger();
    QVERIFY(child<QWidget>(&win.w, "Panel1")->isVisible());
    win.w.close();

    // A row added meanwhile is listed at the next showing.
    c.addList(u("новый"), u("n"), u("('C')"), QString());
    win.w.show();
    // A new showing resets the mode to Replace, returns to the grid and reads the rows again,
    // which is why the count is now 3.
    QCOMPARE(win.w.LoadMode, ListOperation::Replace);
    QVERIFY(win.action("MMr")->isChecked());
    QCOMPARE(win.status(1), u("Режим: Заменить"));
    QCOMPARE(win.status(2), u("Количество списков: 3"));
    QVERIFY(!child<QWidget>(&win.w, "Panel1")->isVisible());
    QVERIFY(win.grid->isVisible());
    QVERIFY(win.action("MInfo")->isVisible());
    QVERIFY(!win.action("MReturn")->isVisible());

    // The same window in report mode, and back.
    win.w.close();
    // Switching the kind between close and show changes KindWord, the mode menu and the column
    // count (5 for reports, 6 for lists).
    win.w.setCatalogue(u("OKVED"), CatalogueKind::Report);
    win.w.show();
    QVERIFY(!win.action("MMode")->isVisible());
    QCOMPARE(win.w.KindWord, u("Отчет"));
    QCOMPARE(win.grid->model()->columnCount(), 5);
    win.w.close();
    win.w.setCatalogue(u("OKVED"), CatalogueKind::List);
    win.w.show();
    QVERIFY(win.action("MMode")->isVisible());
    QCOMPARE(win.w.KindWord, u("Список"));
    QCOMPARE(win.grid->model()->columnCount(), 6);
}

void TestCatalogueWindow::openingLoadsTheList_data()
{
    QTest::addColumn<QStringList>("working");
    QTest::addColumn<QStringList>("workingMarked");
    QTest::addColumn<QString>("mode"); // the item of "Режим"
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("enter"); // Enter, else a double click
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<bool>("emptyResult");

    // Зерно: {A 01.2, B 05.1, C, A 02*}; уголь: {B 05.1}; новый: {C}.
    const QStringList w = codes({"A 01.1", "A 01.2", "B 05.1"});
    const QStringList wm = codes({"A 01.1", "A 01.2"});
    QTest::newRow("replace by Enter")
        << w << wm << u("MMr") << u("Зерно") << true << codes({"A 01.2", "A 02", "B 05.1", "C"})
        << codes({"A 02"}) << false;
    QTest::newRow("union by a double click") << w << wm << u("MMi") << u("Зерно") << false
                                             << codes({"A 01.1", "A 01.2", "A 02", "B 05.1", "C"})
                                             << codes({"A 01.1", "A 01.2", "A 02"}) << false;
    QTest::newRow("intersect") << w << wm << u("MMc") << u("Зерно") << true
                               << codes({"A 01.2", "B 05.1"}) << codes({"A 01.2"}) << false;
    QTest::newRow("exclude") << w << wm << u("MMe") << u("Зерно") << false << codes({"A 01.1"})
                             << codes({"A 01.1"}) << false;
    // Intersecting with новый {C} leaves nothing, so the working list comes back unchanged and a
    // message says so.
    QTest::newRow("intersect to nothing")
        << w << wm << u("MMc") << u("новый") << true << w << wm << true;
    // Excluding уголь {B 05.1} from a list holding only B 05.1 also leaves nothing and is restored
    // the same way.
    QTest::newRow("exclude to nothing")
        << codes({"B 05.1"}) << codes({"B 05.1"}) << u("MMe") << u("уголь") << false
        << codes({"B 05.1"}) << codes({"B 05.1"}) << true;
}

void TestCatalogueWindow::openingLoadsTheList()
{
    QFETCH(QStringList, working);
    QFETCH(QStringList, workingMarked);
    QFETCH(QString, mode);
    QFETCH(QString, row);
    QFETCH(bool, enter);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);
    QFETCH(bool, emptyResult);

    Catalogue c;
    // новый is added only for the intersect-to-nothing row.
    c.addList(u("новый"), u("n"), u("('C')"), QString());
    showList(c.f, working, workingMarked);
    c.f.session.list.CaptureCodeSets();
    // Host calls made while the working list is set up are cleared, so only calls made by the
    // window are compared.
    c.host.calls.clear();

    Window win(c, CatalogueKind::List);
    // The mode is chosen before the row is opened; opening uses whichever mode is checked at that
    // moment.
    win.action(qPrintable(mode))->trigger();
    QVERIFY(win.go(row));
    // Enter on the grid, or a double click on the centre of the current cell.
    if (enter)
        QTest::keyClick(win.grid, Qt::Key_Return);
    else
        QTest::mouseDClick(win.grid->viewport(), Qt::LeftButton, {},
                           win.grid->visualRect(win.grid->currentIndex()).center());

    // Opening a list closes the window as accepted; the main window is told "list reopened", and
    // the session host gets ShowCurrentCode and then RefreshNamesPanel, in that order.
    QVERIFY(!win.w.isVisible());
    QCOMPARE(win.w.result(), int(QDialog::Accepted));
    QCOMPARE(c.host.calls, QStringList{u("list reopened")});
    QCOMPARE(c.f.host.calls, (QStringList{u("ShowCurrentCode"), u("RefreshNamesPanel")}));
    QCOMPARE(c.f.codes(), listed);
    QCOMPARE(c.f.markedCodes(), marked);
    CHECK_MARKS(c.f);
    // Only the rows whose result is empty expect the message, and nothing else is prompted.
    QCOMPARE(c.f.host.prompts.log,
             emptyResult
                 ? QStringList{u("message: Результирующий список пуст.\r\nБудет восстановлен "
                                 "текущий")}
                 : QStringList());
    // ListUnmarked and ListMarked hold the two sets as read from the opened row's file.
    const ListFileSets sets = ReadListFile(c.file(row + u(".lst")), u("OKVED"));
    QCOMPARE(win.w.ListUnmarked, sets.unmarked);
    QCOMPARE(win.w.ListMarked, sets.marked);
}

void TestCatalogueWindow::listWithoutCodesIsNotLoaded_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the new content of the file of the row "уголь"
    QTest::addColumn<QString>("command");  // an item of "Режим" then Enter, or "MSView"
    QTest::addColumn<QString>("message");  // %1 stands for the file

    const QString notLoaded = u("\r\nСписок не загружен");
    // The Unselect set is missing its closing parenthesis, so the file does not parse as a list of
    // codes.
    QTest::newRow("damaged")
        << QByteArray("[List]\r\nBase=OKVED\r\nUnselect=('B 05.1'\r\nSelect=\r\n") << u("MMr")
        << u("Файл %1 поврежден: в нем нет правильного списка кодов.") + notLoaded;
    // A registered file saved over from another classifier: in no mode is it taken for a list
    // without codes.
    const QByteArray other("[List]\r\nBase=OKPD\r\nUnselect=('B 05.1','C')\r\nSelect=\r\n");
    // The same message is expected for all four load modes and for the code view.
    const QString otherMessage =
        u("Список в файле %1 относится к другому классификатору «ОКПД».") + notLoaded;
    for (const char* command : {"MMr", "MMi", "MMc", "MMe", "MSView"})
        QTest::addRow("another classifier, %s", command)
            << other << QString::fromLatin1(command) << otherMessage;
    // With no Base line the file names no classifier.
    QTest::newRow("no classifier named, replace")
        << QByteArray("[List]\r\nUnselect=('B 05.1')\r\n") << u("MMr")
        << u("В файле %1 не указан классификатор.") + notLoaded;
    // Here Base names "XYZ", and the expected message is the same as when Base is missing.
    QTest::newRow("no classifier named, view")
        << QByteArray("[List]\r\nBase=XYZ\r\nUnselect=('B 05.1')\r\n") << u("MSView")
        << u("В файле %1 не указан классификатор.") + notLoaded;
    // The file has a Base line but no code sets, so there are no codes; this row uses Intersect
    // mode.
    QTest::newRow("no codes, intersect") << QByteArray("[List]\r\nBase=OKVED\r\n") << u("MMc")
                                         << u("В файле %1 нет ни одного кода.") + notLoaded;
}

void TestCatalogueWindow::listWithoutCodesIsNotLoaded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, command);
    QFETCH(QString, message);

    Catalogue c;
    TemporaryCurrentDir cwd; // the error log lands there
    // The file is overwritten after its row was written in Catalogue(), so the row keeps its
    // original counts.
    QVERIFY(writeBytes(c.file(u("уголь.lst")), bytes));
    showList(c.f, codes({"A", "C"}), codes({"C"}));
    c.f.session.list.CaptureCodeSets();
    c.host.calls.clear();

    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("уголь")));
    // A mode item only selects the mode, so Enter is still needed to open the row; MSView opens
    // the view straight away.
    win.action(qPrintable(command))->trigger();
    if (command != u("MSView"))
        QTest::keyClick(win.grid, Qt::Key_Return);
    // %1 is replaced by the full path of уголь.lst, and the message is logged as an error.
    QCOMPARE(c.f.host.prompts.log, QStringList{u("error: ") + message.arg(c.file(u("уголь.lst")))});
    // The window stays open on its row, the grid shown; the working list is as it was.
    QVERIFY(win.w.isVisible());
    QVERIFY(win.grid->isVisible());
    QVERIFY(!child<QWidget>(&win.w, "Panel1")->isVisible());
    QCOMPARE(win.currentName(), u("уголь"));
    QVERIFY(c.host.calls.isEmpty());
    QVERIFY(c.f.host.calls.isEmpty());
    QCOMPARE(c.f.codes(), codes({"A", "C"}));
    QCOMPARE(c.f.markedCodes(), codes({"C"}));
}

void TestCatalogueWindow::viewShowsTheCodes()
{
    Catalogue c;
    Window win(c, CatalogueKind::List);
    // The window is widened before the view opens; the check further down expects each column to
    // be a fifth of whatever width the viewport ends up with.
    win.w.resize(700, 300);
    auto* panel = child<QWidget>(&win.w, "Panel1");
    auto* codesView = child<QListView>(&win.w, "ListBox1");
    auto* bar = child<QStatusBar>(&win.w, "StatusBar1");
    QVERIFY(win.go(u("Зерно")));
    win.action("MSView")->trigger();

    QVERIFY(panel->isVisible());
    QVERIFY(!win.grid->isVisible());
    QVERIFY(!bar->isVisible());
    // While codes are shown only Return and Help stay visible, and the status bar is hidden as
    // well.
    for (const char* hidden : {"MInfo", "MMode", "MService", "MExit"})
        QVERIFY2(!win.action(hidden)->isVisible(), hidden);
    QVERIFY(win.action("MReturn")->isVisible());
    QVERIFY(win.action("MHelp")->isVisible());
    // Unmarked codes first, then the marked ones, each in the order of its set.
    QCOMPARE(win.w.codeModel()->stringList(), codes({"A 01.2", "B 05.1", "C", "A 02"}));
    // Five columns across, the codes flowing down a column and on into the next.
    QCOMPARE(codesView->flow(), QListView::TopToBottom);
    QVERIFY(codesView->isWrapping());
    // Integer division: a 600-pixel viewport would give a grid cell 120 wide.
    QCOMPARE(codesView->gridSize().width(), codesView->viewport()->width() / 5);
    QVERIFY(c.host.calls.isEmpty());
    QVERIFY(c.f.host.prompts.log.isEmpty());

    win.action("MReturn")->trigger();
    QVERIFY(!panel->isVisible());
    QVERIFY(win.grid->isVisible());
    QVERIFY(bar->isVisible());
    QVERIFY(win.action("MMode")->isVisible());
    QVERIFY(!win.action("MReturn")->isVisible());
    // Returning hands keyboard focus back to the grid, so that Enter works again at once.
    QCOMPARE(win.w.focusWidget(), win.grid);
}

void TestCatalogueWindow::largeListViewedAtOnce()
{
    Catalogue c;
    // From the checks below, longSet numbers its codes with five digits, U00000 to U59999 here and
    // M00000 to M39999 next.
    const QString unmarked = longSet(60000, u("U"));
    const QString marked = longSet(40000, u("M"));
    c.addList(u("большой"), u("100 000 кодов"), unmarked, marked);
    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("большой")));
    win.action("MSView")->trigger();
    QAbstractItemModel* model = child<QListView>(&win.w, "ListBox1")->model();
    // All 60000 + 40000 = 100000 codes are in the view's model, unmarked first.
    QCOMPARE(model->rowCount(), 100000);
    QCOMPARE(model->index(0, 0).data().toString(), u("U00000"));
    QCOMPARE(model->index(59999, 0).data().toString(), u("U59999"));
    QCOMPARE(model->index(60000, 0).data().toString(), u("M00000"));
    QCOMPARE(model->index(99999, 0).data().toString(), u("M39999"));
    // The grid shows the list's number of codes.
    win.action("MReturn")->trigger();
    QVERIFY(win.go(u("большой")));
    QCOMPARE(win.grid->model()
                 ->index(win.grid->currentIndex().row(), CatalogueModel::CodeNumColumn)
                 .data()
                 .toString(),
             u("100000"));
}

void TestCatalogueWindow::infoShowsTheRow()
{
    Catalogue c;
    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("Зерно")));
    win.action("MInfo")->trigger();
    // One message: folder, file name, date and time separated by three spaces, then total and
    // marked counts (4 and 1) and the comment, with CRLF between lines.
    QCOMPARE(c.f.host.prompts.log, QStringList{u("message: ") + c.lists +
                                               u("   Зерно.lst   05.03.2024   9:07:03   \r\n"
                                                 " Кодов      всего:   4\r\n"
                                                 "       отмеченных:   1\r\n"
                                                 "Комментарий:   зерновые")});
}

void TestCatalogueWindow::copyAndMoveRefreshTheRows()
{
    Catalogue c;
    Window win(c, CatalogueKind::List);
    const QString other = c.f.dir.filePath(u("other"));
    // Returns a watch that handles the next FileCopyDialog: it records the caption, chooses the
    // folder "other" in the tree and presses OK; a dialog still open afterwards is rejected so
    // that trigger can return.
    const auto driveCopyDialog = [&](QString* caption) {
        return whenModal<FileCopyDialog>([=](FileCopyDialog* dialog) {
            *caption = dialog->windowTitle();
            auto* tree = child<QTreeView>(dialog, "DirectoryListBox1");
            tree->setCurrentIndex(qobject_cast<QFileSystemModel*>(tree->model())->index(other));
            QTest::mouseClick(child<QPushButton>(dialog, "FC_OK"), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject();
        });
    };

    QString caption;
    QVERIFY(win.go(u("уголь")));
    {
        // The watch lives only for this block, so it cannot catch the dialog opened by the move
        // below.
        const ModalWatch copy = driveCopyDialog(&caption);
        win.action("MSCopy")->trigger();
    }
    QCOMPARE(caption, u("Копирование файла"));
    // A copy adds a row for the new folder and keeps the original; the database lists them in this
    // order.
    QCOMPARE(c.names(),
             (QStringList{c.lists + u("|Зерно"), c.lists + u("|уголь"), other + u("|уголь")}));
    QCOMPARE(win.rowNames(), (QStringList{u("Зерно"), u("уголь"), u("уголь")}));
    QCOMPARE(win.status(2), u("Количество списков: 3"));
    // After the rows are read again, the current row is the first one.
    QCOMPARE(win.grid->currentIndex().row(), 0);
    QVERIFY(QFile::exists(c.file(u("уголь.lst"))));
    QVERIFY(QFile::exists(other + u("/уголь.lst")));

    QVERIFY(win.go(u("Зерно")));
    {
        const ModalWatch move = driveCopyDialog(&caption);
        win.action("MSMove")->trigger();
    }
    QCOMPARE(caption, u("Перемещение файла"));
    // A move changes the row's Path instead of adding a row, so there are still three rows.
    QCOMPARE(c.names(),
             (QStringList{other + u("|Зерно"), c.lists + u("|уголь"), other + u("|уголь")}));
    QVERIFY(!QFile::exists(c.file(u("Зерно.lst"))));
    // The moved file keeps its marked set.
    QCOMPARE(ReadListFile(other + u("/Зерно.lst"), u("OKVED")).marked, u("('A 02')"));
    QCOMPARE(win.status(2), u("Количество списков: 3"));
    QVERIFY(c.f.host.prompts.log.isEmpty());
    QVERIFY(c.host.calls.isEmpty());
}

void TestCatalogueWindow::replacingAFileAsks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("yes");
    for (const char* command : {"MSCopy", "MSMove"}) {
        QTest::addRow("%s, Yes", command) << QString::fromLatin1(command) << true;
        QTest::addRow("%s, No", command) << QString::fromLatin1(command) << false;
    }
}

// A copy or move onto a file of the same name (here a registered list of its own) asks first. Yes
// replaces the file, and the folder's one row then describes the copied list; No changes nothing
// and leaves the dialog open for another folder.
void TestCatalogueWindow::replacingAFileAsks()
{
    QFETCH(QString, command);
    QFETCH(bool, yes);

    Catalogue c;
    const QString other = c.f.dir.filePath(u("other"));
    const QString target = other + u("/уголь.lst");
    // The target already holds a different list, with a row whose comment and counts (3 and 1)
    // differ from the source's, so a replacement shows in every field checked.
    QVERIFY(WriteListFile(target, u("OKVED"), u("чужой уголь"), u("('A','C')"), u("('B')")));
    CatalogueRow there;
    there.Keyword = u("OKVED");
    there.Name = u("уголь");
    there.Ext = u("lst");
    there.Path = other;
    there.CreateDate = u("01.01.2020");
    there.Comment = u("другой уголь");
    there.CodeNum = 3;
    there.SelCodeNum = 1;
    there.Type = u("List");
    insertCatalogueRow(c.f.session.catalogDb, there);
    const QByteArray before = readBytes(target);
    const QByteArray source = readBytes(c.file(u("уголь.lst")));

    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("уголь")));
    // The single scripted answer is given to the "replace?" question.
    c.f.host.prompts.answers = {yes ? Prompter::Answer::Yes : Prompter::Answer::No};
    bool stayedOpen = false;
    const ModalWatch copy = whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        // chooseFolder sets the folder directly instead of going through the tree.
        dialog->chooseFolder(other);
        QTest::mouseClick(child<QPushButton>(dialog, "FC_OK"), Qt::LeftButton);
        // Read before any reject: No must leave the dialog open so another folder can be chosen.
        stayedOpen = dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    });
    win.action(qPrintable(command))->trigger();

    QCOMPARE(c.f.host.prompts.log,
             QStringList{u("question: Файл ") + target + u(" уже есть. Заменить?")});
    QCOMPARE(stayedOpen, !yes);
    const bool move = command == u("MSMove");
    // Yes puts the source's bytes at the target; No leaves the target's bytes as they were.
    QCOMPARE(readBytes(target), yes ? source : before);
    // The source file is gone only after a move that was confirmed.
    QCOMPARE(QFile::exists(c.file(u("уголь.lst"))), !(yes && move));
    std::vector<CatalogueRow> rows;
    for (const CatalogueRow& r :
         catalogueListing(c.f.session.catalogDb, u("OKVED"), CatalogueKind::List)) {
        if (r.Name == u("уголь"))
            rows.push_back(r);
    }
    if (!yes) {
        // With No there are still two уголь rows, and the second is the one inserted above,
        // unchanged.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].Comment, u("другой уголь"));
        QCOMPARE(rows[1].CodeNum, 3);
        return;
    }
    // One row for the file in the folder, describing the list now there.
    QCOMPARE(rows.size(), size_t(move ? 1 : 2));
    const CatalogueRow& now = rows.back();
    QCOMPARE(now.Path, other);
    QCOMPARE(now.Comment, u("уголь"));
    QCOMPARE(now.CodeNum, 1);
    QCOMPARE(now.SelCodeNum, 0);
    // A moved row keeps its creation date; a copied row gets the date catalogueDate() returns.
    QCOMPARE(now.CreateDate, move ? u("05.03.2024") : catalogueDate());
}

// Rows whose name leads out of their folder are not listed, so that no command reaches a file
// through them; the error log names them.
void TestCatalogueWindow::rowsLeavingTheirFolderAreLeftOut()
{
    Catalogue c;
    TemporaryCurrentDir cwd; // the error log lands there
    // A list file one level above the lists folder, which the rows below try to reach.
    const QString victim = c.f.dir.filePath(u("victim"));
    QVERIFY(writeBytes(victim, "[List]\r\nBase=OKVED\r\nUnselect=('C')\r\n"));
    // Five rows whose name or extension leads out of the folder or names the folder itself; none
    // of them may appear in the grid.
    c.add(u("OKVED"), u("../victim"), QString(), u("List"), u("наверх"));
    c.add(u("OKVED"), u("..\\victim"), u("lst"), u("List"), u("наверх"));
    c.add(u("OKVED"), u("x"), u("lst/../../victim"), u("List"), u("наверх"));
    c.add(u("OKVED"), u(".."), QString(), u("List"), u("папка выше"));
    c.add(u("OKVED"), QString(), QString(), u("List"), u("сама папка"));
    Window win(c, CatalogueKind::List);
    QCOMPARE(win.rowNames(), (QStringList{u("Зерно"), u("уголь")}));
    QCOMPARE(win.status(2), u("Количество списков: 2"));
    // Every showing lists the rows anew, and leaves them out again.
    c.f.host.prompts.answers = {Prompter::Answer::Yes};
    QVERIFY(win.go(u("уголь")));
    win.action("MSDel")->trigger();
    QCOMPARE(win.rowNames(), QStringList{u("Зерно")});
    QVERIFY(QFile::exists(victim));
    // Error.log is written in the temporary current directory.
    const QString log = QString::fromUtf8(readBytes(u("Error.log")));
    QVERIFY2(log.contains(u("name \"../victim\"")), qPrintable(log));
    QVERIFY(log.contains(u("extension \"lst/../../victim\"")));
    QVERIFY(log.contains(u("names no file of its folder")));
}

void TestCatalogueWindow::notAFile_data()
{
    QTest::addColumn<QString>("kind"); // "folder", "pipe" or "device"
    QTest::addColumn<QString>("command");
    // Three kinds times four commands give twelve rows.
    for (const char* kind : {"folder", "pipe", "device"}) {
        for (const char* command : {"Enter", "MSView", "MSCopy", "MSMove"})
            QTest::addRow("%s, %s", kind, command)
                << QString::fromLatin1(kind) << QString::fromLatin1(command);
    }
}

// A row whose path is there but is no file is not taken for a file deleted by hand: it says so,
// opens nothing, and the row stays.
void TestCatalogueWindow::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);

    Catalogue c;
    QString path = c.file(u("странный.lst"));
    if (kind == u("folder")) {
        QVERIFY(QDir(c.lists).mkdir(u("странный.lst")));
        c.add(u("OKVED"), u("странный"), u("lst"), u("List"), u("папка"));
    } else if (kind == u("pipe")) {
        // mkfifo creates a named pipe at the path with owner-only read and write.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        c.add(u("OKVED"), u("странный"), u("lst"), u("List"), u("канал"));
    } else {
        // The device row points at /dev/null with no extension, so its path is "/dev/null" and the
        // expected message uses it.
        path = u("/dev/null");
        CatalogueRow r;
        r.Keyword = u("OKVED");
        r.Name = u("null");
        r.Path = u("/dev");
        r.Type = u("List");
        insertCatalogueRow(c.f.session.catalogDb, r);
    }
    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(kind == u("device") ? u("null") : u("странный")));
    bool dialogShown = false;
    // The 300 and false are passed because the dialog is expected never to appear.
    const ModalWatch copy = whenModal<FileCopyDialog>(
        [&](FileCopyDialog* dialog) {
            dialogShown = true;
            dialog->reject();
        },
        300, false);
    if (command == u("Enter"))
        QTest::keyClick(win.grid, Qt::Key_Return);
    else
        win.action(qPrintable(command))->trigger();
    // Copy and move are the commands that would open FileCopyDialog, so only they wait 350 ms,
    // longer than the watch's 300, before the checks.
    QTest::qWait(command == u("MSCopy") || command == u("MSMove") ? 350 : 0);

    QCOMPARE(c.f.host.prompts.log, QStringList{u("error: Это не файл списка: ") + path});
    QVERIFY(!dialogShown);
    QVERIFY(c.host.calls.isEmpty());
    QVERIFY(win.w.isVisible());
    QVERIFY(win.grid->isVisible());
    // Зерно, уголь and the odd row are all still listed, and whatever was at the path is still
    // there.
    QCOMPARE(win.rowNames().size(), 3);
    QVERIFY(QFileInfo::exists(path));
}

// "Удалить" removes the row, but never a file that lies outside the row's folder.
void TestCatalogueWindow::deleteKeepsWhatLiesOutside()
{
    Catalogue c;
    const QString victim = c.f.dir.filePath(u("victim"));
    QVERIFY(writeBytes(victim, "[List]\r\nBase=OKVED\r\nUnselect=('C')\r\n"));
    const QString file = c.file(u("уголь.lst"));
    // уголь.lst is replaced by a symbolic link to the file outside the folder.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::link(victim, file));
    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("уголь")));
    c.f.host.prompts.answers = {Prompter::Answer::Yes};
    win.action("MSDel")->trigger();
    // The delete question is asked first; the refusal to delete the file through the link follows
    // as an error.
    QCOMPARE(c.f.host.prompts.log,
             (QStringList{u("question: Удалить файл ") + file + u(" ?"),
                          u("error: ") + outsideFolderMessage(file, c.lists)}));
    // Checks the message wording on plain paths: the file's path, then the folder's, on the first
    // line.
    QCOMPARE(outsideFolderMessage(u("/a/b.lst"), u("/a")),
             u("Файл /a/b.lst находится вне папки /a.\r\nТакой файл программа не заменяет и не "
               "удаляет."));
    QVERIFY(QFile::exists(victim));
    QVERIFY(QFileInfo(file).isSymLink());
    // The row is removed even though the file is kept.
    QCOMPARE(win.rowNames(), QStringList{u("Зерно")});
}

void TestCatalogueWindow::deleteAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestCatalogueWindow::deleteAsks()
{
    QFETCH(bool, yes);
    Catalogue c;
    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("уголь")));
    // Yes removes both the file and the row; No keeps both.
    c.f.host.prompts.answers = {yes ? Prompter::Answer::Yes : Prompter::Answer::No};
    win.action("MSDel")->trigger();
    const QString file = c.file(u("уголь.lst"));
    QCOMPARE(c.f.host.prompts.log, QStringList{u("question: Удалить файл ") + file + u(" ?")});
    QCOMPARE(QFile::exists(file), !yes);
    QCOMPARE(win.rowNames(), yes ? codes({"Зерно"}) : codes({"Зерно", "уголь"}));
    QCOMPARE(c.names().size(), yes ? 1 : 2);
    QCOMPARE(win.status(2), yes ? u("Количество списков: 1") : u("Количество списков: 2"));
    // The report and the other classifier's list are not touched.
    QCOMPARE(c.names(CatalogueKind::Report).size(), 1);
}

void TestCatalogueWindow::missingFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("yes");

    for (const char* command : {"Enter", "MSView", "MSCopy", "MSMove"}) {
        QTest::addRow("%s, Yes", command) << QString::fromLatin1(command) << true;
        QTest::addRow("%s, No", command) << QString::fromLatin1(command) << false;
    }
}

void TestCatalogueWindow::missingFile()
{
    QFETCH(QString, command);
    QFETCH(bool, yes);

    Catalogue c;
    // Only the file is removed; its row stays in the catalogue.
    QVERIFY(QFile::remove(c.file(u("уголь.lst"))));
    Window win(c, CatalogueKind::List);
    QVERIFY(win.go(u("уголь")));
    c.f.host.prompts.answers = {yes ? Prompter::Answer::Yes : Prompter::Answer::No};
    bool dialogShown = false;
    const ModalWatch copy = whenModal<FileCopyDialog>(
        [&](FileCopyDialog* dialog) {
            dialogShown = true;
            dialog->reject();
        },
        300, false);
    if (command == u("Enter"))
        QTest::keyClick(win.grid, Qt::Key_Return);
    else
        win.action(qPrintable(command))->trigger();
    QTest::qWait(command.startsWith(u("MSCopy")) || command.startsWith(u("MSMove")) ? 350 : 0);

    // Every command asks the same single question, whether to drop the row whose file was deleted
    // by hand; Yes drops it.
    QCOMPARE(c.f.host.prompts.log,
             QStringList{u("error question: Список был удален с диска вручную.\r\nУдалить его из "
                           "каталога?")});
    QVERIFY(!dialogShown);
    QVERIFY(c.host.calls.isEmpty());
    QVERIFY(win.w.isVisible());
    QVERIFY(win.grid->isVisible());
    QCOMPARE(win.rowNames(), yes ? codes({"Зерно"}) : codes({"Зерно", "уголь"}));
    QCOMPARE(win.status(2), yes ? u("Количество списков: 1") : u("Количество списков: 2"));
}

void TestCatalogueWindow::find_data()
{
    QTest::addColumn<CatalogueKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: not found
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("prompts");

    const QString listCaption = u("Поиск списка");
    // The match ignores case, so УГОЛЬ finds уголь.
    QTest::newRow("other capitals") << CatalogueKind::List << u("УГОЛЬ") << u("уголь")
                                    << listCaption << u("Список:") << QStringList();
    QTest::newRow("small letters") << CatalogueKind::List << u("зерно") << u("Зерно") << listCaption
                                   << u("Список:") << QStringList();
    // "уголь.lst" finds nothing, which shows that the match is made against Name without its
    // extension.
    QTest::newRow("not found") << CatalogueKind::List << u("уголь.lst") << QString() << listCaption
                               << u("Список:")
                               << QStringList{u("beep"), u("message: Список не найден")};
    // The OKPD row is not in the OKVED listing, so it cannot be found.
    QTest::newRow("another classifier's list is not there")
        << CatalogueKind::List << u("чужой") << QString() << listCaption << u("Список:")
        << QStringList{u("beep"), u("message: Список не найден")};
    QTest::newRow("report") << CatalogueKind::Report << u("ОТЧЕТ") << u("отчет")
                            << u("Поиск отчета") << u("Отчет:") << QStringList();
    // In report mode a list's name is not found.
    QTest::newRow("report not found")
        << CatalogueKind::Report << u("Зерно") << QString() << u("Поиск отчета") << u("Отчет:")
        << QStringList{u("beep"), u("message: Отчет не найден")};
}

void TestCatalogueWindow::find()
{
    QFETCH(CatalogueKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QStringList, prompts);

    Catalogue c;
    // A second report gives report mode two rows, so the search starts at a row other than отчет.
    c.add(u("OKVED"), u("второй"), u("rtf"), u("Report"), QString());
    Window win(c, kind);
    // The search starts from the last row; a failed search must leave the current row there.
    const QString before = win.rowNames().constLast();
    QVERIFY(win.go(before));
    QString shownCaption;
    QString shownLabel;
    const ModalWatch search = whenModal<CodeSearchDialog>([&](CodeSearchDialog* dialog) {
        shownCaption = dialog->windowTitle();
        shownLabel = child<QLabel>(dialog, "Label1")->text();
        auto* edit = child<QLineEdit>(dialog, "Edit1");
        // The text is typed one character at a time as key events carrying that character.
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // Return submits the search; a dialog that is still open afterwards is rejected so that
        // trigger returns.
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    win.action("MSFind")->trigger();
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownLabel, label);
    QCOMPARE(win.currentName(), found.isEmpty() ? before : found);
    QCOMPARE(c.f.host.prompts.log, prompts);
}

void TestCatalogueWindow::reportRowsGoToTheMainWindow()
{
    Catalogue c;
    const QString report = c.file(u("отчет.rtf"));
    {
        Window win(c, CatalogueKind::Report);
        // Enter on a report row closes the window and asks the main window to open the report with
        // "hide"; MSView below asks for "keep".
        QTest::keyClick(win.grid, Qt::Key_Return);
        QVERIFY(!win.w.isVisible());
        QCOMPARE(c.host.calls, QStringList{u("OpenReportView ") + report + u(" hide")});
    }
    c.host.calls.clear();
    {
        Window win(c, CatalogueKind::Report);
        win.action("MSView")->trigger();
        QVERIFY(!win.w.isVisible());
        QCOMPARE(c.host.calls, QStringList{u("OpenReportView ") + report + u(" keep")});
    }
    QVERIFY(c.f.host.prompts.log.isEmpty());
}

void TestCatalogueWindow::emptyCatalogueDoesNothing()
{
    Catalogue c;
    // Every row is deleted, so the grid is empty and has no current row.
    c.f.session.catalogDb.exec(u("DELETE FROM Catalogue"));
    Window win(c, CatalogueKind::List);
    QCOMPARE(win.status(2), u("Количество списков: 0"));
    bool searched = false;
    const ModalWatch search = whenModal<CodeSearchDialog>(
        [&](CodeSearchDialog* dialog) {
            searched = true;
            dialog->reject();
        },
        300, false);
    QTest::keyClick(win.grid, Qt::Key_Return);
    // A double click at the viewport's default position, on no row.
    QTest::mouseDClick(win.grid->viewport(), Qt::LeftButton);
    // Every row command is tried; none may prompt, search, call the host or close the window.
    for (const char* command : {"MInfo", "MSView", "MSCopy", "MSMove", "MSDel", "MSFind"})
        win.action(command)->trigger();
    QTest::qWait(350);
    QVERIFY(!searched);
    QVERIFY(win.w.isVisible());
    QVERIFY(win.grid->isVisible());
    QVERIFY(c.f.host.prompts.log.isEmpty());
    QVERIFY(c.host.calls.isEmpty());
}

void TestCatalogueWindow::helpOpensItsTopic()
{
    Catalogue c;
    const QString help = c.f.dir.filePath(u("help.html"));
    // The help file carries an element with id topic2, which is where the catalogue's help should
    // land.
    QVERIFY(writeBytes(help, "<html><body><p>Содержание</p><h2 id=\"topic2\">Каталог</h2>"
                             "</body></html>"));
    c.f.session.HelpPath = help;
    Window win(c, CatalogueKind::Report);
    win.action("MHelp")->trigger();
    HelpWindow* viewer = HelpWindow::instance(&win.w);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->currentFile(), help);
    // The catalogue window opens its help at the fragment topic2.
    QCOMPARE(viewer->browser()->source().fragment(), u("topic2"));
    QVERIFY(c.f.host.prompts.log.isEmpty());
    delete viewer;
}

QTEST_MAIN(TestCatalogueWindow)
#include "tst_cataloguewindow.moc"
