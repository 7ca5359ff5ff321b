/*
 * Tests the classifier importer from CSV files written into temporary folders to the databases it
 * writes. They check the error messages for broken input, the texts and types stored in the
 * tables, encryption and page size, index use and planner statistics, side tables, the recorded
 * edition and encoding guesses. Helpers in the anonymous namespace build a small two-record OKVED
 * CSV and run an import, turning an AdminError into its list of messages. initTestCase imports one
 * small file once into m_keyed, and several slots then open that file read-only.
 */
#include "classifier/classifiers.h"
#include "classifier/statements.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace ravk;
using namespace ravk::admin;

namespace
{

// Key used for every encrypted database these tests write and open; the keyed-file tests check
// that another key or no key is refused.
const QByteArray kKey = "test-key-1";

// Writes the bytes as the whole file, replacing any earlier contents. readsWindows1251WhenTold and
// guessesFolderEncoding rely on this to reuse one CSV path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray okvedCsv(const QByteArray& extraRows,
                    const QByteArray& header = "K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL")
{
    // Lines end in CRLF here; readsCrOnlyLineEnds swaps them for CR to check the other convention.
    return header +
           "\r\n"
           "A,1,,\"Раздел A, первый\",,\r\n"
           "A 01,2,A,\"Имя\r\nна двух строках\",,\r\n" +
           extraRows;
}

// The messages of an import that must fail; empty when it did not.
QStringList importErrors(const QString& dir, const QString& output,
                         CsvEncoding encoding = CsvEncoding::Utf8)
{
    // Only AdminError is caught. Any other exception, such as a DatabaseError, leaves the helper
    // and fails the test instead of passing as an empty list.
    try {
        importClassifier(QStringLiteral("OKVED"), dir, output, kKey, encoding);
    } catch (const AdminError& e) {
        return e.messages();
    }
    // An empty list means the import succeeded and wrote its output file.
    return {};
}

// Opens a database the importer wrote.
void openImported(Database& db, const QString& path)
{
    // Passes the standard layout's page size. keyedFileHasInstallersPageSize shows that opening
    // the same file without it fails.
    db.open(path, Database::Mode::ReadOnly, kKey, FileLayout::standard().pageSize);
}

// "Растениеводство" in Windows-1251.
const QByteArray kCp1251Name = "\xD0\xE0\xF1\xF2\xE5\xED\xE8\xE5\xE2\xEE\xE4\xF1\xF2\xE2\xEE";

// A char* literal with an embedded NUL would stop at the NUL in QByteArray's const char*
// constructor. Joining two parts around an appended '\0' puts the byte into the data.
QByteArray withNul(const char* before, const char* after)
{
    return QByteArray(before) + '\0' + QByteArray(after);
}

} // namespace

// Qt Test runs initTestCase before the other slots, so m_keyed exists before the slots that open
// it.
class TestClassifierImport : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void refusesBrokenRule_data();
    void refusesBrokenRule();
    void refusesEndlessRecordBriefly_data();
    void refusesEndlessRecordBriefly();
    void readsWindows1251WhenTold();
    void readsCrOnlyLineEnds();
    void reportsEveryViolation();
    void acceptsSkippedLevelAndParentAfterChild();
    void keyedFileIsEncrypted();
    void keyedFileHasInstallersPageSize();
    void importedRowsKeepTheirTexts();
    void lookupsUseIndexes_data();
    void lookupsUseIndexes();
    void plannerHasStatistics();
    void emptyKeyWritesPlainFile();
    void failedWriteKeepsOldFile();
    void importsSideTables();
    void recordsGivenEdition();
    void guessesFolderEncoding();
    void standardLayoutAnswersAsBefore_data();
    void standardLayoutAnswersAsBefore();
    void importsRealData_data();
    void importsRealData();

  private:
    // A small ОКВЭД imported once, with the key, for the cases that look at the written file.
    QTemporaryDir m_keyedDir;
    // Path of the database imported in initTestCase; the slots that use it only read it.
    QString m_keyed;
    // Summary of that import, including the page size the keyed-file tests compare against.
    ImportSummary m_keyedSummary;
};

// Each row is a CSV that breaks one rule, the "file:line:" prefix its single error must start
// with, and a fragment the message must contain.
void TestClassifierImport::refusesBrokenRule_data()
{
    // Whole CSV file contents, written to OKVED.csv as they are.
    QTest::addColumn<QByteArray>("csv");
    // Relative location; refusesBrokenRule prefixes the temporary folder, so the message must
    // carry the CSV's full path.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("reason");

    // The fixture's second record spans lines 3 and 4, so the first added record is on line 5.
    QTest::newRow("duplicate code")
        << okvedCsv("A 01,2,A,again,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("код «A 01» повторяется (впервые в строке 3)");
    QTest::newRow("missing parent")
        << okvedCsv("A 01.1,3,A 02,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("родителя «A 02» кода «A 01.1» нет среди кодов");
    // Levels must be whole numbers from 1 to 9, so both 0 and 10 fall outside the range.
    QTest::newRow("level 0") << okvedCsv("A 02,0,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
                             << u("уровень «0» кода «A 02» — не целое число от 1 до 9");
    QTest::newRow("level 10") << okvedCsv("A 02,10,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
                              << u("уровень «10» кода «A 02» — не целое число от 1 до 9");
    // Only the start of the message is checked, since a value that is not a number gives the same
    // kind of message as one outside the range.
    QTest::newRow("level not a number")
        << okvedCsv("A 02,2a,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:") << u("уровень «2a»");
    QTest::newRow("quote in code")
        << okvedCsv("A 0'2,2,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("код «A 0'2» содержит апостроф");
    QTest::newRow("code column not first")
        << okvedCsv(QByteArray(), "NUM_UR,K_O_D,REL_KOD,INTERPRET,GROUP_NAME,ISKL")
        << QStringLiteral("OKVED.csv:1:")
        << u("первым должен быть столбец кода K_O_D, а не «NUM_UR»");
    // With semicolons there are no commas, so the whole header line is read as one column name.
    // The message quotes that line as the name and adds the hint about the separator.
    QTest::newRow("separated by semicolons")
        << QByteArray("K_O_D;NUM_UR;REL_KOD;INTERPRET;GROUP_NAME;ISKL\r\nA;1;;x;;\r\n")
        << QStringLiteral("OKVED.csv:1:")
        << u("первым должен быть столбец кода K_O_D, а не «K_O_D;NUM_UR;REL_KOD;INTERPRET;GROUP_"
             "NAME;ISKL»; похоже, поля разделены знаком «;» (точка с запятой)");
    // "A 02,2,A,x" splits into 4 fields, against the header's 6.
    QTest::newRow("too few fields") << okvedCsv("A 02,2,A,x\r\n") << QStringLiteral("OKVED.csv:5:")
                                    << u("ожидалось полей: 6, найдено: 4");
    // A 01 is level 2 like A 02, so it is not above the code that names it as parent.
    QTest::newRow("parent not above")
        << okvedCsv("A 02,2,A 01,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("родитель «A 01» (уровень 2) не выше кода «A 02»");
    QTest::newRow("level 1 with parent")
        << okvedCsv("B,1,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("у кода «B» уровня 1 указан родитель «A»");
    // A code set lists codes in quotes separated by commas: a comma or a line break inside a code
    // would break the set apart.
    QTest::newRow("comma in code")
        << okvedCsv("\"A 02,1\",2,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("код «A 02,1» содержит запятую");
    // Control characters in a code are shown escaped in the message: a tab as \t, CRLF as \r\n.
    QTest::newRow("tab in code") << okvedCsv("A\t02,2,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
                                 << u("код «A\\t02» содержит управляющий символ");
    QTest::newRow("line break in quoted code")
        << okvedCsv("\"A\r\n02\",2,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("код «A\\r\\n02» содержит управляющий символ");
    // A NUL is shown as \x00. Here it is followed by the code's "02", so the message reads
    // A\x0002.
    QTest::newRow("NUL in code") << okvedCsv(withNul("A", "02,2,A,x,,\r\n"))
                                 << QStringLiteral("OKVED.csv:5:")
                                 << u("код «A\\x0002» содержит управляющий символ");
    QTest::newRow("empty column name")
        << okvedCsv(QByteArray(), "K_O_D,NUM_UR,REL_KOD,INTERPRET,,ISKL")
        << QStringLiteral("OKVED.csv:1:") << u("у столбца 5 нет имени");
    // Column names are compared without regard to case, so "iskl" in column 6 repeats "ISKL" in
    // column 5.
    QTest::newRow("column name repeated in another case")
        << okvedCsv(QByteArray(), "K_O_D,NUM_UR,REL_KOD,INTERPRET,ISKL,iskl")
        << QStringLiteral("OKVED.csv:1:") << u("столбец 6 повторяет имя «iskl» столбца 5");
    // The NUL lands in the fifth header name, between GROUP and NAME.
    QTest::newRow("NUL in header")
        << okvedCsv(QByteArray(), withNul("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP", "NAME,ISKL"))
        << QStringLiteral("OKVED.csv:1:")
        << u("имя столбца 5 («GROUP\\x00NAME») содержит управляющий символ");
    QTest::newRow("invalid UTF-8")
        << okvedCsv("A 02,2,A,\"bad \xC3\x28 byte\",,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("поле 4 — не текст в кодировке UTF-8");
    // These are Windows-1251 bytes read with the default UTF-8. The message suggests naming the
    // encoding rather than guessing it.
    QTest::newRow("Windows-1251 without saying so")
        << okvedCsv("A 02,2,A," + kCp1251Name + ",,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("если файл в кодировке Windows-1251, укажите ее");
    QTest::newRow("quote not closed")
        << okvedCsv("A 02,2,A,\"open,,\r\nA 03,2,A,x,,\r\n") << QStringLiteral("OKVED.csv:5:")
        << u("не закрыта кавычка поля");
}

// Runs each row of refusesBrokenRule_data: imports the CSV and expects exactly one message, in the
// right place, and no output file.
void TestClassifierImport::refusesBrokenRule()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, location);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")), csv);
    // The output sits in a subfolder that does not exist yet, so a refused import must not create
    // it or the file.
    const QString output = dir.filePath(QStringLiteral("out/OKVED.db"));

    const QStringList errors = importErrors(dir.path(), output);
    QCOMPARE(errors.size(), 1);
    // For example, with the folder /tmp/x and location "OKVED.csv:5:", the message must start with
    // "/tmp/x/OKVED.csv:5:".
    const QString expectedStart = QDir(dir.path()).filePath(location);
    QVERIFY2(errors[0].startsWith(expectedStart), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(reason), qPrintable(errors[0]));
    // A refused import leaves nothing behind at the output path.
    QVERIFY(!QFile::exists(output));
}

void TestClassifierImport::refusesEndlessRecordBriefly_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("location");
    // 10 << 20 is 10485760 bytes of 'x', ten times the 1 MB record limit named in the message.
    const QByteArray tenMegabytes(10 << 20, 'x');
    QTest::newRow("10 MB header") << tenMegabytes << QStringLiteral("OKVED.csv:1:");
    QTest::newRow("10 MB after an open quote")
        << okvedCsv("A 02,2,A,\"" + tenMegabytes) << QStringLiteral("OKVED.csv:5:");
}

// A file whose record never ends is refused with a short message, not with the record.
void TestClassifierImport::refusesEndlessRecordBriefly()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, location);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")), csv);
    const QStringList errors = importErrors(dir.path(), dir.filePath(QStringLiteral("OKVED.db")));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QDir(dir.path()).filePath(location)), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(u("длиннее 1 МБ")), qPrintable(errors[0]));
    // Under 300 characters shows the message does not quote the record. The failure output is also
    // cut to 300 characters so a long message does not flood the log.
    QVERIFY2(errors[0].size() < 300, qPrintable(errors[0].left(300)));
}

// Official data often comes in Windows-1251: read as such when the user says so, never by guess.
void TestClassifierImport::readsWindows1251WhenTold()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")),
              "K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\nA,1,,\"" + kCp1251Name +
                  ", \xA8\xB8 \xB9\",,\r\n");
    const QString output = dir.filePath(QStringLiteral("OKVED.db"));
    // The same bytes must fail with the default UTF-8 and succeed only when Windows-1251 is
    // passed.
    QVERIFY(!importErrors(dir.path(), output).isEmpty());
    QVERIFY(importErrors(dir.path(), output, CsvEncoding::Windows1251).isEmpty());
    Database db;
    openImported(db, output);
    QCOMPARE(db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A'")).toString(),
             QString::fromUtf8("Растениеводство, Ёё №"));

    // 0x98 is no character of the code page.
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")),
              "K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\nA,1,,x\x98,,\r\n");
    // The failing import reuses the output path that the successful import above has just written.
    const QStringList errors = importErrors(dir.path(), output, CsvEncoding::Windows1251);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(u("OKVED.csv:2: поле 4 — не текст в кодировке Windows-1251")),
             qPrintable(errors[0]));

    // Both "CP1251" and "windows-1251" name the same encoding. A name not known, like "koi8-r",
    // gives an empty optional.
    QCOMPARE(csvEncodingFromName(QStringLiteral("CP1251")),
             std::optional(CsvEncoding::Windows1251));
    QCOMPARE(csvEncodingFromName(QStringLiteral("windows-1251")),
             std::optional(CsvEncoding::Windows1251));
    QCOMPARE(csvEncodingFromName(QStringLiteral("UTF-8")), std::optional(CsvEncoding::Utf8));
    QVERIFY(!csvEncodingFromName(QStringLiteral("koi8-r")));
}

// A file saved with CR alone at the ends of its lines reads like any other.
void TestClassifierImport::readsCrOnlyLineEnds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray csv = okvedCsv("A 01.1,3,A 01,\"x\r\ny\",,\r\n");
    // Every CRLF becomes CR, including the ones inside the quoted fields, so the names keep a lone
    // CR.
    csv.replace("\r\n", "\r");
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")), csv);
    const QString output = dir.filePath(QStringLiteral("OKVED.db"));
    QCOMPARE(importErrors(dir.path(), output), QStringList());
    Database db;
    openImported(db, output);
    // 3 rows: A and A 01 from the fixture plus A 01.1.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED")).toInt(), 3);
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A 01.1'")).toString(),
        QStringLiteral("x\ry"));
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
    const QStringList expectedLines{u(":5: код «A 01» повторяется"), u(":6: родителя"),
                                    u(":7: код"), u(":8: уровень")};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(errors[i].contains(expectedLines[i]), qPrintable(errors[i]));
    // Even with several errors, no output file is written.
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
    // Code 01.1 (level 4) comes before its parent 01 (level 3), which hangs from A (level 1) with
    // level 2 skipped.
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

// Imports the shared keyed database once. The CSV adds A 01.1, whose quoted name holds a comma and
// whose fifth column is filled.
void TestClassifierImport::initTestCase()
{
    QVERIFY(m_keyedDir.isValid());
    writeFile(m_keyedDir.filePath(QStringLiteral("OKVED.csv")),
              okvedCsv("A 01.1,3,A 01,\"Класс, с запятой\",описание,\r\n"));
    m_keyed = m_keyedDir.filePath(QStringLiteral("OKVED.db"));
    m_keyedSummary = importClassifier(QStringLiteral("OKVED"), m_keyedDir.path(), m_keyed, kKey);
    // 3 codes: A, A 01 and A 01.1.
    QCOMPARE(m_keyedSummary.codes, qsizetype(3));
}

void TestClassifierImport::keyedFileIsEncrypted()
{
    QFile file(m_keyed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An SQLite file without encryption starts with the 16-byte header "SQLite format 3" and a
    // NUL, so bytes that differ show the file is encrypted.
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    file.close();

    Database wrong;
    // Both a wrong key and no key must throw DatabaseError rather than return a database that
    // cannot be read.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, wrong.open(m_keyed, Database::Mode::ReadOnly,
                                                       "another-key", m_keyedSummary.pageSize));
    Database none;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, none.open(m_keyed, Database::Mode::ReadOnly));
}

// Written with the installer's page size, which reading must give.
void TestClassifierImport::keyedFileHasInstallersPageSize()
{
    QCOMPARE(m_keyedSummary.pageSize, FileLayout::standard().pageSize);
    // The file length is a whole number of pages of the recorded size.
    QCOMPARE(QFileInfo(m_keyed).size() % m_keyedSummary.pageSize, 0);
    Database oldPageSize;
    // Opening with the right key but no page size must fail, so readers have to pass the
    // installer's page size.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             oldPageSize.open(m_keyed, Database::Mode::ReadOnly, kKey));
}

void TestClassifierImport::importedRowsKeepTheirTexts()
{
    Database db;
    openImported(db, m_keyed);
    // The column names come back in the CSV header's order.
    const RecordSet all = db.query(QStringLiteral("SELECT * FROM OKVED WHERE K_O_D = 'A 01.1'"));
    QCOMPARE(all.columns(), (QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                                         QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET"),
                                         QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")}));
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A 01.1'")).toString(),
        QStringLiteral("Класс, с запятой"));
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT INTERPRET FROM OKVED WHERE K_O_D = 'A 01'")).toString(),
        QStringLiteral("Имя\r\nна двух строках"));
    // NUM_UR is stored as an integer, not text, so a numeric comparison such as NUM_UR = 3 finds A
    // 01.1.
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT typeof(NUM_UR) FROM OKVED WHERE K_O_D = 'A'")).toString(),
        QStringLiteral("integer"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED WHERE NUM_UR = 3")).toInt(), 1);
}

void TestClassifierImport::lookupsUseIndexes_data()
{
    QTest::addColumn<QString>("statement");
    // Text that must appear in the plan's detail column for the statement to count as using an
    // index.
    QTest::addColumn<QString>("step"); // what the plan must show
    // The table itself is ordered by the code.
    QTest::newRow("a code") << QStringLiteral("SELECT * FROM OKVED WHERE K_O_D = 'A'")
                            << QStringLiteral("USING PRIMARY KEY (K_O_D=?)");
    QTest::newRow("children") << QStringLiteral(
                                     "SELECT * FROM OKVED WHERE REL_KOD = 'A' ORDER BY K_O_D")
                              << QStringLiteral("(REL_KOD=?)");
    QTest::newRow("a level") << QStringLiteral(
                                    "SELECT * FROM OKVED WHERE NUM_UR = 1 ORDER BY K_O_D")
                             << QStringLiteral("(NUM_UR=?)");
}

// Looking a code up, listing children and listing a level go through an index.
void TestClassifierImport::lookupsUseIndexes()
{
    QFETCH(QString, statement);
    QFETCH(QString, step);
    Database db;
    openImported(db, m_keyed);
    // In SQLite's EXPLAIN QUERY PLAN result, column 3 is the detail text of each step; the steps
    // are joined with " / " for the check and the failure message.
    const RecordSet steps = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    QStringList details;
    for (int r = 0; r < steps.recordCount(); ++r)
        details << steps.textAt(r, 3);
    const QString plan = details.join(QStringLiteral(" / "));
    QVERIFY2(plan.contains(step), qPrintable(plan));
}

void TestClassifierImport::plannerHasStatistics()
{
    Database db;
    openImported(db, m_keyed);
    // sqlite_stat1 is the table SQLite's ANALYZE fills with the statistics the planner reads.
    QVERIFY(db.tableExists(QStringLiteral("sqlite_stat1")));
}

// An empty key gives a plain file, as the catalogue needs.
void TestClassifierImport::emptyKeyWritesPlainFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    ClassifierData data;
    data.table = QStringLiteral("OKZ");
    data.columns = QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")};
    data.rows = {{QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("x")}};
    // An empty key is passed and no layout, so the default layout is used.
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
    // Contents of the older file, which must survive a failed write byte for byte.
    writeFile(output, "previous database");

    ClassifierData data;
    data.table = QStringLiteral("OKZ");
    // A repeated column name makes the engine refuse the table halfway through the build.
    data.columns = QStringList{QStringLiteral("K_O_D"),   QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET"),
                               QStringLiteral("PRIM"),    QStringLiteral("PRIM")};
    data.rows = {{QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("x"),
                  QString(), QString()}};
    // The build fails after it has started and throws DatabaseError, not AdminError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, writeClassifierDatabase(data, output, kKey));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous database"));
    // Hidden files are listed too, so a leftover journal or temporary file beside the database
    // would show up and fail the comparison.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("OKZ.db")});
}

void TestClassifierImport::importsSideTables()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the main OK_P file and the OK_P_ETKC side file are present.
    writeFile(dir.filePath(QStringLiteral("OK_P.csv")), "K_O_D,NUM_UR,REL_KOD,INTERPRET\r\n"
                                                        "11442 5 01,1,,Слесарь\r\n");
    writeFile(dir.filePath(QStringLiteral("OK_P_ETKC.csv")),
              "OK_P,ETKC\r\n01,\"Выпуск 1, общие профессии\"\r\n");
    // OK_P_OKZ.csv is absent: the table is there all the same, empty, since the program reads it
    // for every code it shows.
    const QString output = dir.filePath(QStringLiteral("OK_P.db"));
    const ImportSummary summary =
        importClassifier(QStringLiteral("OK_P"), dir.path(), output, kKey);
    // Every side table of OK_P is listed, present or not, with the ones made from no file in
    // emptySideTables.
    QCOMPARE(summary.sideTables,
             (QStringList{QStringLiteral("OK_P_ETKC"), QStringLiteral("OK_P_OKZ")}));
    QCOMPARE(summary.emptySideTables, QStringList{QStringLiteral("OK_P_OKZ")});

    Database db;
    openImported(db, output);
    QCOMPARE(db.scalar(QStringLiteral("SELECT ETKC FROM OK_P_ETKC WHERE OK_P = '01'")).toString(),
             QStringLiteral("Выпуск 1, общие профессии"));
    // The statement the code card runs finds no row instead of failing.
    const RecordSet okz =
        db.query(sql::occupationRow(OK_P, QStringLiteral("OK_P"), QStringLiteral("11442 5 01")));
    QCOMPARE(okz.recordCount(), 0);
    QCOMPARE(okz.columns(),
             (QStringList{QStringLiteral("OK_P"), QStringLiteral("OKZ"), QStringLiteral("NAME")}));

    // A broken side table stops the import like a broken main table.
    writeFile(dir.filePath(QStringLiteral("OK_P_OKZ.csv")), "OK_P,OKZ,NAME\r\n11442 5 01,7212\r\n");
    const QString second = dir.filePath(QStringLiteral("second.db"));
    try {
        importClassifier(QStringLiteral("OK_P"), dir.path(), second, kKey);
        QFAIL("a side table with a short record was accepted");
    } catch (const AdminError& e) {
        QCOMPARE(e.messages().size(), 1);
        QVERIFY2(e.messages()[0].endsWith(u("OK_P_OKZ.csv:2: ожидалось полей: 3, найдено: 2")),
                 qPrintable(e.messages()[0]));
    }
    // As with a broken main table, no output is written.
    QVERIFY(!QFile::exists(second));

    // The folder holds no OKVED2.csv, and importing OKVED2 from it must throw AdminError.
    QVERIFY_THROWS_EXCEPTION(AdminError,
                             importClassifier(QStringLiteral("OKVED2"), dir.path(), second, kKey));
}

// A label the user gives is recorded as the edition; a database written without an import (the
// tests' own, an older import) has no record, and the program's tables do not hold it.
void TestClassifierImport::recordsGivenEdition()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("OKVED.csv")), okvedCsv(QByteArray()));
    const QString output = dir.filePath(QStringLiteral("OKVED.db"));
    // The folder path ends in a slash and the edition label has spaces around it. The label is
    // stored trimmed, and the source is compared with the read-back record.
    const ImportSummary summary =
        importClassifier(QStringLiteral("OKVED"), dir.path() + u("/"), output, kKey,
                         CsvEncoding::Utf8, u("  ОК 029-2014, изменение 83/2025 "));
    QCOMPARE(summary.record.edition, u("ОК 029-2014, изменение 83/2025"));
    Database db;
    openImported(db, output);
    const std::optional<ImportRecord> record = readImportRecord(db);
    QVERIFY(record);
    QCOMPARE(record->edition, summary.record.edition);
    QCOMPARE(record->source, summary.record.source);
    // 2 rows: the fixture's records with no rows added.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED")).toInt(), 2);
    // Despite the trailing slash, the default edition is the folder's own name.
    QCOMPARE(defaultEdition(dir.path() + u("/")), QFileInfo(dir.path()).fileName());

    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    // A database written directly from demo data, with no import, must have no import record.
    writeClassifierDatabase(generateDemoClassifier(OKVED, 10), plain, kKey, FileLayout::standard());
    Database other;
    other.open(plain, Database::Mode::ReadOnly, kKey, FileLayout::standard().pageSize);
    QVERIFY(!readImportRecord(other));
}

// The installer window proposes an encoding from all the classifier's files in the folder.
void TestClassifierImport::guessesFolderEncoding()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty folder lists no CSV files for the classifier.
    QCOMPARE(classifierCsvFiles(QStringLiteral("TNVDR"), dir.path()), QStringList());
    writeFile(dir.filePath(QStringLiteral("TNVDR.csv")),
              "K_O_D,NUM_UR,REL_KOD,INTERPRET,PRIM\r\n01,1,," +
                  QString::fromUtf8("Живые").toUtf8() + ",\r\n");
    QCOMPARE(classifierCsvFiles(QStringLiteral("TNVDR"), dir.path()),
             QStringList{QStringLiteral("TNVDR.csv")});
    // With only the main file in UTF-8, the folder is guessed as UTF-8.
    QCOMPARE(guessFolderEncoding(QStringLiteral("TNVDR"), dir.path()), CsvEncoding::Utf8);
    // The units file is in Windows-1251: so, most likely, is everything else.
    writeFile(dir.filePath(QStringLiteral("TNVDR_UNIT.csv")), "K_O_D,UNIT\r\n01,\xF8\xF2\r\n");
    // The main file is listed first, then the side file.
    QCOMPARE(classifierCsvFiles(QStringLiteral("TNVDR"), dir.path()),
             (QStringList{QStringLiteral("TNVDR.csv"), QStringLiteral("TNVDR_UNIT.csv")}));
    QCOMPARE(guessFolderEncoding(QStringLiteral("TNVDR"), dir.path()), CsvEncoding::Windows1251);
    // The window offers UTF-8 and Windows-1251: a units file in CP866 ("штука") is proposed as
    // the latter.
    writeFile(dir.filePath(QStringLiteral("TNVDR_UNIT.csv")),
              "K_O_D,UNIT\r\n01,\xE8\xE2\xE3\xAA\xA0\r\n");
    // Alone, these bytes are guessed as CP866; the folder guess maps that to Windows-1251, one of
    // the window's two choices.
    QCOMPARE(guessCsvEncoding("K_O_D,UNIT\r\n01,\xE8\xE2\xE3\xAA\xA0\r\n"), CsvEncoding::Cp866);
    QCOMPARE(guessFolderEncoding(QStringLiteral("TNVDR"), dir.path()), CsvEncoding::Windows1251);
    // Files of another classifier do not count.
    QCOMPARE(classifierCsvFiles(QStringLiteral("OKVED"), dir.path()), QStringList());
}

// One row per classifier index, named after its table, so every classifier is checked.
void TestClassifierImport::standardLayoutAnswersAsBefore_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < kClassifierCount; ++index)
        QTest::newRow(qPrintable(tableNameAt(index))) << index;
}

// The installer's layout (larger pages, the table kept in code order, statistics) changes how
// fast the statements run, not what they return: every statement the program runs gives the same
// rows, in the same order, as on a file written the way files were written before.
void TestClassifierImport::standardLayoutAnswersAsBefore()
{
    QFETCH(int, index);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 700 demo rows; the same data is written once in the legacy layout and once in the standard
    // one.
    const ClassifierData data = generateDemoClassifier(index, 700);
    const QString table = data.table;
    const QString before = dir.filePath(QStringLiteral("before.db"));
    const QString now = dir.filePath(QStringLiteral("now.db"));
    writeClassifierDatabase(data, before, kKey, FileLayout::legacy());
    writeClassifierDatabase(data, now, kKey, FileLayout::standard());
    Database a;
    // The legacy file is opened without a page size; the standard one goes through openImported
    // with the standard page size.
    a.open(before, Database::Mode::ReadOnly, kKey);
    Database b;
    openImported(b, now);

    // Codes from the start, the middle and the end of the data, and their parents.
    QStringList sample;
    // For 700 rows the sampled rows are 0, 233, 350 and 699. Each row's code (column 0) is added,
    // and its parent (column 2) when not empty.
    for (const size_t r :
         {size_t(0), data.rows.size() / 3, data.rows.size() / 2, data.rows.size() - 1}) {
        sample << data.rows[r][0];
        if (!data.rows[r][2].isEmpty())
            sample << data.rows[r][2];
    }
    // A list literal for IN: for codes a and b it gives ('a','b').
    const QString marked =
        QStringLiteral("('") + sample.join(QStringLiteral("','")) + QStringLiteral("')");
    // One statement to run on both files, given as its lines.
    struct Case {
        QStringList lines;
        bool ordered; // has ORDER BY: the order counts too
    };
    // Top-level codes, the deepest level, level 1 by code, the sample by code, and two name and
    // code probes whose row order is not fixed.
    std::vector<Case> cases{
        {sql::topLevelCodes(table), true},
        {sql::maxLevel(table), true},
        {QStringList{QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE NUM_UR = 1"),
                     QStringLiteral(" ORDER BY K_O_D")},
         true},
        {QStringList{QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE"),
                     QStringLiteral(" K_O_D IN ") + marked, QStringLiteral(" ORDER BY K_O_D")},
         true},
        {sql::probeNames(table, QString::fromUtf8("ДЕМО")), false},
        {sql::probeCode(table, QStringLiteral("1"), sql::CodeMatch::Part), false},
    };
    // Per-code statements. childCodes is compared unordered, the others in order.
    for (const QString& code : sample) {
        cases.push_back({sql::rowByCode(table, code), true});
        cases.push_back({sql::childCodes(table, code), false});
        cases.push_back({sql::childrenProbe(table, code), true});
        cases.push_back({sql::levelList(table, code, QString()), true});
        cases.push_back({sql::levelList(table, code, marked), true});
        cases.push_back({sql::listAllBelow(table, index, 1, code), true});
    }
    // Each row is turned into its cells joined by '|', so the results of both files compare as
    // lists of strings.
    for (const Case& c : cases) {
        const RecordSet x = a.query(c.lines);
        const RecordSet y = b.query(c.lines);
        // The column names must match before the rows are compared.
        QCOMPARE(y.columns(), x.columns());
        QStringList rowsX;
        QStringList rowsY;
        for (int r = 0; r < x.recordCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < x.columns().size(); ++col)
                cells << x.textAt(r, col);
            rowsX << cells.join(QLatin1Char('|'));
        }
        for (int r = 0; r < y.recordCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < y.columns().size(); ++col)
                cells << y.textAt(r, col);
            rowsY << cells.join(QLatin1Char('|'));
        }
        // Unordered results are sorted on both sides, so only which rows come back counts, not
        // their order.
        if (!c.ordered) {
            rowsX.sort();
            rowsY.sort();
        }
        // The failure message shows the statement, cut to 200 characters.
        QVERIFY2(rowsX == rowsY, qPrintable(c.lines.join(QLatin1Char(' ')).left(200)));
    }

    // With the statistics, the planner still goes through an index for the statements a move
    // runs on a large table; levels are few and uneven, and an average over them must not talk
    // it into reading the whole table. (In the one-level classifiers every code has the same
    // empty parent, and reading the table is what a list with a parent takes there.)
    if (levelTitles(index).size() < 2)
        return;
    // Each of these must plan without a "SCAN" step, the word SQLite uses for reading a whole
    // table or index.
    for (const QStringList& lines :
         {sql::levelList(table, sample[0], QString()), sql::levelList(table, sample[0], marked),
          sql::rowByCode(table, sample[0]),
          QStringList{QStringLiteral("SELECT * FROM ") + table +
                      QStringLiteral(" WHERE NUM_UR = 1 ORDER BY K_O_D")}}) {
        const RecordSet steps =
            b.query(QStringLiteral("EXPLAIN QUERY PLAN ") + lines.join(QLatin1Char('\n')));
        QStringList details;
        for (int r = 0; r < steps.recordCount(); ++r)
            details << steps.textAt(r, 3);
        QVERIFY2(!details.join(QLatin1Char(' ')).contains(QStringLiteral("SCAN")),
                 qPrintable(details.join(QStringLiteral(" / "))));
    }
}

void TestClassifierImport::importsRealData_data()
{
    // Folder under the shared data directory, also the expected default edition.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    // The count of codes at each level as "level:count", separated by spaces in level order. The
    // counts add up to the rows column, e.g. 21+88+272+623+1282+757 = 3043.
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

    // RAVK_SHARED_DATA_DIR is set at build time. When the main CSV is not there, the row is
    // skipped, not failed.
    const QString source = QStringLiteral(RAVK_SHARED_DATA_DIR) + QLatin1Char('/') + folder;
    if (!QFileInfo::exists(source + QLatin1Char('/') + table + QStringLiteral(".csv")))
        QSKIP("the shared real data is not present");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(table + QStringLiteral(".db"));
    // Taken before the import, so the recorded date is checked against a range that covers an
    // import running past midnight.
    const QDate importedFrom = QDate::currentDate();
    QList<int> percents;
    // Records each reported percent; the stage text has to be non-empty.
    const Progress progress = [&percents](int percent, const QString& stage) {
        QVERIFY(!stage.isEmpty());
        percents << percent;
    };
    try {
        const ImportSummary summary =
            importClassifier(table, source, output, kKey, CsvEncoding::Utf8, QString(), progress);
        QCOMPARE(summary.codes, qsizetype(rows));
    } catch (const AdminError& e) {
        // Only the first five messages are shown, as a failed import of real data may give many.
        QFAIL(qPrintable(e.messages().mid(0, 5).join(QLatin1Char('\n'))));
    }
    // The progress only goes forward and ends at the end.
    QVERIFY(percents.size() > 3);
    // is_sorted accepts repeated values, so the progress may stay level but not go back.
    QVERIFY2(std::is_sorted(percents.begin(), percents.end()),
             qPrintable(QString::number(percents.size())));
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);

    Database db;
    openImported(db, output);
    // The database says where its data came from: the folder, the day, and by default the
    // folder's name as the edition.
    const std::optional<ImportRecord> record = readImportRecord(db);
    QVERIFY(record);
    // The source is stored as an absolute path.
    QCOMPARE(record->source, QFileInfo(source).absoluteFilePath());
    QCOMPARE(record->edition, folder);
    // The date is stored as ISO text and must fall between the start of the test and now.
    const QDate recorded = QDate::fromString(record->date, Qt::ISODate);
    QVERIFY2(recorded >= importedFrom && recorded <= QDate::currentDate(),
             qPrintable(record->date));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), rows);
    // Every side table is there; the ТН ВЭД data has no units file, so its units table is empty.
    for (const SideTable& side : sideTables(findClassifier(table)->index()))
        QVERIFY2(db.tableExists(table + side.suffix), qPrintable(table + side.suffix));
    if (table == QLatin1String("TNVDR")) {
        // With no units file, the units statement for a code finds no rows instead of failing.
        QCOMPARE(db.query(sql::extraUnits(table, QStringLiteral("0101210000"))).recordCount(), 0);
    }
    // Builds the same "level:count" string from the table, grouped and ordered by NUM_UR, to
    // compare with the row's levels.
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

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestClassifierImport)
#include "tst_classifierimport.moc"
