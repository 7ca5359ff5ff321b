// The rules of the context search below its window: the search statement line by line, the
// search field items of each classifier and their click rule, the searched text, and the result
// list as a code set text.

#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "search/contextsearch.h"
#include "search/foundcodes.h"

#include <QFile>
#include <QTest>
#include <algorithm>

using namespace ravk;

namespace
{

// Listed item indices are set true; the value-initialised array leaves every other item false. A
// repeated index changes nothing, and each index must lie inside FieldChecks.
FieldChecks checksOf(std::initializer_list<int> items)
{
    FieldChecks c{};
    for (int i : items)
        c[static_cast<size_t>(i)] = true;
    return c;
}

// Each UTF-8 literal is turned into a QString through u(). The list is used both for expected
// statement lines and for per-item captions and columns.
QStringList lines(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* l : list)
        out << u(l);
    return out;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry FieldChecks and SearchMethod values in
// data rows.
Q_DECLARE_METATYPE(ravk::FieldChecks)
Q_DECLARE_METATYPE(ravk::SearchMethod)

class ContextSearchTest : public QObject
{
    Q_OBJECT

  private slots:
    void statement_data();
    void statement();
    void fieldsPerClassifier_data();
    void fieldsPerClassifier();
    void clickRule_data();
    void clickRule();
    void searchedText_data();
    void searchedText();
    void statementRunsWhateverTheText_data();
    void statementRunsWhateverTheText();
    void sameAsSubstringSearchOnRealOkpd_data();
    void sameAsSubstringSearchOnRealOkpd();
    void foundSet();
};

// Each row gives the classifier, the checked items, the joining method, whether the search is
// limited to found codes, the text, and the statement expected line by line. The rows show how the
// statement is built. MSRGroup always searches INTERPRET. Conditions follow item order and are
// joined by " or" for a union and " and" for an intersection. Among found codes, the conditions
// are wrapped in " (" and ") and", followed by the K_O_D IN line. Every statement starts with
// SELECT DISTINCT K_O_D and ends with ORDER BY K_O_D.
void ContextSearchTest::statement_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<FieldChecks>("checks");
    QTest::addColumn<SearchMethod>("method");
    QTest::addColumn<bool>("inFound");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const SearchMethod un = SearchMethod::Union;
    const SearchMethod cross = SearchMethod::Intersection;

    // The example: names and descriptions, union, among found codes.
    QTest::newRow("OKVED example")
        << int(OKVED) << checksOf({MSRGroup, MSRDescription}) << un << true << u("зерн")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE", " (",
                  " INTERPRET LIKE '%зерн%' ESCAPE '\\'", " or",
                  " GROUP_NAME LIKE '%зерн%' ESCAPE '\\'", ") and", " K_O_D IN ('A 01','A 02')",
                  " ORDER BY K_O_D"});
    QTest::newRow("OKVED names, whole table")
        << int(OKVED) << checksOf({MSRGroup}) << un << false << u("зерн")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE",
                  " INTERPRET LIKE '%зерн%' ESCAPE '\\'", " ORDER BY K_O_D"});
    // With three checked items there are two " and" lines, one between each pair of conditions. No
    // line comes before the first condition or after the last one.
    QTest::newRow("OKDP_VD three, intersection")
        << int(OKDP_VD) << checksOf({MSRGroup, MSRDescription, MSRExcl}) << cross << false
        << u("abc")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKDP_VD", " WHERE",
                  " INTERPRET LIKE '%abc%' ESCAPE '\\'", " and",
                  " GROUP_NAME LIKE '%abc%' ESCAPE '\\'", " and", " ISKL LIKE '%abc%' ESCAPE '\\'",
                  " ORDER BY K_O_D"});
    // For OKP, items after MSRGroup map in order onto NB1 to NB4.
    QTest::newRow("OKP all five, union")
        << int(OKP) << checksOf({MSRGroup, MSRDescription, MSRExcl, MSRIncl, MSRPost}) << un
        << false << u("xyz")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKP", " WHERE",
                  " INTERPRET LIKE '%xyz%' ESCAPE '\\'", " or", " NB1 LIKE '%xyz%' ESCAPE '\\'",
                  " or", " NB2 LIKE '%xyz%' ESCAPE '\\'", " or", " NB3 LIKE '%xyz%' ESCAPE '\\'",
                  " or", " NB4 LIKE '%xyz%' ESCAPE '\\'", " ORDER BY K_O_D"});
    QTest::newRow("OKP notes alone, intersection, among found")
        << int(OKP) << checksOf({MSRIncl, MSRPost}) << cross << true << u("xyz")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKP", " WHERE", " (",
                  " NB3 LIKE '%xyz%' ESCAPE '\\'", " and", " NB4 LIKE '%xyz%' ESCAPE '\\'", ") and",
                  " K_O_D IN ('A 01','A 02')", " ORDER BY K_O_D"});
    QTest::newRow("OKOF") << int(OKOF) << checksOf({MSRDescription, MSRExcl}) << un << false
                          << u("abc")
                          << lines({"SELECT DISTINCT K_O_D", " FROM OKOF", " WHERE",
                                    " AMRT LIKE '%abc%' ESCAPE '\\'", " or",
                                    " PRIM LIKE '%abc%' ESCAPE '\\'", " ORDER BY K_O_D"});
    QTest::newRow("ENAO") << int(ENAO) << checksOf({MSRGroup, MSRDescription}) << cross << false
                          << u("abc")
                          << lines({"SELECT DISTINCT K_O_D", " FROM ENAO", " WHERE",
                                    " INTERPRET LIKE '%abc%' ESCAPE '\\'", " and",
                                    " PRIM LIKE '%abc%' ESCAPE '\\'", " ORDER BY K_O_D"});
    // EKPS maps description, excludes and includes onto INCLUDE, EXCLUDE and NB, so the column
    // names do not follow the item names.
    QTest::newRow("EKPS") << int(EKPS) << checksOf({MSRDescription, MSRExcl, MSRIncl}) << un << true
                          << u("abc")
                          << lines({"SELECT DISTINCT K_O_D", " FROM EKPS", " WHERE", " (",
                                    " INCLUDE LIKE '%abc%' ESCAPE '\\'", " or",
                                    " EXCLUDE LIKE '%abc%' ESCAPE '\\'", " or",
                                    " NB LIKE '%abc%' ESCAPE '\\'", ") and",
                                    " K_O_D IN ('A 01','A 02')", " ORDER BY K_O_D"});
    // OKPD column names keep their mixed case, Exclude and Include, in the statement.
    QTest::newRow("OKPD names, excludes, includes")
        << int(OKPD) << checksOf({MSRGroup, MSRExcl, MSRIncl}) << cross << false << u("молоко")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKPD", " WHERE",
                  " INTERPRET LIKE '%молоко%' ESCAPE '\\'", " and",
                  " Exclude LIKE '%молоко%' ESCAPE '\\'", " and",
                  " Include LIKE '%молоко%' ESCAPE '\\'", " ORDER BY K_O_D"});
    // An item the classifier does not have adds no condition, nor a joining line.
    QTest::newRow("OKPD hidden description ignored")
        << int(OKPD) << checksOf({MSRDescription, MSRIncl}) << un << false << u("abc")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKPD", " WHERE",
                  " Include LIKE '%abc%' ESCAPE '\\'", " ORDER BY K_O_D"});
    // OKDP has only names, so the checked MSRExcl adds nothing and no " and" is left behind.
    QTest::newRow("OKDP names only")
        << int(OKDP) << checksOf({MSRGroup, MSRExcl}) << cross << false << u("abc")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKDP", " WHERE",
                  " INTERPRET LIKE '%abc%' ESCAPE '\\'", " ORDER BY K_O_D"});
    QTest::newRow("TNVDR among found")
        << int(TNVDR) << checksOf({MSRGroup}) << un << true << u("abc")
        << lines({"SELECT DISTINCT K_O_D", " FROM TNVDR", " WHERE", " (",
                  " INTERPRET LIKE '%abc%' ESCAPE '\\'", ") and", " K_O_D IN ('A 01','A 02')",
                  " ORDER BY K_O_D"});
    // The only checked item is hidden for OKDP. So " (" is followed directly by a lone ")",
    // without the " and" that other found-code rows put after it.
    QTest::newRow("among found without a condition")
        << int(OKDP) << checksOf({MSRIncl}) << un << true << u("abc")
        << lines({"SELECT DISTINCT K_O_D", " FROM OKDP", " WHERE", " (", ")",
                  " K_O_D IN ('A 01','A 02')", " ORDER BY K_O_D"});
    // The text is searched for as typed: a quote is doubled in the literal; %, _ and the escape
    // character stand for themselves.
    QTest::newRow("quote") << int(OKVED) << checksOf({MSRGroup}) << un << false
                           << u("Д'Арт' or 1=1 --")
                           << lines({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE",
                                     " INTERPRET LIKE '%Д''Арт'' or 1=1 --%' ESCAPE '\\'",
                                     " ORDER BY K_O_D"});
    // Each of _, % and the backslash gets a backslash in front, matching ESCAPE '\'. So the typed
    // 5_%\x becomes 5\_\%\\x inside the surrounding %…%.
    QTest::newRow("wildcards") << int(OKVED) << checksOf({MSRGroup}) << un << false << u("5_%\\x")
                               << lines({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE",
                                         " INTERPRET LIKE '%5\\_\\%\\\\x%' ESCAPE '\\'",
                                         " ORDER BY K_O_D"});
}

// The table name comes from tableNameAt, so the FROM line checks that lookup too.
void ContextSearchTest::statement()
{
    QFETCH(int, classifier);
    QFETCH(FieldChecks, checks);
    QFETCH(SearchMethod, method);
    QFETCH(bool, inFound);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    ContextSearchRequest r;
    r.table = tableNameAt(classifier);
    r.classifier = classifier;
    r.checks = checks;
    r.method = method;
    r.inFound = inFound;
    // This set appears verbatim in the rows that search among found codes and nowhere else.
    r.unmarkedSet = u("('A 01','A 02')");
    r.text = text;
    QCOMPARE(contextSearchStatement(r), expected);
}

// Each row lists the captions and columns of the four items after MSRGroup. An empty column marks
// an item the classifier does not show. The row name is the classifier's table name.
void ContextSearchTest::fieldsPerClassifier_data()
{
    QTest::addColumn<int>("classifier");
    // Caption and column of MSRDescription, MSRExcl, MSRIncl, MSRPost; "" for a hidden item.
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("columns");

    const auto row = [](int c, std::initializer_list<const char*> captions,
                        std::initializer_list<const char*> columns) {
        QTest::newRow(tableNameAt(c).toLatin1().constData())
            << c << lines(captions) << lines(columns);
    };
    row(OKDP_VD, {"Описание группировки", "Исключения", "", ""}, {"GROUP_NAME", "ISKL", "", ""});
    row(OKDP, {"", "", "", ""}, {"", "", "", ""});
    row(OKP, {"Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"},
        {"NB1", "NB2", "NB3", "NB4"});
    row(OKONX, {"", "", "", ""}, {"", "", "", ""});
    row(OKVED, {"Описание группировки", "Исключения", "", ""}, {"GROUP_NAME", "ISKL", "", ""});
    row(OKOF, {"Группа амортизации", "Примечание", "", ""}, {"AMRT", "PRIM", "", ""});
    row(OKZ, {"", "", "", ""}, {"", "", "", ""});
    row(OK_P, {"", "", "", ""}, {"", "", "", ""});
    row(OK_D, {"", "", "", ""}, {"", "", "", ""});
    row(TNVD, {"", "", "", ""}, {"", "", "", ""});
    row(ENAO, {"Примечание", "", "", ""}, {"PRIM", "", "", ""});
    row(TNVDR, {"", "", "", ""}, {"", "", "", ""});
    row(EKPS, {"Описание группировки", "Исключения", "Федеральные органы", ""},
        {"INCLUDE", "EXCLUDE", "NB", ""});
    row(OKPD, {"", "Группировка не включает", "Группировка включает", ""},
        {"", "Exclude", "Include", ""});
}

// MSRGroup is the same for every classifier, so it is checked apart from the row. The lists hold
// four entries, so the loop reads columns[i - 1] only while kSearchFieldCount is at most 5. A
// hidden item's caption is not checked, because only its empty column is pinned.
void ContextSearchTest::fieldsPerClassifier()
{
    QFETCH(int, classifier);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, columns);
    const SearchFields& f = searchFields(classifier);
    QCOMPARE(f[MSRGroup].column, u("INTERPRET"));
    QCOMPARE(f[MSRGroup].caption, u("Наименования группировок"));
    for (int i = 1; i < kSearchFieldCount; ++i) {
        const SearchField& field = f[static_cast<size_t>(i)];
        QCOMPARE(field.column, columns[i - 1]);
        QCOMPARE(field.visible(), !columns[i - 1].isEmpty());
        if (field.visible())
            QCOMPARE(field.caption, captions[i - 1]);
    }
}

// A click toggles the item. The exception is the last checked item, which stays checked whatever
// its position.
void ContextSearchTest::clickRule_data()
{
    QTest::addColumn<FieldChecks>("before");
    QTest::addColumn<int>("item");
    QTest::addColumn<FieldChecks>("after");
    QTest::newRow("the only checked item stays")
        << checksOf({MSRGroup}) << int(MSRGroup) << checksOf({MSRGroup});
    QTest::newRow("an unchecked item is checked")
        << checksOf({MSRGroup}) << int(MSRIncl) << checksOf({MSRGroup, MSRIncl});
    QTest::newRow("of two, the first can go")
        << checksOf({MSRGroup, MSRIncl}) << int(MSRGroup) << checksOf({MSRIncl});
    QTest::newRow("of two, the second can go")
        << checksOf({MSRGroup, MSRIncl}) << int(MSRIncl) << checksOf({MSRGroup});
    QTest::newRow("the only one, not the first")
        << checksOf({MSRPost}) << int(MSRPost) << checksOf({MSRPost});
}

// Whatever the row, at least one item must stay checked after the click.
void ContextSearchTest::clickRule()
{
    QFETCH(FieldChecks, before);
    QFETCH(int, item);
    QFETCH(FieldChecks, after);
    FieldChecks c = before;
    clickSearchField(c, item);
    QCOMPARE(c, after);
    QVERIFY(CheckedFieldCount(c) >= 1);
}

// searchTextOf trims blanks at both ends, including the no-break space U+00A0. It drops control
// characters and NUL anywhere in the text, yet keeps inner blanks. canSearchText judges the
// cleaned text. Three characters, as in "абв", are enough; two, as in "аб", are not, even when
// controls around it made the typed text longer. Text with only blanks gives a null QString.
void ContextSearchTest::searchedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<bool>("canSearch");
    QTest::newRow("plain") << u("молоко") << u("молоко") << true;
    QTest::newRow("blanks around") << u("  молоко \u00a0") << u("молоко") << true;
    QTest::newRow("controls around") << u("\t\r\nмолоко\x01\x1f") << u("молоко") << true;
    QTest::newRow("controls inside") << u("мол\tоко") << u("молоко") << true;
    QTest::newRow("NUL inside") << QString(u("мол") + QChar(0) + u("око")) << u("молоко") << true;
    QTest::newRow("inner blanks stay") << u(" a  b ") << u("a  b") << true;
    QTest::newRow("three characters") << u(" абв ") << u("абв") << true;
    QTest::newRow("two characters") << u("  аб  ") << u("аб") << false;
    QTest::newRow("two with controls") << u("\x02"
                                            "аб\x03")
                                       << u("аб") << false;
    QTest::newRow("blanks only") << u("     ") << QString() << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void ContextSearchTest::searchedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, searched);
    QFETCH(bool, canSearch);
    QCOMPARE(searchTextOf(typed), searched);
    QCOMPARE(canSearchText(typed), canSearch);
}

// Each typed text must run as a statement without error. It must find exactly the listed codes
// from the five rows built in statementRunsWhateverTheText. "ХЛОПОК" finding 3 and 4 shows that
// Cyrillic case is ignored. "100%хлоп" finds nothing because % is matched only as itself, and
// "Ткань: 100% хлопок" has a blank after it.
void ContextSearchTest::statementRunsWhateverTheText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote") << u("д'ар") << QStringList{u("2")};
    QTest::newRow("injection") << u("' or 1=1 or INTERPRET LIKE '") << QStringList();
    QTest::newRow("upper case Cyrillic") << u("ХЛОПОК") << QStringList{u("3"), u("4")};
    // "%", "_" and the escape character are the characters themselves.
    QTest::newRow("percent sign") << u("100% хлоп") << QStringList{u("3")};
    QTest::newRow("percent sign is no wildcard") << u("100%хлоп") << QStringList();
    QTest::newRow("underscore") << u("_x_") << QStringList{u("5")};
    QTest::newRow("underscore is no wildcard") << u("a_b") << QStringList();
    // Were _ a wildcard, "нит_ 100" would match "Нить 1000" through its "ь". It finds nothing, so
    // _ stands only for itself.
    QTest::newRow("underscore in a word") << u("нит_ 100") << QStringList();
    QTest::newRow("backslash") << u("a\\b") << QStringList{u("5")};
    QTest::newRow("backslash before a percent sign") << u("\\%") << QStringList{u("5")};
    QTest::newRow("percent signs alone") << u("%%%") << QStringList();
    // A very long text and a text of 10,000 pattern characters must still run and find nothing.
    QTest::newRow("10,000 characters") << QString(10000, QChar(0x430)) << QStringList();
    QTest::newRow("10,000 wildcards") << QStringLiteral("%_").repeated(5000) << QStringList();
    // searchTextOf removes the NUL, leaving "хлопок", which finds both rows with that word.
    QTest::newRow("NUL") << QString(u("хло") + QChar(0) + u("пок")) << QStringList{u("3"), u("4")};
}

// The text goes through searchTextOf first, as typed text would. The statement orders by K_O_D, so
// codes are compared in that order.
void ContextSearchTest::statementRunsWhateverTheText()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    Database db;
    db.openMemory();
    db.exec(QStringLiteral("CREATE TABLE OKVED(K_O_D TEXT, NUM_UR INTEGER, REL_KOD TEXT, "
                           "INTERPRET TEXT, GROUP_NAME TEXT, ISKL TEXT)"));
    // GROUP_NAME and ISKL are NULL in every row, so only INTERPRET holds text that can be found.
    // Inside the SQL literal, row 5 holds "a\b\%": a backslash has no special meaning in a plain
    // string literal.
    db.exec(u("INSERT INTO OKVED VALUES ('1', 1, '', 'Пшеница', NULL, NULL),"
              "('2', 1, '', 'Д''Артаньян', NULL, NULL),"
              "('3', 1, '', 'Ткань: 100% хлопок', NULL, NULL),"
              "('4', 1, '', 'Нить 1000 хлопок', NULL, NULL),"
              "('5', 1, '', 'Метка _x_, путь a\\b\\%', NULL, NULL)"));
    ContextSearchRequest r;
    r.table = QStringLiteral("OKVED");
    r.classifier = OKVED;
    // For OKVED these items search INTERPRET, GROUP_NAME and ISKL, as fieldsPerClassifier pins.
    r.checks = checksOf({MSRGroup, MSRDescription, MSRExcl});
    r.text = searchTextOf(typed);
    QStringList codes;
    const RecordSet rows = db.query(contextSearchStatement(r));
    for (int i = 0; i < rows.recordCount(); ++i)
        codes << rows.textAt(i, 0);
    QCOMPARE(codes, found);
}

// Each row is named by its own text. The list mixes texts holding %, _ and the backslash with
// plain ones.
void ContextSearchTest::sameAsSubstringSearchOnRealOkpd_data()
{
    QTest::addColumn<QString>("typed");
    // Texts with the characters that patterns give a meaning to, and plain ones beside them.
    for (const char* text : {"5 %", "%%%", "с_р", "_", "\\", "10 %", "рыб", "ГОСТ Р"})
        QTest::newRow(text) << u(text);
}

void ContextSearchTest::sameAsSubstringSearchOnRealOkpd()
{
    // The names, what a grouping includes and what it does not, searched on the real ОКПД: the
    // codes found are exactly those where one of the columns contains the text, whatever the
    // case of its letters.
    static std::vector<test::Row> rows;
    // The static table and rows are built once and reused by every data row. The test is skipped
    // when the CSV file is absent.
    static Database db;
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    if (!QFile::exists(path))
        QSKIP("the ОКПД data is not present");
    if (rows.empty()) {
        rows = test::rowsFromCsv(path);
        db.openMemory();
        // The table gets Include and Exclude columns. They are the ones OKPD's excludes and
        // includes items search, beside INTERPRET for names.
        test::createClassifierTable(db, u("OKPD"), {u("Include"), u("Exclude")}, rows);
    }
    QFETCH(QString, typed);
    const QString text = searchTextOf(typed);

    // The expected codes are every row whose name or any text contains the cleaned text, ignoring
    // case, as QString compares it. They are sorted so they can be compared with the statement's
    // ORDER BY result; that comparison needs both orders to agree.
    QStringList expected;
    for (const test::Row& row : rows) {
        const auto contains = [&](const QString& column) {
            return column.contains(text, Qt::CaseInsensitive);
        };
        if (contains(row.name) || std::any_of(row.texts.begin(), row.texts.end(), contains))
            expected << row.code;
    }
    std::sort(expected.begin(), expected.end());

    ContextSearchRequest r;
    r.table = u("OKPD");
    r.classifier = OKPD;
    r.checks = checksOf({MSRGroup, MSRExcl, MSRIncl});
    r.text = text;
    const RecordSet found = db.query(contextSearchStatement(r));
    QStringList codes;
    for (int i = 0; i < found.recordCount(); ++i)
        codes << found.textAt(i, 0);
    // The sizes are compared first so a mismatch in count is reported plainly before the full
    // lists.
    QCOMPARE(codes.size(), expected.size());
    QCOMPARE(codes, expected);
}

// An empty model gives an empty set text and no rows. After setRows, BuildFoundSet quotes each
// code and joins them with commas inside parentheses, in row order. This is the form that
// unmarkedSet takes in the statement rows. longestCode gives "01.11", which at five characters
// beats "A 01" at four. "Б" sorts last, at row 3.
void ContextSearchTest::foundSet()
{
    FoundCodesModel model;
    QCOMPARE(model.BuildFoundSet(), QString());
    QCOMPARE(model.rowCount(), 0);

    Database db;
    db.openMemory();
    db.exec(QStringLiteral("CREATE TABLE T(K_O_D TEXT)"));
    db.exec(u("INSERT INTO T VALUES ('01.11'), ('A 01'), ('Б'), ('5')"));
    model.setRows(db.query(QStringLiteral("SELECT DISTINCT K_O_D FROM T ORDER BY K_O_D")));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.BuildFoundSet(), u("('01.11','5','A 01','Б')"));
    QCOMPARE(model.data(model.index(3, 0)).toString(), u("Б"));
    QCOMPARE(model.longestCode(), u("01.11"));

    // A code the engine hands back as a number is still a code.
    model.setRows(db.query(QStringLiteral("SELECT 12 AS K_O_D UNION ALL SELECT '7'")));
    // The engine returns 12 as a number, yet it is quoted like any text code.
    QCOMPARE(model.BuildFoundSet(), u("('12','7')"));

    // clear empties the model, so the set text is empty again.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.BuildFoundSet(), QString());
}

QTEST_GUILESS_MAIN(ContextSearchTest)
#include "tst_contextsearch.moc"
