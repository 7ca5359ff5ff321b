#include "adminerror.h"
#include "classifierdata.h"
#include "importer.h"
#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ravk;
using namespace ravk::admin;

namespace
{

const QByteArray kKey = "test-key-1";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray okvedCsv(const QByteArray& extraRows,
                    const QByteArray& header = "K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL")
{
    return header +
           "\r\n"
           "A,1,,\"Раздел A, первый\",,\r\n"
           "A 01,2,A,\"Имя\r\nна двух строках\",,\r\n" +
           extraRows;
}

// The messages of an import that must fail; empty when it did not.
QStringList importErrors(const QString& dir, const QString& output)
{
    try {
        importClassifier(QStringLiteral("OKVED"), dir, output, kKey);
    } catch (const AdminError& e) {
        return e.messages();
    }
    return {};
}

} // namespace

class TestClassifierImport : public QObject
{
    Q_OBJECT

  private slots:
    void refusesBrokenRule_data();
    void refusesBrokenRule();
    void reportsEveryViolation();
    void acceptsSkippedLevelAndParentAfterChild();
    void keyedDatabaseIsEncrypted();
    void failedWriteKeepsOldFile();
    void importsSideTables();
    void importsRealData_data();
    void importsRealData();
};

void TestClassifierImport::refusesBrokenRule_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("reason");

    // The fixture's second record spans lines 3 and 4, so the first added record is on line 5.
    QTest::newRow("duplicate code")
        << okvedCsv("A 01,2,A,again,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << QStringLiteral("duplicate code \"A 01\" (first on line 3)");
    QTest::newRow("missing parent")
        << okvedCsv("A 01.1,3,A 02,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << QStringLiteral("parent \"A 02\" of code \"A 01.1\" does not exist");
    QTest::newRow("level 0") << okvedCsv("A 02,0,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
                             << QStringLiteral(
                                    "level \"0\" of code \"A 02\" is not an integer from 1 to 9");
    QTest::newRow("level 10") << okvedCsv("A 02,10,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
                              << QStringLiteral(
                                     "level \"10\" of code \"A 02\" is not an integer from 1 to 9");
    QTest::newRow("level not a number")
        << okvedCsv("A 02,2a,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << QStringLiteral("level \"2a\"");
    QTest::newRow("quote in code")
        << okvedCsv("A 0'2,2,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << QStringLiteral("code \"A 0'2\" contains a single quote");
    QTest::newRow("code column not first")
        << okvedCsv(QByteArray(), "NUM_UR,K_O_D,REL_KOD,INTERPRET,GROUP_NAME,ISKL")
        << QStringLiteral("OKVED.csv:1:")
        << QStringLiteral("the code column K_O_D must be the first column, found \"NUM_UR\"");
    QTest::newRow("too few fields") << okvedCsv("A 02,2,A,x\r\n") << QStringLiteral("OKVED.csv:5:")
                                    << QStringLiteral("expected 6 fields, found 4");
    QTest::newRow("parent not above")
        << okvedCsv("A 02,2,A 01,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << QStringLiteral("parent \"A 01\" (level 2) is not above");
    QTest::newRow("level 1 with parent")
        << okvedCsv("B,1,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << QStringLiteral("of level 1 has a parent");
}

void TestClassifierImport::refusesBrokenRule()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, location);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")), csv);
    const QString output = dir.filePath(QStringLiteral("out/OKVED.db"));

    const QStringList errors = importErrors(dir.path(), output);
    QCOMPARE(errors.size(), 1);
    const QString expectedStart = QDir(dir.path()).filePath(location);
    QVERIFY2(errors[0].startsWith(expectedStart), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(reason), qPrintable(errors[0]));
    QVERIFY(!QFile::exists(output));
}

void TestClassifierImport::reportsEveryViolation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")), okvedCsv("A 01,2,A,dup,,\r\n"
                                                                  "A 09.1,3,A 09,orphan,,\r\n"
                                                                  "A 0'3,2,A,quote,,\r\n"
                                                                  "A 04,12,A,deep,,\r\n"));
    const QString output = dir.filePath(QStringLiteral("OKVED.db"));
    const QStringList errors = importErrors(dir.path(), output);
    QCOMPARE(errors.size(), 4);
    const QStringList expectedLines{QStringLiteral(":5: duplicate"), QStringLiteral(":6: parent"),
                                    QStringLiteral(":7: code"), QStringLiteral(":8: level")};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(errors[i].contains(expectedLines[i]), qPrintable(errors[i]));
    QVERIFY(!QFile::exists(output));
}

void TestClassifierImport::acceptsSkippedLevelAndParentAfterChild()
{
    // OKPD hangs classes from sections with level 2 skipped; a parent may also come after its
    // child.
    ClassifierData data;
    data.table = QStringLiteral("OKPD");
    data.columns = QStringList{QStringLiteral("K_O_D"),   QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET"),
                               QStringLiteral("Include"), QStringLiteral("Exclude")};
    data.rows = {{QStringLiteral("01.1"), QStringLiteral("4"), QStringLiteral("01"),
                  QStringLiteral("x"), QString(), QString()},
                 {QStringLiteral("01"), QStringLiteral("3"), QStringLiteral("A"),
                  QStringLiteral("x"), QString(), QString()},
                 {QStringLiteral("A"), QStringLiteral("1"), QString(), QStringLiteral("x"),
                  QString(), QString()}};
    const std::vector<Violation> violations = validateClassifierData(data);
    QVERIFY2(violations.empty(),
             violations.empty() ? "" : qPrintable(violations.front().toString()));
}

void TestClassifierImport::keyedDatabaseIsEncrypted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")),
              okvedCsv("A 01.1,3,A 01,\"Класс, с запятой\",описание,\r\n"));
    const QString output = dir.filePath(QStringLiteral("OKVED.db"));
    const ImportSummary summary =
        importClassifier(QStringLiteral("OKVED"), dir.path(), output, kKey);
    QCOMPARE(summary.codes, qsizetype(3));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    file.close();

    Database wrong;
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             wrong.open(output, Database::Mode::ReadOnly, "another-key"));
    Database none;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, none.open(output, Database::Mode::ReadOnly));

    Database db;
    db.open(output, Database::Mode::ReadOnly, kKey);
    const RecordSet all = db.query(QStringLiteral("SELECT * FROM OKVED WHERE K_O_D = 'A 01.1'"));
    QCOMPARE(all.columns().value(0), QStringLiteral("K_O_D"));
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A 01.1'")).toString(),
        QStringLiteral("Класс, с запятой"));
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A 01'")).toString(),
        QStringLiteral("Имя\r\nна двух строках"));
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT typeof(NUM_UR) FROM OKVED WHERE K_O_D = 'A'")).toString(),
        QStringLiteral("integer"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED WHERE NUM_UR = 3")).toInt(), 1);
    const QString indexed =
        db.scalar(QStringLiteral("SELECT group_concat(sql, ' ') FROM sqlite_master "
                                 "WHERE type = 'index' AND tbl_name = 'OKVED'"))
            .toString();
    for (const char* column : {"(K_O_D)", "(REL_KOD)", "(NUM_UR)"})
        QVERIFY2(indexed.contains(QString::fromLatin1(column)), qPrintable(indexed));

    // An empty key gives a plain file, as the catalogue needs.
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    ClassifierData data;
    data.table = QStringLiteral("OKZ");
    data.columns = QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")};
    data.rows = {{QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("x")}};
    writeClassifierDatabase(data, plain, QByteArray());
    QFile plainFile(plain);
    QVERIFY(plainFile.open(QIODevice::ReadOnly));
    QVERIFY(plainFile.read(16).startsWith("SQLite format 3"));
}

void TestClassifierImport::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("OKZ.db"));
    writeFile(output, "previous database");

    ClassifierData data;
    data.table = QStringLiteral("OKZ");
    // A repeated column name makes the engine refuse the table halfway through the build.
    data.columns = QStringList{QStringLiteral("K_O_D"),   QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET"),
                               QStringLiteral("PRIM"),    QStringLiteral("PRIM")};
    data.rows = {{QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("x"),
                  QString(), QString()}};
    QVERIFY_THROWS_EXCEPTION(DatabaseError, writeClassifierDatabase(data, output, kKey));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous database"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("OKZ.db")});
}

void TestClassifierImport::importsSideTables()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OK_P.csv")), "K_O_D,NUM_UR,REL_KOD,INTERPRET\r\n"
                                                        "11442 5 01,1,,Слесарь\r\n");
    writeFile(dir.filePath(QStringLiteral("OK_P_ETKC.csv")),
              "OK_P,ETKC\r\n01,\"Выпуск 1, общие профессии\"\r\n");
    // OK_P_OKZ.csv is absent: only the side tables that have a file are built.
    const QString output = dir.filePath(QStringLiteral("OK_P.db"));
    const ImportSummary summary =
        importClassifier(QStringLiteral("OK_P"), dir.path(), output, kKey);
    QCOMPARE(summary.sideTables, QStringList{QStringLiteral("OK_P_ETKC")});

    Database db;
    db.open(output, Database::Mode::ReadOnly, kKey);
    QCOMPARE(db.scalar(QStringLiteral("SELECT ETKC FROM OK_P_ETKC WHERE OK_P = '01'")).toString(),
             QStringLiteral("Выпуск 1, общие профессии"));
    QVERIFY(!db.tableExists(QStringLiteral("OK_P_OKZ")));

    // A broken side table stops the import like a broken main table.
    writeFile(dir.filePath(QStringLiteral("OK_P_OKZ.csv")), "OK_P,OKZ,NAME\r\n11442 5 01,7212\r\n");
    const QString second = dir.filePath(QStringLiteral("second.db"));
    try {
        importClassifier(QStringLiteral("OK_P"), dir.path(), second, kKey);
        QFAIL("a side table with a short record was accepted");
    } catch (const AdminError& e) {
        QCOMPARE(e.messages().size(), 1);
        QVERIFY2(
            e.messages()[0].endsWith(QStringLiteral("OK_P_OKZ.csv:2: expected 3 fields, found 2")),
            qPrintable(e.messages()[0]));
    }
    QVERIFY(!QFile::exists(second));

    QVERIFY_THROWS_EXCEPTION(AdminError,
                             importClassifier(QStringLiteral("OKVED2"), dir.path(), second, kKey));
}

void TestClassifierImport::importsRealData_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("levels");

    QTest::newRow("okved2014") << QStringLiteral("okved2014") << QStringLiteral("OKVED") << 3043
                               << QStringLiteral("1:21 2:88 3:272 4:623 5:1282 6:757");
    QTest::newRow("okved2001") << QStringLiteral("okved2001") << QStringLiteral("OKVED") << 2012
                               << QStringLiteral("1:17 2:62 3:224 4:514 5:785 6:410");
    QTest::newRow("okpd2014") << QStringLiteral("okpd2014") << QStringLiteral("OKPD") << 19475
                              << QStringLiteral(
                                     "1:21 3:88 4:271 5:619 6:1462 7:3211 8:7955 9:5848");
    QTest::newRow("tnved2022") << QStringLiteral("tnved2022") << QStringLiteral("TNVDR") << 13768
                               << QStringLiteral("1:96 2:957 3:4576 4:4586 5:2438 6:1115");
}

void TestClassifierImport::importsRealData()
{
    QFETCH(QString, folder);
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(QString, levels);

    const QString source = QStringLiteral(RAVK_SHARED_DATA_DIR) + QLatin1Char('/') + folder;
    if (!QFileInfo::exists(source + QLatin1Char('/') + table + QStringLiteral(".csv")))
        QSKIP("the shared real data is not present");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(table + QStringLiteral(".db"));
    try {
        const ImportSummary summary = importClassifier(table, source, output, kKey);
        QCOMPARE(summary.codes, qsizetype(rows));
    } catch (const AdminError& e) {
        QFAIL(qPrintable(e.messages().mid(0, 5).join(QLatin1Char('\n'))));
    }

    Database db;
    db.open(output, Database::Mode::ReadOnly, kKey);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), rows);
    const QString counted =
        db.scalar(
              QStringLiteral(
                  "SELECT group_concat(level, ' ') FROM (SELECT NUM_UR || ':' || count(*) AS level "
                  "FROM %1 GROUP BY NUM_UR ORDER BY NUM_UR)")
                  .arg(table))
            .toString();
    QCOMPARE(counted, levels);
    if (table == QLatin1String("OKPD")) {
        // Long descriptions keep their line breaks.
        QVERIFY(
            db.scalar(QStringLiteral(
                          "SELECT count(*) FROM OKPD WHERE Include LIKE '%' || char(10) || '%'"))
                .toInt() > 0);
    }
}

QTEST_GUILESS_MAIN(TestClassifierImport)
#include "tst_classifierimport.moc"
