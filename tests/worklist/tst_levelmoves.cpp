// Level moves and the subtree commands, below the window: a session on a small in-memory
// classifier with a recording host.
#include "classifier/classifiers.h"
#include "classifier/statements.h"
#include "fixture.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace ravk;
using namespace ravk::test;

namespace
{

// ENAO with the two sections whose subtrees are named by their parents: "1" (its children and
// those of 100 and 101) and "10" (its children and those of 1000). A plain prefix match would
// mix them up, since every code of "10" begins with "1".
std::vector<Row> enaoRows()
{
    const auto r = [](const char* code, int level, const char* parent) {
        return Row{
            QString::fromUtf8(code), level, QString::fromUtf8(parent), QStringLiteral("n"), {}};
    };
    return {
        r("1", 1, ""),          r("100", 2, "1"),   r("101", 2, "1"),   r("10001", 3, "100"),
        r("10101", 3, "101"),   r("10", 1, ""),     r("1000", 2, "10"), r("1001", 2, "10"),
        r("100001", 3, "1000"), r("2", 1, ""),      r("200", 2, "2"),   r("20001", 3, "200"),
        r("19", 1, ""),         r("1900", 2, "19"),
    };
}

std::vector<Row> okpdRows()
{
    const auto r = [](const char* code, int level, const char* parent) {
        return Row{
            QString::fromUtf8(code), level, QString::fromUtf8(parent), QStringLiteral("n"), {}};
    };
    return {
        r("A", 1, ""),         r("01", 2, "A"),          r("01.1", 3, "01"),
        r("01.11", 4, "01.1"), r("01.11.1", 5, "01.11"), r("01.2", 3, "01"),
        r("01.21", 4, "01.2"),
    };
}

} // namespace

class TestLevelMoves : public QObject
{
    Q_OBJECT

  private slots:
    // The error log is written in the current directory: keep it in a temporary one.
    void initTestCase() { QVERIFY(m_cwd.isValid()); }

    void goDownWithoutLevelBelow_data();
    void goDownWithoutLevelBelow();
    void goDownCarriesMarkedCodes();
    void goUpShowsParentLevel();
    void goUpCarriesMarkedCodes();
    void goUpAtTopLevel();
    void goTopDropsMarks();
    void moveWhileAnotherRunsDoesNothing();
    void guardIsReleasedWhenMoveFails();
    void refusedLevelStatementRollsBack_data();
    void refusedLevelStatementRollsBack();

    void subtreeRefusedAtUpperOkpdLevels_data();
    void subtreeRefusedAtUpperOkpdLevels();
    void subtreeOfCode_data();
    void subtreeOfCode();
    void markAllBelowAddsMissingCodes();
    void unmarkAllBelow_data();
    void unmarkAllBelow();
    void subtreeOfOneCode_data();
    void subtreeOfOneCode();

  private:
    TemporaryCurrentDir m_cwd;
};

void TestLevelMoves::goDownWithoutLevelBelow_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("current");
    QTest::newRow("deepest level") << codes({"A 01.1", "A 01.2", "B 05.1"}) << u("A 01.2");
    QTest::newRow("code without children") << codes({"A 01", "A 02"}) << u("A 02");
    QTest::newRow("top code without children") << codes({"A", "B", "C"}) << u("C");
}

void TestLevelMoves::goDownWithoutLevelBelow()
{
    QFETCH(QStringList, shown);
    QFETCH(QString, current);
    SessionFixture f(OKVED, smallOkved());
    showList(f, shown, {shown.first()});
    QVERIFY(f.go(current));

    f.moves.GoDown();

    QCOMPARE(f.host.prompts.log, QStringList({u("beep"), u("message: Ниже уровней нет")}));
    QCOMPARE(f.codes(), shown);
    QCOMPARE(f.markedCodes(), QStringList{shown.first()});
    QCOMPARE(f.session.list.currentCode(), current);
    QVERIFY(f.session.list.stateBefore() == nullptr);
    QVERIFY(!f.session.list.undoAvailable());
    QVERIFY(f.session.LevelMoveIdle);
}

void TestLevelMoves::goDownCarriesMarkedCodes()
{
    SessionFixture f(OKVED, smallOkved());
    // One marked code sorts before the children, so the first child is not the first row.
    showList(f, codes({"A 01.1", "B", "C"}), codes({"A 01.1", "C"}));
    QVERIFY(f.go(u("B")));

    f.moves.GoDown();

    QCOMPARE(f.codes(), codes({"A 01.1", "B 05", "C"}));
    QCOMPARE(f.markedCodes(), codes({"A 01.1", "C"}));
    QCOMPARE(f.session.list.currentCode(), u("B 05"));
    QVERIFY(f.session.list.unmarkedSet().isEmpty());
    CHECK_MARKS(f);
    QVERIFY(f.host.prompts.log.isEmpty());
    QVERIFY(f.host.calls.contains(u("ShowCurrentCode")));
    QVERIFY(f.host.calls.contains(u("RefreshNamesPanel")));
    QVERIFY((f.session.list.stateBefore() != nullptr));
    QVERIFY(f.session.list.undoAvailable());
}

void TestLevelMoves::goUpShowsParentLevel()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A 01", "A 02"}));
    QVERIFY(f.go(u("A 02")));

    f.moves.GoUp();

    // The codes whose REL_KOD is the parent's own REL_KOD (empty for the top level).
    QCOMPARE(f.codes(), codes({"A", "B", "C"}));
    QCOMPARE(f.session.list.currentCode(), u("A"));
    QCOMPARE(f.session.list.markCount(), 0);
    QVERIFY(f.host.prompts.log.isEmpty());

    // One level deeper: the level of "A 01" is every code under "A".
    showList(f, codes({"A 01.1", "A 01.2"}));
    QVERIFY(f.go(u("A 01.2")));
    f.moves.GoUp();
    QCOMPARE(f.codes(), codes({"A 01", "A 02"}));
    QCOMPARE(f.session.list.currentCode(), u("A 01"));
}

void TestLevelMoves::goUpCarriesMarkedCodes()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A 01.1", "A 01.2", "B 05.1"}), codes({"A 01.2"}));
    QVERIFY(f.go(u("B 05.1")));

    f.moves.GoUp();

    QCOMPARE(f.codes(), codes({"A 01.2", "B 05"}));
    QCOMPARE(f.markedCodes(), codes({"A 01.2"}));
    QCOMPARE(f.session.list.currentCode(), u("B 05"));
    CHECK_MARKS(f);
}

void TestLevelMoves::goUpAtTopLevel()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A", "B", "C"}), codes({"C"}));
    QVERIFY(f.go(u("B")));

    f.moves.GoUp();

    QCOMPARE(f.host.prompts.log, QStringList({u("beep"), u("message: Выше уровней нет")}));
    QCOMPARE(f.codes(), codes({"A", "B", "C"}));
    QCOMPARE(f.markedCodes(), codes({"C"}));
    QCOMPARE(f.session.list.currentCode(), u("B"));
    QVERIFY(f.session.list.stateBefore() == nullptr);
}

void TestLevelMoves::goTopDropsMarks()
{
    SessionFixture f(OKVED, smallOkved());
    // The snapshot is written whatever the undo option says, for the rollback.
    f.session.setUndoEnabled(false);
    showList(f, codes({"A 01", "A 02", "B 05.1"}), codes({"A 02", "B 05.1"}));
    QVERIFY(f.go(u("A 02")));

    f.moves.goTop();

    QCOMPARE(f.codes(), codes({"A", "B", "C"}));
    QVERIFY(f.markedCodes().isEmpty());
    QCOMPARE(f.session.list.markCount(), 0);
    QVERIFY(f.session.list.markedSet().isEmpty());
    QCOMPARE(f.session.list.currentRow(), 0);
    QVERIFY((f.session.list.stateBefore() != nullptr));
    QVERIFY(!f.session.list.undoAvailable());
}

void TestLevelMoves::moveWhileAnotherRunsDoesNothing()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A 01", "A 02"}), codes({"A 02"}));
    QVERIFY(f.go(u("A 01")));
    f.session.LevelMoveIdle = false; // a move is running

    f.moves.GoDown();
    f.moves.GoUp();

    QCOMPARE(f.codes(), codes({"A 01", "A 02"}));
    QCOMPARE(f.session.list.currentCode(), u("A 01"));
    QVERIFY(f.host.prompts.log.isEmpty());
    QVERIFY(f.host.calls.isEmpty());
    QVERIFY(f.session.list.stateBefore() == nullptr);
    QVERIFY(!f.session.LevelMoveIdle);
}

void TestLevelMoves::guardIsReleasedWhenMoveFails()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A 01", "A 02"}));
    QVERIFY(f.go(u("A 01")));
    f.session.classifierDb.exec(u("ALTER TABLE OKVED RENAME TO GONE"));

    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.moves.GoDown());
    QVERIFY(f.session.LevelMoveIdle);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.moves.GoUp());
    QVERIFY(f.session.LevelMoveIdle);

    // After a failed move the next one runs.
    f.session.classifierDb.exec(u("ALTER TABLE GONE RENAME TO OKVED"));
    f.moves.GoDown();
    QCOMPARE(f.codes(), codes({"A 01.1", "A 01.2"}));
}

void TestLevelMoves::refusedLevelStatementRollsBack_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<bool>("olderSnapshot");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("current");
    // Down from B (its child B 05 is the new level), up from A 01.2 (the level of A 01); the
    // current row is never the first, so a list left on its first row shows.
    const QStringList top = codes({"A", "B", "C"});
    const QStringList third = codes({"A 01.1", "A 01.2", "B 05.1"});
    QTest::newRow("down, undo on") << true << true << false << top << codes({"A", "C"}) << u("B");
    QTest::newRow("up, undo on") << false << true << false << third << codes({"A 01.1", "B 05.1"})
                                 << u("A 01.2");
    QTest::newRow("down, undo off") << true << false << false << top << codes({"A", "C"}) << u("B");
    QTest::newRow("up, undo off") << false << false << false << third << codes({"A 01.1", "B 05.1"})
                                  << u("A 01.2");
    // With undo off the move writes no snapshot: the one an earlier command left must not come
    // back in place of the list.
    QTest::newRow("down, undo off, older snapshot")
        << true << false << true << top << codes({"A", "C"}) << u("B");
    QTest::newRow("up, undo off, older snapshot")
        << false << false << true << third << codes({"A 01.1", "B 05.1"}) << u("A 01.2");
}

// The engine refuses the new level (as a statement with very many marked codes is refused): the
// list comes back as it was, marks and current row included, the card shows that row, and the
// move says it did not move.
void TestLevelMoves::refusedLevelStatementRollsBack()
{
    QFETCH(bool, down);
    QFETCH(bool, undo);
    QFETCH(bool, olderSnapshot);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, marked);
    QFETCH(QString, current);
    SessionFixture f(OKVED, smallOkved());
    f.session.setUndoEnabled(undo);
    if (olderSnapshot) {
        showList(f, codes({"A 01", "A 02"}));
        f.commands.SaveUndoSnapshot();
        QVERIFY((f.session.list.stateBefore() != nullptr));
    }
    showList(f, shown, marked);
    QVERIFY(f.go(current));
    // The undo copies describe some other list, as after an earlier command.
    f.session.list.setUndoCopies(u("('C')"), QString());

    // Every statement the move sends before the new level is shorter than the limit.
    const QString table = u("OKVED");
    const QString before = down ? sql::childrenProbe(table, current).join(QLatin1Char('\n'))
                                : sql::parentLookup(table, u("A 01")).join(QLatin1Char('\n'));
    const QString level = sql::levelList(table, down ? current : u("A"), f.session.list.markedSet())
                              .join(QLatin1Char('\n'));
    QVERIFY(level.toUtf8().size() > before.toUtf8().size() + 4);
    sqlite3_limit(f.session.classifierDb.handle(), SQLITE_LIMIT_SQL_LENGTH,
                  static_cast<int>(before.toUtf8().size() + 2));
    // The card's calls and the moves of the current row, in the order they happen.
    QObject::connect(&f.session.list, &WorkingList::currentRowChanged,
                     [&f] { f.host.calls << u("row ") + f.session.list.currentCode(); });

    const bool moved = down ? f.moves.GoDown() : f.moves.GoUp();

    QVERIFY(!moved);
    QCOMPARE(
        f.host.prompts.log,
        QStringList{u("error: Операции с таким большим числом отмеченных кодов невозможны...")});
    QCOMPARE(f.codes(), shown);
    QCOMPARE(f.markedCodes(), marked);
    CHECK_MARKS(f);
    QCOMPARE(f.session.list.currentCode(), current);
    // The card was last drawn, and the names refilled, on the restored row.
    const QStringList& calls = f.host.calls;
    const qsizetype lastMove = calls.lastIndexOf(QRegularExpression(u("row .*")));
    QVERIFY(lastMove >= 0);
    QCOMPARE(calls[lastMove], u("row ") + current);
    QVERIFY(calls.indexOf(u("ShowCurrentCode"), lastMove) > lastMove);
    QVERIFY(calls.indexOf(u("RefreshNamesPanel"), lastMove) > lastMove);
    QVERIFY(!f.session.list.undoAvailable());
    // A snapshot the move wrote is gone with the move; one it did not write is left alone.
    QCOMPARE((f.session.list.stateBefore() != nullptr), olderSnapshot);
    QVERIFY(f.session.LevelMoveIdle);
}

void TestLevelMoves::subtreeRefusedAtUpperOkpdLevels_data()
{
    QTest::addColumn<QString>("current");
    QTest::newRow("level 1") << u("A");
    QTest::newRow("level 2") << u("01");
}

void TestLevelMoves::subtreeRefusedAtUpperOkpdLevels()
{
    QFETCH(QString, current);
    SessionFixture f(OKPD, okpdRows());
    const QStringList shown = codes({"01", "A"});
    showList(f, shown, {u("01")});
    QVERIFY(f.go(current));

    for (int command = 0; command < 3; ++command) {
        f.host.prompts.log.clear();
        if (command == 0)
            f.moves.showAndMarkAllBelow();
        else if (command == 1)
            f.moves.unmarkAllBelow();
        else
            f.moves.showAllBelow();
        QCOMPARE(f.host.prompts.log,
                 QStringList{u("error: Построение списка возможно только с 3 уровня")});
        QCOMPARE(f.codes(), shown);
        QCOMPARE(f.markedCodes(), QStringList{u("01")});
        QVERIFY(f.session.list.stateBefore() == nullptr);
    }
}

void TestLevelMoves::subtreeOfCode_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ENAO 1") << int(ENAO) << u("1") << codes({"1", "100", "10001", "101", "10101"});
    QTest::newRow("ENAO 10") << int(ENAO) << u("10") << codes({"10", "1000", "100001", "1001"});
    QTest::newRow("ENAO other section") << int(ENAO) << u("2") << codes({"2", "200", "20001"});
    QTest::newRow("ENAO level 2") << int(ENAO) << u("100") << codes({"100", "10001"});
    QTest::newRow("OKPD level 3") << int(OKPD) << u("01.1") << codes({"01.1", "01.11", "01.11.1"});
    QTest::newRow("OKVED level 1")
        << int(OKVED) << u("A") << codes({"A", "A 01", "A 01.1", "A 01.2", "A 02"});
}

// "Вывести все коды ниже по иерахии": the subtree alone, without marks, on its first row.
void TestLevelMoves::subtreeOfCode()
{
    QFETCH(int, classifier);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);
    SessionFixture f(classifier, classifier == ENAO   ? enaoRows()
                                 : classifier == OKPD ? okpdRows()
                                                      : smallOkved());
    QStringList shown = {current};
    const QString other = classifier == ENAO ? u("19") : classifier == OKPD ? u("A") : u("C");
    shown << other;
    shown.sort();
    showList(f, shown, {other});
    QVERIFY(f.go(current));

    f.moves.showAllBelow();

    QCOMPARE(f.codes(), expected);
    QVERIFY(f.markedCodes().isEmpty());
    CHECK_MARKS(f);
    QVERIFY(f.session.list.unmarkedSet().isEmpty());
    QCOMPARE(f.session.list.currentRow(), 0);
    QVERIFY(f.host.prompts.log.isEmpty());
    QVERIFY((f.session.list.stateBefore() != nullptr));
}

void TestLevelMoves::markAllBelowAddsMissingCodes()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A 01", "A 01.1", "B 05", "C"}), codes({"C"}));
    QVERIFY(f.go(u("A 01")));

    f.moves.showAndMarkAllBelow();

    QCOMPARE(f.codes(), codes({"A 01", "A 01.1", "A 01.2", "B 05", "C"}));
    QCOMPARE(f.markedCodes(), codes({"A 01", "A 01.1", "A 01.2", "C"}));
    CHECK_MARKS(f);
    QCOMPARE(f.session.list.currentCode(), u("A 01"));
    QVERIFY(f.host.calls.contains(u("ScrollNamesToCode A 01")));
    QVERIFY(f.host.prompts.log.isEmpty());

    // Marking again changes nothing.
    f.moves.showAndMarkAllBelow();
    QCOMPARE(f.codes(), codes({"A 01", "A 01.1", "A 01.2", "B 05", "C"}));
    QCOMPARE(f.markedCodes(), codes({"A 01", "A 01.1", "A 01.2", "C"}));
    CHECK_MARKS(f);
}

void TestLevelMoves::unmarkAllBelow_data()
{
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("expectedMarked");
    QTest::newRow("subtree unmarked") << codes({"C"}) << codes({"C"});
    QTest::newRow("subtree partly marked") << codes({"A 01.1", "C"}) << codes({"C"});
    QTest::newRow("subtree fully marked") << codes({"A 01", "A 01.1", "B 05"}) << codes({"B 05"});
}

void TestLevelMoves::unmarkAllBelow()
{
    QFETCH(QStringList, marked);
    QFETCH(QStringList, expectedMarked);
    SessionFixture f(OKVED, smallOkved());
    const QStringList shown = codes({"A 01", "A 01.1", "B 05", "C"});
    showList(f, shown, marked);
    QVERIFY(f.go(u("A 01.1")));
    QVERIFY(f.go(u("A 01")));

    f.moves.unmarkAllBelow();

    QCOMPARE(f.codes(), shown);
    QCOMPARE(f.markedCodes(), expectedMarked);
    CHECK_MARKS(f);
    QCOMPARE(f.session.list.currentCode(), u("A 01"));
    QVERIFY(f.host.prompts.log.isEmpty());
}

void TestLevelMoves::subtreeOfOneCode_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("mark all below") << 0;
    QTest::newRow("unmark all below") << 1;
    QTest::newRow("list all below") << 2;
}

// A code whose subtree is the code alone: the snapshot is already written when that is found.
void TestLevelMoves::subtreeOfOneCode()
{
    QFETCH(int, command);
    SessionFixture f(OKVED, smallOkved());
    const QStringList shown = codes({"A", "B", "C"});
    showList(f, shown, codes({"A"}));
    QVERIFY(f.go(u("C")));

    if (command == 0)
        f.moves.showAndMarkAllBelow();
    else if (command == 1)
        f.moves.unmarkAllBelow();
    else
        f.moves.showAllBelow();

    QCOMPARE(f.host.prompts.log, QStringList({u("beep"), u("message: Ниже уровней нет")}));
    QCOMPARE(f.codes(), shown);
    QVERIFY((f.session.list.stateBefore() != nullptr));
    if (command == 2) {
        QVERIFY(f.session.list.markedSet().isEmpty());
        QVERIFY(f.session.list.unmarkedSet().isEmpty());
    } else {
        QCOMPARE(f.markedCodes(), codes({"A"}));
        CHECK_MARKS(f);
        QCOMPARE(f.session.list.currentCode(), u("C"));
    }
    QVERIFY(f.host.calls.contains(u("ShowExtraUnits")));
}

QTEST_GUILESS_MAIN(TestLevelMoves)
#include "tst_levelmoves.moc"
