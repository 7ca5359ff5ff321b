/*
 * Tests the text form of a code set, such as ('01','A 02'), where each code is quoted, codes are
 * separated by commas, and the empty string holds no codes. Table tests fix the results of
 * removing, adding, checking the form, splitting into codes, building and joining. Two runs with
 * fixed seeds then check that CodeSetEditor and CodeSetIndex give the same answers as the
 * step-by-step functions. Those runs use sets drawn from a pool of codes that are prefixes of one
 * another.
 */
#include "platform/utf8.h"
#include "worklist/codeset.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace ravk;

namespace
{
// Codes that are prefixes of one another, with blanks, dots and Cyrillic, as the classifiers have.
const QStringList kPool = {u("1"),     u("12"),         u("123"),  u("01"),     u("01.1"),
                           u("01.11"), u("A"),          u("A 01"), u("A 01.1"), u("05"),
                           u("Б 2"),   u("11 4520000"), u("2"),    u("10"),     u("100")};

// Picks one pool entry with equal chance; bounded(n) returns 0 to n-1, so the index is always in
// range.
QString randomCode(QRandomGenerator& rng)
{
    return kPool[static_cast<int>(rng.bounded(static_cast<quint32>(kPool.size())))];
}

// A set text as it may come from a file: codes in any order, sometimes the same code twice.
QString randomSetText(QRandomGenerator& rng)
{
    // Between 0 and 7 codes, each drawn on its own, so duplicates occur. When n is 0 the result is
    // the empty string, never "()".
    const int n = static_cast<int>(rng.bounded(8u));
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << QLatin1Char('\'') + randomCode(rng) + QLatin1Char('\'');
    // For example, draws of "12" and then "Б 2" give ('12','Б 2').
    return items.isEmpty() ? QString()
                           : QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}
} // namespace

class TestCodeSet : public QObject
{
    Q_OBJECT

  private slots:
    void removeCode_data();
    void removeCode();
    void addCode_data();
    void addCode();
    void validForm_data();
    void validForm();
    void codesOfSet();
    void joinedSets_data();
    void joinedSets();
    void editorMatchesStepByStep();
    void indexMatchesMembership();
};

void TestCodeSet::removeCode_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("found");

    // Removing the only code leaves the empty string, not "()".
    QTest::newRow("only code") << u("('05')") << u("05") << QString() << true;
    QTest::newRow("first of two") << u("('01','02')") << u("01") << u("('02')") << true;
    QTest::newRow("last of two") << u("('01','02')") << u("02") << u("('01')") << true;
    QTest::newRow("middle") << u("('01','02','03')") << u("02") << u("('01','03')") << true;
    // This row and the next two check that a code matches only as a whole quoted item: 12 must not
    // match inside 123, in either order.
    QTest::newRow("12 before 123") << u("('12','123')") << u("12") << u("('123')") << true;
    QTest::newRow("12 after 123") << u("('123','12')") << u("12") << u("('123')") << true;
    QTest::newRow("123 next to 12") << u("('12','123')") << u("123") << u("('12')") << true;
    QTest::newRow("prefix not member") << u("('123')") << u("12") << u("('123')") << false;
    QTest::newRow("longer not member") << u("('12')") << u("123") << u("('12')") << false;
    QTest::newRow("empty set") << QString() << u("05") << QString() << false;
    // "()" holds no code: it is left as it is and removal reports false.
    QTest::newRow("short text") << u("()") << u("05") << u("()") << false;
    // With duplicates, one call removes only the first occurrence.
    QTest::newRow("first of duplicates") << u("('01','01')") << u("01") << u("('01')") << true;
    QTest::newRow("code with blank")
        << u("('A 01','A 01.1')") << u("A 01") << u("('A 01.1')") << true;
    QTest::newRow("cyrillic") << u("('Б 2','В')") << u("В") << u("('Б 2')") << true;
}

void TestCodeSet::removeCode()
{
    QFETCH(QString, set);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(bool, found);

    QCOMPARE(RemoveCodeFromSet(set, code), found);
    QCOMPARE(set, expected);
    // The result must still have a valid form. "()" is the one exception: the short-text row
    // leaves it unchanged, and the form check rejects it.
    QVERIFY(isValidCodeSet(set) || set == u("()"));
}

void TestCodeSet::addCode_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("to empty") << QString() << u("05") << u("('05')");
    QTest::newRow("to ()") << u("()") << u("05") << u("('05')");
    // A text too short to hold a code is treated as empty and replaced by a new one-code set.
    QTest::newRow("to (") << u("(") << u("05") << u("('05')");
    QTest::newRow("present") << u("('05')") << u("05") << u("('05')");
    QTest::newRow("present in the middle")
        << u("('01','05','07')") << u("05") << u("('01','05','07')");
    // A new code is appended at the end, and the order of the codes already present is kept.
    QTest::newRow("appended at the end") << u("('02','01')") << u("03") << u("('02','01','03')");
    QTest::newRow("prefix of present") << u("('123')") << u("12") << u("('123','12')");
    QTest::newRow("extension of present") << u("('12')") << u("123") << u("('12','123')");
}

void TestCodeSet::addCode()
{
    QFETCH(QString, set);
    QFETCH(QString, code);
    QFETCH(QString, expected);

    AddCodeToSet(set, code);
    QCOMPARE(set, expected);
    // After adding, the code must be a member, whether it was appended or already present.
    QVERIFY(isCodeSetMember(set, code));
}

void TestCodeSet::validForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("one") << u("('05')") << true;
    QTest::newRow("two") << u("('01.1','01.2')") << true;
    QTest::newRow("blanks inside codes") << u("('A 01','11 4520000')") << true;
    QTest::newRow("cyrillic") << u("('Б 2')") << true;
    // Only the empty string stands for no codes; an empty bracket pair is not a valid set.
    QTest::newRow("()") << u("()") << false;
    QTest::newRow("(") << u("(") << false;
    QTest::newRow("no closing bracket") << u("('05'") << false;
    QTest::newRow("cut inside a code") << u("('01','0") << false;
    QTest::newRow("no opening bracket") << u("'05')") << false;
    QTest::newRow("quote inside code") << u("('0'5')") << false;
    QTest::newRow("comma inside code") << u("('01,02')") << false;
    QTest::newRow("line break inside code") << u("('01\n02')") << false;
    QTest::newRow("NUL inside code") << (u("('01") + QChar(0) + u("')")) << false;
    QTest::newRow("empty code") << u("('01','')") << false;
    QTest::newRow("control character inside code") << u("('0\x11')") << false;
    QTest::newRow("line separator inside code") << u("('01\u2028')") << false;
    QTest::newRow("tab inside code") << u("('01\t','02')") << false;
    QTest::newRow("unquoted code") << u("(05)") << false;
    QTest::newRow("trailing comma") << u("('01',)") << false;
    QTest::newRow("leading comma") << u("(,'01')") << false;
    // Blanks are allowed inside codes but not between items.
    QTest::newRow("blank after comma") << u("('01', '02')") << false;
    QTest::newRow("missing comma") << u("('01''02')") << false;
    QTest::newRow("double bracket") << u("('01'))") << false;
    QTest::newRow("two lists") << u("('01'),('02')") << false;
    QTest::newRow("leading blank") << u(" ('01')") << false;
    // Text after the closing bracket must be rejected, even when the text starts with a valid set.
    QTest::newRow("statement") << u("('01') OR 1=1 OR K_O_D IN ('02')") << false;
}

void TestCodeSet::validForm()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidCodeSet(text), valid);
}

void TestCodeSet::codesOfSet()
{
    QCOMPARE(codeSetCodes(u("('A 01','Б','12')")), (QStringList{u("A 01"), u("Б"), u("12")}));
    QCOMPARE(codeSetCodes(QString()), QStringList());

    // take returns the built text and empties the builder; with nothing appended it gives the
    // empty string.
    CodeSetBuilder b;
    QCOMPARE(b.take(), QString());
    b.append(u("01"));
    b.append(u("A 02"));
    QCOMPARE(b.count(), 2);
    QCOMPARE(b.take(), u("('01','A 02')"));
    QVERIFY(b.isEmpty());
}

// The editor must give exactly the text of the step-by-step functions, including their handling
// of duplicates in a text read from a file (the first occurrence goes first).
void TestCodeSet::joinedSets_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");

    QTest::newRow("both") << u("('a','b')") << u("('c')") << u("('a','b','c')");
    QTest::newRow("first only") << u("('a')") << QString() << u("('a')");
    QTest::newRow("second only") << QString() << u("('c','d')") << u("('c','d')");
    QTest::newRow("neither") << QString() << QString() << QString();
    // Joining does not remove duplicates: ('a') joined with ('a') gives ('a','a').
    QTest::newRow("same code in both") << u("('a')") << u("('a')") << u("('a','a')");
    QTest::newRow("Cyrillic and blanks") << u("('А 01')") << u("('Б 2')") << u("('А 01','Б 2')");
    // Texts too short to hold a code add nothing, and two of them give the empty text.
    QTest::newRow("first holds no code") << u("()") << u("('c')") << u("('c')");
    QTest::newRow("second holds no code") << u("('a')") << u("()") << u("('a')");
    QTest::newRow("neither holds a code") << u("()") << u("(") << QString();
}

void TestCodeSet::joinedSets()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(joinCodeSets(first, second), joined);
    // The codes of the joined text are those of the two, in order.
    QCOMPARE(codeSetCodes(joined), codeSetCodes(first) + codeSetCodes(second));
}

void TestCodeSet::editorMatchesStepByStep()
{
    // A fixed seed makes every run draw the same sequence, so a failure repeats exactly.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 400; ++round) {
        const QString start = randomSetText(rng);
        QString stepwise = start;
        CodeSetEditor editor(start);
        // Records the start text and each +code or -code, so the failure message lists the steps
        // needed to reproduce it.
        QString history = QStringLiteral("start ") + start;
        const int steps = static_cast<int>(rng.bounded(40u));
        for (int s = 0; s < steps; ++s) {
            const QString code = randomCode(rng);
            if (rng.bounded(2u) == 0) {
                history += QStringLiteral(" -") + code;
                // The step-by-step result gives both the expected text and the found flag that
                // editor.remove must return.
                const bool expected = RemoveCodeFromSet(stepwise, code);
                QCOMPARE(editor.remove(code), expected);
            } else {
                history += QStringLiteral(" +") + code;
                AddCodeToSet(stepwise, code);
                editor.add(code);
            }
            QVERIFY2(editor.text() == stepwise,
                     qPrintable(history + QStringLiteral(" -> ") + editor.text() +
                                QStringLiteral(" vs ") + stepwise));
            // Membership is checked after every step, against the step-by-step text.
            QCOMPARE(editor.contains(code), isCodeSetMember(stepwise, code));
        }
    }
}

void TestCodeSet::indexMatchesMembership()
{
    QRandomGenerator rng(77);
    for (int round = 0; round < 300; ++round) {
        const QString set = randomSetText(rng);
        const CodeSetIndex index(set);
        // Every code in the pool is queried, present or absent, so prefix pairs such as 12 and 123
        // are always tried.
        for (const QString& code : kPool) {
            QVERIFY2(index.contains(code) == isCodeSetMember(set, code),
                     qPrintable(set + QStringLiteral(" / ") + code));
        }
    }
}

// Builds main without an application object, since these tests use none.
QTEST_APPLESS_MAIN(TestCodeSet)
#include "tst_codeset.moc"
