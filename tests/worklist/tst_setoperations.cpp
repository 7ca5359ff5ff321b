/*
 * Tests the code-set operations on texts of the form ('a','b'). SetOperation applies replace,
 * union, intersect or exclude to an unmarked and a marked working set, using an operand pair. Each
 * outcome, made of the returned flag and both resulting texts, is folded into one string and
 * compared with fixed expectations and with test::StepwiseOperation, a step-by-step reference. A
 * seeded random run then feeds thousands of generated inputs to both and checks that the program's
 * outputs stay valid code sets. A last group checks how combineCodeSets turns another list's two
 * sets into the operands of each ListOperation.
 */
#include "platform/utf8.h"
#include "stepwisesetops.h"
#include "worklist/codeset.h"
#include "worklist/setoperation.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace ravk;

namespace
{

// This local selector lets data rows pick an operation. It is kept separate from ListOperation,
// which only combineCodeSets takes.
enum class Op { Replace, Union, Intersect, Exclude };

// Holds the returned flag and both working sets as they stand after the call.
struct Outcome {
    bool result = false;
    QString unmarked;
    QString marked;
};

// The working sets are taken by value because the operations rewrite them in place. The caller's
// inputs therefore stay intact and can be reused for the stepwise run.
Outcome runOurs(Op op, QString unmarked, QString marked, const QString& operandUnmarked,
                const QString& operandMarked)
{
    SetOperation o;
    o.SetOperandUnmarked(operandUnmarked);
    o.SetOperandMarked(operandMarked);
    bool r = false;
    switch (op) {
    case Op::Replace:
        r = o.ReplaceList(unmarked, marked);
        break;
    case Op::Union:
        r = o.UnionList(unmarked, marked);
        break;
    case Op::Intersect:
        r = o.IntersectList(unmarked, marked);
        break;
    case Op::Exclude:
        r = o.ExcludeList(unmarked, marked);
        break;
    }
    return {r, unmarked, marked};
}

// Does the same as runOurs, but the reference takes its operands through public fields rather than
// setters.
Outcome runStepwise(Op op, QString unmarked, QString marked, const QString& operandUnmarked,
                    const QString& operandMarked)
{
    test::StepwiseOperation o;
    o.OperandUnmarked = operandUnmarked;
    o.OperandMarked = operandMarked;
    bool r = false;
    switch (op) {
    case Op::Replace:
        r = o.ReplaceList(unmarked, marked);
        break;
    case Op::Union:
        r = o.UnionList(unmarked, marked);
        break;
    case Op::Intersect:
        r = o.IntersectList(unmarked, marked);
        break;
    case Op::Exclude:
        r = o.ExcludeList(unmarked, marked);
        break;
    }
    return {r, unmarked, marked};
}

// One string means a single QCOMPARE reports the flag and both sets together on failure. For
// example, {true, "('a')", empty} becomes "true U=('a') M=".
QString describe(const Outcome& o)
{
    return QStringLiteral("%1 U=%2 M=%3")
        .arg(o.result ? u("true") : u("false"), o.unmarked, o.marked);
}

// Codes that are prefixes of one another, with blanks, dots and Cyrillic. (A code is never empty:
// the set form refuses an empty code, and the empty operand matches nothing.)
const QStringList kPool = {u("1"),    u("11"),    u("111"), u("A"), u("A 01"), u("A 01.1"),
                           u("01.1"), u("01.11"), u("Б 2"), u("Б"), u("2")};

// Builds a set of 0 to maxCodes codes drawn from kPool with repeats allowed. bounded(maxCodes + 1)
// is exclusive at the top, so maxCodes 8 yields between 0 and 8 codes.
QString randomSet(QRandomGenerator& rng, int maxCodes)
{
    CodeSetBuilder b;
    const int n = static_cast<int>(rng.bounded(static_cast<quint32>(maxCodes + 1)));
    for (int i = 0; i < n; ++i)
        b.append(kPool[static_cast<int>(rng.bounded(static_cast<quint32>(kPool.size())))]);
    return b.take();
}

} // namespace

// These declarations are required so that addColumn and QFETCH accept the two enum types.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(ListOperation)

class TestSetOperations : public QObject
{
    Q_OBJECT

  private slots:
    void operations_data();
    void operations();
    void operandsAreNotConsumed();
    void sameTextsAsStepByStep();
    void otherListsOperands_data();
    void otherListsOperands();
};

void TestSetOperations::operations_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("unmarked");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("operandUnmarked");
    QTest::addColumn<QString>("operandMarked");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expectedUnmarked");
    QTest::addColumn<QString>("expectedMarked");

    // An empty QString is how these rows write an empty set, as the expected results of "replace
    // by empty" show.
    const QString none;
    QTest::newRow("replace") << Op::Replace << u("('a')") << u("('b')") << u("('c','d')")
                             << u("('e')") << true << u("('c','d')") << u("('e')");
    QTest::newRow("replace without marked operand")
        << Op::Replace << u("('a')") << u("('b')") << u("('c')") << none << true << u("('c')")
        << none;
    QTest::newRow("replace by empty")
        << Op::Replace << u("('a')") << u("('b')") << none << none << true << none << none;

    // Union appends the operand without removing repeats, so 'b' ends up twice.
    QTest::newRow("union keeps duplicates") << Op::Union << u("('a','b')") << none << u("('b','c')")
                                            << none << true << u("('a','b','b','c')") << none;
    QTest::newRow("union into empty list")
        << Op::Union << none << none << u("('a')") << u("('b','c')") << true << u("('a')")
        << u("('b','c')");
    // Each side gets its own operand. The marked 'a' is appended to the marked set even though 'a'
    // is already unmarked.
    QTest::newRow("union both sides") << Op::Union << u("('a')") << u("('m')") << u("('b')")
                                      << u("('a')") << true << u("('a','b')") << u("('m','a')");
    QTest::newRow("union of empty operand") << Op::Union << u("('a')") << u("('m')") << none << none
                                            << true << u("('a')") << u("('m')");

    // Intersection follows the operand's order: ('c','a','x') against ('a','b','c') gives
    // ('c','a'). The marked set is intersected with the unmarked operand as well, so 'd' drops
    // out.
    QTest::newRow("intersect in operand order")
        << Op::Intersect << u("('a','b','c')") << u("('d')") << u("('c','a','x')") << none << true
        << u("('c','a')") << none;
    QTest::newRow("intersect keeps marks")
        << Op::Intersect << u("('a','b')") << u("('c','d')") << u("('d','b')") << none << true
        << u("('b')") << u("('d')");
    // The marked operand plays no part in intersection.
    QTest::newRow("intersect ignores operand marks")
        << Op::Intersect << u("('a','b')") << none << u("('a')") << u("('b')") << true << u("('a')")
        << none;
    // When nothing is common to both sides, the call returns false and both sets keep their text.
    QTest::newRow("intersect no common code")
        << Op::Intersect << u("('a','b')") << u("('c')") << u("('x','y')") << none << false
        << u("('a','b')") << u("('c')");
    QTest::newRow("intersect empty list")
        << Op::Intersect << none << none << u("('a')") << none << false << none << none;
    QTest::newRow("intersect empty operand") << Op::Intersect << u("('a')") << u("('b')") << none
                                             << none << false << u("('a')") << u("('b')");
    // Matching is by whole code: '1' matches '1' but not the longer '11' or '111'.
    QTest::newRow("intersect prefix code") << Op::Intersect << u("('1','11')") << none << u("('1')")
                                           << none << true << u("('1')") << none;
    QTest::newRow("intersect no match inside longer code")
        << Op::Intersect << u("('11','111')") << none << u("('1')") << none << false
        << u("('11','111')") << none;
    // Repeats collapse: an operand with 'a' twice, or a set with 'a' twice, both yield a single
    // 'a'.
    QTest::newRow("intersect operand twice")
        << Op::Intersect << u("('a')") << none << u("('a','a')") << none << true << u("('a')")
        << none;
    QTest::newRow("intersect set twice") << Op::Intersect << u("('a','b','a')") << none
                                         << u("('a')") << none << true << u("('a')") << none;
    QTest::newRow("intersect code in both sets")
        << Op::Intersect << u("('a','b')") << u("('a')") << u("('a')") << none << true << u("('a')")
        << u("('a')");

    QTest::newRow("exclude one code") << Op::Exclude << u("('a','b','c')") << none << u("('b')")
                                      << none << true << u("('a','c')") << none;
    // Each operand occurrence removes one occurrence, the first one: ('a','b','a') minus ('a')
    // gives ('b','a'), while an operand of ('a','a') removes both.
    QTest::newRow("exclude one occurrence") << Op::Exclude << u("('a','b','a')") << none
                                            << u("('a')") << none << true << u("('b','a')") << none;
    QTest::newRow("exclude twice removes both")
        << Op::Exclude << u("('a','b','a')") << none << u("('a','a')") << none << true << u("('b')")
        << none;
    QTest::newRow("exclude from both sets")
        << Op::Exclude << u("('a','b')") << u("('c','a')") << u("('a')") << none << true
        << u("('b')") << u("('c')");
    // An exclusion that would empty both sets is refused: the call returns false and the sets stay
    // unchanged.
    QTest::newRow("exclude everything")
        << Op::Exclude << u("('a','b')") << u("('c')") << u("('c','b','a')") << none << false
        << u("('a','b')") << u("('c')");
    QTest::newRow("exclude prefix code") << Op::Exclude << u("('1','11','111')") << none
                                         << u("('11')") << none << true << u("('1','111')") << none;
    // An empty operand lets exclusion succeed with nothing removed, whereas intersection with an
    // empty operand returns false.
    QTest::newRow("exclude empty operand")
        << Op::Exclude << u("('a')") << none << none << none << true << u("('a')") << none;
    QTest::newRow("exclude from empty list")
        << Op::Exclude << none << none << u("('a')") << none << false << none << none;
    QTest::newRow("exclude cyrillic and blanks")
        << Op::Exclude << u("('А 01','А 01.1','Б')") << none << u("('А 01')") << none << true
        << u("('А 01.1','Б')") << none;
}

// Each case holds for the program's operations and for the step-by-step ones, so the cases also
// check that the latter are a faithful reference for the random comparison below.
void TestSetOperations::operations()
{
    QFETCH(Op, op);
    QFETCH(QString, unmarked);
    QFETCH(QString, marked);
    QFETCH(QString, operandUnmarked);
    QFETCH(QString, operandMarked);
    QFETCH(bool, result);
    QFETCH(QString, expectedUnmarked);
    QFETCH(QString, expectedMarked);

    // The comparison goes through describe so the failure message shows the whole outcome.
    const Outcome expected{result, expectedUnmarked, expectedMarked};
    const Outcome ours = runOurs(op, unmarked, marked, operandUnmarked, operandMarked);
    QCOMPARE(describe(ours), describe(expected));
    const Outcome stepwise = runStepwise(op, unmarked, marked, operandUnmarked, operandMarked);
    QCOMPARE(describe(stepwise), describe(expected));
}

// The operands must survive two operations in a row. Intersect turns ('a','x') into ('a') and
// keeps the marked ('b'). Exclude with ('a','b') would then remove everything, so it returns false
// and leaves the sets as they were.
void TestSetOperations::operandsAreNotConsumed()
{
    SetOperation o;
    o.SetOperandUnmarked(u("('a','b')"));
    o.SetOperandMarked(u("('c')"));
    QString unmarked = u("('a','x')");
    QString marked = u("('b')");
    QVERIFY(o.IntersectList(unmarked, marked));
    QVERIFY(o.ExcludeList(unmarked, marked) == false); // the intersection left only a and b
    QCOMPARE(o.OperandUnmarked(), u("('a','b')"));
    QCOMPARE(o.OperandMarked(), u("('c')"));
    QCOMPARE(unmarked, u("('a')"));
    QCOMPARE(marked, u("('b')"));
}

void TestSetOperations::sameTextsAsStepByStep()
{
    // The fixed seed makes all 3000 rounds repeat identically, so any failure can be reproduced.
    QRandomGenerator rng(5120251);
    const Op ops[] = {Op::Replace, Op::Union, Op::Intersect, Op::Exclude};
    int falseResults = 0;
    for (int round = 0; round < 3000; ++round) {
        // Working sides are often empty and often share codes with each other, as after a union.
        const QString unmarked = rng.bounded(5u) == 0 ? QString() : randomSet(rng, 8);
        const QString marked = rng.bounded(3u) == 0 ? QString() : randomSet(rng, 5);
        const QString operandUnmarked = rng.bounded(6u) == 0 ? QString() : randomSet(rng, 8);
        const QString operandMarked = randomSet(rng, 4);
        for (const Op op : ops) {
            const Outcome ours = runOurs(op, unmarked, marked, operandUnmarked, operandMarked);
            const Outcome stepwise =
                runStepwise(op, unmarked, marked, operandUnmarked, operandMarked);
            // On a mismatch, the message lists the operation number and every input, so the case
            // can be rebuilt by hand.
            if (describe(ours) != describe(stepwise)) {
                QFAIL(qPrintable(QStringLiteral("op %1 on U=%2 M=%3 with %4 / %5: %6, expected %7")
                                     .arg(static_cast<int>(op))
                                     .arg(unmarked, marked, operandUnmarked, operandMarked,
                                          describe(ours), describe(stepwise))));
            }
            // Only the program's results are checked for validity. The reference is trusted only
            // as far as the fixed cases above confirm it.
            QVERIFY(isValidCodeSet(ours.unmarked));
            QVERIFY(isValidCodeSet(ours.marked));
            // False results are counted so the final check can show that the random inputs also
            // reach the refusing branch.
            if (!ours.result)
                ++falseResults;
        }
    }
    // The inputs reach both kinds of result.
    QVERIFY(falseResults > 100);
}

// Each row gives the other list's two sets and the expected outcome for the fixed working list
// U=('a','b','c') M=('m').
void TestSetOperations::otherListsOperands_data()
{
    QTest::addColumn<ListOperation>("operation");
    QTest::addColumn<QString>("otherUnmarked");
    QTest::addColumn<QString>("otherMarked");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expectedUnmarked");
    QTest::addColumn<QString>("expectedMarked");

    // The working list is U=('a','b','c') M=('m').
    QTest::newRow("replace takes both sets")
        << ListOperation::Replace << u("('x')") << u("('y')") << true << u("('x')") << u("('y')");
    QTest::newRow("union appends each set to its own")
        << ListOperation::Union << u("('x')") << u("('a')") << true << u("('a','b','c','x')")
        << u("('m','a')");
    // For intersect, the operand is all of the other list's codes, unmarked ones first, giving
    // ('c','m','a'). Against U=('a','b','c') that keeps ('c','a'), and M keeps ('m').
    QTest::newRow("intersect takes all codes, unmarked first")
        << ListOperation::Intersect << u("('c')") << u("('m','a')") << true << u("('c','a')")
        << u("('m')");
    // An other list with only marked codes still gives intersect an operand: ('b') leaves U=('b')
    // and empties M.
    QTest::newRow("intersect with only marked codes")
        << ListOperation::Intersect << QString() << u("('b')") << true << u("('b')") << QString();
    QTest::newRow("exclude takes all codes") << ListOperation::Exclude << u("('a')") << u("('m')")
                                             << true << u("('b','c')") << QString();
    // The other list covers a, b, c and m, so exclusion would empty everything. It returns false
    // and both texts stay.
    QTest::newRow("exclude of everything leaves the texts")
        << ListOperation::Exclude << u("('a','b')") << u("('c','m')") << false << u("('a','b','c')")
        << u("('m')");
}

// The operands that the other list's two sets give each operation.
void TestSetOperations::otherListsOperands()
{
    QFETCH(ListOperation, operation);
    QFETCH(QString, otherUnmarked);
    QFETCH(QString, otherMarked);
    QFETCH(bool, result);
    QFETCH(QString, expectedUnmarked);
    QFETCH(QString, expectedMarked);

    QString unmarked = u("('a','b','c')");
    QString marked = u("('m')");
    QCOMPARE(combineCodeSets(operation, otherUnmarked, otherMarked, unmarked, marked), result);
    QCOMPARE(unmarked, expectedUnmarked);
    QCOMPARE(marked, expectedMarked);
}

// No QApplication is created here, since these tests work on strings only.
QTEST_APPLESS_MAIN(TestSetOperations)
#include "tst_setoperations.moc"
