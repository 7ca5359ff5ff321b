/*
 * Tests for the `sql::` builders that turn a classifier table, a code and sometimes a level into
 * SQL statements. The data-driven test compares each builder's output, a list of text fragments,
 * with the exact fragments prescribed for it. The other tests build tables in an in-memory
 * `Database` with `createMainTable` and `addCode` and run the built statements. They check that
 * quoted input stays one literal and that each classifier's subtree rule returns the right rows.
 * They also check that LIKE wildcards typed by the user keep working and that the one-query child
 * test agrees with testing each child alone.
 */
#include "classifier/classifiers.h"
#include "classifier/statements.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QtTest>
#include <algorithm>

using namespace ravk;

namespace
{

// The codes of the first column, sorted, so that tests do not depend on the engine's order.
QStringList codesOf(const RecordSet& rows)
{
    QStringList codes;
    for (int r = 0; r < rows.recordCount(); ++r)
        codes << rows.textAt(r, 0);
    // Duplicates are kept, so a query that returned a code twice would fail against an expected
    // list that names it once.
    codes.sort();
    return codes;
}

// Sets up the column layout every builder assumes: `K_O_D` is the code, `NUM_UR` its level,
// `REL_KOD` its parent's code, `INTERPRET` its name, and `PRIM` is always left NULL by `addCode`.
// The table name is pasted in unquoted, so it must be a plain identifier.
void createMainTable(Database& db, const QString& table)
{
    db.exec(u("CREATE TABLE ") + table +
            u("(K_O_D TEXT, NUM_UR INTEGER, REL_KOD TEXT, INTERPRET TEXT, PRIM TEXT)"));
}

void addCode(Database& db, const QString& table, const QString& code, int level,
             const QString& parent, const QString& name)
{
    // The values go through placeholders, so a quote in a code or name is stored exactly as
    // written. This lets the quote tests check the builders' own quoting against known stored
    // rows.
    Statement insert(db, u("INSERT INTO ") + table + u(" VALUES (?, ?, ?, ?, NULL)"));
    insert.bind(1, code);
    insert.bind(2, level);
    insert.bind(3, parent);
    insert.bind(4, name);
    insert.step();
}

} // namespace

class TestStatements : public QObject
{
    Q_OBJECT

  private slots:
    void quoteDoublesQuotes_data();
    void quoteDoublesQuotes();
    void prescribedLines_data();
    void prescribedLines();
    void quotedInputCannotChangeTheStatement();
    void enaoSubtreesFollowTheirListedParents_data();
    void enaoSubtreesFollowTheirListedParents();
    void searchTextsKeepWildcards();
    void treeChildTestMatchesTheTestOfEachChild();
    void sideTableStatementsFindTheirRows();
};

// `sql::quote` wraps the text in single quotes and doubles each single quote inside. For example,
// `O'Brien` becomes `'O''Brien'` and `'x'` becomes `'''x'''`. A null `QString` gives `''`, and a
// double quote passes through unchanged.
void TestStatements::quoteDoublesQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");

    QTest::newRow("plain") << u("A 01.11") << u("'A 01.11'");
    QTest::newRow("empty") << QString() << u("''");
    QTest::newRow("cyrillic") << u("пшеница") << u("'пшеница'");
    QTest::newRow("one quote") << u("O'Brien") << u("'O''Brien'");
    QTest::newRow("quotes at the ends") << u("'x'") << u("'''x'''");
    QTest::newRow("double quote untouched") << u("a\"b") << u("'a\"b'");
}

void TestStatements::quoteDoublesQuotes()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(sql::quote(text), literal);
}

// Each builder returns the statement as a `QStringList` of fragments, so an expected list fixes
// both the text and where it is split. For example, `levelList` adds the `" or K_O_D IN ..."`
// fragment only when its marks argument is non-empty.
void TestStatements::prescribedLines_data()
{
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("expected");

    const QString okpd = u("OKPD");
    QTest::newRow("row by code") << sql::rowByCode(okpd, u("01.11"))
                                 << QStringList{u("SELECT * FROM OKPD WHERE K_O_D = '01.11'")};
    QTest::newRow("code and name")
        << sql::codeAndNameByCode(okpd, u("A"))
        << QStringList{u("SELECT K_O_D,INTERPRET FROM OKPD WHERE K_O_D = 'A'")};
    QTest::newRow("path step")
        << sql::pathStepByCode(okpd, u("01.1"))
        << QStringList{u("SELECT K_O_D,INTERPRET,REL_KOD,NUM_UR FROM OKPD WHERE K_O_D = '01.1'")};
    QTest::newRow("path step, quote doubled")
        << sql::pathStepByCode(okpd, u("a'b"))
        << QStringList{u("SELECT K_O_D,INTERPRET,REL_KOD,NUM_UR FROM OKPD WHERE K_O_D = 'a''b'")};
    QTest::newRow("children") << sql::childCodes(okpd, u("01"))
                              << QStringList{u("SELECT K_O_D FROM OKPD WHERE REL_KOD = '01'")};
    QTest::newRow("top level") << sql::topLevelCodes(okpd)
                               << QStringList{
                                      u("SELECT K_O_D FROM OKPD WHERE NUM_UR = 1 ORDER BY K_O_D")};
    QTest::newRow("max level") << sql::maxLevel(okpd)
                               << QStringList{u("SELECT max(NUM_UR) FROM OKPD")};

    // The code tree.
    QTest::newRow("tree children")
        << sql::treeChildren(u("OKVED"), u("A 01"))
        << QStringList{u("SELECT K_O_D, NUM_UR FROM OKVED WHERE REL_KOD = 'A 01' ORDER BY K_O_D")};
    QTest::newRow("tree children, quote doubled")
        << sql::treeChildren(u("OKVED"), u("a'b"))
        << QStringList{u("SELECT K_O_D, NUM_UR FROM OKVED WHERE REL_KOD = 'a''b' ORDER BY K_O_D")};
    QTest::newRow("tree parents at the top")
        << sql::parentsAtTopLevel(u("OKZ"))
        << QStringList{u("SELECT DISTINCT REL_KOD FROM OKZ WHERE REL_KOD IN (SELECT K_O_D FROM OKZ "
                         "WHERE NUM_UR = 1)")};
    // The deepest level given (4 here) is excluded with `NUM_UR <>`, so children on that level are
    // never tested for children of their own.
    QTest::newRow("tree parents among children")
        << sql::parentsAmongChildren(u("OKZ"), u("1'1"), 4)
        << QStringList{u("SELECT DISTINCT REL_KOD FROM OKZ WHERE REL_KOD IN (SELECT K_O_D FROM OKZ "
                         "WHERE REL_KOD = '1''1' AND NUM_UR <> 4)")};
    QTest::newRow("units") << sql::extraUnits(u("TNVD"), u("0101101000"))
                           << QStringList{u("SELECT * FROM TNVD_UNIT "),
                                          u("WHERE K_O_D = '0101101000'")};
    // For `OK_P` the side-table key is the trailing part of the code: `"11442 5 13"` gives `'13'`.
    // A code with no blanks gives an empty literal, and the occupation row uses the whole code.
    QTest::newRow("ok_p issue") << sql::issueRow(OK_P, u("OK_P"), u("11442 5 13"))
                                << QStringList{u("SELECT * FROM OK_P_ETKC WHERE OK_P = '13'")};
    QTest::newRow("ok_p issue, code without spaces")
        << sql::issueRow(OK_P, u("OK_P"), u("11442"))
        << QStringList{u("SELECT * FROM OK_P_ETKC WHERE OK_P = ''")};
    QTest::newRow("ok_p okz") << sql::occupationRow(OK_P, u("OK_P"), u("11442 5 13"))
                              << QStringList{u("SELECT * FROM OK_P_OKZ WHERE OK_P = '11442 5 13'")};
    QTest::newRow("ok_d category") << sql::issueRow(OK_D, u("OK_D"), u("20001 5 2"))
                                   << QStringList{u("SELECT * FROM OK_D_KT WHERE OK_D = '2'")};
    QTest::newRow("ok_d okz") << sql::occupationRow(OK_D, u("OK_D"), u("20001 5 2"))
                              << QStringList{u("SELECT * FROM OK_D_OKZ WHERE OK_D = '20001 5 2'")};

    // Level moves.
    QTest::newRow("down probe") << sql::childrenProbe(u("OKVED"), u("A 01"))
                                << QStringList{u("SELECT * FROM OKVED WHERE REL_KOD = 'A 01'"),
                                               u(" ORDER BY K_O_D")};
    // Moving up reads the node's own `REL_KOD`. An empty parent, as in the top-level row below,
    // yields `REL_KOD = ''`.
    QTest::newRow("up lookup") << sql::parentLookup(u("OKVED"), u("A 01.1"))
                               << QStringList{
                                      u("SELECT REL_KOD FROM OKVED WHERE K_O_D = 'A 01.1'")};
    QTest::newRow("new level without marks")
        << sql::levelList(u("OKVED"), u("A 01"), QString())
        << QStringList{u("SELECT * FROM OKVED WHERE REL_KOD = 'A 01'"), u(" ORDER BY K_O_D")};
    QTest::newRow("new level with marks")
        << sql::levelList(u("OKVED"), u("A 01"), u("('B','C 10')"))
        << QStringList{u("SELECT * FROM OKVED WHERE REL_KOD = 'A 01'"),
                       u(" or K_O_D IN ('B','C 10')"), u(" ORDER BY K_O_D")};
    QTest::newRow("up to the top: empty parent")
        << sql::levelList(u("OKVED"), QString(), QString())
        << QStringList{u("SELECT * FROM OKVED WHERE REL_KOD = ''"), u(" ORDER BY K_O_D")};

    // Subtree commands, one row per case.
    QTest::newRow("subtree okdp level 1")
        << sql::listAllBelow(u("OKDP"), OKDP, 1, u("A 0000000"))
        << QStringList{u("SELECT * FROM OKDP"), u(" WHERE K_O_D LIKE 'A %'"), u(" ORDER BY K_O_D")};
    // `OKDP` at level 1 matches by the part of the code before its blank (`'A 0000000'` gives
    // `LIKE 'A %'`). At level 5 it takes the node's children plus the node itself.
    QTest::newRow("subtree okdp level 5")
        << sql::listAllBelow(u("OKDP"), OKDP, 5, u("A 0111010"))
        << QStringList{u("SELECT * FROM OKDP"), u(" WHERE REL_KOD = 'A 0111010'"),
                       u(" or K_O_D = 'A 0111010'"), u(" ORDER BY K_O_D")};
    QTest::newRow("subtree okof level 2")
        << sql::listAllBelow(u("OKOF"), OKOF, 2, u("11 0000000"))
        << QStringList{u("SELECT * FROM OKOF"), u(" WHERE K_O_D LIKE '11 %'"),
                       u(" ORDER BY K_O_D")};
    // `OKONX` uses the children-plus-self rule even at level 1, unlike `OKDP` and `OKOF`.
    QTest::newRow("subtree okonx")
        << sql::listAllBelow(u("OKONX"), OKONX, 1, u("10000"))
        << QStringList{u("SELECT * FROM OKONX"), u(" WHERE REL_KOD = '10000'"),
                       u(" or K_O_D = '10000'"), u(" ORDER BY K_O_D")};
    // `OKPD` codes have no blank, so the whole code becomes the prefix: `'01'` gives `LIKE '01%'`.
    QTest::newRow("subtree okpd") << sql::listAllBelow(u("OKPD"), OKPD, 3, u("01"))
                                  << QStringList{u("SELECT * FROM OKPD"),
                                                 u(" WHERE K_O_D LIKE '01%'"),
                                                 u(" ORDER BY K_O_D")};
    // The `ENAO` codes `'1'` and `'10'` take fixed lists of parent codes rather than a prefix. A
    // level-2 code like `'100'` uses the children-plus-self rule, and another top code like `'2'`
    // falls back to the prefix.
    QTest::newRow("subtree enao 1")
        << sql::listAllBelow(u("ENAO"), ENAO, 1, u("1"))
        << QStringList{u("SELECT * FROM ENAO"), u(" WHERE REL_KOD IN ('1', '100','101')"),
                       u(" or K_O_D = '1'"), u(" ORDER BY K_O_D")};
    QTest::newRow("subtree enao 10")
        << sql::listAllBelow(u("ENAO"), ENAO, 1, u("10"))
        << QStringList{u("SELECT * FROM ENAO"), u(" WHERE REL_KOD IN ('10', '1000')"),
                       u(" or K_O_D = '10'"), u(" ORDER BY K_O_D")};
    QTest::newRow("subtree enao level 2")
        << sql::listAllBelow(u("ENAO"), ENAO, 2, u("100"))
        << QStringList{u("SELECT * FROM ENAO"), u(" WHERE REL_KOD = '100'"), u(" or K_O_D = '100'"),
                       u(" ORDER BY K_O_D")};
    QTest::newRow("subtree enao other")
        << sql::listAllBelow(u("ENAO"), ENAO, 1, u("2"))
        << QStringList{u("SELECT * FROM ENAO"), u(" WHERE K_O_D LIKE '2%'"), u(" ORDER BY K_O_D")};

    // Searches.
    QTest::newRow("probe exact") << sql::probeCode(u("OKP"), u("01 1111"), sql::CodeMatch::Exact)
                                 << QStringList{u("SELECT K_O_D"), u(" FROM OKP"),
                                                u(" WHERE K_O_D = '01 1111'")};
    // `Part` wraps the code in `%` on both sides and adds an ordering, while `Exact` compares with
    // `=` and leaves the order to the engine.
    QTest::newRow("probe part") << sql::probeCode(u("OKP"), u("111"), sql::CodeMatch::Part)
                                << QStringList{u("SELECT K_O_D"), u(" FROM OKP"),
                                               u(" WHERE K_O_D LIKE '%111%'"),
                                               u(" ORDER BY K_O_D")};
    QTest::newRow("probe part, quote doubled")
        << sql::probeCode(u("OKP"), u("1'1"), sql::CodeMatch::Part)
        << QStringList{u("SELECT K_O_D"), u(" FROM OKP"), u(" WHERE K_O_D LIKE '%1''1%'"),
                       u(" ORDER BY K_O_D")};
    QTest::newRow("names whole") << sql::probeNames(u("OKVED"), u("зерн"))
                                 << QStringList{u("SELECT K_O_D, INTERPRET"), u(" FROM OKVED"),
                                                u(" WHERE INTERPRET LIKE '%зерн%'")};
    // Level 3 of 4 is the last but one, so the search is limited to direct children through
    // `REL_KOD`.
    QTest::newRow("names below, children of the last but one level")
        << sql::probeNamesBelow(u("OKP"), u("сталь"), OKP, u("01 1110"), 3, 4)
        << QStringList{u("SELECT K_O_D, INTERPRET"), u(" FROM OKP"),
                       u(" WHERE INTERPRET LIKE '%сталь%'"), u(" and REL_KOD = '01 1110'")};
    // At a higher level the code becomes a prefix with a level floor: `'01 1000'` at level 2 gives
    // `LIKE '01 1%'` and `NUM_UR >= 2`.
    QTest::newRow("names below, prefix")
        << sql::probeNamesBelow(u("OKP"), u("сталь"), OKP, u("01 1000"), 2, 4)
        << QStringList{u("SELECT K_O_D, INTERPRET"), u(" FROM OKP"),
                       u(" WHERE INTERPRET LIKE '%сталь%'"), u(" and K_O_D LIKE '01 1%'"),
                       u(" and NUM_UR >= 2")};
    QTest::newRow("names below, okdp section C")
        << sql::probeNamesBelow(u("OKDP"), u("x"), OKDP, u("C 0000000"), 1, 6)
        << QStringList{u("SELECT K_O_D, INTERPRET"), u(" FROM OKDP"),
                       u(" WHERE INTERPRET LIKE '%x%'"), u(" and K_O_D LIKE 'C %'"),
                       u(" and NUM_UR >= 1")};
    // Here level 5 of 6 is the last but one, yet `OKVED` still gets the prefix form with the whole
    // code, `'A 01.11.1%'`.
    QTest::newRow("names below, okved has no children rule")
        << sql::probeNamesBelow(u("OKVED"), u("x"), OKVED, u("A 01.11.1"), 5, 6)
        << QStringList{u("SELECT K_O_D, INTERPRET"), u(" FROM OKVED"),
                       u(" WHERE INTERPRET LIKE '%x%'"), u(" and K_O_D LIKE 'A 01.11.1%'"),
                       u(" and NUM_UR >= 5")};
    QTest::newRow("names below, quote in text and code")
        << sql::probeNamesBelow(u("OKZ"), u("a'b"), OKZ, u("1'"), 1, 4)
        << QStringList{u("SELECT K_O_D, INTERPRET"), u(" FROM OKZ"),
                       u(" WHERE INTERPRET LIKE '%a''b%'"), u(" and K_O_D LIKE '1''%'"),
                       u(" and NUM_UR >= 1")};
}

// The whole lists are compared, so a change in fragment order or splitting fails as surely as a
// change in the text.
void TestStatements::prescribedLines()
{
    QFETCH(QStringList, built);
    QFETCH(QStringList, expected);
    QCOMPARE(built, expected);
}

// A code or text with quotes is looked up as text: it neither breaks the statement nor widens it.
void TestStatements::quotedInputCannotChangeTheStatement()
{
    Database db;
    db.openMemory();
    createMainTable(db, u("OKZ"));
    addCode(db, u("OKZ"), u("1"), 1, QString(), u("Руководители"));
    addCode(db, u("OKZ"), u("11"), 2, u("1"), u("Законодатели"));
    addCode(db, u("OKZ"), u("O'1"), 1, QString(), u("Код с кавычкой"));

    // If this text were pasted unquoted, the condition would be true for every row. Quoted, it is
    // one literal that matches no code, parent or name, so each query must return 0 rows.
    const QString injection = u("x' OR '1'='1");
    QCOMPARE(db.query(sql::rowByCode(u("OKZ"), injection)).recordCount(), 0);
    QCOMPARE(db.query(sql::childCodes(u("OKZ"), injection)).recordCount(), 0);
    QCOMPARE(db.query(sql::probeNames(u("OKZ"), injection)).recordCount(), 0);

    // Column 1 of a path step is `INTERPRET`, so the lookup must have found the stored code that
    // contains a quote.
    const RecordSet quoted = db.query(sql::pathStepByCode(u("OKZ"), u("O'1")));
    QCOMPARE(quoted.recordCount(), 1);
    QCOMPARE(quoted.textAt(0, 1), u("Код с кавычкой"));
    // A lone quote probed as part of a code matches only `O'1`, showing the doubled quote still
    // compares as one character.
    QCOMPARE(codesOf(db.query(sql::probeCode(u("OKZ"), u("'"), sql::CodeMatch::Part))),
             QStringList{u("O'1")});
}

void TestStatements::enaoSubtreesFollowTheirListedParents_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("subtree");

    // The expected subtrees are sorted, as `codesOf` returns them. `"1"` must not pull in `"10"`,
    // `"1000"` or `"100001"`, although they start with `1`.
    QTest::newRow("1") << u("1") << QStringList{u("1"), u("100"), u("10001"), u("101"), u("10101")};
    QTest::newRow("10") << u("10") << QStringList{u("10"), u("1000"), u("100001")};
}

void TestStatements::enaoSubtreesFollowTheirListedParents()
{
    QFETCH(QString, code);
    QFETCH(QStringList, subtree);

    Database db;
    db.openMemory();
    const QString t = u("ENAO");
    createMainTable(db, t);
    // Codes under "1" hang from "1", "100" and "101"; those under "10" from "10" and "1000".
    addCode(db, t, u("1"), 1, QString(), u("a"));
    addCode(db, t, u("100"), 2, u("1"), u("b"));
    addCode(db, t, u("101"), 2, u("1"), u("c"));
    addCode(db, t, u("10001"), 3, u("100"), u("d"));
    addCode(db, t, u("10101"), 3, u("101"), u("e"));
    addCode(db, t, u("10"), 1, QString(), u("f"));
    addCode(db, t, u("1000"), 2, u("10"), u("g"));
    addCode(db, t, u("100001"), 3, u("1000"), u("h"));
    addCode(db, t, u("2"), 1, QString(), u("i"));

    // A plain `LIKE '1%'` would return all eight codes that start with `1`. The listed-parents
    // rule keeps the two subtrees apart.
    QCOMPARE(codesOf(db.query(sql::listAllBelow(t, ENAO, 1, code))), subtree);
}

// LIKE patterns take the user's wildcards as wildcards, in code and name searches alike.
void TestStatements::searchTextsKeepWildcards()
{
    Database db;
    db.openMemory();
    const QString t = u("OKPD");
    createMainTable(db, t);
    addCode(db, t, u("01.11"), 5, u("01.1"), u("Культуры зерновые"));
    addCode(db, t, u("01.21"), 5, u("01.2"), u("Виноград"));
    addCode(db, t, u("02.11"), 5, u("02.1"), u("Лесоматериалы"));

    // `_` stands for exactly one character, so `'0_.11'` matches both `01.11` and `02.11` but not
    // `01.21`.
    QCOMPARE(codesOf(db.query(sql::probeCode(t, u("0_.11"), sql::CodeMatch::Part))),
             (QStringList{u("01.11"), u("02.11")}));
    // `%` inside a name search spans the words between `куль` and `зерн`. The lower-case `куль`
    // matching `Культуры` relies on the database's case-insensitive LIKE for Cyrillic.
    QCOMPARE(codesOf(db.query(sql::probeNames(t, u("куль%зерн")))), QStringList{u("01.11")});
}

// The code tree asks once which of a node's children have children; the answer is the one the
// test of each child alone would give, also for codes with a quote, and it leaves out children
// on the deepest level.
void TestStatements::treeChildTestMatchesTheTestOfEachChild()
{
    Database db;
    db.openMemory();
    const QString t = u("OKZ");
    createMainTable(db, t);
    addCode(db, t, u("1"), 1, QString(), u("a"));
    addCode(db, t, u("2"), 1, QString(), u("b"));
    addCode(db, t, u("3'"), 1, QString(), u("c"));
    addCode(db, t, u("11"), 2, u("1"), u("d"));
    addCode(db, t, u("12"), 2, u("1"), u("e"));
    addCode(db, t, u("13'"), 2, u("1"), u("f"));
    addCode(db, t, u("111"), 3, u("11"), u("g"));
    addCode(db, t, u("112"), 3, u("11"), u("h"));
    addCode(db, t, u("13'1"), 3, u("13'"), u("i"));
    addCode(db, t, u("31"), 2, u("3'"), u("j"));

    // The reference answer runs `childCodes` once per given code and keeps the codes that have at
    // least one child, sorted to compare with `codesOf`.
    const auto eachAlone = [&](const RecordSet& codes) {
        QStringList parents;
        for (int r = 0; r < codes.recordCount(); ++r) {
            if (db.query(sql::childCodes(t, codes.textAt(r, 0))).recordCount() > 0)
                parents << codes.textAt(r, 0);
        }
        parents.sort();
        return parents;
    };
    const RecordSet top = db.query(sql::topLevelCodes(t));
    QCOMPARE(codesOf(db.query(sql::parentsAtTopLevel(t))), eachAlone(top));
    // Among the top codes, `"1"` and `"3'"` have children and `"2"` has none, so the quoted code
    // must survive the subquery.
    QCOMPARE(codesOf(db.query(sql::parentsAtTopLevel(t))), (QStringList{u("1"), u("3'")}));

    const RecordSet children = db.query(sql::treeChildren(t, u("1")));
    QCOMPARE(codesOf(children), (QStringList{u("11"), u("12"), u("13'")}));
    // With 3 as the deepest level, the level-2 children `11`, `12` and `13'` are all tested. `11`
    // and `13'` have children, and `12` has none.
    QCOMPARE(codesOf(db.query(sql::parentsAmongChildren(t, u("1"), 3))), eachAlone(children));
    QCOMPARE(codesOf(db.query(sql::parentsAmongChildren(t, u("1"), 3))),
             (QStringList{u("11"), u("13'")}));
    // With level 2 as the deepest, no child is tested.
    QVERIFY(db.query(sql::parentsAmongChildren(t, u("1"), 2)).isEmpty());
}

void TestStatements::sideTableStatementsFindTheirRows()
{
    Database db;
    db.openMemory();
    // The side tables are created with raw SQL, so their column order fixes the indexes read
    // below: column 1 is the issue name, column 2 the occupation name, and column 1 the unit.
    db.exec(u("CREATE TABLE OK_P_ETKC (OK_P TEXT, NAME TEXT);"
              "CREATE TABLE OK_P_OKZ (OK_P TEXT, OKZ TEXT, NAME TEXT);"
              "CREATE TABLE TNVD_UNIT (K_O_D TEXT, UNIT TEXT);"
              "INSERT INTO OK_P_ETKC VALUES ('13', 'Выпуск 13'), ('01', 'Выпуск 1');"
              "INSERT INTO OK_P_OKZ VALUES ('11442 5 13', '7212', 'Сварщики');"
              "INSERT INTO TNVD_UNIT VALUES ('0101101000', 'шт');"));

    const RecordSet issue = db.query(sql::issueRow(OK_P, u("OK_P"), u("11442 5 13")));
    QCOMPARE(issue.recordCount(), 1);
    QCOMPARE(issue.textAt(0, 1), u("Выпуск 13"));
    QCOMPARE(db.query(sql::occupationRow(OK_P, u("OK_P"), u("11442 5 13"))).textAt(0, 2),
             u("Сварщики"));
    // `"11442"` has no blank, so the key is empty and no `OK_P_ETKC` row matches.
    QCOMPARE(db.query(sql::issueRow(OK_P, u("OK_P"), u("11442"))).recordCount(), 0);
    // `extraUnits` appends `_UNIT` to the table name, so `TNVD` reads `TNVD_UNIT`.
    QCOMPARE(db.query(sql::extraUnits(u("TNVD"), u("0101101000"))).textAt(0, 1), u("шт"));
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
