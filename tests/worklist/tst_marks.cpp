// Marking commands below the window: single rows, the bulk commands and range marking, with
// MarkedSet and MarkCount kept in step with the marked rows.
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/utf8.h"
#include "worklist/codeset.h"

#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Ten top-level codes 01 .. 10, each with one child.
std::vector<Row> tenCodes()
{
    std::vector<Row> rows;
    for (int i = 1; i <= 10; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        rows.push_back({code, 1, QString(), QStringLiteral("n"), {}});
        rows.push_back({code + QStringLiteral(".1"), 2, code, QStringLiteral("n"), {}});
    }
    return rows;
}

// Marks the rows at `rows` (counted from 0) as if the marks had been restored from MarkedSet.
void markRows(SessionFixture& f, const QList<int>& rows)
{
    WorkingList& list = f.session.list;
    CodeSetBuilder b;
    for (int r : rows)
        b.append(list.codeAt(r));
    list.setCodeSets(list.unmarkedSet(), b.take());
    list.RestoreMarks();
}

QList<int> markedRows(const SessionFixture& f)
{
    QList<int> out;
    for (int r : f.session.list.markedRows())
        out << r;
    return out;
}

} // namespace

class TestMarks : public QObject
{
    Q_OBJECT

  private slots:
    void toggleWithMoveOn_data();
    void toggleWithMoveOn();
    void toggleWithoutMove();
    void bulkCommands_data();
    void bulkCommands();
    void rangeMarking_data();
    void rangeMarking();
    void rangeAnchorClearedByBulkCommandsAndReopen();
};

void TestMarks::toggleWithMoveOn_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("middle row moves on") << 4 << 5;
    QTest::newRow("last row stays") << 9 << 9;
}

void TestMarks::toggleWithMoveOn()
{
    QFETCH(int, row);
    QFETCH(int, expectedRow);
    SessionFixture f(OKVED, tenCodes());
    WorkingList& list = f.session.list;
    QCOMPARE(list.count(), 10);
    list.setCurrentRow(row);

    f.commands.ToggleMark(true);
    QCOMPARE(markedRows(f), QList<int>{row});
    QCOMPARE(list.currentRow(), expectedRow);
    CHECK_MARKS(f);
    QVERIFY(f.host.calls.contains(u("FollowCurrentRow")));
    QVERIFY(f.host.calls.contains(u("ShowCurrentCode")));

    // Back on the row, the second toggle takes the mark off again.
    list.setCurrentRow(row);
    f.commands.ToggleMark(true);
    QVERIFY(markedRows(f).isEmpty());
    QCOMPARE(list.markCount(), 0);
    QVERIFY(list.markedSet().isEmpty());
    CHECK_MARKS(f);
}

void TestMarks::toggleWithoutMove()
{
    SessionFixture f(OKVED, tenCodes());
    WorkingList& list = f.session.list;
    list.setCurrentRow(3);
    f.commands.ToggleMark(false);
    QCOMPARE(list.currentRow(), 3);
    QCOMPARE(list.markedSet(), u("('04')"));
    QCOMPARE(list.markCount(), 1);
    f.commands.ToggleMark(false);
    QCOMPARE(list.currentRow(), 3);
    QCOMPARE(list.markCount(), 0);
    QCOMPARE(list.markedSet(), QString());
    QVERIFY(f.host.calls.isEmpty());
}

void TestMarks::bulkCommands_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("command"); // 0 mark all, 1 unmark all, 2 invert
    QTest::addColumn<QList<int>>("after");
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("invert 3 of 10") << QList<int>{1, 4, 9} << 2 << QList<int>{0, 2, 3, 5, 6, 7, 8};
    QTest::newRow("invert none") << QList<int>{} << 2 << all;
    QTest::newRow("invert all") << all << 2 << QList<int>{};
    QTest::newRow("mark all") << QList<int>{2, 3} << 0 << all;
    QTest::newRow("unmark all") << QList<int>{2, 3} << 1 << QList<int>{};
}

void TestMarks::bulkCommands()
{
    QFETCH(QList<int>, before);
    QFETCH(int, command);
    QFETCH(QList<int>, after);
    SessionFixture f(OKVED, tenCodes());
    WorkingList& list = f.session.list;
    markRows(f, before);
    list.setCurrentRow(6);
    f.commands.RangeAnchor = 3;

    if (command == 0)
        f.commands.markAll();
    else if (command == 1)
        f.commands.unmarkAll();
    else
        f.commands.invertMarks();

    QCOMPARE(markedRows(f), after);
    QCOMPARE(list.markCount(), after.size());
    CHECK_MARKS(f);
    QCOMPARE(list.currentRow(), 6);
    QCOMPARE(f.commands.RangeAnchor, -1);
    // The marked set is in list order, as a capture gives it.
    QCOMPARE(codeSetCodes(list.markedSet()), f.markedCodes());
}

void TestMarks::rangeMarking_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("clicks"); // rows counted from 0
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("anchor");
    // Rows 5 then 2 as the user counts them: rows 2 to 5 are toggled, each once.
    QTest::newRow("upwards") << QList<int>{} << QList<int>{4, 1} << QList<int>{1, 2, 3, 4} << 4
                             << -1;
    QTest::newRow("downwards") << QList<int>{} << QList<int>{1, 4} << QList<int>{1, 2, 3, 4} << 4
                               << -1;
    QTest::newRow("marked rows inside are unmarked")
        << QList<int>{0, 2, 3} << QList<int>{4, 1} << QList<int>{0, 1, 4} << 4 << -1;
    QTest::newRow("neighbours") << QList<int>{} << QList<int>{6, 7} << QList<int>{6, 7} << 7 << -1;
    QTest::newRow("same row twice")
        << QList<int>{3} << QList<int>{5, 5} << QList<int>{3} << 5 << -1;
    QTest::newRow("open range") << QList<int>{} << QList<int>{8} << QList<int>{8} << 8 << 9;
    QTest::newRow("two ranges") << QList<int>{} << QList<int>{0, 2, 9, 7}
                                << QList<int>{0, 1, 2, 7, 8, 9} << 9 << -1;
}

void TestMarks::rangeMarking()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, after);
    QFETCH(int, current);
    QFETCH(int, anchor);
    SessionFixture f(OKVED, tenCodes());
    markRows(f, before);

    for (int row : clicks) {
        f.commands.RangeMark(row);
        CHECK_MARKS(f);
    }

    QCOMPARE(markedRows(f), after);
    QCOMPARE(f.session.list.currentRow(), current);
    QCOMPARE(f.commands.RangeAnchor, anchor);
}

void TestMarks::rangeAnchorClearedByBulkCommandsAndReopen()
{
    SessionFixture f(OKVED, tenCodes());
    WorkingList& list = f.session.list;
    f.commands.RangeMark(7);
    QCOMPARE(f.commands.RangeAnchor, 8);

    // Going down reopens the list: the open range is dropped, so the next Shift click on a
    // shorter list starts a new range instead of closing one over rows that are gone.
    list.setCurrentRow(0);
    f.moves.GoDown();
    QCOMPARE(f.codes(), QStringList({u("01.1"), u("08")}));
    QCOMPARE(f.commands.RangeAnchor, -1);
    f.commands.RangeMark(0);
    QCOMPARE(f.commands.RangeAnchor, 1);
    QCOMPARE(f.markedCodes(), QStringList({u("01.1"), u("08")}));
    CHECK_MARKS(f);
}

QTEST_GUILESS_MAIN(TestMarks)
#include "tst_marks.moc"
