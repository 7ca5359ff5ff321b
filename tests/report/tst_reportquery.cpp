/*
 * Exercises the report-query functions: whether a report covers the whole working list, the SQL
 * fragments reportStatement returns, how reportCodeSet joins the unmarked and marked code sets,
 * and how ReportRowBuilder and reportText turn record-set rows into TAB-separated lines that end
 * in CR LF. The anonymous-namespace helpers build ReportChoices, level checks and RecordSets
 * shaped like a classifier's table, so each test supplies only the values it looks at. Each
 * data-driven slot reads the rows of its _data twin through QFETCH. The last test splits a whole
 * report text back into lines.
 */
#include "classifier/classifiers.h"
#include "platform/utf8.h"
#include "report/reportquery.h"

#include <QtTest>

using namespace ravk;

namespace
{

using Checks = std::vector<bool>;

// The checks of a classifier's levels list with the given items unchecked.
Checks allBut(int classifier, std::initializer_list<int> unchecked)
{
    // Every item starts checked and the vector is as long as the classifier's levels list, so each
    // index in unchecked must lie inside that list; e.g. allBut(OKP, {2, 3}) leaves items 2 and 3
    // off and all others on.
    Checks c(static_cast<size_t>(reportLevelsList(classifier).size()), true);
    for (int i : unchecked)
        c[static_cast<size_t>(i)] = false;
    return c;
}

ReportChoices choicesOf(int classifier, const QStringList& parameters, Checks checks = {})
{
    ReportChoices c;
    c.classifier = classifier;
    // An empty checks argument means every item checked, so callers pass Checks{} or nothing for
    // the default.
    c.checks = checks.empty() ? allBut(classifier, {}) : std::move(checks);
    c.parameters = parameters;
    // Headings start equal to the parameter names and each width is defaultColumnWidth of its
    // parameter, as for columns that were moved over and never edited.
    c.headings = parameters;
    for (const QString& p : parameters)
        c.widths << defaultColumnWidth(p);
    return c;
}

// A record set with the columns of a classifier's table: K_O_D, NUM_UR, REL_KOD, INTERPRET and
// the given text columns; one row per list of values.
RecordSet rowsOf(const QStringList& textColumns, const std::vector<std::vector<QVariant>>& rows)
{
    // The four fixed columns come first and in this order, because row values are matched to
    // columns by position.
    QStringList columns{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                        QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")};
    columns += textColumns;
    std::vector<QVariant> cells;
    for (const auto& r : rows) {
        // Cells are laid out row after row, columns.size() per row; a short row is padded with
        // null QVariants and values past the last column are dropped.
        for (qsizetype c = 0; c < columns.size(); ++c)
            cells.push_back(static_cast<size_t>(c) < r.size() ? r[static_cast<size_t>(c)]
                                                              : QVariant());
    }
    return RecordSet(columns, cells);
}

QStringList lines(const QString& text)
{
    // Every report line ends in CR LF, so the split leaves an empty string after the last line,
    // while a lone CR or LF inside a value stays in its line.
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

// Each slot named X_data fills a QTest table whose columns slot X reads with QFETCH, one run per
// row.
class TestReportQuery : public QObject
{
    Q_OBJECT

  private slots:
    void wholeListTest_data();
    void wholeListTest();
    void statement_data();
    void statement();
    void joinedSets_data();
    void joinedSets();
    void reportRow_data();
    void reportRow();
    void parameterValues_data();
    void parameterValues();
    void reportTextLineByLine();
};

void TestReportQuery::wholeListTest_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<Checks>("checks");
    QTest::addColumn<bool>("allCodes");
    QTest::addColumn<bool>("whole");
    // OKVED's items 0 to 5 are its levels, so unchecking item 5 makes the list partial.
    QTest::newRow("all levels checked") << int(OKVED) << allBut(OKVED, {}) << false << true;
    QTest::newRow("one level off") << int(OKVED) << allBut(OKVED, {5}) << false << false;
    // Items 6 and 7 are parameter items, so with every level checked the list still counts as
    // whole.
    QTest::newRow("parameter items play no part")
        << int(OKVED) << allBut(OKVED, {6, 7}) << false << true;
    // With the all-codes option on, unchecked items no longer matter and the list counts as whole.
    QTest::newRow("option on") << int(OKPD) << allBut(OKPD, {0, 8}) << true << true;
    // An empty check list is not whole by itself; only the option makes it so, as the next row
    // shows.
    QTest::newRow("no level items") << int(OKZ) << Checks{} << false << false;
    QTest::newRow("no level items, option on") << int(OKZ) << Checks{} << true << true;
    QTest::newRow("OKDP, no parameter items") << int(OKDP) << allBut(OKDP, {}) << false << true;
}

void TestReportQuery::wholeListTest()
{
    QFETCH(int, classifier);
    QFETCH(Checks, checks);
    QFETCH(bool, allCodes);
    QFETCH(bool, whole);
    QCOMPARE(reportsWholeList(classifier, checks, allCodes), whole);
    ReportInput in;
    in.classifier = classifier;
    in.reportAllCodes = allCodes;
    in.choices.checks = checks;
    // reportUsesWorkingList holds only when the list is whole and all codes are chosen; Marked and
    // Unmarked give false even for a whole list.
    for (ReportCodes codes : {ReportCodes::All, ReportCodes::Marked, ReportCodes::Unmarked}) {
        in.choices.codes = codes;
        QCOMPARE(reportUsesWorkingList(in), whole && codes == ReportCodes::All);
    }
}

void TestReportQuery::statement_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("codes");
    QTest::addColumn<Checks>("checks");
    QTest::addColumn<QString>("unmarked");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QStringList>("expected");
    // The sets are passed in their SQL form, quoted codes inside parentheses, and go unchanged
    // into the K_O_D IN clause.
    const QString okpMarked = QStringLiteral("('01 1000','01 1100')");
    const QString okpUnmarked = QStringLiteral("('01 1110')");
    const auto marked = int(ReportCodes::Marked);
    const auto unmarked = int(ReportCodes::Unmarked);
    const auto all = int(ReportCodes::All);
    // This condition fills the level group whenever no level is checked or the chosen code set is
    // empty.
    const QString nothing = QStringLiteral("NUM_UR = 0");
    const QString close = QStringLiteral(")");
    const QString order = QStringLiteral(" ORDER BY K_O_D");
    const QString open = QStringLiteral("(");

    // Items 0 and 1 stay checked and become NUM_UR = 1 and NUM_UR = 2: item i gives level i + 1,
    // and every term after the first starts with " or ".
    QTest::newRow("OKP marked, Класс and Подкласс")
        << int(OKP) << marked << allBut(OKP, {2, 3}) << okpUnmarked << okpMarked
        << QStringList{QStringLiteral("SELECT * FROM OKP WHERE "),
                       QStringLiteral("(K_O_D IN ('01 1000','01 1100')) and "),
                       open,
                       QStringLiteral("NUM_UR = 1"),
                       QStringLiteral(" or NUM_UR = 2"),
                       close,
                       order};
    // With an empty marked set the K_O_D clause is left out and the level group falls back to
    // NUM_UR = 0, even though levels are checked.
    QTest::newRow("OKP marked, nothing marked")
        << int(OKP) << marked << allBut(OKP, {2, 3}) << okpUnmarked << QString()
        << QStringList{QStringLiteral("SELECT * FROM OKP WHERE "), open, nothing, close, order};
    // The code clause stays, but with no level checked the level group is NUM_UR = 0.
    QTest::newRow("OKP marked, no level checked")
        << int(OKP) << marked << allBut(OKP, {0, 1, 2, 3}) << okpUnmarked << okpMarked
        << QStringList{QStringLiteral("SELECT * FROM OKP WHERE "),
                       QStringLiteral("(K_O_D IN ('01 1000','01 1100')) and "),
                       open,
                       nothing,
                       close,
                       order};
    // Every item is checked, yet only four level terms appear: item checks past OKP's levels add
    // no NUM_UR terms.
    QTest::newRow("OKP unmarked, every level checked")
        << int(OKP) << unmarked << allBut(OKP, {}) << okpUnmarked << okpMarked
        << QStringList{QStringLiteral("SELECT * FROM OKP WHERE "),
                       QStringLiteral("(K_O_D IN ('01 1110')) and "),
                       open,
                       QStringLiteral("NUM_UR = 1"),
                       QStringLiteral(" or NUM_UR = 2"),
                       QStringLiteral(" or NUM_UR = 3"),
                       QStringLiteral(" or NUM_UR = 4"),
                       close,
                       order};
    // Only item 8 among the levels is checked, so the single term is NUM_UR = 9; Unmarked takes
    // the unmarked set.
    QTest::newRow("OKPD unmarked, Подкатегория only")
        << int(OKPD) << unmarked << allBut(OKPD, {0, 1, 2, 3, 4, 5, 6, 7})
        << QStringLiteral("('01.11.11.111')") << QString()
        << QStringList{QStringLiteral("SELECT * FROM OKPD WHERE "),
                       QStringLiteral("(K_O_D IN ('01.11.11.111')) and "),
                       open,
                       QStringLiteral("NUM_UR = 9"),
                       close,
                       order};
    // All codes while a level is unchecked: the codes of the working list at the checked levels.
    QTest::newRow("OKVED all, Вид unchecked")
        << int(OKVED) << all << allBut(OKVED, {1, 2, 3, 4, 5, 6}) << QStringLiteral("('A','B')")
        << QStringLiteral("('C')")
        << QStringList{QStringLiteral("SELECT * FROM OKVED WHERE "),
                       QStringLiteral("(K_O_D IN ('A','B','C')) and "),
                       open,
                       QStringLiteral("NUM_UR = 1"),
                       close,
                       order};
    // With All and both sets empty, the joined set is empty, so there is no code clause and the
    // levels give way to NUM_UR = 0.
    QTest::newRow("OKVED all, empty list")
        << int(OKVED) << all << allBut(OKVED, {5}) << QString() << QString()
        << QStringList{QStringLiteral("SELECT * FROM OKVED WHERE "), open, nothing, close, order};
    // Without level items a chosen set is reported at every level.
    QStringList everyLevel{QStringLiteral("NUM_UR = 1")};
    // Builds the terms NUM_UR = 1 to NUM_UR = 9; only the first lacks the " or " prefix.
    for (int level = 2; level <= 9; ++level)
        everyLevel << QStringLiteral(" or NUM_UR = %1").arg(level);
    // OKZ has no level items, so an empty Checks still yields all nine level terms.
    QTest::newRow("OKZ marked") << int(OKZ) << marked << Checks{} << QStringLiteral("('1')")
                                << QStringLiteral("('11')")
                                << QStringList{QStringLiteral("SELECT * FROM OKZ WHERE "),
                                               QStringLiteral("(K_O_D IN ('11')) and "), open} +
                                       everyLevel + QStringList{close, order};
    // All joins the unmarked set first and the marked set after it: ('1') and ('11') give
    // ('1','11').
    QTest::newRow("OKZ all") << int(OKZ) << all << Checks{} << QStringLiteral("('1')")
                             << QStringLiteral("('11')")
                             << QStringList{QStringLiteral("SELECT * FROM OKZ WHERE "),
                                            QStringLiteral("(K_O_D IN ('1','11')) and "), open} +
                                    everyLevel + QStringList{close, order};
}

void TestReportQuery::statement()
{
    QFETCH(int, classifier);
    QFETCH(int, codes);
    QFETCH(Checks, checks);
    QFETCH(QString, unmarked);
    QFETCH(QString, marked);
    QFETCH(QStringList, expected);
    ReportInput in;
    in.classifier = classifier;
    // The table name goes into the FROM part, e.g. "SELECT * FROM OKP WHERE ".
    in.table = tableNameAt(classifier);
    in.unmarkedSet = unmarked;
    in.markedSet = marked;
    in.choices.classifier = classifier;
    in.choices.codes = static_cast<ReportCodes>(codes);
    in.choices.checks = checks;
    // reportStatement returns a list of fragments, so both the text and the places where it is
    // split are fixed by this comparison.
    QCOMPARE(reportStatement(in), expected);
}

void TestReportQuery::joinedSets_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("both") << QStringLiteral("('a','b')") << QStringLiteral("('c')")
                          << QStringLiteral("('a','b','c')");
    QTest::newRow("first only") << QStringLiteral("('a')") << QString() << QStringLiteral("('a')");
    QTest::newRow("second only") << QString() << QStringLiteral("('c')") << QStringLiteral("('c')");
    QTest::newRow("neither") << QString() << QString() << QString();
}

void TestReportQuery::joinedSets()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    // For All, the first set's items come before the second's inside one pair of parentheses; an
    // empty side adds nothing, and both empty give an empty string.
    QCOMPARE(reportCodeSet(ReportCodes::All, first, second), joined);
    // Unmarked returns the first set unchanged and Marked returns the second, whether or not the
    // other set is empty.
    QCOMPARE(reportCodeSet(ReportCodes::Unmarked, first, second), first);
    QCOMPARE(reportCodeSet(ReportCodes::Marked, first, second), second);
}

void TestReportQuery::reportRow_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("description");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QVariant(u("A 01")) << QVariant(u("Растениеводство"))
                           << QVariant(u("Текст")) << u("A 01\tРастениеводство\tТекст\r\n");
    // Only the name column gets a blank before a leading "-"; the next row shows that code and
    // description keep theirs as they are.
    QTest::newRow("name beginning with -") << QVariant(u("0101")) << QVariant(u("- - прочие"))
                                           << QVariant() << u("0101\t - - прочие\t\r\n");
    QTest::newRow("code and description beginning with -")
        << QVariant(u("-1")) << QVariant(u("x")) << QVariant(u("-y")) << u("-1\tx\t-y\r\n");
    QTest::newRow("= and + stay as they are") << QVariant(u("=A1")) << QVariant(u("=SUM(B1)"))
                                              << QVariant(u("+7")) << u("=A1\t=SUM(B1)\t+7\r\n");
    // Each TAB inside a value becomes one blank, so "\tc\t" turns into " c " and cannot split the
    // field.
    QTest::newRow("TAB in a value")
        << QVariant(u("A")) << QVariant(u("a\tb")) << QVariant(u("\tc\t")) << u("A\ta b\t c \r\n");
    // Each CR LF pair becomes one blank, so "x\r\n\r\ny" gives two blanks between x and y.
    QTest::newRow("CR LF becomes a blank")
        << QVariant(u("A")) << QVariant(u("first\r\nsecond")) << QVariant(u("x\r\n\r\ny"))
        << u("A\tfirst second\tx  y\r\n");
    QTest::newRow("lone CR and LF stay") << QVariant(u("A")) << QVariant(u("a\rb"))
                                         << QVariant(u("c\nd\n\re")) << u("A\ta\rb\tc\nd\n\re\r\n");
    // Each value is cleaned on its own, so a CR ending one value and an LF starting the next are
    // both kept.
    QTest::newRow("CR LF across two values is no pair")
        << QVariant(u("A")) << QVariant(u("ends\r")) << QVariant(u("\nstarts"))
        << u("A\tends\r\t\nstarts\r\n");
    // In "\r\r\n" the first CR has no LF after it and stays, while the second CR and the LF
    // together become one blank.
    QTest::newRow("CR before CR LF")
        << QVariant(u("A")) << QVariant(u("a\r\r\nb")) << QVariant(u("")) << u("A\ta\r b\t\r\n");
    // A qint64 is written as decimal text and a null value as an empty field between TABs.
    QTest::newRow("null and number")
        << QVariant(qint64(10)) << QVariant() << QVariant(qint64(-5)) << u("10\t\t-5\r\n");
    // The blank rule needs a name; with a null name the description "-" stays as it is.
    QTest::newRow("- on a null name")
        << QVariant(u("B")) << QVariant() << QVariant(u("-")) << u("B\t\t-\r\n");
}

void TestReportQuery::reportRow()
{
    QFETCH(QVariant, code);
    QFETCH(QVariant, name);
    QFETCH(QVariant, description);
    QFETCH(QString, line);
    // Row layout: K_O_D = code, NUM_UR = 1, REL_KOD null, INTERPRET = name, GROUP_NAME =
    // description, ISKL null, so the name is read from INTERPRET and "Описание группировки" from
    // GROUP_NAME.
    const RecordSet rows = rowsOf({QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")},
                                  {{code, qint64(1), QVariant(), name, description, QVariant()}});
    const ReportChoices c =
        choicesOf(OKVED, {codeParameter(), nameParameter(), u("Описание группировки")});
    const ReportRowBuilder b(c, rows);
    // One column per chosen parameter: code, name and description make three.
    QCOMPARE(b.columnCount(), 3);
    QCOMPARE(b.BuildReportRow(0), line);
}

void TestReportQuery::parameterValues_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QStringList>("textColumns");
    QTest::addColumn<QString>("parameter");
    // The value is expected in that text column: the value of column i is "value i".
    QTest::addColumn<int>("textColumn"); // which text column holds the value; -1: none
    QTest::addColumn<Checks>("checks");
    const QStringList okp{QStringLiteral("NB1"), QStringLiteral("NB2"), QStringLiteral("NB3"),
                          QStringLiteral("NB4")};
    // OKP's text columns are NB1 to NB4; "ПП РФ N 19" is read from NB3 (index 2) and "ПП РФ N 766"
    // from NB4 (index 3).
    QTest::newRow("OKP ПП РФ N 19") << int(OKP) << okp << u("ПП РФ N 19") << 2 << Checks{};
    QTest::newRow("OKP ПП РФ N 766") << int(OKP) << okp << u("ПП РФ N 766") << 3 << Checks{};
    // Item 4 is "Примечание"; with it unchecked the parameter reads as empty even though NB
    // columns are present.
    QTest::newRow("OKP Примечание unchecked")
        << int(OKP) << okp << u("Примечание") << -1 << allBut(OKP, {4});
    QTest::newRow("OKOF Примечание")
        << int(OKOF) << QStringList{QStringLiteral("AMRT"), QStringLiteral("PRIM")}
        << u("Примечание") << 1 << Checks{};
    QTest::newRow("EKPS Федеральные органы")
        << int(EKPS)
        << QStringList{QStringLiteral("INCLUDE"), QStringLiteral("EXCLUDE"), QStringLiteral("NB")}
        << u("Федеральные органы") << 2 << Checks{};
    // "Группировка не включает" is read from EXCLUDE here and from "Exclude" in
    // reportTextLineByLine, so column names match whatever their case.
    QTest::newRow("OKPD column names in any case")
        << int(OKPD) << QStringList{QStringLiteral("INCLUDE"), QStringLiteral("EXCLUDE")}
        << u("Группировка не включает") << 1 << Checks{};
    // A parameter that OKVED does not have reads as empty instead of reaching another classifier's
    // column.
    QTest::newRow("a parameter of another classifier")
        << int(OKVED) << QStringList{QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")}
        << u("Федеральные органы") << -1 << Checks{};
}

void TestReportQuery::parameterValues()
{
    QFETCH(int, classifier);
    QFETCH(QStringList, textColumns);
    QFETCH(QString, parameter);
    QFETCH(int, textColumn);
    QFETCH(Checks, checks);
    // The four fixed columns come first, so text column i sits at cell 4 + i and holds "value i".
    std::vector<QVariant> row{u("K"), qint64(1), QVariant(), u("name")};
    for (qsizetype i = 0; i < textColumns.size(); ++i)
        row.push_back(QStringLiteral("value %1").arg(i));
    const RecordSet rows = rowsOf(textColumns, {row});
    const ReportChoices c = choicesOf(classifier, {parameter}, checks);
    const ReportRowBuilder b(c, rows);
    const QString expected =
        textColumn < 0 ? QString() : QStringLiteral("value %1").arg(textColumn);
    QCOMPARE(b.ReadParameterValue(0, parameter), expected);
    // A one-column report line is just the value followed by CR LF; an empty value gives a bare CR
    // LF.
    QCOMPARE(b.BuildReportRow(0), expected + QStringLiteral("\r\n"));
}

void TestReportQuery::reportTextLineByLine()
{
    // Mixed-case Include and Exclude columns; row 2 has a name starting with "-" and row 3 has a
    // null name with lone CR and LF in its text.
    const RecordSet rows =
        rowsOf({QStringLiteral("Include"), QStringLiteral("Exclude")},
               {{u("01"), qint64(3), u("A"), u("Продукция"), u("включает\r\nраздел"), QVariant()},
                {u("01.1"), qint64(4), u("01"), u("-=Культуры"), QVariant(), u("-\tисключения")},
                {u("01.11"), qint64(5), u("01.1"), QVariant(), u("a\rb"), u("c\nd")}});
    ReportChoices c = choicesOf(OKPD, {u("Группировка не включает"), codeParameter(),
                                       nameParameter(), u("Группировка включает")});
    // Headings differ from the parameter names so the test can tell which list the heading line is
    // built from.
    c.headings = QStringList{u("Исключения"), u("Код ОКПД"), u("Имя"), u("Включает")};
    const QString text = reportText(c, rows);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    // One heading line plus three data rows gives four CR LF pairs.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 4);
    // The "-" before "исключения" loses its TAB but gets no blank, since only the name column is
    // guarded; the name "-=Культуры" does get one, and the null name in the last row leaves an
    // empty field.
    QCOMPARE(lines(text), (QStringList{u("Исключения\tКод ОКПД\tИмя\tВключает"),
                                       u("\t01\tПродукция\tвключает раздел"),
                                       u("- исключения\t01.1\t -=Культуры\t"),
                                       u("c\nd\t01.11\t\ta\rb"), QString()}));
    // The heading line is built from the headings, whatever the parameters are.
    QCOMPARE(ReportRowBuilder(c, rows).headingLine(), u("Исключения\tКод ОКПД\tИмя\tВключает\r\n"));
    // No rows: the heading line alone.
    QCOMPARE(reportText(c, rowsOf({}, {})), u("Исключения\tКод ОКПД\tИмя\tВключает\r\n"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReportQuery)
#include "tst_reportquery.moc"
