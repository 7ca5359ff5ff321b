// The code card in the running window: the hierarchy grid with its titles and the name viewer,
// the level-move commands' enabled state, the units of measure, and the names panel in both modes.

#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/descriptiongrid.h"
#include "card/hierarchygrid.h"
#include "card/namesmodel.h"
#include "card/namespanel.h"
#include "card/textviewer.h"
#include "classifier/connection.h"
#include "mainform.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QBrush>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <optional>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Each test builds its TestInstallation before a Window, and FullModeWindow declares `inst` ahead
// of `w` for the same order; `form` and `ok` come from StartedForm, and the constructor only makes
// the window active.
struct Window : StartedForm {
    Window() { showActive(); }
    WorkingList& list() { return form.session().list; }
    // Moves the list's current row to `code`, then has the form and the card follow it; the checks
    // on the hierarchy grid, the names panel and the viewers read them only after both calls.
    void go(const QString& code)
    {
        list().setCurrentRow(list().findCode(code));
        form.ShowCurrentCode();
        form.card()->FollowCurrentRow();
    }
    // The three columns of one hierarchy row as the tests compare them: level title, code, name,
    // e.g. {"Раздел", "A", …}; a row past the path reads as three empty strings.
    QStringList row(int r) const
    {
        const HierarchyGrid* g = form.card()->hierarchyGrid();
        return {g->text(r, 0), g->text(r, 1), g->text(r, 2)};
    }
    // Clicks the middle of a cell of the hierarchy grid.
    void clickCell(int r, int c)
    {
        // visualRect gives viewport coordinates, so the click goes to the viewport, not the grid;
        // the point lies 5 pixels in from the cell's left edge, at its vertical centre.
        HierarchyGrid* g = form.card()->hierarchyGrid();
        const QRect rect = g->visualRect(g->model()->index(r, c));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 5, rect.center().y()));
    }
};

} // namespace

// Each private slot runs as its own test; a slot ending in _data fills the rows that its
// same-named test reads back with QFETCH, once per row.
class CardPanelsTest : public QObject
{
    Q_OBJECT

  private slots:
    void quickModeCount_data();
    void quickModeCount();
    void pathAndTitlesFollowTheCurrentCode();
    void levelMovesEnabledByLevel();
    void nameViewerOpensFollowsAndCloses();
    void escClosesAViewer_data();
    void escClosesAViewer();
    void unitsOfMeasureForFullCommodityCodes();
    void namesPanelFullModeDeletesExactlyTwoLines();
    void namesPanelFullModeProgress();
    void namesPanelCurrentLineStaysRed();
    void titleColumnsShowTheirLongestTitle_data();
    void titleColumnsShowTheirLongestTitle();
};

void CardPanelsTest::quickModeCount_data()
{
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("expected");
    // In these rows the expected count is half the lines of room, rounded, and never more than the
    // rows from the current one to the end: 200/10 gives 20 lines and 10 codes, but row 7 of 10
    // leaves only 3.
    QTest::newRow("room for 20 lines, third row from the end") << 200 << 10 << 7 << 10 << 3;
    QTest::newRow("room for 20 lines, long list") << 200 << 10 << 0 << 100 << 10;
    // 14/10 is 1.4 lines of room, less than two, so no code fits.
    QTest::newRow("shorter than two lines") << 14 << 10 << 0 << 100 << 0;
    QTest::newRow("two and a half lines round to two") << 25 << 10 << 0 << 100 << 1;
    QTest::newRow("three and a half lines round to four") << 35 << 10 << 0 << 100 << 2;
    // An empty list has no current row (-1) and gives 0.
    QTest::newRow("empty list") << 200 << 10 << -1 << 0 << 0;
}

// Calls quickNamesCount directly with the row's numbers; no window or installation is needed.
void CardPanelsTest::quickModeCount()
{
    QFETCH(int, clientHeight);
    QFETCH(int, lineHeight);
    QFETCH(int, current);
    QFETCH(int, rows);
    QFETCH(int, expected);
    QCOMPARE(quickNamesCount(clientHeight, lineHeight, current, rows), expected);
}

void CardPanelsTest::pathAndTitlesFollowTheCurrentCode()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    // The window opens on the first top code, A, so only the top row of the path is filled.
    QCOMPARE(w.row(0), (QStringList{u("Раздел"), u("A"), u("СЕЛЬСКОЕ ХОЗЯЙСТВО")}));
    QCOMPARE(w.row(1), (QStringList{QString(), QString(), QString()}));
    w.go(u("A"));
    // Two steps down from A reach A 01 and then A 01.1, and the path grows to three rows, one per
    // level.
    w.form.levelMoves().GoDown();
    w.form.levelMoves().GoDown();
    QCOMPARE(w.list().currentCode(), u("A 01.1"));
    QCOMPARE(w.row(0), (QStringList{u("Раздел"), u("A"), u("СЕЛЬСКОЕ ХОЗЯЙСТВО")}));
    QCOMPARE(w.row(1), (QStringList{u("Класс"), u("A 01"), u("Растениеводство")}));
    QCOMPARE(w.row(2), (QStringList{u("Подкласс"), u("A 01.1"), u("Выращивание зерновых")}));
    QCOMPARE(w.row(3), (QStringList{QString(), QString(), QString()}));
    // Up again: the level-2 row, and the rows below it are empty, titles included.
    w.form.levelMoves().GoUp();
    QCOMPARE(w.list().currentCode(), u("A 01"));
    QCOMPARE(w.row(1), (QStringList{u("Класс"), u("A 01"), u("Растениеводство")}));
    QCOMPARE(w.row(2), (QStringList{QString(), QString(), QString()}));
    // The grid shows the list's current row.
    QCOMPARE(w.form.listGrid()->currentIndex().row(), w.list().currentRow());
}

void CardPanelsTest::levelMovesEnabledByLevel()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    // The actions are fetched once and read again after the moves, so their enabled state has to
    // change on the same QAction objects.
    QAction* down = w.form.action(Cmd::LevelDown);
    QAction* up = w.form.action(Cmd::LevelUp);
    // On the top level: down is on, up is off.
    QVERIFY(down->isEnabled());
    QVERIFY(!up->isEnabled());
    w.go(u("B"));
    w.form.levelMoves().GoDown();
    w.form.levelMoves().GoDown();
    QCOMPARE(w.list().currentCode(), u("B 05.1"));
    // B 05.1 has nothing below it in this data, so down turns off while up turns on.
    QVERIFY(!down->isEnabled());
    QVERIFY(up->isEnabled());
}

void CardPanelsTest::nameViewerOpensFollowsAndCloses()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    w.go(u("A"));
    w.form.levelMoves().GoDown();
    // Viewer 0 shows the name of a path row; only a click in the name column (2) opens it.
    TextViewer* viewer = w.form.card()->viewer(0);
    // Titles and codes open nothing.
    w.clickCell(0, 0);
    w.clickCell(0, 1);
    QVERIFY(!viewer->isVisible());
    w.clickCell(0, 2);
    QVERIFY(viewer->isVisible());
    QVERIFY(w.form.card()->ViewerShown[0]);
    // The title joins the row's level title and code with two spaces.
    QCOMPARE(viewer->windowTitle(), u("Раздел  A"));
    QCOMPARE(viewer->viewerText(), u("СЕЛЬСКОЕ ХОЗЯЙСТВО"));
    // The grid stays where it is, also once an item view's delayed scroll to a clicked cell
    // would have run.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QCOMPARE(w.form.card()->hierarchyGrid()->columnViewportPosition(0), 0);
    // The viewer follows the current code (its own row).
    w.go(u("A 02"));
    // After the move to A 02 the open viewer shows the level-2 row, not the level-1 row it was
    // opened on.
    QCOMPARE(viewer->windowTitle(), u("Класс  A 02"));
    QCOMPARE(viewer->viewerText(), u("Лесоводство"));
    // Closed by the user: flag cleared, and it stays closed on the next move.
    viewer->close();
    QVERIFY(!viewer->isVisible());
    QVERIFY(!w.form.card()->ViewerShown[0]);
    w.go(u("A 01"));
    QVERIFY(!viewer->isVisible());
}

// Viewer 0 is opened through StringGrid1SelectCell(0); viewers 1 and 2 through
// StringGrid2SelectCell with 0 and 1.
void CardPanelsTest::escClosesAViewer_data()
{
    QTest::addColumn<int>("viewer");
    QTest::newRow("name") << 0;
    QTest::newRow("description") << 1;
    QTest::newRow("exclusions") << 2;
}

// Esc closes a viewer as the close box does, wherever in it the focus is; other keys do not.
void CardPanelsTest::escClosesAViewer()
{
    QFETCH(int, viewer);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    w.go(u("A"));
    CodeCard* card = w.form.card();
    if (viewer == 0)
        card->StringGrid1SelectCell(0);
    else
        card->StringGrid2SelectCell(viewer - 1);
    TextViewer* v = card->viewer(viewer);
    QVERIFY(v->isVisible());
    QVERIFY(card->ViewerShown[static_cast<size_t>(viewer)]);
    // The keys go to the viewer's child named Memo1, so Esc is checked from inside the text; A and
    // PageDown must leave the viewer open.
    auto* text = v->findChild<QWidget*>(u("Memo1"));
    QTest::keyClick(text, Qt::Key_A);
    QTest::keyClick(text, Qt::Key_PageDown);
    QVERIFY(v->isVisible());

    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!v->isVisible());
    QVERIFY(!card->ViewerShown[static_cast<size_t>(viewer)]);
    QTRY_VERIFY(w.form.listGridHasFocus());
    // Closed, it stays closed on the next move.
    w.go(u("B"));
    QVERIFY(!v->isVisible());
}

void CardPanelsTest::unitsOfMeasureForFullCommodityCodes()
{
    // A TNVD tree whose level-4 codes have ten digits; only 0101210000 gets a unit below.
    const std::vector<Row> rows = {
        {u("01"), 1, QString(), u("Живые животные"), {}},
        {u("0101"), 2, u("01"), u("Лошади"), {}},
        {u("010121"), 3, u("0101"), u("Чистопородные"), {}},
        {u("0101210000"), 4, u("010121"), u("Лошади чистопородные"), {}},
        {u("0101290000"), 4, u("010121"), u("Прочие"), {}},
    };
    TestInstallation inst(QStringLiteral("TNVD"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    {
        const Registry registry;
        Database db;
        // Opened at the classifier's registry Path with the database key and the page size set for
        // TNVD.
        db.open(registry.readString(classifierKey(QStringLiteral("TNVD")), QStringLiteral("Path")),
                Database::Mode::ReadWrite, databaseKey(registry),
                classifierPageSize(registry, QStringLiteral("TNVD")));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TNVD_UNIT(K_O_D TEXT, UNIT TEXT)"));
        db.exec(u("INSERT INTO TNVD_UNIT VALUES('0101210000', 'шт')"));
    }
    Window w;
    QVERIFY(w.ok);
    w.go(u("01"));
    // Three steps down from 01 go through 0101 and 010121 to 0101210000.
    for (int i = 0; i < 3; ++i)
        w.form.levelMoves().GoDown();
    QCOMPARE(w.list().currentCode(), u("0101210000"));
    QCOMPARE(w.form.statusText(2), u("Доп. ед. изм.: шт"));
    w.go(u("0101290000"));
    // The sibling 0101290000 has no unit row, and the level-3 code 010121 after GoUp has none
    // either, so status field 2 is cleared both times.
    QCOMPARE(w.form.statusText(2), QString());
    w.form.levelMoves().GoUp();
    QCOMPARE(w.form.statusText(2), QString());
}

void CardPanelsTest::namesPanelFullModeDeletesExactlyTwoLines()
{
    std::vector<Row> rows = smallOkved();
    // Thirty codes A 02.00 … A 02.29 under A 02, zero-padded to two digits: i = 5 gives "A 02.05"
    // and "name 5".
    for (int i = 0; i < 30; ++i)
        rows.push_back(Row{QStringLiteral("A 02.%1").arg(i, 2, 10, QLatin1Char('0')),
                           3,
                           u("A 02"),
                           QStringLiteral("name %1").arg(i),
                           {}});
    TestInstallation inst(QStringLiteral("OKVED"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    w.go(u("A"));
    w.form.levelMoves().GoDown();
    w.go(u("A 02"));
    w.form.levelMoves().GoDown();
    QCOMPARE(w.list().count(), 30);
    // Full mode is set both in the session and on the panel.
    w.form.session().QuickNames = false;
    w.form.card()->namesPanel()->setQuickMode(false);
    w.go(u("A 02.05"));
    w.form.RefreshNamesPanel();
    // Full mode leaves the list on its first row and shows every code.
    QCOMPARE(w.list().currentRow(), 0);
    NamesModel* names = w.form.card()->namesPanel()->namesModel();
    // Two lines per code, 30 × 2 = 60: the code at row 5 has its bullet line at 10 and its name at
    // 11.
    QCOMPARE(names->lineCount(), 60);
    QCOMPARE(names->lineText(10), u("  \u2022  A 02.05"));
    QCOMPARE(names->lineText(11), u("   name 5"));
    QCOMPARE(w.form.statusText(0), u("Кодов: 30"));

    w.list().setCurrentRow(5);
    w.form.listGrid()->setFocus();
    QVERIFY(w.form.listGridHasFocus());
    w.form.commands().DeleteCurrentCode();
    QCOMPARE(w.list().count(), 29);
    QCOMPARE(w.list().currentCode(), u("A 02.06"));
    QCOMPARE(names->lineCount(), 58);
    QCOMPARE(names->lineText(10), u("  \u2022  A 02.06"));
    QCOMPARE(names->lineText(9), u("   name 4"));
    QCOMPARE(w.form.statusText(0), u("Кодов: 29"));
    // The panel scrolled to the new current code.
    QCOMPARE(w.form.card()->namesPanel()->currentIndex().row(), 10);
}

namespace
{

// The window in full mode on the level below A 02, 30 codes.
struct FullModeWindow {
    // The same 30 codes as in the test above, built by a lambda run in place.
    std::vector<Row> rows = [] {
        std::vector<Row> r = smallOkved();
        for (int i = 0; i < 30; ++i)
            r.push_back(Row{QStringLiteral("A 02.%1").arg(i, 2, 10, QLatin1Char('0')),
                            3,
                            u("A 02"),
                            QStringLiteral("name %1").arg(i),
                            {}});
        return r;
    }();
    // `inst` is built from `rows`, so `rows` must stay declared above it.
    TestInstallation inst{QStringLiteral("OKVED"), rows};
    // Optional, so the window is built only in start(), after the installation is known to be
    // valid.
    std::optional<Window> w;

    bool start()
    {
        if (!inst.isValid())
            return false;
        w.emplace();
        w->go(u("A"));
        w->form.levelMoves().GoDown();
        w->go(u("A 02"));
        w->form.levelMoves().GoDown();
        w->form.session().QuickNames = false;
        w->form.card()->namesPanel()->setQuickMode(false);
        // False when the installation or the window failed, or when the level below A 02 does not
        // hold exactly the 30 codes.
        return w->ok && w->list().count() == 30;
    }
};

} // namespace

void CardPanelsTest::namesPanelFullModeProgress()
{
    FullModeWindow f;
    QVERIFY(f.start());
    // The progress bar after each code: (codes done + 1) * 100 / 30, then back to 0.
    auto* progress = child<QProgressBar>(&f.w->form, "ProgressBar1");
    QList<int> shown;
    const auto connection = QObject::connect(progress, &QProgressBar::valueChanged,
                                             [&shown](int value) { shown << value; });
    // The lambda writes to the local `shown` while the form in `f` lives longer, so the guard
    // disconnects it before `shown` is destroyed.
    const auto disconnect = qScopeGuard([connection] { QObject::disconnect(connection); });
    f.w->form.RefreshNamesPanel();
    QList<int> expected;
    // Integer division: done = 0 gives 100/30 = 3, done = 2 gives 300/30 = 10, done = 29 gives
    // 100; a final 0 follows.
    for (int done = 0; done < 30; ++done)
        expected << (done + 1) * 100 / 30;
    expected << 0;
    QCOMPARE(shown, expected);
}

void CardPanelsTest::namesPanelCurrentLineStaysRed()
{
    FullModeWindow f;
    QVERIFY(f.start());
    Window& w = *f.w;
    w.form.RefreshNamesPanel();
    // The current code's line has the caret and stays unselected, so it shows in red.
    w.list().setCurrentRow(5);
    w.form.ShowCurrentCode();
    w.form.card()->FollowCurrentRow();
    NamesPanel* panel = w.form.card()->namesPanel();
    const QModelIndex line = panel->currentIndex();
    // Row 5 is A 02.05, whose bullet line is 5 × 2 = 10.
    QCOMPARE(line.row(), 10);
    QCOMPARE(line.data().toString(), u("  \u2022  A 02.05"));
    QVERIFY(panel->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(line.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
}

void CardPanelsTest::titleColumnsShowTheirLongestTitle_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("hierarchy"); // else the description grid
    QTest::addColumn<QString>("title");
    QTest::newRow("ТН ВЭД РФ levels") << u("TNVDR") << u("01") << true << u("-- Подсубпозиция");
    QTest::newRow("ОКЗ levels") << u("OKZ") << u("1") << true << u("Укрупненная группа");
    QTest::newRow("ОКВЭД description")
        << u("OKVED") << u("A") << false << u("Описание группировки");
    QTest::newRow("ОКДП виды деятельности description")
        << u("OKDP_VD") << u("A") << false << u("Описание группировки");
    QTest::newRow("ОКОНХ description")
        << u("OKONX") << u("10000") << false << u("Описание группировки");
    QTest::newRow("ЕКПС description") << u("EKPS") << u("10") << false << u("Описание группировки");
}

void CardPanelsTest::titleColumnsShowTheirLongestTitle()
{
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(bool, hierarchy);
    QFETCH(QString, title);
    // An installation holding one level-1 code of the given table, enough to give the grid its
    // titles.
    TestInstallation inst(table, {{code, 1, QString(), u("Группировка"), {}}});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    // Both grids convert to CardGrid, whose column width and font metrics the check reads.
    CardGrid* grid = hierarchy ? static_cast<CardGrid*>(w.form.card()->hierarchyGrid())
                               : static_cast<CardGrid*>(w.form.card()->descriptionGrid());
    // The title is drawn 2 pixels in from the cell's edge: the column shows it whole.
    const auto fits = [&] {
        // `fits` measures with the grid's current font on each call, so after ApplyFont it
        // measures with the larger font.
        return grid->columnWidth(0) >= grid->fontMetrics().horizontalAdvance(title) + 2;
    };
    QVERIFY2(fits(), qPrintable(QString::number(grid->columnWidth(0))));
    // A larger font chosen for the lists widens the column with it.
    QFont large = grid->font();
    large.setPixelSize(22);
    w.form.card()->ApplyFont(large);
    QVERIFY2(fits(), qPrintable(QString::number(grid->columnWidth(0))));
}

// QTEST_MAIN builds the application and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(CardPanelsTest)
#include "tst_cardpanels.moc"
