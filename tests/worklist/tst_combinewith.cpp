// The road of a change of the working list by another list, as the catalogue, the context search,
// the codes found in a text and the search line take it: the undo snapshot first, the operation
// on the sets, the rebuild, the marks, the card. Also an empty result, an undo copy that cannot
// be written and a list that the engine refuses.

#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codeset.h"
#include "worklist/listcommands.h"
#include "worklist/setoperation.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

QString setOf(const QStringList& codes)
{
    CodeSetBuilder b;
    for (const QString& c : codes)
        b.append(c);
    return b.take();
}

const QStringList kListed = codes({"A 01.1", "A 01.2", "B 05.1"});
const QStringList kMarked = codes({"A 01.1", "A 01.2"});

// The working list {A 01.1*, A 01.2*, B 05.1} (* marked), captured into its sets as the main window
// does before it shows a window that may change the list.
void prepare(SessionFixture& f)
{
    showList(f, kListed, kMarked);
    f.session.list.CaptureCodeSetsKeepingUndoAvailable();
}

} // namespace

Q_DECLARE_METATYPE(ListOperation)
Q_DECLARE_METATYPE(ListChange)

class TestCombineWith : public QObject
{
    Q_OBJECT

  private slots:
    void operations_data();
    void operations();
    void refusedListIsRolledBack();
};

void TestCombineWith::operations_data()
{
    QTest::addColumn<ListOperation>("operation");
    QTest::addColumn<QStringList>("otherUnmarked");
    QTest::addColumn<QStringList>("otherMarked");
    QTest::addColumn<ListChange>("change");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("replace: the other list with its own marks")
        << ListOperation::Replace << codes({"A 02", "C"}) << codes({"B"}) << ListChange::Combined
        << codes({"A 02", "B", "C"}) << codes({"B"});
    QTest::newRow("union: the other's marked codes come marked")
        << ListOperation::Union << codes({"C"}) << codes({"A 02"}) << ListChange::Combined
        << codes({"A 01.1", "A 01.2", "A 02", "B 05.1", "C"})
        << codes({"A 01.1", "A 01.2", "A 02"});
    QTest::newRow("intersect: both of the other's sets count, its marks do not")
        << ListOperation::Intersect << codes({"B 05.1"}) << codes({"A 01.1"})
        << ListChange::Combined << codes({"A 01.1", "B 05.1"}) << codes({"A 01.1"});
    QTest::newRow("exclude: by both of the other's sets")
        << ListOperation::Exclude << codes({"A 01.2"}) << codes({"B 05.1"}) << ListChange::Combined
        << codes({"A 01.1"}) << codes({"A 01.1"});
    QTest::newRow("intersect with nothing in common: the list as it was")
        << ListOperation::Intersect << codes({"C"}) << QStringList() << ListChange::EmptyResult
        << kListed << kMarked;
    QTest::newRow("exclude of every code: the list as it was")
        << ListOperation::Exclude << codes({"B 05.1", "A 01.1"}) << codes({"A 01.2"})
        << ListChange::EmptyResult << kListed << kMarked;
}

void TestCombineWith::operations()
{
    QFETCH(ListOperation, operation);
    QFETCH(QStringList, otherUnmarked);
    QFETCH(QStringList, otherMarked);
    QFETCH(ListChange, change);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);

    SessionFixture f(OKVED, smallOkved());
    prepare(f);
    f.session.list.setUndoAvailable(false);
    QSignalSpy reopened(&f.session.list, &WorkingList::listReopened);

    const ListChange result =
        f.commands.combineWith(operation, setOf(otherUnmarked), setOf(otherMarked), QString());
    QCOMPARE(int(result), int(change));
    QCOMPARE(f.codes(), listed);
    QCOMPARE(f.markedCodes(), marked);
    CHECK_MARKS(f);
    // Rebuilt once, also for an empty result; then the card and the names panel for it.
    QCOMPARE(reopened.size(), 1);
    QCOMPARE(f.host.calls, (QStringList{u("ShowCurrentCode"), u("RefreshNamesPanel")}));
    QVERIFY(f.host.prompts.log.isEmpty());

    // The undo snapshot was taken before the change: undo brings back the list with its marks.
    QVERIFY(f.session.list.undoAvailable());
    f.commands.undo();
    QCOMPARE(f.codes(), kListed);
    QCOMPARE(f.markedCodes(), kMarked);
    CHECK_MARKS(f);
}

// A combined list that the engine refuses is told once and rolled back to the list as it was.
void TestCombineWith::refusedListIsRolledBack()
{
    TemporaryCurrentDir cwd;
    QVERIFY(cwd.isValid());
    SessionFixture f(OKVED, smallOkved());
    prepare(f);

    // A quote left open makes the rebuilt statement one the engine refuses.
    f.commands.combineWith(ListOperation::Union, u("('C','A 02)"), QString(), QString());

    QCOMPARE(f.host.prompts.log, QStringList{u("error: ") + ListCommands::refusedListMessage()});
    QCOMPARE(f.codes(), kListed);
    QCOMPARE(f.markedCodes(), kMarked);
    CHECK_MARKS(f);
    QCOMPARE(f.host.calls.mid(f.host.calls.size() - 2),
             (QStringList{u("ShowCurrentCode"), u("RefreshNamesPanel")}));
}

QTEST_GUILESS_MAIN(TestCombineWith)
#include "tst_combinewith.moc"
