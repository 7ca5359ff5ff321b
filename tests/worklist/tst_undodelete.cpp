// Undo and the three deletions below the window.
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace ravk;
using namespace ravk::test;

namespace
{

// The values are stored as int in data rows and mapped to actions by run.
enum Op {
    GoDown,
    GoUp,
    GoTop,
    MarkAllBelow,
    UnmarkAllBelow,
    ListAllBelow,
    DeleteCurrent,
    DeleteMarked,
    DeleteUnmarked
};

// Any value outside the enum does nothing, leaving the list unchanged.
void run(SessionFixture& f, int op)
{
    switch (op) {
    case GoDown:
        f.moves.GoDown();
        break;
    case GoUp:
        f.moves.GoUp();
        break;
    case GoTop:
        f.moves.goTop();
        break;
    case MarkAllBelow:
        f.moves.showAndMarkAllBelow();
        break;
    case UnmarkAllBelow:
        f.moves.unmarkAllBelow();
        break;
    case ListAllBelow:
        f.moves.showAllBelow();
        break;
    case DeleteCurrent:
        f.commands.DeleteCurrentCode();
        break;
    case DeleteMarked:
        f.commands.DeleteMarkedCodes();
        break;
    case DeleteUnmarked:
        f.commands.DeleteUnmarkedCodes();
        break;
    default:
        break;
    }
}

} // namespace

class TestUndoDelete : public QObject
{
    Q_OBJECT

  private slots:
    // The error log is written in the current directory: keep it in a temporary one.
    void initTestCase() { QVERIFY(m_cwd.isValid()); }

    void undoRestoresPreviousList_data();
    void undoRestoresPreviousList();
    void secondUndoRebuildsFromCopies();
    void undoOptionOff();
    void refusedRebuildRollsBack();
    void refusedRollbackShowsTopLevel();

    void deleteCurrentCode_data();
    void deleteCurrentCode();
    void deleteCurrentCodeRefusals();
    void deleteMarkedOrUnmarkedRefused_data();
    void deleteMarkedOrUnmarkedRefused();
    void deleteMarkedCodes();
    void deleteUnmarkedCodes();

  private:
    TemporaryCurrentDir m_cwd;
};

// Each row gives the list shown, its marks and the current row before one action. Undo must bring
// back exactly this list and these marks.
void TestUndoDelete::undoRestoresPreviousList_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("current");
    QTest::newRow("go down") << int(GoDown) << codes({"A", "B", "C"}) << codes({"C"}) << u("A");
    QTest::newRow("go up") << int(GoUp) << codes({"A 01.1", "A 01.2", "B"}) << codes({"B"})
                           << u("A 01.1");
    QTest::newRow("top") << int(GoTop) << codes({"A 01", "A 02"}) << codes({"A 02"}) << u("A 01");
    QTest::newRow("mark all below")
        << int(MarkAllBelow) << codes({"A", "C"}) << codes({"C"}) << u("A");
    QTest::newRow("unmark all below")
        << int(UnmarkAllBelow) << codes({"A 01", "A 01.1", "A 01.2", "C"}) << codes({"A 01.1", "C"})
        << u("A 01");
    QTest::newRow("list all below")
        << int(ListAllBelow) << codes({"A", "B"}) << codes({"B"}) << u("A");
    QTest::newRow("delete current")
        << int(DeleteCurrent) << codes({"A", "B", "C"}) << codes({"B"}) << u("B");
    QTest::newRow("delete marked")
        << int(DeleteMarked) << codes({"A", "B", "C"}) << codes({"A", "C"}) << u("B");
    QTest::newRow("delete unmarked")
        << int(DeleteUnmarked) << codes({"A", "B", "C"}) << codes({"B"}) << u("A");
}

void TestUndoDelete::undoRestoresPreviousList()
{
    QFETCH(int, op);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, marked);
    QFETCH(QString, current);
    SessionFixture f(OKVED, smallOkved());
    showList(f, shown, marked);
    QVERIFY(f.go(current));

    run(f, op);
    QVERIFY(f.host.prompts.log.isEmpty());
    // This guards against a trivial pass: if the action changed nothing, the restore checks below
    // would prove nothing.
    QVERIFY(f.codes() != shown || f.markedCodes() != marked);
    QVERIFY((f.session.list.stateBefore() != nullptr));
    QVERIFY(f.session.list.undoAvailable());

    f.commands.undo();

    QCOMPARE(f.codes(), shown);
    QCOMPARE(f.markedCodes(), marked);
    CHECK_MARKS(f);
    // Undo consumes the snapshot and withdraws the offer, so a second undo cannot use it again.
    QVERIFY(f.session.list.stateBefore() == nullptr);
    QVERIFY(!f.session.list.undoAvailable());
    QVERIFY(f.host.prompts.log.isEmpty());
}

// The first undo uses up the snapshot. The second has none left, so the list is rebuilt from the
// undo copies of the two sets and must still come out as A, B, C with C marked. gridHasFocus is
// set because deletion of the current code acts only when the grid has focus.
void TestUndoDelete::secondUndoRebuildsFromCopies()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A", "B", "C"}), codes({"C"}));
    QVERIFY(f.go(u("B")));
    f.host.gridHasFocus = true;
    f.commands.DeleteCurrentCode();
    f.commands.undo();
    QCOMPARE(f.codes(), codes({"A", "B", "C"}));

    // No snapshot is left: the list comes from the undo copies of the sets.
    f.commands.undo();
    QCOMPARE(f.codes(), codes({"A", "B", "C"}));
    QCOMPARE(f.markedCodes(), codes({"C"}));
    CHECK_MARKS(f);
}

// With undo switched off, moving down and back up keeps no snapshot at all. Going down from A
// replaces the list with the one checked on the next line.
void TestUndoDelete::undoOptionOff()
{
    SessionFixture f(OKVED, smallOkved());
    f.session.setUndoEnabled(false);
    showList(f, codes({"A", "B", "C"}), codes({"C"}));
    QVERIFY(f.go(u("A")));

    f.moves.GoDown();
    QCOMPARE(f.codes(), codes({"A 01", "A 02", "C"}));
    QVERIFY(f.session.list.stateBefore() == nullptr);
    QVERIFY(!f.session.list.undoAvailable());
    f.moves.GoUp();
    QCOMPARE(f.codes(), codes({"A", "B", "C"}));
    QVERIFY(f.session.list.stateBefore() == nullptr);
    QVERIFY(!f.session.list.undoAvailable());

    // Other changes still keep the list before them for the rollback, but undo stays unoffered.
    QVERIFY(f.go(u("B")));
    f.commands.DeleteCurrentCode();
    QVERIFY((f.session.list.stateBefore() != nullptr));
    QVERIFY(!f.session.list.undoAvailable());
}

// SQLITE_LIMIT_SQL_LENGTH caps statement text at 60 bytes, so longer statements fail. After the
// refused rebuild, the command reports one error and restores the shown codes and marks from the
// snapshot, which it then discards.
void TestUndoDelete::refusedRebuildRollsBack()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A 01", "A 01.1", "A 01.2", "B", "C"}), codes({"A 01.2", "C"}));
    QVERIFY(f.go(u("A 01")));
    // Only short statements pass: the rebuild after the deletion is refused.
    sqlite3_limit(f.session.classifierDb.handle(), SQLITE_LIMIT_SQL_LENGTH, 60);

    f.commands.DeleteCurrentCode();

    QCOMPARE(f.host.prompts.log,
             QStringList{u("error: Операции с таким большим списком невозможны...")});
    QCOMPARE(f.codes(), codes({"A 01", "A 01.1", "A 01.2", "B", "C"}));
    QCOMPARE(f.markedCodes(), codes({"A 01.2", "C"}));
    CHECK_MARKS(f);
    QVERIFY(f.session.list.stateBefore() == nullptr);
}

// The sets are filled in two setCodeSets calls, each keeping the other side. The undo copies are
// then taken from them the same way, so both copies hold the full sets.
void TestUndoDelete::refusedRollbackShowsTopLevel()
{
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    list.setCodeSets(u("('A 01','A 01.1','A 01.2','B 05')"), list.markedSet());
    list.setCodeSets(list.unmarkedSet(), u("('C')"));
    // This copies the unmarked set and keeps the current marked undo copy. The next line copies
    // the marked set in the same way.
    list.setUndoCopies(list.unmarkedSet(), list.undoMarkedSet());
    list.setUndoCopies(list.undoUnmarkedSet(), list.markedSet());
    sqlite3_limit(f.session.classifierDb.handle(), SQLITE_LIMIT_SQL_LENGTH, 60);

    // No snapshot and undo copies too long: the rollback's rebuild is refused as well.
    QVERIFY(!f.commands.RebuildList());

    // Two errors are logged: one for the rebuild and one for the rollback's own rebuild from the
    // copies. After both, the list falls back to the top level A, B, C.
    QCOMPARE(f.host.prompts.log,
             QStringList({u("error: Операции с таким большим списком невозможны..."),
                          u("error: Операции с таким большим списком невозможны...")}));
    QCOMPARE(f.codes(), codes({"A", "B", "C"}));
    CHECK_MARKS(f);
    QVERIFY(!f.session.list.undoAvailable());
}

// The list is A, B, B 05, C. The row after the deleted one becomes current, or the one before it
// when the last row is deleted. expectedCount is the number of marks left afterwards.
void TestUndoDelete::deleteCurrentCode_data()
{
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("expectedCurrent");
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("last row") << QStringList() << u("C") << codes({"A", "B", "B 05"}) << u("B 05")
                              << 0;
    QTest::newRow("middle row") << QStringList() << u("B") << codes({"A", "B 05", "C"}) << u("B 05")
                                << 0;
    QTest::newRow("first row") << QStringList() << u("A") << codes({"B", "B 05", "C"}) << u("B")
                               << 0;
    QTest::newRow("middle row among marks")
        << codes({"A", "C"}) << u("B") << codes({"A", "B 05", "C"}) << u("B 05") << 2;
    // Deleting a marked current row also removes its mark, so three marks drop to two.
    QTest::newRow("marked current")
        << codes({"A", "B", "C"}) << u("B") << codes({"A", "B 05", "C"}) << u("B 05") << 2;
    QTest::newRow("marked last") << codes({"B", "C"}) << u("C") << codes({"A", "B", "B 05"})
                                 << u("B 05") << 1;
}

void TestUndoDelete::deleteCurrentCode()
{
    QFETCH(QStringList, marked);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);
    QFETCH(QString, expectedCurrent);
    QFETCH(int, expectedCount);
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A", "B", "B 05", "C"}), marked);
    QVERIFY(f.go(current));

    f.commands.DeleteCurrentCode();

    QCOMPARE(f.codes(), expected);
    QCOMPARE(f.session.list.currentCode(), expectedCurrent);
    QCOMPARE(f.session.list.markCount(), expectedCount);
    CHECK_MARKS(f);
    // The host must have received RemoveNamesOfCode with the deleted code.
    QVERIFY(f.host.calls.contains(u("RemoveNamesOfCode ") + current));
    QVERIFY(f.host.prompts.log.isEmpty());
}

// The only code in a one-row list cannot be deleted. A message is shown and no snapshot is kept.
void TestUndoDelete::deleteCurrentCodeRefusals()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"B 05"}), codes({"B 05"}));
    f.commands.DeleteCurrentCode();
    QCOMPARE(f.host.prompts.log, QStringList{u("message: Все коды из списка удалить нельзя")});
    QCOMPARE(f.codes(), codes({"B 05"}));
    QVERIFY(f.session.list.stateBefore() == nullptr);

    // Without the focus on the list grid the key belongs to another control.
    showList(f, codes({"A", "B"}));
    f.host.gridHasFocus = false;
    f.commands.DeleteCurrentCode();
    QCOMPARE(f.codes(), codes({"A", "B"}));
    QVERIFY(f.host.prompts.log.isEmpty());
    QVERIFY(f.session.list.stateBefore() == nullptr);
}

// Deleting marked codes with none marked shows the "nothing to delete" message, and with all
// marked shows the "cannot delete all" message. Deleting unmarked codes mirrors this. A one-row
// list with its row marked counts as all marked.
void TestUndoDelete::deleteMarkedOrUnmarkedRefused_data()
{
    QTest::addColumn<bool>("deleteMarked");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("message");
    const QString nothing = u("message: Нет кодов для удаления");
    const QString all = u("message: Все коды из списка удалить нельзя");
    QTest::newRow("marked, none marked") << true << codes({"A", "B"}) << QStringList() << nothing;
    QTest::newRow("marked, all marked") << true << codes({"A", "B"}) << codes({"A", "B"}) << all;
    QTest::newRow("marked, one row marked") << true << codes({"A"}) << codes({"A"}) << all;
    QTest::newRow("unmarked, all marked")
        << false << codes({"A", "B"}) << codes({"A", "B"}) << nothing;
    QTest::newRow("unmarked, none marked") << false << codes({"A", "B"}) << QStringList() << all;
    QTest::newRow("unmarked, one row marked") << false << codes({"A"}) << codes({"A"}) << nothing;
}

// A refused deletion leaves codes and marks as they were and takes no snapshot.
void TestUndoDelete::deleteMarkedOrUnmarkedRefused()
{
    QFETCH(bool, deleteMarked);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, marked);
    QFETCH(QString, message);
    SessionFixture f(OKVED, smallOkved());
    showList(f, shown, marked);

    if (deleteMarked)
        f.commands.DeleteMarkedCodes();
    else
        f.commands.DeleteUnmarkedCodes();

    QCOMPARE(f.host.prompts.log, QStringList{message});
    QCOMPARE(f.codes(), shown);
    QCOMPARE(f.markedCodes(), marked);
    QVERIFY(f.session.list.stateBefore() == nullptr);
}

// Only the marked A 01 and C are removed. The remaining rows were unmarked, so no marks are left.
void TestUndoDelete::deleteMarkedCodes()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A", "A 01", "B", "C"}), codes({"A 01", "C"}));
    f.commands.DeleteMarkedCodes();
    QCOMPARE(f.codes(), codes({"A", "B"}));
    QVERIFY(f.markedCodes().isEmpty());
    CHECK_MARKS(f);
    QVERIFY(f.host.prompts.log.isEmpty());
}

// Only the marked rows remain, and they keep their marks.
void TestUndoDelete::deleteUnmarkedCodes()
{
    SessionFixture f(OKVED, smallOkved());
    showList(f, codes({"A", "A 01", "B", "C"}), codes({"A 01", "C"}));
    f.commands.DeleteUnmarkedCodes();
    QCOMPARE(f.codes(), codes({"A 01", "C"}));
    QCOMPARE(f.markedCodes(), codes({"A 01", "C"}));
    CHECK_MARKS(f);
    QVERIFY(f.host.prompts.log.isEmpty());
}

// This main creates a QCoreApplication without widgets, which is enough for these session tests.
QTEST_GUILESS_MAIN(TestUndoDelete)
#include "tst_undodelete.moc"
