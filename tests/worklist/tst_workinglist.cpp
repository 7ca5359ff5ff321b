/*
 * Exercises WorkingList, the grid of classifier codes, against a small OKVED fixture: showing the
 * top level, capturing the listed codes into an unmarked and a marked set, rebuilding the
 * statement from those sets, restoring marks, and rolling back when the engine refuses a rebuilt
 * statement. Each test builds a SessionFixture, seeds the list with listCodes and markCodes, then
 * checks statement(), the codes and marks the fixture reports, and the signals recorded by
 * QSignalSpy. init and cleanup move the process into a fresh temporary directory around every
 * test, because refusals write an error log to the current directory. Each data-driven test has a
 * _data method whose rows the test reads with QFETCH.
 */
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/config/errorlog.h"
#include "platform/utf8.h"
#include "worklist/codeset.h"
#include "worklist/workinglist.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{
// Opens the list on exactly `codes` (no marks); an empty list when `codes` is empty.
void listCodes(WorkingList& list, const QStringList& codes)
{
    if (codes.isEmpty()) {
        // The empty list comes from a real statement that asks only for the code 'none', which no
        // fixture row is expected to have.
        list.open({QStringLiteral("SELECT * FROM OKVED WHERE K_O_D = 'none'"),
                   QStringLiteral(" ORDER BY K_O_D")});
        return;
    }
    CodeSetBuilder b;
    for (const QString& c : codes)
        b.append(c);
    // setCodeSets takes (unmarked, marked): this call puts every code in the unmarked set, and the
    // next one clears the marked set while keeping that unmarked set, so RebuildList lists exactly
    // `codes`.
    list.setCodeSets(b.take(), list.markedSet());
    list.setCodeSets(list.unmarkedSet(), QString());
    list.RebuildList();
}

void markCodes(WorkingList& list, const QStringList& codes)
{
    // toggleMark flips a mark, so a code named twice, or one already marked, ends up unmarked.
    for (const QString& c : codes)
        list.toggleMark(list.findCode(c));
}

QStringList errorsIn(const RecordingPrompter& p)
{
    QStringList out;
    // Keeps only the log lines that start with "error: " and drops every other prompt the fixture
    // recorded.
    for (const QString& line : p.log) {
        if (line.startsWith(QStringLiteral("error: ")))
            out << line;
    }
    return out;
}
} // namespace

class TestWorkingList : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void showTopLevel();
    void captureAndRebuild_data();
    void captureAndRebuild();
    void captureMarkedSet();
    void capturesThatKeepUndo_data();
    void capturesThatKeepUndo();
    void restoreMarks_data();
    void restoreMarks();
    void refusedRebuildRollsBack_data();
    void refusedRebuildRollsBack();
    void refusedRollbackShowsTopLevel();
    void snapshotKeepsEveryColumn();

  private:
    // Directory that was current before init, put back by cleanup.
    QString m_previousDir;
    // Owned by the test and deleted in cleanup, which removes the directory and the error log
    // written into it.
    QTemporaryDir* m_cwd = nullptr;
};

void TestWorkingList::init()
{
    // Refusals are logged to Error.log in the current directory: keep it in a temporary one.
    m_cwd = new QTemporaryDir;
    QVERIFY(m_cwd->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_cwd->path()));
}

void TestWorkingList::cleanup()
{
    // Leaves the temporary directory before deleting it, so it is never removed while it is the
    // current directory.
    QDir::setCurrent(m_previousDir);
    delete m_cwd;
    m_cwd = nullptr;
}

void TestWorkingList::showTopLevel()
{
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    listCodes(list, {u("A 01.1"), u("B 05")});
    markCodes(list, {u("B 05")});
    // A hand-made marked set, used below to show that ShowTopLevel leaves it as it was.
    list.setCodeSets(list.unmarkedSet(), u("('B 05')"));
    // The spy starts after the setup, so only ShowTopLevel is counted: exactly one
    // markCountChanged, carrying 0.
    QSignalSpy counts(&list, &WorkingList::markCountChanged);

    list.ShowTopLevel();
    QCOMPARE(list.statement(),
             (QStringList{u("SELECT * FROM OKVED WHERE NUM_UR = 1"), u(" ORDER BY K_O_D")}));
    // A, B and C are the level-1 rows of the fixture, which NUM_UR = 1 selects.
    QCOMPARE(f.codes(), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(f.markedCodes(), QStringList());
    QCOMPARE(list.markCount(), 0);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first().first().toInt(), 0);
    QCOMPARE(list.currentRow(), 0);
    // The marked set is the caller's business.
    QCOMPARE(list.markedSet(), u("('B 05')"));
    // Every column of the table comes with the rows.
    QCOMPARE(list.records().columns().first(), u("K_O_D"));
    QCOMPARE(list.currentName(), u("СЕЛЬСКОЕ ХОЗЯЙСТВО"));
}

void TestWorkingList::captureAndRebuild_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("unmarkedSet");
    QTest::addColumn<QString>("markedSet");
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QStringList>("codesAfter");

    // Rows give the listed codes, the codes to mark, then the expected sets, statement and codes
    // after the rebuild; with nothing listed both sets are empty and the rebuild falls back to the
    // top-level statement.
    QTest::newRow("empty list") << QStringList() << QStringList() << QString() << QString()
                                << QStringList{u("SELECT * FROM OKVED WHERE NUM_UR = 1"),
                                               u(" ORDER BY K_O_D")}
                                << QStringList{u("A"), u("B"), u("C")};
    QTest::newRow("no marks") << QStringList{u("A"), u("B"), u("C")} << QStringList()
                              << u("('A','B','C')") << QString()
                              << QStringList{u("SELECT * FROM OKVED WHERE"),
                                             u(" K_O_D IN ('A','B','C')"), u(" ORDER BY K_O_D")}
                              << QStringList{u("A"), u("B"), u("C")};
    QTest::newRow("all marked") << QStringList{u("A 01"), u("A 01.1"), u("B 05.1")}
                                << QStringList{u("A 01"), u("A 01.1"), u("B 05.1")} << QString()
                                << u("('A 01','A 01.1','B 05.1')")
                                << QStringList{u("SELECT * FROM OKVED WHERE"),
                                               u(" K_O_D IN ('A 01','A 01.1','B 05.1')"),
                                               u(" ORDER BY K_O_D")}
                                << QStringList{u("A 01"), u("A 01.1"), u("B 05.1")};
    // Trace: A 01.1 is marked, so the marked set is ('A 01.1') and the rest is ('A 01.2','B 05');
    // the marked IN clause comes first, then the unmarked one joined by " or ".
    QTest::newRow("some marked") << QStringList{u("A 01.1"), u("A 01.2"), u("B 05")}
                                 << QStringList{u("A 01.1")} << u("('A 01.2','B 05')")
                                 << u("('A 01.1')")
                                 << QStringList{u("SELECT * FROM OKVED WHERE"),
                                                u(" K_O_D IN ('A 01.1')"),
                                                u(" or K_O_D IN ('A 01.2','B 05')"),
                                                u(" ORDER BY K_O_D")}
                                 << QStringList{u("A 01.1"), u("A 01.2"), u("B 05")};
    // C is marked before A 02, yet the marked set lists 'A 02','C', in the order of the rows in
    // the list.
    QTest::newRow("marks in list order")
        << QStringList{u("A"), u("A 02"), u("B"), u("C")} << QStringList{u("C"), u("A 02")}
        << u("('A','B')") << u("('A 02','C')")
        << QStringList{u("SELECT * FROM OKVED WHERE"), u(" K_O_D IN ('A 02','C')"),
                       u(" or K_O_D IN ('A','B')"), u(" ORDER BY K_O_D")}
        << QStringList{u("A"), u("A 02"), u("B"), u("C")};
}

void TestWorkingList::captureAndRebuild()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);
    QFETCH(QString, unmarkedSet);
    QFETCH(QString, markedSet);
    QFETCH(QStringList, statement);
    QFETCH(QStringList, codesAfter);

    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    listCodes(list, listed);
    QCOMPARE(f.codes(), listed);
    markCodes(list, marked);
    // Moves off row 0, so the checks show that capturing keeps the current row and rebuilding
    // resets it to 0.
    if (list.count() > 1)
        list.setCurrentRow(1);
    const int current = list.currentRow();
    // Both undo copies are set to "stale", so the checks below show that CaptureCodeSets
    // overwrites them with the captured sets.
    list.setUndoCopies(u("stale"), list.undoMarkedSet());
    list.setUndoCopies(list.undoUnmarkedSet(), u("stale"));
    QSignalSpy undo(&list, &WorkingList::undoAvailableChanged);

    list.CaptureCodeSets();
    QCOMPARE(list.unmarkedSet(), unmarkedSet);
    QCOMPARE(list.markedSet(), markedSet);
    QCOMPARE(list.undoUnmarkedSet(), unmarkedSet);
    QCOMPARE(list.undoMarkedSet(), markedSet);
    QCOMPARE(undo.size(), 1);
    QCOMPARE(list.currentRow(), current);
    // Capturing reads the marks but leaves them in the grid.
    QCOMPARE(f.markedCodes().size(), marked.size());

    list.RebuildList();
    QCOMPARE(list.statement(), statement);
    QCOMPARE(f.codes(), codesAfter);
    // The rebuild clears the grid marks; RestoreMarks puts them back from the marked set.
    QCOMPARE(f.markedCodes(), QStringList());
    QCOMPARE(list.currentRow(), 0);

    list.RestoreMarks();
    QStringList expectedMarks = marked;
    // The rebuilt rows come back ORDER BY K_O_D, so the marks are expected in sorted order rather
    // than the order they were made in.
    std::sort(expectedMarks.begin(), expectedMarks.end());
    QCOMPARE(f.markedCodes(), expectedMarks);
    QCOMPARE(list.markCount(), marked.size());
}

void TestWorkingList::captureMarkedSet()
{
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    // The first capture runs with nothing marked and must give an empty marked set; ('X') and
    // ('undo') are sentinels that no capture may touch.
    list.setCodeSets(u("('X')"), list.markedSet());
    list.setUndoCopies(list.undoUnmarkedSet(), u("('undo')"));
    list.CaptureMarkedSet();
    QCOMPARE(list.markedSet(), QString());

    // C is marked before A, but the captured set reads ('A','C').
    markCodes(list, {u("C"), u("A")});
    list.setCurrentRow(1);
    list.CaptureMarkedSet();
    QCOMPARE(list.markedSet(), u("('A','C')"));
    // Only the marked set changes.
    QCOMPARE(list.unmarkedSet(), u("('X')"));
    QCOMPARE(list.undoMarkedSet(), u("('undo')"));
    QCOMPARE(list.currentRow(), 1);
}

void TestWorkingList::capturesThatKeepUndo_data()
{
    // leavingUndoAlone picks which of the two captures runs; undoEnabled and availableBefore are
    // the undo state set up before it.
    QTest::addColumn<bool>("leavingUndoAlone");
    QTest::addColumn<bool>("undoEnabled");
    QTest::addColumn<bool>("availableBefore");

    QTest::newRow("keeping availability: undo was off") << false << true << false;
    QTest::newRow("keeping availability: undo was on") << false << true << true;
    QTest::newRow("keeping availability: undo disabled, left on") << false << false << true;
    QTest::newRow("leaving undo alone: undo was off") << true << true << false;
    QTest::newRow("leaving undo alone: undo was on") << true << true << true;
}

// Both take the sets as CaptureCodeSets does and leave undo as available as it was; the copies
// of the sets that undo restores are retaken before a window that may change the list, and left
// as they were for a reader.
void TestWorkingList::capturesThatKeepUndo()
{
    QFETCH(bool, leavingUndoAlone);
    QFETCH(bool, undoEnabled);
    QFETCH(bool, availableBefore);

    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    // With C marked, either capture must give unmarked ('A 01.1','B 05') and marked ('C').
    listCodes(list, {u("A 01.1"), u("B 05"), u("C")});
    markCodes(list, {u("C")});
    list.setUndoEnabled(undoEnabled);
    // Distinct undo copies, so the final checks can tell whether the capture retook them.
    list.setUndoCopies(u("('A')"), u("('B')"));
    list.setUndoAvailable(availableBefore);
    QSignalSpy undo(&list, &WorkingList::undoAvailableChanged);

    if (leavingUndoAlone)
        list.CaptureCodeSetsLeavingUndoAlone();
    else
        list.CaptureCodeSetsKeepingUndoAvailable();

    QCOMPARE(list.unmarkedSet(), u("('A 01.1','B 05')"));
    QCOMPARE(list.markedSet(), u("('C')"));
    QCOMPARE(list.undoAvailable(), availableBefore);
    // What the undo command shows ends where it started.
    if (!undo.isEmpty())
        QCOMPARE(undo.last().first().toBool(), availableBefore);
    QCOMPARE(list.undoUnmarkedSet(), leavingUndoAlone ? u("('A')") : u("('A 01.1','B 05')"));
    QCOMPARE(list.undoMarkedSet(), leavingUndoAlone ? u("('B')") : u("('C')"));
}

void TestWorkingList::restoreMarks_data()
{
    QTest::addColumn<QString>("markedSet");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<int>("currentAfter");

    // The list is A 01, A 01.1, A 01.2, B 05, standing on row 2, with A 01 marked in the grid.
    QTest::newRow("empty set: marks cleared, row kept") << QString() << QStringList() << 2;
    // Any set that is not empty moves the current row to 0 and clears the grid mark on A 01.
    QTest::newRow("set: rows marked, first row")
        << u("('A 01.2','B 05')") << QStringList{u("A 01.2"), u("B 05")} << 0;
    // A 01 is a prefix of 'A 01.1' but not a member, so its earlier mark is cleared rather than
    // kept.
    QTest::newRow("prefix code is not a member")
        << u("('A 01.1')") << QStringList{u("A 01.1")} << 0;
    // Neither C nor A 02 is listed: nothing gets marked, but the row still moves to 0.
    QTest::newRow("codes not listed are ignored") << u("('C','A 02')") << QStringList() << 0;
}

void TestWorkingList::restoreMarks()
{
    QFETCH(QString, markedSet);
    QFETCH(QStringList, marks);
    QFETCH(int, currentAfter);

    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    listCodes(list, {u("A 01"), u("A 01.1"), u("A 01.2"), u("B 05")});
    markCodes(list, {u("A 01")});
    list.setCurrentRow(2);
    // Exactly one markCountChanged is expected, carrying the final count, however many rows
    // change.
    QSignalSpy counts(&list, &WorkingList::markCountChanged);

    list.setCodeSets(list.unmarkedSet(), markedSet);
    list.RestoreMarks();
    QCOMPARE(f.markedCodes(), marks);
    QCOMPARE(list.markCount(), marks.size());
    QCOMPARE(list.markedRows().size(), static_cast<size_t>(marks.size()));
    QCOMPARE(list.currentRow(), currentAfter);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first().first().toInt(), marks.size());
}

void TestWorkingList::refusedRebuildRollsBack_data()
{
    // Whether the rollback has a full undo snapshot to load or only the undo copies that
    // CaptureCodeSets took.
    QTest::addColumn<bool>("withSnapshot");
    QTest::newRow("from the undo snapshot") << true;
    QTest::newRow("from the undo copies") << false;
}

// The engine refuses the new list (an unbalanced quote makes the statement invalid): the
// message comes once, the refusal is logged, and the list before the operation is back with its
// marks.
void TestWorkingList::refusedRebuildRollsBack()
{
    QFETCH(bool, withSnapshot);

    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    listCodes(list, {u("A 01"), u("A 01.1"), u("B 05")});
    markCodes(list, {u("A 01.1")});
    // Records the good sets, ('A 01','B 05') unmarked and ('A 01.1') marked, as undo copies before
    // the broken set replaces the unmarked one.
    list.CaptureCodeSets();
    if (withSnapshot) {
        f.commands.SaveUndoSnapshot();
        QVERIFY((f.session.list.stateBefore() != nullptr));
    }

    // Only the unmarked set is broken; the marked set still holds ('A 01.1').
    list.setCodeSets(u("('A 01','A 02)"), list.markedSet());
    QVERIFY(!f.commands.RebuildList());

    // Exactly one prompt: the refusal is reported once and the rollback adds no message.
    QCOMPARE(f.host.prompts.log,
             QStringList{u("error: Операции с таким большим списком невозможны...")});
    QCOMPARE(f.codes(), (QStringList{u("A 01"), u("A 01.1"), u("B 05")}));
    QCOMPARE(f.markedCodes(), QStringList{u("A 01.1")});
    QCOMPARE(list.markCount(), 1);
    QCOMPARE(list.markedSet(), u("('A 01.1')"));
    QCOMPARE(list.unmarkedSet(), u("('A 01','B 05')"));
    // After the rollback no snapshot remains and undo is unavailable.
    QVERIFY(f.session.list.stateBefore() == nullptr);
    QVERIFY(!f.session.list.undoAvailable());
    // ShowCurrentCode being called on the host is part of what a rollback does.
    QVERIFY(f.host.calls.contains(u("ShowCurrentCode")));
    // The log lands in the temporary current directory that init set up.
    QCOMPARE(QFileInfo(errorLogName()).exists(), true);
}

// The rollback's own rebuild is refused too (no snapshot, undo copies just as bad): the top
// level is shown and the command returns; it never tries again and again.
void TestWorkingList::refusedRollbackShowsTopLevel()
{
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    listCodes(list, {u("A 01"), u("B 05")});
    // The undo copies and the current sets all hold an unclosed quote, with empty marked sets and
    // no snapshot, so the rollback has only another refused statement to try.
    list.setUndoCopies(u("('A 01"), list.undoMarkedSet());
    list.setUndoCopies(list.undoUnmarkedSet(), QString());
    list.setCodeSets(u("('B 05"), list.markedSet());
    list.setCodeSets(list.unmarkedSet(), QString());
    // The count is taken here so that the bound below covers this command alone.
    const int before = f.session.classifierDb.statementCount();

    QVERIFY(!f.commands.RebuildList());

    QCOMPARE(list.statement(),
             (QStringList{u("SELECT * FROM OKVED WHERE NUM_UR = 1"), u(" ORDER BY K_O_D")}));
    QCOMPARE(f.codes(), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(list.markCount(), 0);
    // Three statements at most: the refused list, the refused rollback, the top level.
    QVERIFY(f.session.classifierDb.statementCount() - before <= 3);
    // Collects every error prompt, to check both their text and their number.
    const QStringList errors = errorsIn(f.host.prompts);
    QVERIFY(!errors.isEmpty());
    for (const QString& e : errors)
        QCOMPARE(e, u("error: Операции с таким большим списком невозможны..."));
    // One report for the refused list and one for the refused rollback, then the top level.
    QCOMPARE(errors.size(), 2);
}

// The undo snapshot holds every column, so a rolled-back list still has its names.
void TestWorkingList::snapshotKeepsEveryColumn()
{
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    // The snapshot file goes in the fixture's own directory.
    const QString path = f.dir.filePath(QStringLiteral("Exit.db"));
    // Row 1 is current when saving, to show that loading puts the current row back at 0.
    list.setCurrentRow(1);
    list.saveSnapshot(path);
    // Replaces the list between save and load, so the load must bring back A, B and C itself.
    listCodes(list, {u("A 01")});
    list.loadSnapshot(path);
    QCOMPARE(f.codes(), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(list.currentRow(), 0);
    list.setCurrentRow(1);
    // The name and the level come from columns other than K_O_D, so they show the snapshot stored
    // every column.
    QCOMPARE(list.currentName(), u("ДОБЫЧА ПОЛЕЗНЫХ ИСКОПАЕМЫХ"));
    QCOMPARE(list.currentLevel(), 1);
    // The statement is not part of a snapshot.
    QCOMPARE(list.statement().size(), 3);
}

QTEST_MAIN(TestWorkingList)
#include "tst_workinglist.moc"
