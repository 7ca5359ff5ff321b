/*
 * Tests RecordSet, a table built from column names and a flat row-major vector of cells, with a
 * cursor for walking it. The tests cover its shape, cursor moves and their limits, and null values
 * outside the table. They also cover locate with and without case, clone sharing rows under a
 * cursor of its own, and subset building a new set from chosen rows.
 */
#include "platform/db/recordset.h"
#include "platform/utf8.h"

#include <QtTest>

using namespace ravk;

namespace
{
// Four codes of a small classifier: code, level, name (the last one without a name).
RecordSet sample()
{
    // With three columns, the twelve cells make four rows. Row 2 differs from row 1 only by case,
    // and row 3 has a null name.
    std::vector<QVariant> cells = {
        u("A"),    qint64(1), u("Сельское хозяйство"), u("A 01"), qint64(2), u("Растениеводство"),
        u("a 01"), qint64(2), u("растениеводство"),    u("B"),    qint64(1), QVariant(),
    };
    return RecordSet({u("K_O_D"), u("NUM_UR"), u("INTERPRET")}, std::move(cells));
}

QStringList codesByCursor(RecordSet rs)
{
    QStringList out;
    // The walk starts with first() and stops at atEnd(), collecting column 0 of each row.
    for (rs.first(); !rs.atEnd(); rs.next())
        out << rs.text(0);
    return out;
}
} // namespace

class TestRecordSet : public QObject
{
    Q_OBJECT

  private slots:
    void shape();
    void cursorMoves();
    void emptySet();
    void valuesOutsideTheSet();
    void locate_data();
    void locate();
    void cloneSharesRowsWithOwnCursor();
    void subset();
};

void TestRecordSet::shape()
{
    const RecordSet rs = sample();
    QCOMPARE(rs.recordCount(), 4);
    QCOMPARE(rs.columnCount(), 3);
    // Column names match regardless of case, and an unknown name gives -1.
    QCOMPARE(rs.columnIndex(QStringLiteral("num_ur")), 1);
    QCOMPARE(rs.columnIndex(QStringLiteral("REL_KOD")), -1);
    QCOMPARE(rs.position(), 0);
    // value(name) reads the current row, which is row 0 for a new set.
    QCOMPARE(rs.value(QStringLiteral("interpret")).toString(), u("Сельское хозяйство"));
    QCOMPARE(rs.at(1, 1).toLongLong(), 2);
    // Row 3, column 2 is the QVariant() cell, so it reads as null.
    QVERIFY(rs.at(3, 2).isNull());
}

void TestRecordSet::cursorMoves()
{
    RecordSet rs = sample();
    QCOMPARE(codesByCursor(rs), (QStringList{u("A"), u("A 01"), u("a 01"), u("B")}));

    rs.last();
    QCOMPARE(rs.text(0), u("B"));
    rs.next();
    QVERIFY(rs.atEnd());
    rs.next(); // stays at the end
    // Past the last row the position equals recordCount (4), a further next() does not go beyond
    // it, and values there are null.
    QCOMPARE(rs.position(), 4);
    QVERIFY(rs.value(0).isNull());
    rs.prior();
    QCOMPARE(rs.text(0), u("B"));

    rs.first();
    // prior() on row 0 leaves the cursor at 0.
    rs.prior(); // stays on the first row
    QCOMPARE(rs.position(), 0);

    QVERIFY(rs.moveTo(2));
    const RecordSet::Bookmark mark = rs.bookmark();
    rs.first();
    QVERIFY(rs.gotoBookmark(mark));
    QCOMPARE(rs.text(0), u("a 01"));
    // Out-of-range moves return false and leave the cursor on row 2.
    QVERIFY(!rs.moveTo(4));
    QVERIFY(!rs.moveTo(-1));
    QCOMPARE(rs.position(), 2);
}

void TestRecordSet::emptySet()
{
    RecordSet rs({u("K_O_D")}, {});
    QVERIFY(rs.isEmpty());
    // An empty set has its cursor at -1 instead of 0.
    QCOMPARE(rs.position(), -1);
    // A walk over an empty set runs no step.
    QVERIFY(rs.atEnd());
    QCOMPARE(codesByCursor(rs), QStringList());
    rs.last();
    QVERIFY(rs.atEnd());
    QVERIFY(!rs.moveTo(0));
    QVERIFY(!rs.locate(0, u("A")));

    // A default-constructed set has no columns and reports being at the end.
    const RecordSet none;
    QCOMPARE(none.columnCount(), 0);
    QVERIFY(none.atEnd());
}

void TestRecordSet::valuesOutsideTheSet()
{
    const RecordSet rs = sample();
    QVERIFY(rs.at(-1, 0).isNull());
    QVERIFY(rs.at(4, 0).isNull());
    QVERIFY(rs.at(0, 3).isNull());
    QVERIFY(rs.value(QStringLiteral("NO_SUCH")).isNull());
}

void TestRecordSet::locate_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("caseSensitive");
    // The cursor is put on the last row first, so finding row 1 shows the search starts from the
    // first row, not from the cursor.
    QTest::addColumn<int>("row"); // -1: not found, the cursor stays

    QTest::newRow("exact") << 0 << u("a 01") << true << 2;
    QTest::newRow("first of case-insensitive") << 0 << u("a 01") << false << 1;
    QTest::newRow("cyrillic case-insensitive") << 2 << u("РАСТЕНИЕВОДСТВО") << false << 1;
    QTest::newRow("cyrillic case-sensitive") << 2 << u("растениеводство") << true << 2;
    // The integer cell qint64(2) matches the text "2", and row 1 is the first row with it.
    QTest::newRow("integer column as text") << 1 << u("2") << true << 1;
    QTest::newRow("not there") << 0 << u("C") << true << -1;
    QTest::newRow("prefix is not equal") << 0 << u("A 0") << true << -1;
    QTest::newRow("bad column") << 7 << u("A") << true << -1;
}

void TestRecordSet::locate()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(bool, caseSensitive);
    QFETCH(int, row);

    RecordSet rs = sample();
    rs.last();
    QCOMPARE(rs.locate(column, value, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
             row >= 0);
    // A failed search leaves the cursor on row 3, where last() put it.
    QCOMPARE(rs.position(), row >= 0 ? row : 3);
}

void TestRecordSet::cloneSharesRowsWithOwnCursor()
{
    RecordSet rs = sample();
    rs.moveTo(3);
    RecordSet copy = rs.clone();
    QCOMPARE(copy.identity(), rs.identity());
    // The clone starts at row 0 even though the original's cursor is on row 3.
    QCOMPARE(copy.position(), 0);
    QCOMPARE(rs.position(), 3);
    // The rows are the same objects, not copies.
    QCOMPARE(&copy.at(1, 2), &rs.at(1, 2));

    copy.next();
    QCOMPARE(copy.text(0), u("A 01"));
    QCOMPARE(rs.text(0), u("B"));

    // A clone of an empty set stays empty; a clone outlives its origin.
    RecordSet survivor;
    {
        const RecordSet temp = sample();
        survivor = temp.clone();
    }
    // The clone still has all four rows after temp is destroyed, and text(2) reads the name column
    // of row 0.
    QCOMPARE(survivor.recordCount(), 4);
    QCOMPARE(survivor.text(2), u("Сельское хозяйство"));
}

void TestRecordSet::subset()
{
    const RecordSet rs = sample();
    // The subset keeps the rows in the order of the given indices, 3 then 0, and gets a new
    // identity.
    RecordSet part = rs.subset({3, 0});
    QVERIFY(part.identity() != rs.identity());
    QCOMPARE(part.columns(), rs.columns());
    QCOMPARE(part.recordCount(), 2);
    QCOMPARE(codesByCursor(part), (QStringList{u("B"), u("A")}));
    // Row 0 of the subset is original row 3, whose name is null.
    QVERIFY(part.at(0, 2).isNull());
    QCOMPARE(part.at(1, 1).toLongLong(), 1);
    QCOMPARE(part.position(), 0);

    // An empty index list gives no rows but keeps all three columns.
    const RecordSet none = rs.subset({});
    QVERIFY(none.isEmpty());
    QCOMPARE(none.columnCount(), 3);
}

QTEST_APPLESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
