#include "adminerror.h"
#include "classifier/classifiers.h"
#include "../../tools/ravk-admin/installation.h"
#include "platform/database.h"
#include "platform/registry.h"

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
    return qScopeGuard([saved] {
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    });
}

QString value(const QString& name)
{
    return Registry().readString(productKey(), name);
}

QByteArray head(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT

  private slots:
    void initCreatesInstallation();
    void initKeepsExistingInstallation();
    void installRegistersClassifier();
    void installRefuses_data();
    void installRefuses();
    void demoBuildsEverything();
};

void TestInstallation::initCreatesInstallation()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    QVERIFY(!isInstalled());
    QVERIFY_THROWS_EXCEPTION(AdminError, installedDatabaseKey());

    initInstallation();
    QVERIFY(isInstalled());
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("config/registry.ini"))));
    const QString data = root.filePath(QStringLiteral("data/ravk"));
    QCOMPARE(value(QStringLiteral("Path")), data + QStringLiteral("/Catalog.db"));
    QCOMPARE(value(QStringLiteral("Upgrade")), data + QStringLiteral("/work"));
    QCOMPARE(value(QStringLiteral("Help")), data + QStringLiteral("/help/ravk.html"));
    QCOMPARE(value(QStringLiteral("Key")).size(), qsizetype(12));
    QVERIFY(QFileInfo(value(QStringLiteral("Upgrade"))).isDir());

    QFile help(value(QStringLiteral("Help")));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QByteArray html = help.readAll();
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
    QCOMPARE(types.mid(7, 2), (QStringList{QStringLiteral("INTEGER"), QStringLiteral("INTEGER")}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Catalogue")).toInt(), 0);

    // Nothing shown to people carries the key.
    const QString status = statusText();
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
        db.exec(QStringLiteral(
            "INSERT INTO Catalogue (Keyword, Name, Type) VALUES ('OKVED', 'list', 'List')"));
    }
    Registry registry;
    const QString movedWork = root.filePath(QStringLiteral("elsewhere/work"));
    registry.writeString(productKey(), QStringLiteral("Upgrade"), movedWork);
    QVERIFY(registry.save());

    initInstallation();
    QCOMPARE(value(QStringLiteral("Upgrade")), movedWork);
    QVERIFY(QFileInfo(movedWork).isDir());
    Database db;
    db.open(value(QStringLiteral("Path")), Database::Mode::ReadOnly);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Catalogue")).toInt(), 1);
}

void TestInstallation::installRegistersClassifier()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    initInstallation();
    QFile db(root.filePath(QStringLiteral("OKVED.db")));
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.close();

    const QString previous = QDir::currentPath();
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(root.path()));
    installClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.db"),
                      value(QStringLiteral("Help")));

    const Registry registry;
    QCOMPARE(registry.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path")),
             QFileInfo(db).absoluteFilePath());
    QCOMPARE(registry.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Help")),
             value(QStringLiteral("Help")));
    QVERIFY(!registry.valueExists(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Key")));
}

void TestInstallation::installRefuses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("initialised");
    QTest::newRow("unknown table") << QStringLiteral("OKVED2") << true << true;
    QTest::newRow("table in lower case") << QStringLiteral("okved") << true << true;
    QTest::newRow("missing database file") << QStringLiteral("OKVED") << false << true;
    QTest::newRow("no installation") << QStringLiteral("OKVED") << true << false;
}

void TestInstallation::installRefuses()
{
    QFETCH(QString, table);
    QFETCH(bool, fileExists);
    QFETCH(bool, initialised);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    if (initialised)
        initInstallation();
    const QString path = root.filePath(QStringLiteral("x.db"));
    if (fileExists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY_THROWS_EXCEPTION(AdminError, installClassifier(table, path));
    QVERIFY(!Registry().keyExists(classifierKey(table)));
}

void TestInstallation::demoBuildsEverything()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto env = useFolders(root.path());
    installDemo(60);
    installDemo(60); // a second run replaces the databases and keeps one catalogue row

    const Registry registry;
    const QByteArray key = value(QStringLiteral("Key")).toUtf8();
    for (int index = 0; index < kClassifierCount; ++index) {
        const QString table = tableNameAt(index);
        const QString path = registry.readString(classifierKey(table), QStringLiteral("Path"));
        QVERIFY2(QFileInfo(path).isAbsolute() && QFileInfo::exists(path), qPrintable(table));
        QVERIFY(!head(path).startsWith("SQLite format 3"));
        Database db;
        db.open(path, Database::Mode::ReadOnly, key);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 60);
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(NUM_UR) FROM ") + table).toInt(),
                 int(levelTitles(index).size()));
        for (const SideTable& s : sideTables(index))
            QVERIFY2(db.tableExists(table + s.suffix), qPrintable(table + s.suffix));
    }

    Database catalogue;
    catalogue.open(value(QStringLiteral("Path")), Database::Mode::ReadOnly);
    const RecordSet rows = catalogue.query(
        QStringLiteral("SELECT Keyword, Name, Ext, Path, Type, CodeNum, SelCodeNum, "
                       "CreateDate, CreateTime FROM Catalogue"));
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(rows.at(0, 0).toString(), QStringLiteral("OKVED"));
    QCOMPARE(rows.at(0, 4).toString(), QStringLiteral("Report"));
    QCOMPARE(rows.at(0, 6).toInt(), 0);
    QVERIFY(rows.at(0, 5).toInt() > 0);
    QVERIFY(!rows.at(0, 7).toString().isEmpty() && !rows.at(0, 8).toString().isEmpty());
    const QString file = rows.at(0, 3).toString() + QLatin1Char('/') + rows.at(0, 1).toString() +
                         QLatin1Char('.') + rows.at(0, 2).toString();
    QCOMPARE(rows.at(0, 3).toString(), value(QStringLiteral("Upgrade")));
    QFile report(file);
    QVERIFY2(report.open(QIODevice::ReadOnly), qPrintable(file));
    QVERIFY(report.readAll().startsWith("{\\rtf1"));

    QVERIFY(!statusText().contains(QString::fromUtf8(key)));
}

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
