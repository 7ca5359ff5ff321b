/*
 * Checks how a classifier connection uses the page size recorded for it in a registry. Each test
 * writes a small four-row OKVED table into the temporary directory through the installer's writer
 * and builds a registry naming its path, key and, when given, a page size. It then opens the file
 * through openClassifier or openClassifierFile, or asks classifierPageSize alone. Files are
 * written once per name and reused by later tests, so results do not depend on which test wrote
 * them first. initTestCase must run first, because it creates the zero-byte empty.db that later
 * rows open.
 */
#include "classifier/connection.h"
#include "install/classifierdata.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;

namespace
{

// The same key goes to the writer and into the registry's "Key" value, so in these tests a file's
// key matches what the registry supplies.
const QByteArray kKey = "connection-test-key";
// The fixture's table name, which is also the name classifierKey builds the registry entry from;
// the OKZ row below relies on a file holding only this table.
const QString kTable = QStringLiteral("OKVED");

// Rows are written out of hierarchy order, with levels 1 to 3 in NUM_UR and parents in REL_KOD.
// The tests sort by K_O_D themselves and expect a maximum level of 3.
admin::ClassifierData smallOkved()
{
    admin::ClassifierData data;
    data.table = kTable;
    // Rows are positional against this list, so INTERPRET is index 3, the column textAt(2, 3)
    // reads back.
    data.columns = QStringList{QStringLiteral("K_O_D"),      QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"),    QStringLiteral("INTERPRET"),
                               QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")};
    data.rows = {
        {u("B"), u("1"), QString(), u("Добыча"), QString(), QString()},
        {u("A 01.1"), u("3"), u("A 01"), u("Выращивание культур"), u("описание"), QString()},
        {u("A"), u("1"), QString(), u("Сельское хозяйство"), QString(), QString()},
        {u("A 01"), u("2"), u("A"), u("Растениеводство"), QString(), QString()}};
    return data;
}

// The layouts a test file can be written in: as files were written before page sizes were
// chosen, as the installer writes them now, and a third size.
admin::FileLayout layoutNamed(const QString& name)
{
    if (name == QLatin1String("legacy"))
        return admin::FileLayout::legacy();
    if (name == QLatin1String("4096"))
        return {4096, true, true};
    // Any other name, including "standard", falls through to the installer's layout.
    return admin::FileLayout::standard();
}

} // namespace

// Data-driven QtTest: each *_data slot adds rows, and QtTest runs the slot of the same name once
// per row.
class TestConnection : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void pageSizeValue_data();
    void pageSizeValue();
    void opensWithRecordedPageSize_data();
    void opensWithRecordedPageSize();
    void refusesWrongPageSize_data();
    void refusesWrongPageSize();
    void refusesFileWithoutTheTable_data();
    void refusesFileWithoutTheTable();
    void pathOnlyCallFindsTheRegisteredPageSize();

  private:
    QString writeFile(const QString& name, const QString& layout);
    Registry registryWith(const QString& path, const QString& pageSize);

    // Holds every file for the whole run. Because writeFile skips existing paths, a file is
    // written by whichever test first asks for it.
    QTemporaryDir m_dir;
};

void TestConnection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A zero-byte file, opened later by refusesFileWithoutTheTable and by the path-only call.
    QFile empty(m_dir.filePath(QStringLiteral("empty.db")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

QString TestConnection::writeFile(const QString& name, const QString& layout)
{
    const QString path = m_dir.filePath(name);
    // Skipping existing paths means the name alone decides the content: asking again with the same
    // name but another layout returns the old file unchanged.
    if (!QFile::exists(path))
        admin::writeClassifierDatabase(smallOkved(), path, kKey, layoutNamed(layout));
    return path;
}

// A registry holding the key and the classifier at `path`; `pageSize` null: no "PageSize" value.
Registry TestConnection::registryWith(const QString& path, const QString& pageSize)
{
    // The ini path only backs the object; this helper never saves, so callers read the values from
    // the returned object in memory.
    Registry registry(m_dir.filePath(QStringLiteral("never-saved.ini")));
    registry.createKey(productKey());
    registry.writeString(productKey(), QStringLiteral("Key"), QString::fromUtf8(kKey));
    registry.writeString(classifierKey(kTable), QStringLiteral("Path"), path);
    // Null and empty differ here: QString() writes no value, while "" is written as an empty
    // value, which pageSizeValue expects to be refused rather than treated as absent.
    if (!pageSize.isNull())
        registry.writeString(classifierKey(kTable), QStringLiteral("PageSize"), pageSize);
    return registry;
}

void TestConnection::pageSizeValue_data()
{
    QTest::addColumn<QString>("value"); // null: no value
    QTest::addColumn<int>("expected");  // 0: refused
    QTest::newRow("absent: files written before") << QString() << 1024;
    QTest::newRow("16 KB") << QStringLiteral("16384") << 16384;
    // Hexadecimal is accepted: 0x1000 is 4096.
    QTest::newRow("hexadecimal") << QStringLiteral("0x1000") << 4096;
    // Together with the largest row, this pins the accepted range at 512 to 65536 inclusive.
    QTest::newRow("smallest") << QStringLiteral("512") << 512;
    QTest::newRow("largest") << QStringLiteral("65536") << 65536;
    QTest::newRow("not a number") << QStringLiteral("16k") << 0;
    QTest::newRow("empty") << QStringLiteral("") << 0;
    QTest::newRow("not a power of two") << QStringLiteral("3000") << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-1024") << 0;
    QTest::newRow("too large") << QStringLiteral("131072") << 0;
    // 4294968320 is 2^32 + 1024, so keeping only its low 32 bits would give 1024. The refusal
    // shows that the whole value is range-checked.
    QTest::newRow("wraps to 1024 as int") << QStringLiteral("4294968320") << 0;
}

void TestConnection::pageSizeValue()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    // any.db is never created, so this check works from the registry alone.
    const Registry registry = registryWith(m_dir.filePath(QStringLiteral("any.db")), value);
    if (expected == 0)
        QVERIFY_THROWS_EXCEPTION(DatabaseError, classifierPageSize(registry, kTable));
    else
        QCOMPARE(classifierPageSize(registry, kTable), expected);
}

void TestConnection::opensWithRecordedPageSize_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("value");
    // No recorded value must mean 1 KB, or installations from before could not open.
    QTest::newRow("installation from before: 1 KB, no value")
        << QStringLiteral("legacy") << QString();
    QTest::newRow("1 KB recorded") << QStringLiteral("legacy") << QStringLiteral("1024");
    QTest::newRow("installer's layout") << QStringLiteral("standard") << QStringLiteral("16384");
    QTest::newRow("4 KB") << QStringLiteral("4096") << QStringLiteral("4096");
}

void TestConnection::opensWithRecordedPageSize()
{
    QFETCH(QString, layout);
    QFETCH(QString, value);
    // The file name is the layout name (legacy.db, standard.db, 4096.db), and the same files are
    // shared with the refusal and path-only tests.
    const QString path = writeFile(layout + QStringLiteral(".db"), layout);
    const Registry registry = registryWith(path, value);

    Database db;
    openClassifier(db, registry, kTable, path);
    QVERIFY(db.isOpen());
    // 3 is the largest NUM_UR in the fixture.
    QCOMPARE(QueryMaxLevel(db, kTable), 3);
    const RecordSet rows = db.query(QStringLiteral("SELECT * FROM OKVED ORDER BY K_O_D"));
    QCOMPARE(rows.columns().value(0), QStringLiteral("K_O_D"));
    QCOMPARE(rows.recordCount(), 4);
    // Sorted by K_O_D, the rows are A, A 01, A 01.1, B, so row 2 is A 01.1 and column 3 is its
    // INTERPRET.
    QCOMPARE(rows.textAt(2, 3), u("Выращивание культур"));
    // The pattern is upper case and the stored text is mixed-case Cyrillic. Expecting exactly the
    // Растениеводство row means LIKE on this connection must fold case beyond ASCII.
    QCOMPARE(db.scalar(u("SELECT count(*) FROM OKVED WHERE INTERPRET LIKE '%РАСТЕНИЕ%'")).toInt(),
             1);
    // The page cache is a size in KiB, the same whatever the page size.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -131072);
}

void TestConnection::refusesWrongPageSize_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("value");
    // Without a value the open uses 1024, which does not match this 16 KB file.
    QTest::newRow("16 KB file, no value") << QStringLiteral("standard") << QString();
    QTest::newRow("16 KB file, 1 KB recorded")
        << QStringLiteral("standard") << QStringLiteral("1024");
    QTest::newRow("16 KB file, 32 KB recorded")
        << QStringLiteral("standard") << QStringLiteral("32768");
    QTest::newRow("1 KB file, 16 KB recorded")
        << QStringLiteral("legacy") << QStringLiteral("16384");
    // The cipher library would crash on this one if it got through.
    QTest::newRow("damaged value") << QStringLiteral("standard") << QStringLiteral("3000");
    // A value that does not parse is refused at the open as well, not only by classifierPageSize.
    QTest::newRow("value not a number") << QStringLiteral("standard") << QStringLiteral("big");
}

// A wrong page size is refused at the open, as a missing or damaged classifier, and the connection
// stays closed.
void TestConnection::refusesWrongPageSize()
{
    QFETCH(QString, layout);
    QFETCH(QString, value);
    const QString path = writeFile(layout + QStringLiteral(".db"), layout);
    const Registry registry = registryWith(path, value);
    Database db;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, openClassifier(db, registry, kTable, path));
    // The throw must leave db closed rather than half-open.
    QVERIFY(!db.isOpen());
}

void TestConnection::refusesFileWithoutTheTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // A zero-byte file opens as a database without tables.
    QTest::newRow("empty file") << QStringLiteral("empty.db") << kTable;
    // A valid 16 KB classifier file, registered and opened under a table name it does not hold.
    QTest::newRow("another classifier's table")
        << QStringLiteral("standard.db") << QStringLiteral("OKZ");
    // none.db is never written.
    QTest::newRow("missing file") << QStringLiteral("none.db") << kTable;
}

// An empty file opens as a database without tables: it must not pass for a classifier.
void TestConnection::refusesFileWithoutTheTable()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    // Ensures standard.db exists for the OKZ row, whatever order the tests run in.
    writeFile(QStringLiteral("standard.db"), QStringLiteral("standard"));
    const QString path = m_dir.filePath(file);
    Registry registry = registryWith(path, QStringLiteral("16384"));
    // Registers the row's own table, so the lookup under `table` (OKZ) finds a path and page size;
    // for kTable rows this rewrites the values registryWith already wrote.
    registry.writeString(classifierKey(table), QStringLiteral("Path"), path);
    registry.writeString(classifierKey(table), QStringLiteral("PageSize"), QStringLiteral("16384"));
    Database db;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, openClassifier(db, registry, table, path));
    QVERIFY(!db.isOpen());
    // The lower-level call, given the key and page size directly without a registry, must refuse
    // the same files.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, openClassifierFile(db, path, kKey, 16384, table));
}

// The call that knows the path and the key only (the main window's) reads the page size of the
// classifier registered at that path in the configuration's registry.
void TestConnection::pathOnlyCallFindsTheRegisteredPageSize()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // The variable's earlier state is saved so the guard can restore it exactly, unsetting it if
    // it was absent.
    const bool wasSet = qEnvironmentVariableIsSet("RAVK_CONFIG_DIR");
    const QByteArray old = qgetenv("RAVK_CONFIG_DIR");
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(config.path()));
    // The scope guard also runs when a failed QVERIFY returns early, so later tests see the
    // original configuration directory.
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("RAVK_CONFIG_DIR", old);
        else
            qunsetenv("RAVK_CONFIG_DIR");
    });

    const QString standard = writeFile(QStringLiteral("standard.db"), QStringLiteral("standard"));
    const QString legacy = writeFile(QStringLiteral("legacy.db"), QStringLiteral("legacy"));
    {
        // Built after RAVK_CONFIG_DIR points at the temporary directory, and saved there, so the
        // path-only openClassifier reads this registry. No "Key" is stored here, because the key
        // is passed to the call.
        Registry registry;
        registry.createKey(productKey());
        registry.writeString(classifierKey(kTable), QStringLiteral("Path"), standard);
        // An integer value is accepted as well as the strings used elsewhere.
        registry.writeInteger(classifierKey(kTable), QStringLiteral("PageSize"), 16384);
        QVERIFY(registry.save());
    }
    Database db;
    openClassifier(db, standard, kKey);
    QCOMPARE(QueryMaxLevel(db, kTable), 3);
    // A file the registry does not name opens with the old page size.
    openClassifier(db, legacy, kKey);
    // The same Database object is reopened on another file; legacy.db is unregistered and matches
    // the 1 KB default.
    QCOMPARE(QueryMaxLevel(db, kTable), 3);
    const QString copy = m_dir.filePath(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(standard, copy));
    // Identical content at an unregistered path gets the 1 KB default and is refused, so the
    // lookup goes by path, not by file content.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, openClassifier(db, copy, kKey));
    // empty.db is unregistered and has no table, so it is refused as well.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             openClassifier(db, m_dir.filePath(QStringLiteral("empty.db")), kKey));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
