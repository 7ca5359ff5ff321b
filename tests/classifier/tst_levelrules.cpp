/*
 * Table-driven checks of per-classifier code rules: cutting a code to a subtree or level prefix,
 * normalizing typed input, choosing the subtree query case, allowing subtree searches, limiting
 * name searches to children, and reading a handbook key from a code. Each rule is a free function
 * taking the classifier constant cast to int. Each *_data slot lists rows that its paired slot
 * feeds to the function and compares. Rows for classifiers outside a rule check that the input
 * comes back unchanged or falls to the default case.
 */
#include "classifier/classifiers.h"
#include "classifier/levelrules.h"
#include "platform/utf8.h"

#include <QtTest>

using namespace ravk;

// Lets SubtreeCase serve as a QTest column type and be read with QFETCH.
Q_DECLARE_METATYPE(ravk::SubtreeCase)

class TestLevelRules : public QObject
{
    Q_OBJECT

  private slots:
    void subtreePrefix_data();
    void subtreePrefix();
    void levelPrefix_data();
    void levelPrefix();
    void normalizeCodeInput_data();
    void normalizeCodeInput();
    void subtreeCaseSelection_data();
    void subtreeCaseSelection();
    void subtreeAllowedOnlyFromLevel3InOkpd_data();
    void subtreeAllowedOnlyFromLevel3InOkpd();
    void nameSearchChildrenOnly_data();
    void nameSearchChildrenOnly();
    void handbookKey_data();
    void handbookKey();
};

void TestLevelRules::subtreePrefix_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prefix");

    // OKDP: the section keeps its letter and the space; levels 2-4 keep level + 2 characters.
    QTest::newRow("okdp 1") << int(OKDP) << 1 << u("A 0000000") << u("A ");
    // A code shorter than the cut comes back whole.
    QTest::newRow("okdp 1 short code") << int(OKDP) << 1 << u("A") << u("A");
    // Whatever follows the cut is dropped: "A 00" at level 1 keeps only "A ".
    QTest::newRow("okdp 1 deletes to the end") << int(OKDP) << 1 << u("A 00") << u("A ");
    // Level 2 keeps 2 + 2 = 4 characters, so "A 0100000" becomes "A 01"; level 4 keeps 6, giving
    // "A 0111".
    QTest::newRow("okdp 2") << int(OKDP) << 2 << u("A 0100000") << u("A 01");
    QTest::newRow("okdp 4") << int(OKDP) << 4 << u("A 0111000") << u("A 0111");
    QTest::newRow("okdp 5 unchanged") << int(OKDP) << 5 << u("A 0111010") << u("A 0111010");
    QTest::newRow("okdp 6 unchanged") << int(OKDP) << 6 << u("A 0111011") << u("A 0111011");
    // OKP level 1 keeps three characters, the two digits and the space; level 3 keeps level + 2 =
    // 5, giving "01 11".
    QTest::newRow("okp 1") << int(OKP) << 1 << u("01 0000") << u("01 ");
    QTest::newRow("okp 3") << int(OKP) << 3 << u("01 1100") << u("01 11");
    // The code has 7 characters, so the expected prefix is the whole code.
    QTest::newRow("okp 4 longer than code") << int(OKP) << 6 << u("01 1110") << u("01 1110");
    // OKOF keeps 1 character at level 1, 3 at level 2 (with the space) and 7 at level 3; level 4
    // is left whole.
    QTest::newRow("okof 1") << int(OKOF) << 1 << u("10 0000000") << u("1");
    QTest::newRow("okof 2") << int(OKOF) << 2 << u("11 0000000") << u("11 ");
    QTest::newRow("okof 3") << int(OKOF) << 3 << u("11 4520000") << u("11 4520");
    QTest::newRow("okof 4 unchanged") << int(OKOF) << 4 << u("11 4521000") << u("11 4521000");
    // Classifiers without a subtree rule return the code as given.
    QTest::newRow("okved unchanged") << int(OKVED) << 2 << u("A 01") << u("A 01");
    QTest::newRow("okpd unchanged") << int(OKPD) << 3 << u("01") << u("01");
    QTest::newRow("enao unchanged") << int(ENAO) << 1 << u("1") << u("1");
}

void TestLevelRules::subtreePrefix()
{
    QFETCH(int, classifier);
    QFETCH(int, level);
    QFETCH(QString, code);
    QFETCH(QString, prefix);
    QCOMPARE(ravk::subtreePrefix(classifier, level, code), prefix);
}

void TestLevelRules::levelPrefix_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prefix");

    // OKDP sections A and B (Latin) keep level + 2 characters even at level 1.
    QTest::newRow("okdp A level 1") << int(OKDP) << 1 << u("A 0000000") << u("A 0");
    QTest::newRow("okdp B level 1") << int(OKDP) << 1 << u("B 0000000") << u("B 0");
    QTest::newRow("okdp C level 1") << int(OKDP) << 1 << u("C 0000000") << u("C ");
    // A Cyrillic "А" is not the Latin letter.
    QTest::newRow("okdp cyrillic A level 1") << int(OKDP) << 1 << u("А 0000000") << u("А ");
    // An empty code yields an empty prefix, not a space or a crash.
    QTest::newRow("okdp empty code") << int(OKDP) << 1 << QString() << QString();
    // Unlike the subtree rule, deeper levels are cut too.
    QTest::newRow("okdp level 5 cut") << int(OKDP) << 5 << u("A 0111010") << u("A 01110");
    // Level 3 keeps 5 characters; OKP level 2 below keeps 4, giving "01 1".
    QTest::newRow("okdp level 3") << int(OKDP) << 3 << u("C 0110000") << u("C 011");
    QTest::newRow("okp 2") << int(OKP) << 2 << u("01 1000") << u("01 1");
    QTest::newRow("okof 1") << int(OKOF) << 1 << u("10 0000000") << u("1");
    QTest::newRow("okof 3") << int(OKOF) << 3 << u("11 4520000") << u("11 4520");
    // At OKOF level 5 the code comes back whole, whereas level 3 keeps 7 characters.
    QTest::newRow("okof 5 unchanged") << int(OKOF) << 5 << u("11 4521010") << u("11 4521010");
    QTest::newRow("okved unchanged") << int(OKVED) << 1 << u("A") << u("A");
    QTest::newRow("tnvdr unchanged") << int(TNVDR) << 2 << u("0101") << u("0101");
}

void TestLevelRules::levelPrefix()
{
    QFETCH(int, classifier);
    QFETCH(int, level);
    QFETCH(QString, code);
    QFETCH(QString, prefix);
    // The argument order is code, level, classifier, the reverse of subtreePrefix's.
    QCOMPARE(LevelPrefix(code, level, classifier), prefix);
}

void TestLevelRules::normalizeCodeInput_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");

    // The space goes after the first two characters for OKP and OKOF.
    QTest::newRow("okp") << int(OKP) << u("011111") << u("01 1111");
    // Input that already holds a space is returned as typed; the OKDP row with a trailing space
    // below shows the same.
    QTest::newRow("okp with a space") << int(OKP) << u("0 11111") << u("0 11111");
    QTest::newRow("okp two characters") << int(OKP) << u("01") << u("01 ");
    // When the input is shorter than the split point, the space is appended: "0" becomes "0 ".
    QTest::newRow("okp one character") << int(OKP) << u("0") << u("0 ");
    QTest::newRow("okof") << int(OKOF) << u("114520000") << u("11 4520000");
    // OKVED, OKDP_VD and OKDP split after the section letter.
    QTest::newRow("okved") << int(OKVED) << u("A01.11") << u("A 01.11");
    QTest::newRow("okved section alone") << int(OKVED) << u("A") << u("A ");
    // An empty OKVED input becomes a lone space.
    QTest::newRow("okved empty") << int(OKVED) << QString() << u(" ");
    QTest::newRow("okdp_vd") << int(OKDP_VD) << u("A011") << u("A 011");
    QTest::newRow("okdp") << int(OKDP) << u("A0111010") << u("A 0111010");
    QTest::newRow("okdp with trailing space") << int(OKDP) << u("A0111010 ") << u("A0111010 ");
    // OKPD, OKZ and TNVD have no split; their input is returned as typed.
    QTest::newRow("okpd unchanged") << int(OKPD) << u("01.11") << u("01.11");
    QTest::newRow("okz unchanged") << int(OKZ) << u("1111") << u("1111");
    QTest::newRow("tnvd unchanged") << int(TNVD) << u("0101") << u("0101");
}

void TestLevelRules::normalizeCodeInput()
{
    QFETCH(int, classifier);
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    QCOMPARE(NormalizeCodeInput(typed, classifier), normalized);
}

void TestLevelRules::subtreeCaseSelection_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<SubtreeCase>("expected");

    const auto children = SubtreeCase::CodeAndChildren;
    const auto prefix = SubtreeCase::BeginsWith;
    // OKOF: only level 4 takes the code and its children; level 3 uses the prefix.
    QTest::newRow("okof 4") << int(OKOF) << 4 << u("11 4521000") << children;
    QTest::newRow("okof 3") << int(OKOF) << 3 << u("11 4520000") << prefix;
    // OKONX takes code and children at both levels 1 and 2.
    QTest::newRow("okonx 1") << int(OKONX) << 1 << u("10000") << children;
    QTest::newRow("okonx 2") << int(OKONX) << 2 << u("11100") << children;
    // OKDP: level 5 takes code and children, while levels 4 and 6 on either side use the prefix.
    QTest::newRow("okdp 5") << int(OKDP) << 5 << u("A 0111010") << children;
    QTest::newRow("okdp 4") << int(OKDP) << 4 << u("A 0111000") << prefix;
    QTest::newRow("okdp 6") << int(OKDP) << 6 << u("A 0111011") << prefix;
    // ENAO level-1 codes "1" and "10" each get their own case.
    QTest::newRow("enao 1") << int(ENAO) << 1 << u("1") << SubtreeCase::EnaoSection1;
    QTest::newRow("enao 10") << int(ENAO) << 1 << u("10") << SubtreeCase::EnaoSection10;
    QTest::newRow("enao level 2") << int(ENAO) << 2 << u("100") << children;
    // The level-2 row comes first in the table of cases.
    QTest::newRow("enao 10 at level 2") << int(ENAO) << 2 << u("10") << children;
    // Other ENAO codes, and ENAO codes at level 3, fall to the prefix case.
    QTest::newRow("enao other") << int(ENAO) << 1 << u("2") << prefix;
    QTest::newRow("enao 100 level 3") << int(ENAO) << 3 << u("100") << prefix;
    // The ENAO sections depend on the classifier as well as the code: the same "1" in OKVED uses
    // the prefix.
    QTest::newRow("okved code 1 is no ENAO section") << int(OKVED) << 1 << u("1") << prefix;
    QTest::newRow("okpd") << int(OKPD) << 3 << u("01") << prefix;
}

void TestLevelRules::subtreeCaseSelection()
{
    QFETCH(int, classifier);
    QFETCH(int, level);
    QFETCH(QString, code);
    QFETCH(SubtreeCase, expected);
    QCOMPARE(subtreeCase(classifier, level, code), expected);
}

void TestLevelRules::subtreeAllowedOnlyFromLevel3InOkpd_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("allowed");

    // OKPD refuses subtree searches at levels 1 and 2 and allows them from level 3 on; the other
    // classifiers listed allow them even at levels 1 and 2.
    QTest::newRow("okpd 1") << int(OKPD) << 1 << false;
    QTest::newRow("okpd 2") << int(OKPD) << 2 << false;
    QTest::newRow("okpd 3") << int(OKPD) << 3 << true;
    QTest::newRow("okpd 8") << int(OKPD) << 8 << true;
    QTest::newRow("okved 1") << int(OKVED) << 1 << true;
    QTest::newRow("okdp 2") << int(OKDP) << 2 << true;
}

void TestLevelRules::subtreeAllowedOnlyFromLevel3InOkpd()
{
    QFETCH(int, classifier);
    QFETCH(int, level);
    QFETCH(bool, allowed);
    QCOMPARE(subtreeAllowed(classifier, level), allowed);
}

void TestLevelRules::nameSearchChildrenOnly_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("maxLevel");
    QTest::addColumn<bool>("childrenOnly");

    // Children only when the level is one above the deepest: OKDP 5 of 6 is true, 4 of 6 is false.
    QTest::newRow("okdp above deepest") << int(OKDP) << 5 << 6 << true;
    QTest::newRow("okdp two above") << int(OKDP) << 4 << 6 << false;
    QTest::newRow("okp") << int(OKP) << 3 << 4 << true;
    QTest::newRow("okonx") << int(OKONX) << 1 << 2 << true;
    QTest::newRow("okof") << int(OKOF) << 4 << 5 << true;
    // OKVED and OKDP_VD are outside the rule and give false even one above the deepest level.
    QTest::newRow("okved not in the rule") << int(OKVED) << 5 << 6 << false;
    QTest::newRow("okdp_vd not in the rule") << int(OKDP_VD) << 3 << 4 << false;
}

void TestLevelRules::nameSearchChildrenOnly()
{
    QFETCH(int, classifier);
    QFETCH(int, level);
    QFETCH(int, maxLevel);
    QFETCH(bool, childrenOnly);
    QCOMPARE(ravk::nameSearchChildrenOnly(classifier, level, maxLevel), childrenOnly);
}

void TestLevelRules::handbookKey_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("key");

    // The key is read after the second space, up to `length` characters: "11442 5 1345" with
    // length 2 gives "13".
    QTest::newRow("profession") << u("11442 5 01") << 2 << u("01");
    QTest::newRow("profession issue 13") << u("11442 5 13") << 2 << u("13");
    QTest::newRow("longer tail") << u("11442 5 1345") << 2 << u("13");
    QTest::newRow("post category") << u("20001 5 2") << 1 << u("2");
    // Fewer characters than `length` after the second space give what is there.
    QTest::newRow("one character left") << u("11442 5 7") << 2 << u("7");
    // With two adjacent spaces the second space is the one right after the first, so "11442  13"
    // gives "13".
    QTest::newRow("adjacent spaces") << u("11442  13") << 2 << u("13");
    // Nothing after the second space, or fewer than two spaces, gives an empty key.
    QTest::newRow("nothing after second space") << u("11442 5 ") << 2 << QString();
    QTest::newRow("one space") << u("11442 5") << 2 << QString();
    QTest::newRow("no space") << u("11442") << 1 << QString();
    QTest::newRow("empty") << QString() << 2 << QString();
}

void TestLevelRules::handbookKey()
{
    QFETCH(QString, code);
    QFETCH(int, length);
    QFETCH(QString, key);
    QCOMPARE(ravk::handbookKey(code, length), key);
}

QTEST_GUILESS_MAIN(TestLevelRules)
#include "tst_levelrules.moc"
