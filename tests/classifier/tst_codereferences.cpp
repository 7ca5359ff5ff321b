/*
 * Checks how CodeReferenceFinder picks out references to a classifier's codes in description text,
 * and how ReferenceIndex turns the references of a whole classifier table into a list of referrers
 * for each code. It also checks how the reference HTML helpers turn found references into code:
 * links and back. Finder cases build a finder from a classifier id and a chosen code list, then
 * compare each reference shown as its words and the code it names. Index cases fill an in-memory
 * table with test::createClassifierTable, build the index and query referrers and link counts.
 * Rich-text cases load the generated HTML into a QTextDocument and read back its plain text and
 * anchors; two cases run on real classifier CSV files and are skipped when those files are absent.
 */
#include "classifier/classifiers.h"
#include "classifier/codereferences.h"
#include "classifier/referencehtml.h"
#include "classifier/referenceindex.h"
#include "classifier/texttable.h"
#include "fixture.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <map>
#include <set>

using namespace ravk;
using test::Row;

namespace
{

// Each reference as "<the words as written>=<the code they name>", in text order.
QStringList shown(const QString& text, const QList<CodeReference>& refs)
{
    // For the text "см. 01.19.10" and a reference at position 4, length 8, code 01.19.10, this
    // gives "01.19.10=01.19.10". A reference with an empty code, as findCodeShaped reports, ends
    // in a bare "=".
    QStringList out;
    for (const CodeReference& r : refs)
        out << text.mid(r.position, r.length) + QLatin1Char('=') + r.code;
    return out;
}

QStringList words(std::initializer_list<const char*> list)
{
    // Converts each literal with u() and keeps the order, so the expected lists below can be
    // written as plain literals.
    QStringList out;
    for (const char* s : list)
        out << u(s);
    return out;
}

// Codes of the real classifiers the sentences below come from (a few of each, enough to show
// what exists and what does not).
QStringList okpdCodes()
{
    // Codes named in the sentences but left out here, such as 57.10.1, 57.20.1 and 47.00.99, must
    // produce no reference. Codes such as 21.02, 36.1, 11, 12 and 64.1 are present, so the rows
    // can show that a date, an article number, quantities and another classifier's codes are still
    // not read.
    return words(
        {"A",        "F",    "I",  "01",       "01.1",     "01.11", "01.11.20",     "01.13",
         "01.19.10", "05",   "07", "08",       "11",       "12",    "10.13.14.610", "10.13.14.620",
         "21.02",    "36.1", "46", "47.00.25", "47.00.26", "64.1",  "64.9",         "71.12.12",
         "71.12.19"});
}

QStringList tnvedCodes()
{
    // Mixes two-digit groups, four-digit headings and ten-digit codes, and leaves out 9508. Short
    // forms in the rows, such as 1006 40 or 0202 20 100, are found only by resolving to one of the
    // ten-digit entries.
    return words({"01",         "03",         "05",        "10",   "39",         "0201",
                  "0202",       "0208",       "0210",      "0301", "0306",       "0307",
                  "0308",       "2007",       "3002",      "3405", "1006400000", "0202201000",
                  "1701131000", "8703231901", "8703239000"});
}

QStringList okvedCodes()
{
    // Every code here carries a section letter, so a reference written without it, such as 01.11,
    // must be mapped to A 01.11.
    return words({"A", "A 01", "A 01.1", "A 01.11", "A 01.13", "N", "N 77", "C 10.1"});
}

// The anchors of a rich text as "<anchor text>=<href>", and its plain text.
QStringList anchorsOf(const QTextDocument& doc)
{
    QStringList out;
    // Walks every fragment of every block. A fragment whose format is an anchor gives its text and
    // href, for example "01.11=code:01.11".
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isAnchor())
                out << f.text() + QLatin1Char('=') + f.charFormat().anchorHref();
        }
    }
    return out;
}

} // namespace

class TestCodeReferences : public QObject
{
    Q_OBJECT

  private slots:
    void finder_data();
    void finder();
    void codeShapedWithoutCode();
    void positionsAreThoseOfTheText();
    void emptyFinderFindsNothing();
    void lettersThatAreConnectors_data();
    void lettersThatAreConnectors();
    void textTable();

    void reverseLinks();
    void reverseLinksNeedNoTexts();
    void reverseLinksReadColumnsByPosition();
    void ensureBuiltReadsOnce();
    void realOkpd();
    void realTnved();

    void html_data();
    void html();
    void referrersLine();
    void foreignLinks();
};

void TestCodeReferences::finder_data()
{
    // The classifier goes in as an int, and each row brings its own code list, so the same finder
    // is checked against many classifiers.
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QStringList okpd = okpdCodes();
    // Sentences of the ОКПД descriptions ("Группировка включает / не включает").
    QTest::newRow("okpd see")
        << int(OKPD) << okpd << u("Эта группировка не включает:\n- кукурузу кормовую, см. 01.19.10")
        << words({"01.19.10=01.19.10"});
    QTest::newRow("okpd list after see, semicolon, next item")
        << int(OKPD) << okpd
        << u("- розничную торговлю, см. 47.00.25, 47.00.26;\n- услуги по подаче напитков")
        << words({"47.00.25=47.00.25", "47.00.26=47.00.26"});
    QTest::newRow("okpd codes that do not exist")
        << int(OKPD) << okpd << u("- почтовые и курьерские услуги, см. 57.10.1 и 57.20.1")
        << QStringList();
    QTest::newRow("okpd one of two exists")
        << int(OKPD) << okpd << u("см. 47.00.25, 47.00.99.") << words({"47.00.25=47.00.25"});
    QTest::newRow("okpd brackets and full stop")
        << int(OKPD) << okpd << u("(см. 10.13.14.610) и из 10.13.14.610 и 10.13.14.620.")
        << words({"10.13.14.610=10.13.14.610", "10.13.14.610=10.13.14.610",
                  "10.13.14.620=10.13.14.620"});
    QTest::newRow("okpd see without a blank")
        << int(OKPD) << okpd << u("см.01.19.10;") << words({"01.19.10=01.19.10"});
    // Both ends of a range are reported, whether they are joined by a spaced hyphen, a tight
    // hyphen or an en dash.
    QTest::newRow("okpd range with blanks") << int(OKPD) << okpd << u("группировки 01.11 - 01.13")
                                            << words({"01.11=01.11", "01.13=01.13"});
    QTest::newRow("okpd range tight") << int(OKPD) << okpd << u("в группировках 71.12.12-71.12.19")
                                      << words({"71.12.12=71.12.12", "71.12.19=71.12.19"});
    QTest::newRow("okpd range with en dash")
        << int(OKPD) << okpd << u("01.11\u201301.13") << words({"01.11=01.11", "01.13=01.13"});
    // Bare two-digit classes are taken only in a list opened by a reference word or by see. The
    // next row has 11 and 12 in its code list, yet without such a word they are quantities.
    QTest::newRow("okpd classes after a reference word")
        << int(OKPD) << okpd << u("классифицируемого в разделах 05, 07 и 08, такие как")
        << words({"05=05", "07=07", "08=08"});
    QTest::newRow("okpd classes after see")
        << int(OKPD) << okpd << u("операторами шахт и карьеров, см. 05, 07 или 08; - услуги")
        << words({"05=05", "07=07", "08=08"});
    QTest::newRow("okpd bare numbers are quantities")
        << int(OKPD) << okpd
        << u("на основе полиамидов 11 и 12;\n- этилен чистотой не менее 12 % по объему")
        << QStringList();
    // The list after раздел 46 ends at the next word, so the 12 after для is not taken although 12
    // is listed.
    QTest::newRow("okpd the list ends at another word")
        << int(OKPD) << okpd << u("см. раздел 46 для 12 изделий") << words({"46=46"});
    // 21.02 is listed, but 21.02.1992 is read as one number and names nothing.
    QTest::newRow("okpd date is one number")
        << int(OKPD) << okpd << u("Закона РФ от 21.02.1992 № 2395-1 \"О недрах\"") << QStringList();
    QTest::newRow("okpd statute article")
        << int(OKPD) << okpd << u("Статья 6, 36.1 Закона РФ") << QStringList();
    // Numbers after another classifier's name are skipped even though 64.1 and 64.9 are listed;
    // only the 64.1 after see is reported.
    QTest::newRow("okpd codes of other classifiers")
        << int(OKPD) << okpd
        << u("к группировкам ОКВЭД 64.1 и 64.9) и группировкам NACE 64.1 и 64.9. См. 64.1")
        << words({"64.1=64.1"});
    QTest::newRow("okpd own name")
        << int(OKPD) << okpd << u("код ОКПД2 01.11") << words({"01.11=01.11"});
    // A percent sign, spaced or not, or a letter attached to the digits makes the number a
    // quantity, not a code.
    QTest::newRow("okpd percent and attached letter")
        << int(OKPD) << okpd << u("не более 64.1 % и 64.9%, 01.11кг") << QStringList();
    QTest::newRow("okpd section in context")
        << int(OKPD) << okpd << u("строительных услуг в разделе F; см. секцию F")
        << words({"F=F", "F=F"});
    // The Cyrillic letter stays in the shown words while the code is the Latin A.
    QTest::newRow("okpd section with a cyrillic letter")
        << int(OKPD) << okpd << u("см. раздел А") << words({"А=A"});
    QTest::newRow("okpd roman numerals are no sections")
        << int(OKPD) << okpd << u("объекты I и II классов опасности") << QStringList();
    // см without a full stop is not see, so the 05 has no context.
    QTest::newRow("okpd centimetre is no see")
        << int(OKPD) << okpd << u("длиной 10 см 05 штук") << QStringList();

    const QStringList tnved = tnvedCodes();
    // Group notes of ТН ВЭД.
    QTest::newRow("tnved headings")
        << int(TNVDR) << tnved
        << u("кроме: (а) рыб, ракообразных товарной позиции 0301, 0306, 0307 или 0308; (б) "
             "культур микроорганизмов товарной позиции 3002; и (в)животных товарной позиции "
             "9508.")
        << words({"0301=0301", "0306=0306", "0307=0307", "0308=0308", "3002=3002"});
    // Both ends of the range are found, and so is 0210 after или.
    QTest::newRow("tnved range of headings")
        << int(TNVDR) << tnved
        << u("(а)продукты товарных позиций 0201 - 0208 или 0210, непригодные")
        << words({"0201=0201", "0208=0208", "0210=0210"});
    // The short subheading 1006 40 is reported with the ten-digit code 1006400000.
    QTest::newRow("tnved subheading written short")
        << int(TNVDR) << tnved << u("(з) \"дробленый рис\" (субпозиция 1006 40) - части зерна")
        << words({"1006 40=1006400000"});
    // 0201 20 200 does not resolve to a listed code, so only the second reference counts.
    QTest::newRow("tnved nine digits with blanks")
        << int(TNVDR) << tnved << u("в подсубпозициях 0201 20 200 и 0202 20 100 - часть туши")
        << words({"0202 20 100=0202201000"});
    // 1701131000 is listed, yet the subheading 1701 13, which is split further, names nothing.
    QTest::newRow("tnved subdivided subheading names nothing")
        << int(TNVDR) << tnved << u("В субпозициях 1701 12, 1701 13 и 1701 14 термин")
        << QStringList();
    // 1701 13 10 resolves to 1701131000. 1701 13 90 and 1701 14 10 resolve to unlisted codes, and
    // their trailing 10 is not read as group 10.
    QTest::newRow("tnved eight digits; the tail of a number is no group")
        << int(TNVDR) << tnved
        << u("в подсубпозициях 1701 13 10, 1701 13 90 и 1701 14 10 термин \"сахар-сырец\"")
        << words({"1701 13 10=1701131000"});
    // Ten digits resolve whether they are written in blank-separated groups or run together.
    QTest::newRow("tnved ten digits with and without blanks")
        << int(TNVDR) << tnved << u("8703 23 190 1 и (8703231901), 8703 23 900 0")
        << words({"8703 23 190 1=8703231901", "8703231901=8703231901", "8703 23 900 0=8703239000"});
    QTest::newRow("tnved ten digits then a heading")
        << int(TNVDR) << tnved << u("подсубпозиции 8703 23 190 1 и 0301")
        << words({"8703 23 190 1=8703231901", "0301=0301"});
    QTest::newRow("tnved group in brackets")
        << int(TNVDR) << tnved << u("животного происхождения (группа 05); рыба (группа 03)")
        << words({"05=05", "03=03"});
    // 10 and 2007 are listed, but a count and a year are not references. The rows for ISO 3405 and
    // for decimal commas check the same thing.
    QTest::newRow("tnved note number and quantities")
        << int(TNVDR) << tnved
        << u("1. В данную группу не включаются: насчитывать более 10 пар ребер; в 2007 году")
        << QStringList();
    QTest::newRow("tnved note of another group")
        << int(TNVDR) << tnved << u("в соответствии с примечанием 3 к группе 39")
        << words({"39=39"});
    QTest::newRow("tnved standard number")
        << int(TNVDR) << tnved << u("при температуре 250 °C по методу ISO 3405 (эквивалентному")
        << QStringList();
    QTest::newRow("tnved decimal")
        << int(TNVDR) << tnved << u("позиции 0,95 и 3002,5") << QStringList();

    const QStringList okved = okvedCodes();
    // Without a section letter, 01.11 maps to the one code ending in it, A 01.11.
    QTest::newRow("okved without section letter") << int(OKVED) << okved << u("см. 01.11 - 01.13")
                                                  << words({"01.11=A 01.11", "01.13=A 01.13"});
    QTest::newRow("okved with section letter")
        << int(OKVED) << okved << u("A 01.11, A01.11 и C 10.1")
        << words({"A 01.11=A 01.11", "A01.11=A 01.11", "C 10.1=C 10.1"});
    // B 01.11 is not listed, and the wrong letter also stops 01.11 from being taken on its own.
    QTest::newRow("okved wrong section letter")
        << int(OKVED) << okved << u("B 01.11") << QStringList();
    QTest::newRow("okved class and sections in context")
        << int(OKVED) << okved << u("класс 01, разделы A и N") << words({"01=A 01", "A=A", "N=N"});
    // 05 ends codes under three sections, so it names none, while 01.11 has only one match.
    QTest::newRow("okved rest shared by sections names none")
        << int(OKVED) << words({"A 05", "B 05", "C 05", "A 01.11"}) << u("см. 05 и 01.11")
        << words({"01.11=A 01.11"});
    // The N before 77 is read as a number sign, not as section N, and the 01 after it has no list
    // to stand in.
    QTest::newRow("okved number sign")
        << int(OKVED) << okved << u("Положение N 77 и 01") << QStringList();
    // The Cyrillic С at the start is not taken as section C, so 01.11 maps on its own. After see,
    // the Cyrillic А is section A.
    QTest::newRow("okved cyrillic letter only in context")
        << int(OKVED) << okved << u("С 01.11 до; см. А 01.11")
        << words({"01.11=A 01.11", "А 01.11=A 01.11"});

    // 011111 after код is the run-together form of 01 1111, while 100000 before руб. is an amount
    // even though 10 0000 is listed.
    QTest::newRow("okp with blank and typed")
        << int(OKP) << words({"01 1111", "10 0000"})
        << u("см. 01 1111; код 011111; 100000 руб.; 01 1111")
        << words({"01 1111=01 1111", "011111=01 1111", "01 1111=01 1111"});
    // A run-together code counts only after код, so the first 114521010 is skipped.
    QTest::newRow("okof") << int(OKOF) << words({"11 4521010"})
                          << u("11 4521010; 114521010 и код 114521010")
                          << words({"11 4521010=11 4521010", "114521010=11 4521010"});
    QTest::newRow("okdp") << int(OKDP) << words({"A 0111010", "A 0100000"})
                          << u("A 0111010; 0100000 штук; код 0100000")
                          << words({"A 0111010=A 0111010", "0100000=A 0100000"});
    // 0111 before году is a year. After группа, 0111 gets its section letter and becomes A 0111.
    QTest::newRow("okdp activities") << int(OKDP_VD) << words({"A", "A 01", "A 0111"})
                                     << u("A 0111, в 0111 году, группа 0111, раздел A")
                                     << words({"A 0111=A 0111", "0111=A 0111", "A=A"});
    // Numbers followed by a unit or a noun, such as человек, лет, мм or тонн, are quantities. The
    // same numbers after see, a group word or in a list name codes.
    QTest::newRow("okz") << int(OKZ) << words({"1", "11", "1111"})
                         << u("1111 человек; см. группу 1111 и 11")
                         << words({"1111=1111", "11=11"});
    QTest::newRow("enao") << int(ENAO) << words({"1", "100", "10000"})
                          << u("100 лет; см. 10000, 100 и 1")
                          << words({"10000=10000", "100=100", "1=1"});
    QTest::newRow("ekps") << int(EKPS) << words({"10", "1005"})
                          << u("калибра 10 мм, см. класс 1005") << words({"1005=1005"});
    QTest::newRow("okonx") << int(OKONX) << words({"11100"}) << u("11100 тонн; отрасль 11100")
                           << words({"11100=11100"});
    // Only the spaced form counts for this classifier; 11442 and 11442501 name nothing.
    QTest::newRow("okpdtr") << int(OK_P) << words({"11442 5 01"})
                            << u("профессия 11442 5 01, 11442 и 11442501")
                            << words({"11442 5 01=11442 5 01"});
}

void TestCodeReferences::finder()
{
    QFETCH(int, classifier);
    QFETCH(QStringList, codes);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const CodeReferenceFinder finder(classifier, codes);
    const QList<CodeReference> refs = finder.find(text);
    QCOMPARE(shown(text, refs), expected);

    // The indexes name the same codes.
    std::vector<int> indexes;
    // findIndexes gives positions in finder.codes() for the same references, so mapping them back
    // must reproduce find's codes in the same order.
    finder.findIndexes(text, indexes);
    QStringList named;
    for (int i : indexes)
        named << finder.codes()[i];
    QStringList fromRefs;
    for (const CodeReference& r : refs)
        fromRefs << r.code;
    QCOMPARE(named, fromRefs);
}

void TestCodeReferences::lettersThatAreConnectors_data()
{
    // "А" is both the connector "а" and the look-alike of the section letter A, so each one asks
    // what list it stands in; the answer lies before every connector since the last word that
    // settled it. Long runs of such letters, as in descriptions of one-letter words.
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Each case repeats "А и " n times, and sections holds the n matching "А=A" entries expected
    // when every letter is a section.
    const int n = 3000;
    const QString letters = u("А и ").repeated(n);
    QStringList sections;
    for (int i = 0; i < n; ++i)
        sections << u("А=A");

    // With no reference word the letters are connectors, and even the 05 has no list to join.
    QTest::newRow("no list") << int(OKPD) << u("Текст ") + letters + u("05") << QStringList();
    QTest::newRow("in a list of sections")
        << int(OKPD) << u("в разделе ") + letters + u("05") << sections + QStringList{u("05=05")};
    QTest::newRow("a list after a code")
        << int(OKPD) << u("Текст ") + letters + u("01.11 ") + letters + u("05")
        << QStringList{u("01.11=01.11")} + sections + QStringList{u("05=05")};
    // The semicolon ends the list, so the second run and the 05 after it name nothing.
    QTest::newRow("a list ended by a semicolon")
        << int(OKPD) << u("в разделе ") + letters + u("; ") + letters + u("05") << sections;
    // After another classifier's name, neither the letters, nor 05, nor 01.11 are taken.
    QTest::newRow("another classifier's list")
        << int(OKPD) << u("ОКВЭД ") + letters + u("05 и 01.11") << QStringList();
    // In OKVED the run stays connectors, and the 01 that follows A 01.11 in the list maps to A 01.
    QTest::newRow("okved letters") << int(OKVED) << u("Текст ") + letters + u("A 01.11, 01")
                                   << QStringList{u("A 01.11=A 01.11"), u("01=A 01")};
}

void TestCodeReferences::lettersThatAreConnectors()
{
    QFETCH(int, classifier);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The finder gets the code list of the row's classifier: OKVED's for OKVED, otherwise OKPD's.
    const CodeReferenceFinder finder(classifier, classifier == OKVED ? okvedCodes() : okpdCodes());
    QCOMPARE(shown(text, finder.find(text)), expected);
}

void TestCodeReferences::codeShapedWithoutCode()
{
    // Code-shaped words that name no code are reported by findCodeShaped with an empty code,
    // and left out by find.
    const CodeReferenceFinder finder(OKPD, okpdCodes());
    // 57.10.1 and Z have the shape of codes but are not listed, so they come back with empty
    // codes. The date is not code-shaped at all.
    const QString text = u("см. 57.10.1 и 01.19.10, в разделе Z; 21.02.1992");
    QCOMPARE(shown(text, finder.findCodeShaped(text)),
             words({"57.10.1=", "01.19.10=01.19.10", "Z="}));
    QCOMPARE(shown(text, finder.find(text)), words({"01.19.10=01.19.10"}));
}

void TestCodeReferences::positionsAreThoseOfTheText()
{
    // Positions count UTF-16 units of the text as given, line breaks and all.
    const CodeReferenceFinder finder(OKPD, okpdCodes());
    // The CR LF counts as two units, so the position is that of the substring in this exact text.
    const QString text = u("Эта группировка не включает:\r\n- кукурузу кормовую, см. 01.19.10");
    const QList<CodeReference> refs = finder.find(text);
    QCOMPARE(refs.size(), 1);
    QCOMPARE(refs[0].position, text.indexOf(u("01.19.10")));
    QCOMPARE(refs[0].length, 8);
}

void TestCodeReferences::emptyFinderFindsNothing()
{
    // A default finder, a finder with no codes and an empty text each give no references.
    QVERIFY(CodeReferenceFinder().find(u("см. 01.19.10")).isEmpty());
    QVERIFY(CodeReferenceFinder(OKPD, {}).find(u("см. 01.19.10")).isEmpty());
    QVERIFY(CodeReferenceFinder(OKPD, okpdCodes()).find(QString()).isEmpty());
}

void TestCodeReferences::textTable()
{
    // Enough texts to grow the table several times, short ones held in the slots and long ones
    // beside them.
    TextTable table;
    const QString tail = u("-длинное-продолжение-кода");
    // Every seventh number (0, 7, 14, …) gets the long tail, so "14" alone is absent while "14"
    // plus the tail maps to 14. Missing keys and the empty key give -1.
    for (int i = 0; i < 5000; ++i)
        table.insert(QString::number(i) + (i % 7 == 0 ? tail : QString()), i);
    QCOMPARE(table.size(), 5000);
    QCOMPARE(table.value(u("14")), -1);
    QCOMPARE(table.value(u("14") + tail), 14);
    QCOMPARE(table.value(u("4999")), 4999);
    QCOMPARE(table.value(u("5000")), -1);
    QCOMPARE(table.value(QString()), -1);
    QCOMPARE(table.value(u("1")), 1);

    // Twelve characters, the longest held in a slot, and thirteen.
    table.insert(u("01.11.11.110"), 6000);
    table.insert(u("01.11.11.1100"), 6001);
    QCOMPARE(table.value(u("01.11.11.110")), 6000);
    QCOMPARE(table.value(u("01.11.11.1100")), 6001);
    QCOMPARE(table.value(u("01.11.11.11")), -1);

    table.insert(u("1"), 77); // a repeat keeps the first value
    QCOMPARE(table.value(u("1")), 1);
    // "2" is already in the table from the loop, with value 2. Inserting it with true makes it
    // give -1, and the size stays 5002: the loop's 5000 plus the two long keys.
    table.insert(u("2"), 78, true); // ... or names nothing, also after a third insert
    table.insert(u("2"), 79, true);
    QCOMPARE(table.value(u("2")), -1);
    QCOMPARE(table.size(), 5002);
}

void TestCodeReferences::reverseLinks()
{
    Database db;
    db.openMemory();
    // Row order differs from code order; 01.11.20 names 01.19.10 twice and itself once.
    test::createClassifierTable(
        db, u("OKPD"), {u("Include"), u("Exclude")},
        {{u("01.19.10"), 7, u("01.19.1"), u("Культуры кормовые"), {u("см. 01.11.20"), QString()}},
         {u("01.11.20"),
          7,
          u("01.11.2"),
          u("Кукуруза"),
          {u("см. 01.11.20"), u("- кукурузу кормовую, см. 01.19.10;\n- см. также 01.19.10")}},
         {u("01.11.11"), 7, u("01.11.1"), u("Пшеница"), {QString(), u("см. 01.19.10, 99.99")}},
         {u("01.11.12"), 7, u("01.11.1"), u("Пшеница прочая"), {u("01.19"), QString()}}});
    ReferenceIndex index;
    QVERIFY(!index.isBuilt());
    index.build(db, OKPD, u("OKPD"));
    QVERIFY(index.isBuilt());
    // Each referrer is listed once, in code order. 01.11.20 names 01.19.10 twice but appears once,
    // after 01.11.11. A row naming itself is not its own referrer, and 99.99 and 01.19 are not in
    // the table. linkCount counts three distinct pairs: 01.11.11 and 01.11.20 to 01.19.10, and
    // 01.19.10 to 01.11.20.
    QCOMPARE(index.referrers(u("01.19.10")), words({"01.11.11", "01.11.20"}));
    QCOMPARE(index.referrers(u("01.11.20")), words({"01.19.10"}));
    QCOMPARE(index.referrers(u("01.11.11")), QStringList());
    QCOMPARE(index.referrers(u("99.99")), QStringList());
    QCOMPARE(index.linkCount(), 3);
    // The index's finder is built from the table's codes, so it knows 01.11.20.
    QCOMPARE(shown(u("см. 01.11.20"), index.finder().find(u("см. 01.11.20"))),
             words({"01.11.20=01.11.20"}));

    // clear returns the index to unbuilt, with no referrers left.
    index.clear();
    QVERIFY(!index.isBuilt());
    QCOMPARE(index.referrers(u("01.19.10")), QStringList());
}

void TestCodeReferences::reverseLinksNeedNoTexts()
{
    // OK_P keeps its texts in side tables: the finder knows the codes, nobody names anybody.
    Database db;
    db.openMemory();
    // No text columns are given, so build reads only codes; there are no links, yet the finder
    // still knows both codes.
    test::createClassifierTable(db, u("OK_P"), {},
                                {{u("11442 5 01"), 1, QString(), u("Водитель"), {}},
                                 {u("11453 2 02"), 1, QString(), u("Вожатый"), {}}});
    ReferenceIndex index;
    index.build(db, OK_P, u("OK_P"));
    QCOMPARE(index.linkCount(), 0);
    QCOMPARE(index.referrers(u("11442 5 01")), QStringList());
    QCOMPARE(index.finder().find(u("11442 5 01")).size(), 1);
}

void TestCodeReferences::reverseLinksReadColumnsByPosition()
{
    // ТН ВЭД's note column has no name the program relies on: the fifth column is read whatever
    // it is called; columns beyond the classifier's texts are not read.
    Database db;
    db.openMemory();
    test::createClassifierTable(db, u("TNVDR"), {u("NOTES"), u("EXTRA")},
                                {{u("01"),
                                  1,
                                  QString(),
                                  u("ЖИВЫЕ ЖИВОТНЫЕ"),
                                  {u("товарной позиции 0301"), u("товарной позиции 0302")}},
                                 {u("03"), 1, QString(), u("РЫБА"), {}},
                                 {u("0301"), 2, u("03"), u("Живая рыба"), {}},
                                 {u("0302"), 2, u("03"), u("Рыба свежая"), {}}});
    ReferenceIndex index;
    index.build(db, TNVDR, u("TNVDR"));
    QCOMPARE(index.referrers(u("0301")), words({"01"}));
    // 0302 is named only in EXTRA, the column after the notes, which is not read.
    QCOMPARE(index.referrers(u("0302")), QStringList());
}

void TestCodeReferences::ensureBuiltReadsOnce()
{
    Database db;
    db.openMemory();
    test::createClassifierTable(db, u("OKPD"), {u("Include"), u("Exclude")},
                                {{u("01"), 3, u("A"), u("Продукция"), {u("см. 02"), QString()}},
                                 {u("02"), 3, u("A"), u("Лес"), {}}});
    ReferenceIndex index;
    // The second ensureBuilt runs no statement, as the unchanged statementCount shows.
    index.ensureBuilt(db, OKPD, u("OKPD"));
    const int statements = db.statementCount();
    index.ensureBuilt(db, OKPD, u("OKPD"));
    QCOMPARE(db.statementCount(), statements);
    QCOMPARE(index.referrers(u("02")), words({"01"}));
    // There is no OKVED table in this database, so the build throws DatabaseError and the earlier
    // result survives.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, index.ensureBuilt(db, OKVED, u("OKVED")));
    // A failed build leaves the index as it was.
    QCOMPARE(index.referrers(u("02")), words({"01"}));
}

void TestCodeReferences::realOkpd()
{
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    // Without the CSV under RAVK_SHARED_DATA_DIR the case is skipped, not failed.
    if (!QFile::exists(path))
        QSKIP("the ОКПД data is not present");
    const std::vector<Row> rows = test::rowsFromCsv(path);
    Database db;
    db.openMemory();
    test::createClassifierTable(db, u("OKPD"), {u("Include"), u("Exclude")}, rows);
    ReferenceIndex index;
    index.build(db, OKPD, u("OKPD"));
    const CodeReferenceFinder& finder = index.finder();
    // The finder holds one code for each table row.
    QCOMPARE(finder.codes().size(), qsizetype(rows.size()));

    // "Эта группировка не включает: - кукурузу кормовую, см. 01.19.10"
    QVERIFY(index.referrers(u("01.19.10")).contains(u("01.11.20")));
    // "... см. раздел 46", "... строительных услуг в разделе F"
    QVERIFY(index.referrers(u("46")).contains(u("01.63.10")));
    QVERIFY(index.referrers(u("F")).contains(u("43.99")));
    // "... группировкам ОКВЭД 64.1 и 64.9": codes of another classifier
    QVERIFY(!index.referrers(u("64.1")).contains(u("64.92.11")));

    // The index is the inversion of what the finder finds in each row, code by code.
    std::map<QString, std::set<QString>> expected;
    qsizetype shaped = 0;
    qsizetype existing = 0;
    for (const Row& r : rows) {
        for (const QString& text : r.texts) {
            for (const CodeReference& ref : finder.findCodeShaped(text)) {
                ++shaped;
                if (ref.code.isEmpty())
                    continue;
                ++existing;
                if (ref.code != r.code)
                    expected[ref.code].insert(r.code);
            }
        }
    }
    qsizetype pairs = 0;
    for (const QString& code : finder.codes()) {
        const QStringList got = index.referrers(code);
        const auto it = expected.find(code);
        const QStringList want = it == expected.end()
                                     ? QStringList()
                                     : QStringList(it->second.begin(), it->second.end());
        QCOMPARE(got, want);
        pairs += got.size();
    }
    // The link count equals the sum of the referrer list sizes, so it counts distinct
    // code-referrer pairs.
    QCOMPARE(index.linkCount(), pairs);
    qInfo("ОКПД: %lld code-shaped references, %lld name an existing code, %lld links in the index",
          static_cast<long long>(shaped), static_cast<long long>(existing),
          static_cast<long long>(pairs));
    // Almost every reference of the real descriptions names a code that exists.
    QVERIFY(existing > 850);
    // An integer check for more than ninety percent: with 1000 code-shaped references, more than
    // 900 must name an existing code.
    QVERIFY(existing * 100 > shaped * 90);
}

void TestCodeReferences::realTnved()
{
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/tnved2022/TNVDR.csv");
    if (!QFile::exists(path))
        QSKIP("the ТН ВЭД data is not present");
    const std::vector<Row> rows = test::rowsFromCsv(path);
    Database db;
    db.openMemory();
    test::createClassifierTable(db, u("TNVDR"), {u("PRIM")}, rows);
    ReferenceIndex index;
    index.build(db, TNVDR, u("TNVDR"));

    // Group 01: "... товарной позиции 0301, 0306, 0307 или 0308"; group 10: "\"дробленый рис\"
    // (субпозиция 1006 40)", a subheading that is not subdivided.
    QVERIFY(index.referrers(u("0301")).contains(u("01")));
    QVERIFY(index.referrers(u("1006400000")).contains(u("10")));

    qsizetype shaped = 0;
    qsizetype existing = 0;
    for (const Row& r : rows) {
        // The table has only the PRIM text column, so each row's first text is the only one read;
        // value(0) gives an empty text for a row that has none.
        for (const CodeReference& ref : index.finder().findCodeShaped(r.texts.value(0))) {
            ++shaped;
            if (!ref.code.isEmpty())
                ++existing;
        }
    }
    qInfo("ТН ВЭД: %lld code-shaped references, %lld name an existing code, %lld links",
          static_cast<long long>(shaped), static_cast<long long>(existing),
          static_cast<long long>(index.linkCount()));
    QVERIFY(existing > 900);
}

void TestCodeReferences::html_data()
{
    QTest::addColumn<QString>("text");
    // plain is what toPlainText returns. Markup and entities in the source stay literal text, tabs
    // and double blanks survive, and each CR LF comes back as one line break.
    QTest::addColumn<QString>("plain"); // what the rich text shows
    QTest::addColumn<QStringList>("anchors");

    QTest::newRow("see") << u("Эта группировка не включает:\n- кукурузу кормовую, см. 01.19.10")
                         << u("Эта группировка не включает:\n- кукурузу кормовую, см. 01.19.10")
                         << words({"01.19.10=code:01.19.10"});
    QTest::newRow("markup and blanks stay text")
        << u("<b>a</b> &amp;  \"x\"\tсм. 01.11 - 01.13\r\n\r\nконец")
        << u("<b>a</b> &amp;  \"x\"\tсм. 01.11 - 01.13\n\nконец")
        << words({"01.11=code:01.11", "01.13=code:01.13"});
    // The blank inside the code is percent-encoded in the href as %20.
    QTest::newRow("code with a blank")
        << u("см. A 01.11") << u("см. A 01.11") << words({"A 01.11=code:A%2001.11"});
    QTest::newRow("no references") << u("  текст  ") << u("  текст  ") << QStringList();
}

void TestCodeReferences::html()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QStringList, anchors);
    // OKVED is chosen only for the row containing A 01, so that A 01.11 is found; the other rows
    // use OKPD with the same code list.
    const CodeReferenceFinder finder(text.contains(u("A 01")) ? OKVED : OKPD,
                                     words({"01.19.10", "01.11", "01.13", "A 01.11"}));
    QTextDocument doc;
    doc.setHtml(referencesHtml(text, finder.find(text)));
    QCOMPARE(doc.toPlainText(), plain);
    QCOMPARE(anchorsOf(doc), anchors);
}

void TestCodeReferences::referrersLine()
{
    // An empty list gives an empty string, with no heading.
    QCOMPARE(referrersHtml({}), QString());
    QTextDocument doc;
    doc.setHtml(referrersHtml(words({"01.11.20", "A 01.11", "<x>"})));
    // <x> shows as written, so the code is escaped in the markup, and codeFromLink below must
    // still give each code back from its href.
    QCOMPARE(doc.toPlainText(), u("Ссылки на этот код: 01.11.20, A 01.11, <x>"));
    const QStringList anchors = anchorsOf(doc);
    QCOMPARE(anchors.size(), 3);
    QStringList codes;
    for (const QString& a : anchors)
        codes << codeFromLink(QUrl(a.section(QLatin1Char('='), 1)));
    QCOMPARE(codes, words({"01.11.20", "A 01.11", "<x>"}));
}

void TestCodeReferences::foreignLinks()
{
    // Only links made here give a code back; a link in a text of another kind gives none.
    QCOMPARE(codeFromLink(QUrl(codeLinkHref(u("0201 10")))), u("0201 10"));
    QCOMPARE(codeFromLink(QUrl(u("https://example.org/01.11"))), QString());
    QCOMPARE(codeFromLink(QUrl(u("01.11"))), QString());

    // Overlapping or out-of-range references are left as text.
    const QString text = u("см. 01.11");
    // The text is 9 units long. {4,5} covers 01.11, {5,2} overlaps it and {8,9} runs past the end,
    // so only the first becomes an anchor.
    const QList<CodeReference> refs = {{4, 5, u("01.11")}, {5, 2, u("1.")}, {8, 9, u("1")}};
    QTextDocument doc;
    doc.setHtml(referencesHtml(text, refs));
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(anchorsOf(doc), words({"01.11=code:01.11"}));
}

QTEST_MAIN(TestCodeReferences)
#include "tst_codereferences.moc"
