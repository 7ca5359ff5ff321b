/*
 * Checks descriptionTexts, which returns a list of texts for one row of a classifier's record set.
 * The column cases build an in-memory table with chosen text columns. They show, per classifier,
 * which columns are read, in what order, whether texts are trimmed, and that no statement runs.
 * The side-table cases add OK_P or OK_D lookup tables and show how the space-separated parts of a
 * code select rows, and how many statements each code costs. The last case leaves the side tables
 * out and expects entries in Error.log instead of an exception.
 */
#include "card/descriptiontexts.h"
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// The whole main table, as the working list holds it.
RecordSet allRows(const Database& db, const QString& table)
{
    // Sorting by K_O_D fixes the row order the tests index into: in columnTexts, code "1" is row 0
    // and code "2" is row 1.
    return db.query(u("SELECT * FROM ") + table + u(" ORDER BY K_O_D"));
}

} // namespace

class TestDescriptionTexts : public QObject
{
    Q_OBJECT

  private slots:
    void columnTexts_data();
    void columnTexts();
    void sideTableTexts_data();
    void sideTableTexts();
    void missingSideTableGivesNoText();
};

void TestDescriptionTexts::columnTexts_data()
{
    // Each case names the text columns to create, the values the second row stores in them, and
    // the list descriptionTexts must return.
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("expected");

    const QStringList four{u("  примечание  "), u(" 908 "), u("19\t"), u(" 766")};
    QTest::newRow("OKDP: nothing") << int(OKDP) << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("OKP: four texts, trimmed")
        << int(OKP) << QStringList{u("NB1"), u("NB2"), u("NB3"), u("NB4")} << four
        << QStringList{u("примечание"), u("908"), u("19"), u("766")};
    // Only NB1 and NB2 exist here, yet four entries come back: the missing columns give empty
    // texts rather than a shorter list.
    QTest::newRow("OKP: columns the table lacks are empty")
        << int(OKP) << QStringList{u("NB1"), u("NB2")} << four.mid(0, 2)
        << QStringList{u("примечание"), u("908"), QString(), QString()};
    // Of the four columns only INCLUDE, EXCLUDE and NB are read, in that order; EXTRA is left out
    // even though it holds a value.
    QTest::newRow("EKPS: three texts, trimmed")
        << int(EKPS) << QStringList{u("INCLUDE"), u("EXCLUDE"), u("NB"), u("EXTRA")} << four
        << QStringList{u("примечание"), u("908"), u("19")};
    // For OKVED the texts come back exactly as stored, surrounding spaces included, and two
    // entries come back even with no columns.
    QTest::newRow("OKVED: blanks stay") << int(OKVED) << QStringList{u("GROUP_NAME"), u("ISKL")}
                                        << QStringList{u("  описание  "), u("исключения ")}
                                        << QStringList{u("  описание  "), u("исключения ")};
    QTest::newRow("OKVED: no text columns at all")
        << int(OKVED) << QStringList{} << QStringList{} << QStringList{QString(), QString()};
    QTest::newRow("OKDP_VD") << int(OKDP_VD) << QStringList{u("GROUP_NAME"), u("ISKL")}
                             << QStringList{u(" а "), u(" б ")} << QStringList{u(" а "), u(" б ")};
    QTest::newRow("OKOF") << int(OKOF) << QStringList{u("AMRT"), u("PRIM")}
                          << QStringList{u("3"), u(" прим ")} << QStringList{u("3"), u(" прим ")};
    QTest::newRow("OKPD") << int(OKPD) << QStringList{u("Include"), u("Exclude")}
                          << QStringList{u("включает\nстроки "), u("")}
                          << QStringList{u("включает\nстроки "), QString()};
    // Only OPIS is read for OKONX; the OTHER column is ignored.
    QTest::newRow("OKONX") << int(OKONX) << QStringList{u("OPIS"), u("OTHER")}
                           << QStringList{u(" описание "), u("лишнее")}
                           << QStringList{u(" описание ")};
    QTest::newRow("OKZ") << int(OKZ) << QStringList{u("PRIM")} << QStringList{u(" z ")}
                         << QStringList{u(" z ")};
    QTest::newRow("TNVD") << int(TNVD) << QStringList{u("PRIM")} << QStringList{u("к коду ")}
                          << QStringList{u("к коду ")};
    QTest::newRow("ENAO") << int(ENAO) << QStringList{u("PRIM")} << QStringList{u("e")}
                          << QStringList{u("e")};
    QTest::newRow("TNVDR") << int(TNVDR) << QStringList{u("PRIM")} << QStringList{u(" r")}
                           << QStringList{u(" r")};
}

void TestDescriptionTexts::columnTexts()
{
    QFETCH(int, classifier);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);

    const QString table = tableNameAt(classifier);
    Database db;
    db.openMemory();
    // The texts sit on the second row; the first row's texts must not leak into it.
    QStringList other;
    // Row 0 gets a different value in every text column, so reading the wrong row fails the
    // comparison.
    for (int i = 0; i < columns.size(); ++i)
        other << u("другой");
    createClassifierTable(
        db, table, columns,
        {{u("1"), 1, QString(), u("первый"), other}, {u("2"), 1, QString(), u("второй"), stored}});
    const RecordSet rows = allRows(db, table);
    // Counting statements around the call shows these classifiers take their texts from `rows`
    // alone and never query the database.
    const int before = db.statementCount();
    const QStringList texts = descriptionTexts(db, classifier, table, rows, 1);
    QCOMPARE(texts, expected);
    QCOMPARE(db.statementCount(), before);
}

void TestDescriptionTexts::sideTableTexts_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("statements");

    // The issue key is the part after the second space, "13". The occupation lookup uses the whole
    // code and joins its code and name with " - ".
    QTest::newRow("OK_P issue 13")
        << int(OK_P) << u("11442 5 13") << QStringList{u("Выпуск 13"), u("7212 - Слесари")} << 2;
    // From the tail "015" only the first two characters, "01", serve as the issue key.
    QTest::newRow("OK_P issue 01, longer tail")
        << int(OK_P) << u("11443 6 015") << QStringList{u("Выпуск 01"), u("8111 - Машинисты")} << 2;
    QTest::newRow("OK_P without an occupation row")
        << int(OK_P) << u("11444 7 13") << QStringList{u("Выпуск 13"), u(" - ")} << 2;
    // An unknown issue key gives an empty first text, but both lookups still run.
    QTest::newRow("OK_P issue without a row")
        << int(OK_P) << u("11445 8 99") << QStringList{QString(), u(" - ")} << 2;
    // The side table holds a row under the empty key: a code without two spaces must not show it.
    QTest::newRow("OK_P one space")
        << int(OK_P) << u("11446 13") << QStringList{QString(), u("1000 - Одна")} << 1;
    // With fewer than two spaces only one statement runs: the occupation lookup by the whole code,
    // which in the one-space case finds "1000 - Одна".
    QTest::newRow("OK_P no space")
        << int(OK_P) << u("11447") << QStringList{QString(), u(" - ")} << 1;
    QTest::newRow("OK_D category 2") << int(OK_D) << u("20001 5 2")
                                     << QStringList{u("Специалисты"), u("2411 - Бухгалтеры")} << 2;
    // OK_D takes one character after the second space as its category key, so the tail "12" reads
    // category "1".
    QTest::newRow("OK_D category 1, one character")
        << int(OK_D) << u("20002 6 12") << QStringList{u("Руководители"), u(" - ")} << 2;
    QTest::newRow("OK_D no space")
        << int(OK_D) << u("20003") << QStringList{QString(), u(" - ")} << 1;
}

void TestDescriptionTexts::sideTableTexts()
{
    QFETCH(int, classifier);
    QFETCH(QString, code);
    QFETCH(QStringList, expected);
    QFETCH(int, statements);

    const QString table = tableNameAt(classifier);
    Database db;
    db.openMemory();
    // A decoy row whose code also has a side-table row; picking it would show its "Другая" text
    // instead.
    const std::vector<Row> mainRows{{u("00000 0 00"), 1, QString(), u("другая"), {}},
                                    {code, 1, QString(), u("профессия"), {}}};
    createClassifierTable(db, table, {}, mainRows);
    // OK_P_ETKC is keyed by issue and OK_P_OKZ by whole code; each holds a row the tested code
    // must not reach, such as the one under the empty key.
    if (classifier == OK_P) {
        db.exec(u(
            "CREATE TABLE OK_P_ETKC(OK_P TEXT, NAME TEXT);"
            "INSERT INTO OK_P_ETKC VALUES('13','Выпуск 13'),('01','Выпуск 01'),('','Пустой ключ');"
            "CREATE TABLE OK_P_OKZ(OK_P TEXT, OKZ TEXT, NAME TEXT);"
            "INSERT INTO OK_P_OKZ VALUES('11442 5 13','7212','Слесари'),"
            "('11443 6 015','8111','Машинисты'),('11446 13','1000','Одна'),"
            "('00000 0 00','0000','Другая');"));
    } else {
        db.exec(u(
            "CREATE TABLE OK_D_KT(OK_D TEXT, NAME TEXT);"
            "INSERT INTO OK_D_KT VALUES('2','Специалисты'),('1','Руководители'),('','Пустой ключ');"
            "CREATE TABLE OK_D_OKZ(OK_D TEXT, OKZ TEXT, NAME TEXT);"
            "INSERT INTO OK_D_OKZ VALUES('20001 5 2','2411','Бухгалтеры'),('00000 0 "
            "00','0000','Другая');"));
    }
    const RecordSet rows = allRows(db, table);
    // Finds which of the two sorted rows holds the code under test, rather than assuming its
    // position.
    const int row = rows.textAt(0, 0) == code ? 0 : 1;
    QCOMPARE(rows.textAt(row, 0), code);
    const int before = db.statementCount();
    QStringList texts;
    // A DatabaseError fails the test with its message instead of escaping the test function.
    try {
        texts = descriptionTexts(db, classifier, table, rows, row);
    } catch (const DatabaseError& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(texts, expected);
    QCOMPARE(db.statementCount() - before, statements);
}

void TestDescriptionTexts::missingSideTableGivesNoText()
{
    // A classifier installed without its side tables: no extra text, one error-log entry per
    // refused statement, and never an exception that would stop a cursor or level move.
    TemporaryCurrentDir cwd;
    QVERIFY(cwd.isValid());
    Database db;
    db.openMemory();
    createClassifierTable(db, u("OK_P"), {}, {{u("11442 5 13"), 1, QString(), u("профессия"), {}}});
    const RecordSet rows = allRows(db, u("OK_P"));
    QStringList texts;
    try {
        texts = descriptionTexts(db, OK_P, u("OK_P"), rows, 0);
    } catch (const DatabaseError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // The result matches lookups that find nothing: an empty issue text, and an empty occupation
    // joined by " - ".
    QCOMPARE(texts, (QStringList{QString(), u(" - ")}));
    QFile file(cwd.path() + QStringLiteral("/Error.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList log = QString::fromUtf8(file.readAll()).split(u("\n"), Qt::SkipEmptyParts);
    // Four lines for two refused statements: each entry takes two lines with the table name on its
    // second, and the order shows the issue table is queried before the occupation table.
    QCOMPARE(log.size(), 4);
    QVERIFY(log[1].contains(u("OK_P_ETKC")));
    QVERIFY(log[3].contains(u("OK_P_OKZ")));
}

QTEST_GUILESS_MAIN(TestDescriptionTexts)
#include "tst_descriptiontexts.moc"
