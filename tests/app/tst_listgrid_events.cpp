// The list grid of the real main window, driven by key and mouse events: the events reach the
// level moves, marks and deletion, and the status bar and the code card follow.
#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/hierarchygrid.h"
#include "card/namespanel.h"
#include "classifier/classifiers.h"
#include "classifier/statements.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "worklist/codeset.h"
#include "worklist/listgrid.h"

#include <QFile>
#include <QHeaderView>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace ravk;
using namespace ravk::test;

class TestListGridEvents : public MainWindowTest
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void enterAndBackspaceMoveLevels();
    void insertMarksAndMovesOn();
    void ctrlUpReleaseGoesToTop();
    void moveKeyReleaseUpdatesCard_data();
    void moveKeyReleaseUpdatesCard();
    void doubleClickGoesDown();
    void rightClickGoesUp_data();
    void rightClickGoesUp();
    void ctrlClickTogglesAndPlainClickKeepsMarks_data();
    void ctrlClickTogglesAndPlainClickKeepsMarks();
    void keypadMarkCommands();
    void shiftRightClickMarksRange();
    void deleteKeyNeedsGridFocus();
    void letterKeysDoNotMoveTheRow();
    void rowIndicatorPressIsARowPress();
    void refusedRightClickUpShowsTheClickedRow();
    void engineRefusedRightClickUpStaysOnTheClickedRow();
    void quickCtrlUpGoesToTop();
    void currentCellKeepsItsBackground_data();
    void currentCellKeepsItsBackground();

  private:
    QStringList listed() { return m_main->listed(); }
    QStringList marked() { return m_main->marked(); }
    int current() { return m_main->form.session().list.currentRow(); }
    QPoint rowPoint(int row);
    void click(int row, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier);
    bool marksInStep();
};

void TestListGridEvents::init()
{
    startMainWindow(true);
    QCOMPARE(listed(), codes({"A", "B", "C"}));
}

void TestListGridEvents::cleanup()
{
    stopMainWindow();
}

bool TestListGridEvents::marksInStep()
{
    QStringList inSet = codeSetCodes(m_main->form.session().list.markedSet());
    QStringList rows = marked();
    inSet.sort();
    rows.sort();
    return inSet == rows &&
           m_main->form.statusText(1) == u("Выделено: ") + QString::number(rows.size());
}

QPoint TestListGridEvents::rowPoint(int row)
{
    ListGrid* grid = m_main->form.listGrid();
    return QPoint(grid->columnViewportPosition(0) + 8,
                  grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
}

void TestListGridEvents::click(int row, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QTest::mouseClick(m_main->form.listGrid()->viewport(), button, mods, rowPoint(row));
}

void TestListGridEvents::enterAndBackspaceMoveLevels()
{
    ListGrid* grid = m_main->form.listGrid();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(1, 1), u("A 01"));

    QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(listed(), codes({"A 01.1", "A 01.2"}));

    QTest::keyClick(grid, Qt::Key_Backspace);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QCOMPARE(m_main->form.session().list.currentCode(), u("A 01"));
    QCOMPARE(grid->currentIndex().row(), 0);
    QTest::keyClick(grid, Qt::Key_Backspace);
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QTest::keyClick(grid, Qt::Key_Backspace);
    QCOMPARE(m_main->prompts->log, QStringList({u("beep"), u("message: Выше уровней нет")}));
    QCOMPARE(listed(), codes({"A", "B", "C"}));
}

void TestListGridEvents::insertMarksAndMovesOn()
{
    ListGrid* grid = m_main->form.listGrid();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(marked(), codes({"A"}));
    QCOMPARE(current(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 1"));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("B"));

    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(current(), 2);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(marked(), codes({"A", "C"}));
    QCOMPARE(current(), 2);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(marked(), codes({"A"}));
    QCOMPARE(current(), 2);
    QVERIFY(marksInStep());
}

void TestListGridEvents::ctrlUpReleaseGoesToTop()
{
    ListGrid* grid = m_main->form.listGrid();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 1"));

    // Up alone is a move: the card follows on release, the list stays.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QCOMPARE(current(), 0);

    QTest::keyPress(grid, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QTest::keyRelease(grid, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QVERIFY(marked().isEmpty());
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 0"));

    // Ctrl with another modifier is a plain move.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
}

void TestListGridEvents::moveKeyReleaseUpdatesCard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << u("B");
    QTest::newRow("Up") << int(Qt::Key_Up) << 2 << u("B");
    QTest::newRow("End") << int(Qt::Key_End) << 0 << u("C");
    QTest::newRow("Home") << int(Qt::Key_Home) << 2 << u("A");
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 0 << u("C");
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 2 << u("A");
}

void TestListGridEvents::moveKeyReleaseUpdatesCard()
{
    QFETCH(int, key);
    QFETCH(int, startRow);
    QFETCH(QString, expected);
    ListGrid* grid = m_main->form.listGrid();
    click(startRow, Qt::LeftButton);
    const QString before = m_main->form.card()->hierarchyGrid()->text(0, 1);
    QCOMPARE(before, listed().at(startRow));

    QTest::keyPress(grid, Qt::Key(key));
    QCOMPARE(m_main->form.session().list.currentCode(), expected);
    // The card is brought up to date once the key is released.
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), before);
    QTest::keyRelease(grid, Qt::Key(key));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), expected);
    QVERIFY(marked().isEmpty());
}

void TestListGridEvents::doubleClickGoesDown()
{
    // A double click made of its events as the window system gives them: press, release, double
    // click, release; and a double click event alone, on another row than the current one.
    QWidget* viewport = m_main->form.listGrid()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QCOMPARE(listed(), codes({"B 05"}));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(1, 1), u("B 05"));
    QCOMPARE(m_main->form.statusText(0), u("Кодов: 1"));
    QVERIFY(m_main->prompts->log.isEmpty());

    QTest::keyClick(m_main->form.listGrid(), Qt::Key_Backspace);
    QCOMPARE(current(), 1);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
}

void TestListGridEvents::rightClickGoesUp_data()
{
    QTest::addColumn<int>("mods");
    QTest::newRow("plain") << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Alt") << int(Qt::AltModifier);
}

void TestListGridEvents::rightClickGoesUp()
{
    QFETCH(int, mods);
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_Return);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));

    click(1, Qt::RightButton, Qt::KeyboardModifiers(mods));

    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QCOMPARE(m_main->form.session().list.currentCode(), u("A"));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("A"));
    QVERIFY(marked().isEmpty());
}

void TestListGridEvents::ctrlClickTogglesAndPlainClickKeepsMarks_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
}

void TestListGridEvents::ctrlClickTogglesAndPlainClickKeepsMarks()
{
    QFETCH(int, button);
    click(1, Qt::MouseButton(button), Qt::ControlModifier);
    QCOMPARE(marked(), codes({"B"}));
    QCOMPARE(current(), 1);
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 1"));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("B"));

    click(2, Qt::LeftButton);
    QCOMPARE(marked(), codes({"B"}));
    QCOMPARE(current(), 2);
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 1"));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("C"));

    // Ctrl on the only marked row takes its mark off.
    click(1, Qt::MouseButton(button), Qt::ControlModifier);
    QVERIFY(marked().isEmpty());
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 0"));
    QVERIFY(marksInStep());
    QCOMPARE(listed(), codes({"A", "B", "C"}));
}

void TestListGridEvents::keypadMarkCommands()
{
    ListGrid* grid = m_main->form.listGrid();
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(marked(), codes({"A", "B", "C"}));
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 3"));

    click(1, Qt::LeftButton);
    QCOMPARE(marked(), codes({"A", "B", "C"}));
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 3"));

    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    QVERIFY(marked().isEmpty());
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 0"));

    click(0, Qt::LeftButton, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(marked(), codes({"B", "C"}));
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 2"));
    QVERIFY(marksInStep());

    // The same keys off the keypad are not mark commands.
    QTest::keyClick(grid, Qt::Key_Minus);
    QCOMPARE(marked(), codes({"B", "C"}));
}

void TestListGridEvents::shiftRightClickMarksRange()
{
    click(2, Qt::RightButton, Qt::ShiftModifier);
    QCOMPARE(marked(), codes({"C"}));
    click(0, Qt::RightButton, Qt::ShiftModifier);
    QCOMPARE(marked(), codes({"A", "B", "C"}));
    QCOMPARE(current(), 2);
    QCOMPARE(m_main->form.commands().RangeAnchor, -1);
    QCOMPARE(m_main->form.statusText(1), u("Выделено: 3"));
    QVERIFY(marksInStep());
}

void TestListGridEvents::deleteKeyNeedsGridFocus()
{
    ListGrid* grid = m_main->form.listGrid();
    click(1, Qt::LeftButton);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(listed(), codes({"A", "C"}));
    QCOMPARE(m_main->form.session().list.currentCode(), u("C"));
    QCOMPARE(m_main->form.statusText(0), u("Кодов: 2"));
    QVERIFY(m_main->form.action(Cmd::Undo)->isEnabled());

    HierarchyGrid* other = m_main->form.card()->hierarchyGrid();
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QTest::keyClick(other, Qt::Key_Delete);
    QCOMPARE(listed(), codes({"A", "C"}));
    QVERIFY(m_main->prompts->log.isEmpty());
}

void TestListGridEvents::letterKeysDoNotMoveTheRow()
{
    // The list has no type-ahead search: a letter leaves the row (and the card) where they are.
    ListGrid* grid = m_main->form.listGrid();
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_B}) {
        QTest::keyClick(grid, key);
        QCOMPARE(current(), 0);
        QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("A"));
    }
}

void TestListGridEvents::rowIndicatorPressIsARowPress()
{
    QHeaderView* indicator = m_main->form.listGrid()->verticalHeader();
    const auto at = [&](int row) {
        return QPoint(indicator->width() / 2,
                      indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2);
    };
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier, at(1));
    QCOMPARE(current(), 1);
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("B"));
    // Ctrl marks, as on the row itself.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
    QCOMPARE(current(), 2);
    QCOMPARE(marked(), codes({"C"}));
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("C"));
    QVERIFY(marksInStep());
}

void TestListGridEvents::refusedRightClickUpShowsTheClickedRow()
{
    // On the top level, standing on A: a right click on B cannot go up, and B stays current with
    // the card showing B, not A.
    QCOMPARE(current(), 0);
    click(1, Qt::RightButton);
    QCOMPARE(m_main->prompts->log, QStringList({u("beep"), u("message: Выше уровней нет")}));
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QCOMPARE(current(), 1);
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(0, 1), u("B"));
    QVERIFY(!m_main->form.action(Cmd::LevelUp)->isEnabled());
}

void TestListGridEvents::engineRefusedRightClickUpStaysOnTheClickedRow()
{
    // B and C marked, then down to the level of A 01 with them (A 01.1, A 01.2, B, C), and
    // A 01.1 marked too.
    ListGrid* grid = m_main->form.listGrid();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(listed(), codes({"A 01.1", "A 01.2", "B", "C"}));
    QCOMPARE(marked(), codes({"A 01.1", "B", "C"}));
    // The engine takes the statements of the card and of the lookup, but not the new level with
    // its marked codes, as it refuses a level with very many of them.
    const qsizetype level =
        sql::levelList(u("OKVED"), u("A"), m_main->form.session().list.markedSet())
            .join(QLatin1Char('\n'))
            .toUtf8()
            .size();
    QVERIFY(level > 80); // the card's longest statement has 68 characters
    sqlite3_limit(m_main->form.session().classifierDb.handle(), SQLITE_LIMIT_SQL_LENGTH,
                  static_cast<int>(level - 1));
    m_main->prompts->log.clear();

    click(1, Qt::RightButton);

    QCOMPARE(
        m_main->prompts->log,
        QStringList{u("error: Операции с таким большим числом отмеченных кодов невозможны...")});
    QCOMPARE(listed(), codes({"A 01.1", "A 01.2", "B", "C"}));
    QCOMPARE(marked(), codes({"A 01.1", "B", "C"}));
    QVERIFY(marksInStep());
    QCOMPARE(current(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(m_main->form.card()->hierarchyGrid()->text(2, 1), u("A 01.2"));
    // The refused move names no step of the history: the next step is named by the next change.
    QVERIFY(!m_main->form.session().history.hasPending());
}

void TestListGridEvents::quickCtrlUpGoesToTop()
{
    // A quick typist releases Ctrl before the window sees Up go up: the release carries no
    // modifier, yet the key was Ctrl+Up when it went down.
    ListGrid* grid = m_main->form.listGrid();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QTest::keyPress(grid, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyRelease(grid, Qt::Key_Up, Qt::NoModifier);
    QCOMPARE(listed(), codes({"A", "B", "C"}));

    // And the other way round: Up pressed alone, Ctrl seen only at the release, is a move.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyPress(grid, Qt::Key_Down);
    QTest::keyRelease(grid, Qt::Key_Down);
    QTest::keyPress(grid, Qt::Key_Up);
    QTest::keyRelease(grid, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(listed(), codes({"A 01", "A 02"}));
    QCOMPARE(current(), 0);
}

void TestListGridEvents::currentCellKeepsItsBackground_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("focused");
    QTest::newRow("unmarked, focused") << false << true;
    QTest::newRow("marked, focused") << true << true;
    QTest::newRow("unmarked, focus elsewhere") << false << false;
}

// The focused current cell is drawn with yellow letters on the background the grid gives the
// cell, so an unmarked current row never looks marked; without the focus it is drawn as any
// other cell.
void TestListGridEvents::currentCellKeepsItsBackground()
{
    QFETCH(bool, marked);
    QFETCH(bool, focused);
    ListGrid* grid = m_main->form.listGrid();
    if (marked) {
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Up);
    }
    QCOMPARE(current(), 0);
    QCOMPARE(m_main->form.session().list.isMarked(0), marked);
    if (!focused) {
        m_main->form.card()->namesPanel()->setFocus();
        QTRY_VERIFY(!grid->hasFocus());
    }

    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell =
        grid->visualRect(grid->model()->index(0, 0)).intersected(QRect(QPoint(), image.size()));
    const QPalette palette = grid->palette();
    // Right of the text, the cell shows its background.
    const QColor background = image.pixelColor(cell.right() - 3, cell.center().y());
    QCOMPARE(background,
             palette.color(QPalette::Active, marked ? QPalette::Highlight : QPalette::Base));
    int yellow = 0;
    for (int x = cell.left(); x < cell.right(); ++x) {
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                ++yellow;
        }
    }
    QCOMPARE(yellow > 0, focused);
}

QTEST_MAIN(TestListGridEvents)
#include "tst_listgrid_events.moc"
