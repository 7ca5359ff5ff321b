/*
 * Tests the admin installation layer end to end: creating an installation, registering classifier
 * databases and refusing bad ones, installing the demo data, telling an empty installation from a
 * damaged one, guarding against unrequested replacement, importing CSV folders, and holding
 * per-classifier locks. Each test first calls `useFolders`, which points the configuration and
 * data environment variables into a fresh temporary directory. The returned guard restores those
 * variables when the test returns, so tests do not see each other's registry or files. Most tests
 * call `initInstallation` before anything else because `installedDatabaseKey`, used to encrypt
 * test databases, throws `AdminError` without an installation.
 */
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/classifierlock.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace ravk;
using namespace ravk::admin;

namespace
{

// Points the configuration and data folders into `root` until the returned guard goes.
[[nodiscard]] auto useFolders(const QString& root)
{
    // Records whether each variable was set at all, so the restore step can unset it instead of
    // leaving it set to an empty value.
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"RAVK_CONFIG_DIR", "XDG_DATA_HOME"})
        saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    // The guard captures `saved` by value and runs when it goes out of scope. The function is
    // `[[nodiscard]]` because a discarded guard would restore the variables at once.
    return qScopeGuard([saved] {
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    });
}

// Reads from a fresh `Registry` on each call, so it sees whatever was last saved under the product
// key.
QString value(const QString& name)
{
    return Registry().readString(productKey(), name);
}

// Returns the first 16 bytes, or an empty array if the file cannot be opened. Tests use it to tell
// a plain SQLite file from an encrypted one, and to check that a file was left unchanged.
QByteArray head(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

// A small OKVED database in `layout`, encrypted with `key`.
void writeOkved(const QString& path, const QByteArray& key, const FileLayout& layout)
{
    // Always 30 codes, which is the count the tests later expect from `SELECT count(*) FROM
    // OKVED`.
    writeClassifierDatabase(generateDemoClassifier(OKVED, 30), path, key, layout);
}

// Selects what `installRefuses` writes into the database file before it tries to install it.
enum class Content { Empty, Okved, OkvedOtherKey };

} // namespace

// Registers `Content` with the meta-type system so it can be a `QTest` data column.
Q_DECLARE_METATYPE(Content)

class TestInstallation : public QObject
{
    Q_OBJECT

  private slots:
    void initCreatesInstallation();
    void initKeepsExistingInstallation();
    void installRegistersClassifier_data();
    void installRegistersClassifier();
    void installRefuses_data();
    void installRefuses();
    void demoBuildsEverything();
    void emptyInstallation_data();
    void emptyInstallation();
    void replacesOnlyWhenAsked();
    void demoLeavesInstalledClassifiersAlone();
    void refusedImportLeavesInstallationAsItWas();
    void importAndInstallWritesIntoTheDataFolder();
    void ownLockIsNoOtherCopy();
};

void TestInstallation::initCreatesInstallation()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    // With no installation there is no database key, and asking for it throws `AdminError` instead
    // of returning an empty key.
    QVERIFY(!isInstalled());
    QVERIFY_THROWS_EXCEPTION(AdminError, installedDatabaseKey());

    initInstallation();
    QVERIFY(isInstalled());
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("config/registry.ini"))));
    const QString data = root.filePath(QStringLiteral("data/ravk"));
    QCOMPARE(value(QStringLiteral("Path")), data + QStringLiteral("/Catalog.db"));
    QCOMPARE(value(QStringLiteral("Upgrade")), data + QStringLiteral("/work"));
    QCOMPARE(value(QStringLiteral("Help")), data + QStringLiteral("/help/ravk.html"));
    // The generated key is stored in the registry with a length of twelve characters.
    QCOMPARE(value(QStringLiteral("Key")).size(), qsizetype(12));
    QVERIFY(QFileInfo(value(QStringLiteral("Upgrade"))).isDir());

    QFile help(value(QStringLiteral("Help")));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QByteArray html = help.readAll();
    // The help page must contain anchors `topic1` to `topic6`, one for each help topic.
    for (int topic = 1; topic <= 6; ++topic)
        QVERIFY2(html.contains("id=\"topic" + QByteArray::number(topic) + '"'),
                 qPrintable(QString::number(topic)));

    // The catalogue is a plain database with the table the program expects.
    QVERIFY(head(value(QStringLiteral("Path"))).startsWith("SQLite format 3"));
    Database db;
    db.open(value(QStringLiteral("Path")), Database::Mode::ReadOnly);
    const RecordSet columns = db.query(QStringLiteral("PRAGMA table_info(Catalogue)"));
    QStringList names;
    QStringList types;
    for (int r = 0; r < columns.recordCount(); ++r) {
        names << columns.at(r, 1).toString();
        types << columns.at(r, 2).toString();
    }
    QCOMPARE(names, (QStringList{QStringLiteral("Keyword"), QStringLiteral("Name"),
                                 QStringLiteral("Ext"), QStringLiteral("Path"),
                                 QStringLiteral("CreateDate"), QStringLiteral("CreateTime"),
                                 QStringLiteral("Comment"), QStringLiteral("CodeNum"),
                                 QStringLiteral("SelCodeNum"), QStringLiteral("Type")}));
    // CodeNum and SelCodeNum, the eighth and ninth columns, must be declared INTEGER.
    QCOMPARE(types.mid(7, 2), (QStringList{QStringLiteral("INTEGER"), QStringLiteral("INTEGER")}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Catalogue")).toInt(), 0);

    // Nothing shown to people carries the key.
    const QString status = statusText();
    // The status text shows the catalogue path but must never include the database key.
    QVERIFY(!status.contains(value(QStringLiteral("Key"))));
    QVERIFY(status.contains(value(QStringLiteral("Path"))));
}

void TestInstallation::initKeepsExistingInstallation()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    initInstallation();
    {
        Database db;
        db.open(value(QStringLiteral("Path")), Database::Mode::ReadWrite);
        // Adds a catalogue row, which a second `initInstallation` call must keep instead of
        // recreating the catalogue.
        db.exec(QStringLiteral(
            "INSERT INTO Catalogue (Keyword, Name, Type) VALUES ('OKVED', 'list', 'List')"));
    }
    Registry registry;
    const QString movedWork = root.filePath(QStringLiteral("elsewhere/work"));
    // Moves the work folder to a path that does not exist yet. A second initialisation must keep
    // this value and create the folder.
    registry.writeString(productKey(), QStringLiteral("Upgrade"), movedWork);
    QVERIFY(registry.save());

    initInstallation();
    QCOMPARE(value(QStringLiteral("Upgrade")), movedWork);
    QVERIFY(QFileInfo(movedWork).isDir());
    Database db;
    db.open(value(QStringLiteral("Path")), Database::Mode::ReadOnly);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Catalogue")).toInt(), 1);
}

void TestInstallation::installRegistersClassifier_data()
{
    QTest::addColumn<int>("pageSize");      // written with
    // The file is written with `pageSize`. A `givenPageSize` of 0 makes `installClassifier` work
    // out the size from the file itself.
    QTest::addColumn<int>("givenPageSize"); // passed to the installer; 0: found out
    QTest::newRow("1 KB, found out") << 1024 << 0;
    QTest::newRow("installer's size, found out") << FileLayout::kStandardPageSize << 0;
    QTest::newRow("8 KB, found out") << 8192 << 0;
    QTest::newRow("installer's size, given")
        << FileLayout::kStandardPageSize << FileLayout::kStandardPageSize;
}

// The page size goes into the registry beside the path, and the program opens the file with it.
void TestInstallation::installRegistersClassifier()
{
    QFETCH(int, pageSize);
    QFETCH(int, givenPageSize);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    initInstallation();
    const QString path = root.filePath(QStringLiteral("OKVED.db"));
    // The two layout flags are false only in the 1 KB row.
    writeOkved(path, installedDatabaseKey(), {pageSize, pageSize != 1024, pageSize != 1024});

    const QString previous = QDir::currentPath();
    // Restores the working directory when the test leaves, including early returns from failed
    // checks.
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(root.path()));
    // The relative name `OKVED.db` resolves against the working directory set just above, and the
    // registry must receive it as an absolute path.
    installClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.db"),
                      value(QStringLiteral("Help")), givenPageSize);

    const Registry registry;
    const QString key = classifierKey(QStringLiteral("OKVED"));
    QCOMPARE(registry.readString(key, QStringLiteral("Path")), QFileInfo(path).absoluteFilePath());
    QCOMPARE(registry.readString(key, QStringLiteral("Help")), value(QStringLiteral("Help")));
    // The page size is stored in the registry even when it was found out from the file, and it
    // equals the size the file was written with.
    QCOMPARE(registry.readInteger(key, QStringLiteral("PageSize")),
             std::optional<qint64>(pageSize));
    // No key is stored under the classifier's own registry key.
    QVERIFY(!registry.valueExists(key, QStringLiteral("Key")));
    QVERIFY(statusText().contains(u("(страницы по %1 байт)").arg(pageSize)));

    Database db;
    // `openClassifier` opens the file using what the registry holds for it, so reading 30 rows
    // confirms the stored page size works.
    openClassifier(db, registry, QStringLiteral("OKVED"), QFileInfo(path).absoluteFilePath());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED")).toInt(), 30);
}

void TestInstallation::installRefuses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<Content>("content");
    QTest::addColumn<int>("pageSize");
    // Each row must make `installClassifier` throw `AdminError` and leave no registry key for the
    // table.
    QTest::newRow("unknown table")
        << QStringLiteral("OKVED2") << true << true << Content::Okved << 0;
    QTest::newRow("table in lower case")
        << QStringLiteral("okved") << true << true << Content::Okved << 0;
    QTest::newRow("missing database file")
        << QStringLiteral("OKVED") << false << true << Content::Okved << 0;
    QTest::newRow("no installation")
        << QStringLiteral("OKVED") << true << false << Content::Okved << 0;
    // A file the program could not open as that classifier is not registered as one.
    QTest::newRow("empty file") << QStringLiteral("OKVED") << true << true << Content::Empty << 0;
    QTest::newRow("another classifier's database")
        << QStringLiteral("OKZ") << true << true << Content::Okved << 0;
    QTest::newRow("another key") << QStringLiteral("OKVED") << true << true
                                 << Content::OkvedOtherKey << 0;
    // The file is written with `FileLayout::standard()`, and passing 4096 must still be refused.
    QTest::newRow("wrong page size given")
        << QStringLiteral("OKVED") << true << true << Content::Okved << 4096;
    // 3000 is not a power of two, so it cannot be a database page size.
    QTest::newRow("not a page size given")
        << QStringLiteral("OKVED") << true << true << Content::Okved << 3000;
}

void TestInstallation::installRefuses()
{
    QFETCH(QString, table);
    QFETCH(bool, fileExists);
    QFETCH(bool, initialised);
    QFETCH(Content, content);
    QFETCH(int, pageSize);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    if (initialised)
        initInstallation();
    const QString path = root.filePath(QStringLiteral("x.db"));
    if (fileExists) {
        switch (content) {
        case Content::Empty: {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            break;
        }
        case Content::Okved:
            // Without an installation, `installedDatabaseKey` would throw, so the file is
            // encrypted with a fixed key instead.
            writeOkved(path, initialised ? installedDatabaseKey() : QByteArray("k"),
                       FileLayout::standard());
            break;
        case Content::OkvedOtherKey:
            writeOkved(path, "another key", FileLayout::standard());
            break;
        }
    }
    QVERIFY_THROWS_EXCEPTION(AdminError, installClassifier(table, path, QString(), pageSize));
    // Refusal must not leave a half-written classifier key behind.
    QVERIFY(!Registry().keyExists(classifierKey(table)));
}

void TestInstallation::demoBuildsEverything()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    // The first run installs from scratch. The second run, with replacement allowed, must not fail
    // on the classifiers the first run installed.
    installDemo(60);
    installDemo(60, true); // a second run replaces the databases and keeps one catalogue row

    const Registry registry;
    for (int index = 0; index < kClassifierCount; ++index) {
        const QString table = tableNameAt(index);
        const QString path = registry.readString(classifierKey(table), QStringLiteral("Path"));
        QVERIFY2(QFileInfo(path).isAbsolute() && QFileInfo::exists(path), qPrintable(table));
        // Demo databases do not start with the plain SQLite header, so they are stored encrypted.
        QVERIFY(!head(path).startsWith("SQLite format 3"));
        QCOMPARE(classifierPageSize(registry, table), FileLayout::kStandardPageSize);
        Database db;
        openClassifier(db, registry, table, path);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 60);
        // Even with 60 codes, the deepest NUM_UR equals the number of level titles, so every level
        // is present.
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(NUM_UR) FROM ") + table).toInt(),
                 int(levelTitles(index).size()));
        for (const SideTable& s : sideTables(index))
            QVERIFY2(db.tableExists(table + s.suffix), qPrintable(table + s.suffix));
    }

    // The sample report is on the first classifier, the one a fresh installation opens with.
    Database catalogue;
    catalogue.open(value(QStringLiteral("Path")), Database::Mode::ReadOnly);
    // The selected columns map to indexes 0 to 9 in this order, and the checks below use those
    // indexes.
    const RecordSet rows = catalogue.query(
        QStringLiteral("SELECT Keyword, Name, Ext, Path, Type, CodeNum, SelCodeNum, "
                       "CreateDate, CreateTime, Comment FROM Catalogue"));
    QCOMPARE(rows.recordCount(), 1);
    const QString first = tableNameAt(0);
    QCOMPARE(rows.at(0, 0).toString(), first);
    QCOMPARE(rows.at(0, 2).toString(), QStringLiteral("rtf"));
    QCOMPARE(rows.at(0, 4).toString(), QStringLiteral("Report"));
    QCOMPARE(rows.at(0, 6).toInt(), 0);
    QVERIFY(!rows.at(0, 7).toString().isEmpty() && !rows.at(0, 8).toString().isEmpty());
    QVERIFY(!rows.at(0, 9).toString().isEmpty());
    // The report file is at Path/Name.Ext taken from the catalogue row, and Path must be the work
    // folder.
    const QString file = rows.at(0, 3).toString() + QLatin1Char('/') + rows.at(0, 1).toString() +
                         QLatin1Char('.') + rows.at(0, 2).toString();
    QCOMPARE(rows.at(0, 3).toString(), value(QStringLiteral("Upgrade")));
    QFile report(file);
    QVERIFY2(report.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray rtf = report.readAll();
    // An RTF header declaring ANSI code page 1251, with a font using charset 204.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    QVERIFY(rtf.contains("\\fcharset204"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    // The braces of the RTF groups must balance.
    QCOMPARE(rtf.count('{'), rtf.count('}'));
    // Seven-bit text: Cyrillic only as escapes.
    for (const char c : rtf)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    // A header row, then one row per code; each code of the table is a code of the classifier.
    const qsizetype tableRows = rtf.count("\\row");
    // Each table row opens with `\trowd` and closes with `\row`. CodeNum must equal the row count
    // minus the header row.
    QCOMPARE(rtf.count("\\trowd"), tableRows);
    QCOMPARE(rows.at(0, 5).toInt(), int(tableRows) - 1);
    QVERIFY(rows.at(0, 5).toInt() > 0);
    Database db;
    openClassifier(db, registry, first,
                   registry.readString(classifierKey(first), QStringLiteral("Path")));
    const RecordSet codes =
        db.query(QStringLiteral("SELECT K_O_D FROM %1 ORDER BY K_O_D").arg(first));
    int found = 0;
    for (int r = 0; r < codes.recordCount(); ++r) {
        // Counts classifier codes that appear as a table cell in the exact form the report writes
        // them, with font and size prefix. That count must equal CodeNum.
        if (rtf.contains("\\intbl\\f0\\fs22 " + codes.textAt(r, 0).toLatin1() + "\\cell"))
            ++found;
    }
    QCOMPARE(found, rows.at(0, 5).toInt());

    // The same data gives the same document.
    QFile again(file);
    installDemo(60, true);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), rtf);

    QVERIFY(!statusText().contains(value(QStringLiteral("Key"))));
}

void TestInstallation::emptyInstallation_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("empty");
    // Each state sets up the registry and files differently before `installationEmpty` is asked.
    QTest::newRow("no registry file") << QStringLiteral("none") << true;
    QTest::newRow("registry without the product key") << QStringLiteral("foreign") << true;
    QTest::newRow("initialised, no classifier") << QStringLiteral("init") << true;
    QTest::newRow("classifier key without a path") << QStringLiteral("no path") << true;
    QTest::newRow("classifier installed") << QStringLiteral("installed") << false;
    // A registered file that is gone is a damaged installation, not an empty one.
    QTest::newRow("classifier file missing") << QStringLiteral("missing") << false;
}

void TestInstallation::emptyInstallation()
{
    QFETCH(QString, state);
    QFETCH(bool, empty);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    if (state == QLatin1String("foreign")) {
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("config"))));
        Registry registry;
        // Creates a registry file that holds only an unrelated key.
        registry.writeString(QStringLiteral("SOFTWARE\\OTHER"), QStringLiteral("Path"), u("x"));
        QVERIFY(registry.save());
    } else if (state != QLatin1String("none")) {
        initInstallation();
    }
    const QString path = root.filePath(QStringLiteral("OKVED.db"));
    if (state == QLatin1String("no path")) {
        Registry registry;
        registry.createKey(classifierKey(QStringLiteral("OKVED")));
        // A classifier key that has other values but no Path still counts as an empty
        // installation.
        registry.writeInteger(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Options"), 6);
        QVERIFY(registry.save());
    } else if (state == QLatin1String("installed") || state == QLatin1String("missing")) {
        writeOkved(path, installedDatabaseKey(), FileLayout::standard());
        installClassifier(QStringLiteral("OKVED"), path);
        if (state == QLatin1String("missing"))
            QVERIFY(QFile::remove(path));
    }
    QCOMPARE(installationEmpty(Registry()), empty);
}

// Installing over an installed classifier needs the caller's word, and the refusal says what is
// there now; the import record goes beside "Path", and none from a database without one.
void TestInstallation::replacesOnlyWhenAsked()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    initInstallation();
    const QByteArray key = installedDatabaseKey();
    const QString source = root.filePath(QStringLiteral("okved-csv"));
    QVERIFY(QDir().mkpath(source));
    {
        QFile csv(source + QStringLiteral("/OKVED.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // A header and one row, which is enough for a valid OKVED import.
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\nA,1,,x,,\r\n");
    }
    // Taken before the import, so the stored import date can be checked against a range.
    const QDate importedFrom = QDate::currentDate();
    const QString first = root.filePath(QStringLiteral("first.db"));
    const QString second = root.filePath(QStringLiteral("second.db"));
    // The first database gets the edition `первая`. The second gets none, so its edition later
    // comes from the source folder name `okved-csv`.
    importClassifier(QStringLiteral("OKVED"), source, first, key, CsvEncoding::Utf8, u("первая"));
    importClassifier(QStringLiteral("OKVED"), source, second, key, CsvEncoding::Utf8);
    const QString okved = classifierKey(QStringLiteral("OKVED"));

    installClassifier(QStringLiteral("OKVED"), first);
    Registry registry;
    QCOMPARE(registry.readString(okved, QStringLiteral("Edition")), u("первая"));
    QCOMPARE(registry.readString(okved, QStringLiteral("Source")), source);
    // The day of the import (a run across midnight may see either day).
    const QDate imported =
        QDate::fromString(registry.readString(okved, QStringLiteral("Imported")), Qt::ISODate);
    QVERIFY(imported >= importedFrom && imported <= QDate::currentDate());
    const QString shownDate = imported.toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY2(statusText().contains(u("редакция «первая», импорт %1, из %2").arg(shownDate, source)),
             qPrintable(statusText()));

    try {
        installClassifier(QStringLiteral("OKVED"), second);
        QFAIL("an installed classifier was replaced without being asked to");
    } catch (const AlreadyInstalled& e) {
        // The exception lists the one installed classifier, and its message describes what is
        // installed now.
        QCOMPARE(e.installed().size(), size_t(1));
        QCOMPARE(e.messages(), QStringList{u("классификатор ОКВЭД уже установлен: редакция "
                                             "«первая», импорт %1, из %2")
                                               .arg(shownDate, source)});
    }
    // A refused install must leave the registered path unchanged.
    QCOMPARE(Registry().readString(okved, QStringLiteral("Path")), first);

    // The final `true` allows replacement, and page size 0 means it is found out from the file.
    installClassifier(QStringLiteral("OKVED"), second, QString(), 0, true);
    registry = Registry();
    QCOMPARE(registry.readString(okved, QStringLiteral("Path")), second);
    QCOMPARE(registry.readString(okved, QStringLiteral("Edition")), u("okved-csv"));

    // A database without a record leaves nothing of the one before it.
    const QString bare = root.filePath(QStringLiteral("bare.db"));
    writeOkved(bare, key, FileLayout::standard());
    installClassifier(QStringLiteral("OKVED"), bare, QString(), 0, true);
    const std::optional<InstalledClassifier> now = installedClassifier(QStringLiteral("OKVED"));
    // A database written without an import record must clear the old edition, source and date.
    QVERIFY(now && now->record.isEmpty());
    QCOMPARE(describeInstalled(*now), u("редакция неизвестна, файл %1").arg(bare));
}

// The demonstration data never replaces a classifier the user installed, unless told to.
void TestInstallation::demoLeavesInstalledClassifiersAlone()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    initInstallation();
    const QString path = root.filePath(QStringLiteral("OKVED.db"));
    writeOkved(path, installedDatabaseKey(), FileLayout::standard());
    installClassifier(QStringLiteral("OKVED"), path);
    // Taken before the refused demo install so the file can be shown to be untouched afterwards.
    const QByteArray before = head(path);

    try {
        installDemo(30);
        QFAIL("the demonstration data replaced an installed classifier");
    } catch (const AlreadyInstalled& e) {
        QCOMPARE(e.installed().size(), size_t(1));
        QCOMPARE(e.installed().front().table, QStringLiteral("OKVED"));
        QVERIFY2(e.messages().join(QString()).contains(u("ОКВЭД уже установлен")),
                 qPrintable(e.messages().join(QString())));
    }
    const Registry registry;
    QCOMPARE(registry.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path")),
             path);
    QVERIFY(!registry.keyExists(classifierKey(QStringLiteral("OKDP_VD"))));
    // The demo refusal happens before anything is written, so even the classifiers folder is never
    // created.
    QVERIFY(!QFileInfo::exists(installationPaths().classifiersDir));
    QCOMPARE(head(path), before);

    installDemo(30, true);
    const Registry after;
    for (int index = 0; index < kClassifierCount; ++index)
        QVERIFY(after.keyExists(classifierKey(tableNameAt(index))));
    QCOMPARE(after.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Edition")),
             u("демонстрационные данные"));
}

// The installer window's import: a refused import installs nothing and leaves no file behind.
void TestInstallation::refusedImportLeavesInstallationAsItWas()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    initInstallation();
    const QString installed = root.filePath(QStringLiteral("OKVED.db"));
    writeOkved(installed, installedDatabaseKey(), FileLayout::standard());
    installClassifier(QStringLiteral("OKVED"), installed);
    // The registry file's full text, compared afterwards to show that a refused import changes
    // nothing in it.
    const QString registryBefore = [] {
        QFile f(Registry::defaultPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();

    const QString source = root.filePath(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(source));
    {
        QFile csv(source + QStringLiteral("/OKVED.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\n"
                  "A,1,,x,,\r\nA 01,2,A,y,,\r\nA 01,2,A,z,,\r\nA 02.1,3,A 02,w,,\r\n");
    }
    ImportRequest request;
    request.table = QStringLiteral("OKVED");
    request.fromDir = source;
    request.replace = true;
    try {
        importAndInstall(request);
        QFAIL("a broken folder was installed");
    } catch (const AdminError& e) {
        const std::vector<Violation>& problems = e.problems();
        QCOMPARE(problems.size(), size_t(2));
        QCOMPARE(problems[0].file, source + QStringLiteral("/OKVED.csv"));
        QCOMPARE(problems[0].line, 4);
        QCOMPARE(problems[1].line, 5);
        QVERIFY2(problems[1].reason.contains(u("родителя «A 02»")), qPrintable(problems[1].reason));
    }
    QFile after(Registry::defaultPath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(after.readAll()), registryBefore);
    // No database or temporary file may remain in the classifiers folder, hidden files included.
    QCOMPARE(QDir(installationPaths().classifiersDir)
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    Database db;
    openClassifier(db, Registry(), QStringLiteral("OKVED"), installed);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED")).toInt(), 30);
}

void TestInstallation::importAndInstallWritesIntoTheDataFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    // No installation yet: the import makes one.
    const QString source = root.filePath(QStringLiteral("okved-2025"));
    QVERIFY(QDir().mkpath(source));
    {
        QFile csv(source + QStringLiteral("/OKVED.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\nA,1,,x,,\r\nA 01,2,A,y,,\r\n");
    }
    ImportRequest request;
    request.table = QStringLiteral("OKVED");
    request.fromDir = source;
    QList<int> percents;
    // The progress callback collects the percentages reported, and the last one must be 100.
    const ImportSummary summary = importAndInstall(
        request, [&percents](int percent, const QString&) { percents << percent; });
    QCOMPARE(summary.codes, qsizetype(2));
    QCOMPARE(percents.last(), 100);
    QVERIFY(isInstalled());
    // With no target path in the request, the database goes into the classifiers folder, named
    // after the table.
    const QString expected = installationPaths().classifiersDir + QStringLiteral("/OKVED.db");
    const std::optional<InstalledClassifier> now = installedClassifier(QStringLiteral("OKVED"));
    QVERIFY(now);
    QCOMPARE(now->path, expected);
    QCOMPARE(now->record.edition, u("okved-2025"));
    QCOMPARE(now->record.source, source);
    QVERIFY(!installationEmpty(Registry()));

    // Once more: refused unless replacing, then the same file is replaced in place.
    QVERIFY_THROWS_EXCEPTION(AlreadyInstalled, importAndInstall(request));
    request.replace = true;
    request.edition = u("вторая");
    importAndInstall(request);
    QCOMPARE(installedClassifier(QStringLiteral("OKVED"))->record.edition, u("вторая"));
    // Replacing rewrites the same file in place, so only `OKVED.db` remains in the folder.
    QCOMPARE(QDir(installationPaths().classifiersDir)
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("OKVED.db")});
    Database db;
    openClassifier(db, Registry(), QStringLiteral("OKVED"), expected);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED")).toInt(), 2);
}

// The lock this process holds is no other copy's; let go, it is free for the next one.
void TestInstallation::ownLockIsNoOtherCopy()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    // No lock exists before this process takes one.
    QVERIFY(!classifierOpenElsewhere(QStringLiteral("OKVED")));
    ClassifierLock lock;
    QVERIFY(lock.hold(QStringLiteral("OKVED")));
    QVERIFY(QFileInfo::exists(classifierLockPath(QStringLiteral("OKVED"))));
    // A lock held by this process does not count as the classifier being open elsewhere.
    QVERIFY(!classifierOpenElsewhere(QStringLiteral("OKVED")));
    // Holding another classifier lets the first go.
    QVERIFY(lock.hold(QStringLiteral("OKPD")));
    QVERIFY(!QFileInfo::exists(classifierLockPath(QStringLiteral("OKVED"))));
    lock.release();
    // Releasing the lock removes its file.
    QVERIFY(!QFileInfo::exists(classifierLockPath(QStringLiteral("OKPD"))));
}

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
