/*
 * Tests that `typedCode` and `typedCodeIndex` map a user's typed text to exactly one stored code,
 * using a `CodeReferenceFinder` built over a fixed code list for each classifier. Blanks, no-break
 * blanks, quotes, brackets and a final full stop around the text are accepted. So are letter case
 * and the alphabet of an `OKVED` section letter. Text that names no stored code, or more than one,
 * gives an empty code and a negative index. Both functions are checked to agree on every case.
 */
#include "classifier/classifiers.h"
#include "classifier/codereferences.h"
#include "classifier/typedcode.h"
#include "platform/utf8.h"

#include <QtTest>

using namespace ravk;

namespace
{

// Gives the small list each finder is built over. `OKZ` and any classifier not listed share the
// default list, and `typedCode` can only return codes present here.
QStringList codesOf(int classifier)
{
    switch (classifier) {
    case OKVED:
        return {u("A"), u("A 01"), u("A 01.1"), u("A 01.11"), u("B"), u("B 05")};
    case OKPD:
        return {u("A"), u("DA"), u("01"), u("01.1"), u("01.11"), u("01.11.11"), u("01.11.11.110")};
    case TNVDR:
        return {u("03"), u("0302"), u("0302140000"), u("030219"), u("0302191000")};
    case OKP:
        return {u("01 0000"), u("01 1000"), u("01 1111")};
    case OK_P:
        return {u("11442 5 01"), u("11443 6 02")};
    case OKZ:
    default:
        return {u("1"), u("11"), u("111")};
    }
}

} // namespace

class TestTypedCode : public QObject
{
    Q_OBJECT

  private slots:
    void spellings_data();
    void spellings();
    void emptyFinderNamesNothing();
};

void TestTypedCode::spellings_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code"); // empty: not one code

    // Converts the UTF-8 literals with `u()` so the Cyrillic rows keep their letters.
    const auto row = [](const char* name, int classifier, const char* text, const char* code) {
        QTest::newRow(name) << classifier << u(text) << u(code);
    };
    // ТН ВЭД: blanks as customs documents write them, the short subheading, a heading.
    row("tnved blanks", TNVDR, "0302 14 000 0", "0302140000");
    // The separators are U+00A0 no-break spaces, which must be read as blanks.
    row("tnved no-break blanks", TNVDR, "0302\u00a014\u00a0000\u00a00", "0302140000");
    // A six-digit subheading with no stored six-digit code resolves to its stored ten-digit code.
    // `"030219"` is stored as such, so it resolves to itself.
    row("tnved short subheading", TNVDR, "030214", "0302140000");
    row("tnved stored six digits", TNVDR, "030219", "030219");
    row("tnved heading", TNVDR, "0302", "0302");
    row("tnved group", TNVDR, "03", "03");
    // Grouping the digits as 2-2-2 instead of the 4-2-3-1 customs form is not accepted.
    row("tnved other grouping", TNVDR, "03 02 14", "");
    // ОКВЭД: the letter in either alphabet and case, with or without its blank, or left out.
    row("okved stored", OKVED, "A 01.11", "A 01.11");
    row("okved lower case", OKVED, "a 01.11", "A 01.11");
    row("okved no blank", OKVED, "A01.11", "A 01.11");
    row("okved cyrillic", OKVED, "А 01.11", "A 01.11");
    row("okved cyrillic lower", OKVED, "а01.11", "A 01.11");
    // Without its letter the code is found in the list: `"01.11"` gives `"A 01.11"`, and `"05"`
    // below gives `"B 05"`.
    row("okved without letter", OKVED, "01.11", "A 01.11");
    row("okved class", OKVED, "05", "B 05");
    row("okved section", OKVED, "b", "B");
    row("okved cyrillic section", OKVED, "В", "B");
    // ОКПД: the codes by their shape, a section, a code stored in a form no text takes.
    row("okpd kind", OKPD, "01.11.11", "01.11.11");
    row("okpd subcategory", OKPD, "01.11.11.110", "01.11.11.110");
    row("okpd class", OKPD, "01", "01");
    row("okpd stored as such", OKPD, "da", "DA");
    // ОКП: as "Найти код" takes it, without the blank.
    row("okp without blank", OKP, "011111", "01 1111");
    row("okpdtr", OK_P, "11442 5 01", "11442 5 01");
    // Around the code: blanks, quotes, brackets, a full stop.
    row("quoted", OKVED, "«A 01.11»", "A 01.11");
    row("in brackets with a stop", OKPD, " (01.11.11). ", "01.11.11");
    row("double quotes", TNVDR, "\"0302 14 000 0\"", "0302140000");
    // Not one code.
    row("two codes", OKPD, "01.11 01.1", "");
    row("a range", OKPD, "01.1-01.11", "");
    row("a word", OKPD, "зерно", "");
    row("a code and a word", OKPD, "01.11 зерно", "");
    // Text shaped like a code still fails when the finder's list does not hold it.
    row("no such code", OKPD, "01.12", "");
    row("a date", OKPD, "01.11.2011", "");
    row("a quantity", OKPD, "01.11 кг", "");
    row("empty", OKPD, "  ", "");
    row("okz bare number", OKZ, "111", "111");
    row("okz no such", OKZ, "112", "");
}

void TestTypedCode::spellings()
{
    QFETCH(int, classifier);
    QFETCH(QString, text);
    QFETCH(QString, code);
    const CodeReferenceFinder finder(classifier, codesOf(classifier));
    QCOMPARE(typedCode(finder, text), code);
    const int index = typedCodeIndex(finder, text);
    // The index must point at the same code in `finder.codes()`. A negative index stands for no
    // code, which is compared as an empty string.
    QCOMPARE(index >= 0 ? finder.codes().at(index) : QString(), code);
}

void TestTypedCode::emptyFinderNamesNothing()
{
    // Both a default-constructed finder and one with an empty code list give -1.
    QCOMPARE(typedCodeIndex(CodeReferenceFinder(), u("01.11")), -1);
    QCOMPARE(typedCodeIndex(CodeReferenceFinder(OKPD, {}), u("01.11")), -1);
}

QTEST_GUILESS_MAIN(TestTypedCode)
#include "tst_typedcode.moc"
