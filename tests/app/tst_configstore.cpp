#include "app/configstore.h"
#include "app/workstart.h"
#include "platform/config/errorlog.h"
#include "platform/config/profile.h"
#include "platform/config/registry.h"
#include "platform/error.h"
#include "platform/utf8.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace ravk;
using namespace ravk::test;

class TestConfigStore : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void choiceOfClassifier_data();
    void choiceOfClassifier();
    void installedFlagsAndValues();
    void longListsSurviveARestart();
    void emptyList();
    void longSelectBesideUnselect();
    void bracketAtTheReadersCut();
    void malformedSetIsDropped_data();
    void malformedSetIsDropped();
    void garbageSettingsFile();
    void writeKeepsOtherSections();
    void writeFailureThrows();
    void unusableClassifierLosesOnlyItsOwnList_data();
    void unusableClassifierLosesOnlyItsOwnList();
    void writeOnAFullDiskKeepsTheOldFile();
    void startClassifierReadsWithoutChanging();
    void chosenClassifierIsRecordedAtTheStart_data();
    void chosenClassifierIsRecordedAtTheStart();
    void nothingIsWrittenBeforeTheCommit();
    void historyBounds_data();
    void historyBounds();
    void lastFolder();

  private:
    // The registry with `tables` installed, each with a database path unless listed in `noPath`.
    Registry makeRegistry(const QStringList& tables, const QStringList& noPath = {});
    WorkSettings readSettings(const Registry& reg);

    QTemporaryDir* m_dir = nullptr;
    QString m_previousDir;
    QByteArray m_previousConfig;
    bool m_hadConfig = false;
};

void TestConfigStore::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_hadConfig = qEnvironmentVariableIsSet("RAVK_CONFIG_DIR");
    m_previousConfig = qgetenv("RAVK_CONFIG_DIR");
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(m_dir->path()));
    // The error log goes to the current directory: keep it in the temporary one.
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestConfigStore::cleanup()
{
    QDir::setCurrent(m_previousDir);
    if (m_hadConfig)
        qputenv("RAVK_CONFIG_DIR", m_previousConfig);
    else
        qunsetenv("RAVK_CONFIG_DIR");
    delete m_dir;
    m_dir = nullptr;
}

Registry TestConfigStore::makeRegistry(const QStringList& tables, const QStringList& noPath)
{
    Registry reg(m_dir->filePath(QStringLiteral("registry.ini")));
    reg.writeString(productKey(), QStringLiteral("Path"), QStringLiteral("/data/Catalog.db"));
    for (const QString& t : tables) {
        reg.createKey(classifierKey(t));
        if (!noPath.contains(t))
            reg.writeString(classifierKey(t), QStringLiteral("Path"),
                            QStringLiteral("/data/") + t + QStringLiteral(".db"));
    }
    reg.save();
    return Registry(m_dir->filePath(QStringLiteral("registry.ini")));
}

// A start as the program makes it: the choice, then the commit once the classifier has opened
// (here: whenever one was chosen).
WorkSettings TestConfigStore::readSettings(const Registry& reg)
{
    WorkStart start(reg, DetectInstalledClassifiers(reg));
    if (start.settings().classifier)
        start.commit();
    return start.settings();
}

namespace
{

QString tableOf(const WorkSettings& s)
{
    return s.classifier ? s.classifier->table() : QString();
}

} // namespace

void TestConfigStore::choiceOfClassifier_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("noPath");
    QTest::addColumn<QByteArray>("settings"); // empty: no settings file
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("databasePath");
    // The lines of the settings file afterwards; none: no file.
    QTest::addColumn<QStringList>("fileAfter");

    const QStringList okvedOkp = {u("OKVED"), u("OKP")};
    const QStringList okvedChosen = {u("[Work]"), u("Base=OKVED"), u("List="), u("Select=")};
    // When none was used yet, or the one used last can no longer be used, ОКВЭД comes first,
    // whatever stands before it in the fixed order.
    QTest::newRow("no settings file: OKVED before OKP")
        << okvedOkp << QStringList() << QByteArray() << u("OKVED") << u("/data/OKVED.db")
        << okvedChosen;
    QTest::newRow("no settings file, no OKVED: the first installed by index")
        << QStringList{u("OKZ"), u("OKP")} << QStringList() << QByteArray() << u("OKP")
        << u("/data/OKP.db") << QStringList{u("[Work]"), u("Base=OKP"), u("List="), u("Select=")};
    QTest::newRow("settings name an installed classifier")
        << okvedOkp << QStringList() << QByteArray("[Work]\r\nBase=OKP\r\nList=('01')\r\n")
        << u("OKP") << u("/data/OKP.db")
        << QStringList{u("[Work]"), u("Base=OKP"), u("List=('01')")};
    QTest::newRow("Base not installed: its list goes, OKVED is chosen")
        << okvedOkp << QStringList() << QByteArray("[Work]\r\nBase=OKZ\r\nList=('1')\r\n")
        << u("OKVED") << u("/data/OKVED.db") << okvedChosen;
    QTest::newRow("empty Base") << okvedOkp << QStringList()
                                << QByteArray("[Work]\r\nBase=\r\nList=('A')\r\n") << u("OKVED")
                                << u("/data/OKVED.db") << okvedChosen;
    QTest::newRow("no Base at all")
        << okvedOkp << QStringList() << QByteArray("[Work]\r\nList=('A')\r\n") << u("OKVED")
        << u("/data/OKVED.db") << okvedChosen;
    // A name that is no classifier's is not the first row of the table.
    QTest::newRow("unknown table name while index 0 is installed with a path")
        << QStringList{u("OKDP_VD"), u("OKP")} << QStringList()
        << QByteArray("[Work]\r\nBase=NOSUCH\r\n") << u("OKDP_VD") << u("/data/OKDP_VD.db")
        << QStringList{u("[Work]"), u("Base=OKDP_VD"), u("List="), u("Select=")};
    QTest::newRow("two installed, OKVED without Path")
        << okvedOkp << QStringList{u("OKVED")} << QByteArray() << u("OKP") << u("/data/OKP.db")
        << QStringList{u("[Work]"), u("Base=OKP"), u("List="), u("Select=")};
    QTest::newRow("settings name the one without Path")
        << okvedOkp << QStringList{u("OKP")} << QByteArray("[Work]\r\nBase=OKP\r\n") << u("OKVED")
        << u("/data/OKVED.db") << okvedChosen;
    // The classifier keys are named by the table names exactly: another spelling is no
    // classifier, although the registry compares key paths without regard to case.
    QTest::newRow("Base in other capitals: the list goes, the first installed")
        << QStringList{u("OKDP_VD"), u("OKP")} << QStringList()
        << QByteArray("[Work]\r\nBase=okp\r\nList=('A')\r\n") << u("OKDP_VD")
        << u("/data/OKDP_VD.db")
        << QStringList{u("[Work]"), u("Base=OKDP_VD"), u("List="), u("Select=")};
    // Sections the program does not know stay.
    QTest::newRow("other sections stay")
        << okvedOkp << QStringList()
        << QByteArray("[History]\r\nSteps=20\r\n[Work]\r\nBase=OKZ\r\n") << u("OKVED")
        << u("/data/OKVED.db") << QStringList{u("[History]"), u("Steps=20")} + okvedChosen;
    // Nothing opens: nothing is written.
    QTest::newRow("nothing installed, no settings")
        << QStringList() << QStringList() << QByteArray() << QString() << QString()
        << QStringList();
    QTest::newRow("nothing installed, settings present")
        << QStringList() << QStringList() << QByteArray("[Work]\r\nBase=OKVED\r\n") << QString()
        << QString() << QStringList{u("[Work]"), u("Base=OKVED")};
}

void TestConfigStore::choiceOfClassifier()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, noPath);
    QFETCH(QByteArray, settings);
    QFETCH(QString, table);
    QFETCH(QString, databasePath);
    QFETCH(QStringList, fileAfter);

    const Registry reg = makeRegistry(installed, noPath);
    const QString ini = m_dir->filePath(QStringLiteral("Ravk.ini"));
    if (!settings.isEmpty())
        QVERIFY(writeBytes(ini, settings));

    const WorkSettings s = readSettings(reg);
    QCOMPARE(s.SettingsPath, ini);
    QCOMPARE(tableOf(s), table);
    QCOMPARE(s.DatabasePath, databasePath);
    QCOMPARE(QFile::exists(ini), !fileAfter.isEmpty());
    if (!fileAfter.isEmpty())
        QCOMPARE(fileLines(ini), fileAfter);
}

void TestConfigStore::installedFlagsAndValues()
{
    const Registry reg = makeRegistry({u("OKVED"), u("OKP"), u("OKPD")}, {u("OKPD")});
    const InstalledFlags flags = DetectInstalledClassifiers(reg);
    for (int i = 0; i < kClassifierCount; ++i) {
        const bool expected = i == OKVED || i == OKP || i == OKPD;
        QCOMPARE(flags[static_cast<size_t>(i)], expected);
    }
    QCOMPARE(ReadClassifierValue(reg, u("OKP"), u("Path")), u("/data/OKP.db"));
    QCOMPARE(ReadClassifierValue(reg, u("OKPD"), u("Path")), QString());
    QCOMPARE(ReadClassifierValue(reg, u("OKZ"), u("Path")), QString());
}

void TestConfigStore::longListsSurviveARestart()
{
    const Registry reg = makeRegistry({u("OKVED")});
    const QString path = settingsFilePath();
    CodeSets out{longSet(500, u("Код")), longSet(300, u("A"))};
    QVERIFY(out.unmarked.size() >= 5000);
    QVERIFY(out.marked.size() > profile::kMaxReadLength);
    WriteWorkSettings(SettingsLock(path), OKVED, out);

    // One line per value, in the prescribed order; then the list kept for the classifier under
    // its own keys.
    const QStringList lines = fileLines(path);
    QCOMPARE(lines, (QStringList{u("[Work]"), u("Base=OKVED"), u("List=") + out.unmarked,
                                 u("Select=") + out.marked, u("[Work.OKVED]"),
                                 u("Unmarked=") + out.unmarked, u("Marked=") + out.marked}));

    const WorkSettings in = readSettings(reg);
    QCOMPARE(tableOf(in), u("OKVED"));
    QCOMPARE(in.UnmarkedSet.size(), out.unmarked.size());
    QCOMPARE(in.UnmarkedSet, out.unmarked);
    QCOMPARE(in.MarkedSet, out.marked);
    // The start on the classifier used last changed nothing.
    QCOMPARE(fileLines(path), lines);

    // Written again over the old file: the section is replaced, not doubled.
    out = {u("('A 01')"), QString()};
    WriteWorkSettings(SettingsLock(path), OKVED, out);
    QCOMPARE(fileLines(path),
             (QStringList{u("[Work]"), u("Base=OKVED"), u("List=('A 01')"), u("Select="),
                          u("[Work.OKVED]"), u("Unmarked=('A 01')"), u("Marked=")}));
    const WorkSettings again = readSettings(reg);
    QCOMPARE(again.UnmarkedSet, u("('A 01')"));
    QCOMPARE(again.MarkedSet, QString());
}

void TestConfigStore::emptyList()
{
    const Registry reg = makeRegistry({u("OKVED")});
    QVERIFY(writeBytes(settingsFilePath(), "[Work]\r\nBase=OKVED\r\nList=\r\nSelect=('A')\r\n"));
    const WorkSettings s = readSettings(reg);
    QCOMPARE(s.UnmarkedSet, QString());
    QCOMPARE(s.MarkedSet, u("('A')"));
    QVERIFY(!QFile::exists(errorLogName()));
}

// "Unselect" holds "Select" in its name; the line reader must not take it for the marked set.
// Blanks around "=" of a long value are dropped as the ordinary reader drops them.
void TestConfigStore::longSelectBesideUnselect()
{
    const Registry reg = makeRegistry({u("OKVED")});
    const QString unselect = longSet(400, u("U"));
    const QString list = longSet(400, u("L"));
    const QString select = longSet(400, u("S"));
    QVERIFY(writeBytes(settingsFilePath(),
                       (u("[Work]\r\nBase=OKVED\r\nUnselect=") + unselect + u("\r\nList=") + list +
                        u("\r\nSelect = ") + select + u(" \r\n"))
                           .toUtf8()));
    const WorkSettings s = readSettings(reg);
    QCOMPARE(s.MarkedSet, select);
    QCOMPARE(s.UnmarkedSet, list);
}

// A set whose character at the reader's cut is a ")" of a code looks whole there; it is read
// whole all the same.
void TestConfigStore::bracketAtTheReadersCut()
{
    const Registry reg = makeRegistry({u("OKVED")});
    const QString code = QString(profile::kMaxReadLength - 3, QLatin1Char('7')) + u(")7");
    const QString list = u("('") + code + u("','B')");
    QCOMPARE(list.at(profile::kMaxReadLength - 1), QLatin1Char(')'));
    const QString select = u("('A','") + code + u("')");
    QVERIFY(writeBytes(settingsFilePath(), (u("[Work]\r\nBase=OKVED\r\nList=") + list +
                                            u("\r\nSelect=") + select + u("\r\n"))
                                               .toUtf8()));
    const WorkSettings s = readSettings(reg);
    QCOMPARE(s.UnmarkedSet, list);
    QCOMPARE(s.MarkedSet, select);
    QVERIFY(!QFile::exists(errorLogName()));
}

void TestConfigStore::malformedSetIsDropped_data()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("no brackets") << u("'A','B'");
    QTest::newRow("cut short") << u("('A','B'");
    QTest::newRow("blank after comma") << u("('A', 'B')");
    QTest::newRow("statement text") << u("('A') OR 1=1 OR K_O_D IN ('B')");
    QTest::newRow("quote inside a code") << u("('A'B')");
    QTest::newRow("()") << u("()");
    QTest::newRow("long and cut inside a code") << longSet(400, u("Z")).left(3001);
    QTest::newRow("long with a bad item at the end") << longSet(400, u("Z")).chopped(1) + u(",Q)");
}

void TestConfigStore::malformedSetIsDropped()
{
    QFETCH(QString, list);

    const Registry reg = makeRegistry({u("OKVED")});
    QVERIFY(writeBytes(
        settingsFilePath(),
        (u("[Work]\r\nBase=OKVED\r\nList=") + list + u("\r\nSelect=('A 01')\r\n")).toUtf8()));
    const WorkSettings s = readSettings(reg);
    QCOMPARE(s.UnmarkedSet, QString());
    // The other set and the classifier are not affected.
    QCOMPARE(s.MarkedSet, u("('A 01')"));
    QCOMPARE(tableOf(s), u("OKVED"));
    QVERIFY(QFile::exists(settingsFilePath()));

    QFile log(errorLogName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains(u("List")), qPrintable(lines[1]));
}

void TestConfigStore::garbageSettingsFile()
{
    const Registry reg = makeRegistry({u("OKVED"), u("OKZ")});
    QRandomGenerator rng(5);
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += static_cast<char>(rng.bounded(256u));
    bytes.replace("Base", "base"); // no accidental valid key
    QVERIFY(writeBytes(settingsFilePath(), bytes));
    const WorkSettings s = readSettings(reg);
    QCOMPARE(tableOf(s), u("OKVED"));
    QCOMPARE(s.DatabasePath, u("/data/OKVED.db"));
    QCOMPARE(SettingsDocument().lastClassifierName(), u("OKVED"));
    QVERIFY(QFile::remove(settingsFilePath()));

    // A folder in place of the settings file cannot be read: it counts as no settings file, and
    // it is left as it is.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Ravk.ini")));
    const WorkSettings t = readSettings(reg);
    QCOMPARE(tableOf(t), u("OKVED"));
    QCOMPARE(t.DatabasePath, u("/data/OKVED.db"));
    QVERIFY(QFileInfo(settingsFilePath()).isDir());
}

void TestConfigStore::writeKeepsOtherSections()
{
    QVERIFY(
        writeBytes(settingsFilePath(), "[Other]\r\nKey=1\r\n[Work]\r\nBase=OKP\r\nExtra=x\r\n"));
    WriteWorkSettings(SettingsLock(settingsFilePath()), OKVED, CodeSets());
    QCOMPARE(fileLines(settingsFilePath()),
             (QStringList{u("[Other]"), u("Key=1"), u("[Work]"), u("Base=OKVED"), u("List="),
                          u("Select="), u("[Work.OKVED]"), u("Unmarked="), u("Marked=")}));
}

void TestConfigStore::writeFailureThrows()
{
    // A folder in the file's place: neither creating nor rewriting it is possible.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Ravk.ini")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             WriteWorkSettings(SettingsLock(settingsFilePath()), OKVED, {}));
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        WriteWorkSettings(SettingsLock(m_dir->filePath(QStringLiteral("missing/Ravk.ini"))), OKVED,
                          {}));
}

void TestConfigStore::unusableClassifierLosesOnlyItsOwnList_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("noPath");
    QTest::addColumn<QString>("last");

    // OKZ (the first usable one) keeps a list of its own whatever became of the classifier used
    // last.
    QTest::newRow("its path emptied")
        << QStringList{u("OKVED"), u("OKZ")} << QStringList{u("OKVED")} << u("OKVED");
    QTest::newRow("no longer installed") << QStringList{u("OKZ")} << QStringList() << u("OKVED");
    QTest::newRow("no classifier of that name")
        << QStringList{u("OKZ"), u("OKPD")} << QStringList() << u("NOSUCH");
}

void TestConfigStore::unusableClassifierLosesOnlyItsOwnList()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, noPath);
    QFETCH(QString, last);

    const Registry reg = makeRegistry(installed, noPath);
    const QString marks = longSet(300, u("1"));
    QVERIFY(
        writeBytes(settingsFilePath(),
                   (u("[Work]\r\nBase=") + last + u("\r\nList=('A')\r\nSelect=\r\n[Work.") + last +
                    u("]\r\nUnmarked=('A')\r\nMarked=\r\n[Work.OKZ]\r\nUnmarked=('2')"
                      "\r\nMarked=") +
                    marks + u("\r\n"))
                       .toUtf8()));
    const QString work = m_dir->path() + QStringLiteral("/work/");
    QVERIFY(QDir().mkpath(work));
    const QStringList snapshots = {u("Exit.db"), u("Exit.") + last + u(".db"), u("Exit.OKZ.db")};
    for (const QString& name : snapshots)
        QVERIFY(writeBytes(work + name, name.toUtf8()));

    WorkStart start(reg, DetectInstalledClassifiers(reg), std::nullopt, work);
    const WorkSettings s = start.settings();
    QCOMPARE(tableOf(s), u("OKZ"));
    QCOMPARE(s.UnmarkedSet, u("('2')"));
    QCOMPARE(s.MarkedSet, marks);
    QCOMPARE(s.SnapshotName, u("Exit.OKZ.db"));
    QVERIFY(s.ListSaved);
    start.commit();
    // The broken classifier's list is gone, section and snapshots; OKZ's stays as it was, and
    // OKZ is now the classifier used last ("Work" and "Exit.db" are its list).
    QCOMPARE(fileLines(settingsFilePath()),
             (QStringList{u("[Work.OKZ]"), u("Unmarked=('2')"), u("Marked=") + marks, u("[Work]"),
                          u("Base=OKZ"), u("List=('2')"), u("Select=") + marks}));
    QCOMPARE(readBytes(work + snapshots[0]), QByteArray("Exit.OKZ.db"));
    QVERIFY(!QFile::exists(work + snapshots[1]));
    QCOMPARE(readBytes(work + snapshots[2]), QByteArray("Exit.OKZ.db"));
}

// The settings file on a disk that is full: the write fails with the system's reason, and the
// file and what it gives at the next start stay as they were.
void TestConfigStore::writeOnAFullDiskKeepsTheOldFile()
{
    SmallDisk disk(m_dir->filePath(QStringLiteral("config")));
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(disk.path()));
    const Registry reg = makeRegistry({u("OKVED")});
    const QString path = settingsFilePath();
    WriteWorkSettings(SettingsLock(path), OKVED, {u("('A 01','A 02')"), u("('A 02')")});
    const QByteArray before = readBytes(path);

    QVERIFY(disk.fill());
    try {
        WriteWorkSettings(SettingsLock(path), OKVED, {longSet(500, u("B")), QString()});
        QFAIL("the settings file was written on a full disk");
    } catch (const Error& e) {
        QCOMPARE(e.reason(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    QCOMPARE(readBytes(path), before);
    const WorkSettings in = readSettings(reg);
    QCOMPARE(in.UnmarkedSet, u("('A 01','A 02')"));
    QCOMPARE(in.MarkedSet, u("('A 02')"));
}

void TestConfigStore::startClassifierReadsWithoutChanging()
{
    const Registry reg = makeRegistry({u("OKDP_VD"), u("OKP"), u("OKVED"), u("OKZ")}, {u("OKZ")});
    QCOMPARE(startClassifier(reg), u("OKVED"));
    QCOMPARE(startClassifier(reg, u("OKP")), u("OKP"));
    QVERIFY(writeBytes(settingsFilePath(), "[Work]\r\nBase=OKP\r\n"));
    QCOMPARE(startClassifier(reg), u("OKP"));
    // A classifier that cannot be used is passed over, and nothing is removed for it yet.
    QVERIFY(writeBytes(settingsFilePath(), "[Work]\r\nBase=OKZ\r\n"));
    QCOMPARE(startClassifier(reg), u("OKVED"));
    QCOMPARE(readBytes(settingsFilePath()), QByteArray("[Work]\r\nBase=OKZ\r\n"));
}

// The classifier a run starts with is the one used last from then on, before the run saves
// anything: a run that is killed is followed by a start on the same classifier. "Work" and
// "Exit.db" then describe its list; the list of the classifier used before stays kept for it.
void TestConfigStore::chosenClassifierIsRecordedAtTheStart_data()
{
    QTest::addColumn<bool>("olderFile");   // only "Work" and "Exit.db", as an older version wrote
    QTest::addColumn<bool>("okpdHasList"); // a list was kept for OKPD
    QTest::newRow("both kept, OKPD with a list") << false << true;
    QTest::newRow("both kept, OKPD without one") << false << false;
    QTest::newRow("older file") << true << false;
}

void TestConfigStore::chosenClassifierIsRecordedAtTheStart()
{
    QFETCH(bool, olderFile);
    QFETCH(bool, okpdHasList);
    const Registry reg = makeRegistry({u("OKVED"), u("OKPD")});
    const QString work = m_dir->path() + QStringLiteral("/work/");
    QVERIFY(QDir().mkpath(work));
    QByteArray text = "[Work]\r\nBase=OKVED\r\nList=('A')\r\nSelect=('B')\r\n";
    QVERIFY(writeBytes(work + u("Exit.db"), "okved list"));
    if (!olderFile) {
        text += "[Work.OKVED]\r\nUnmarked=('A')\r\nMarked=('B')\r\n";
        QVERIFY(writeBytes(work + u("Exit.OKVED.db"), "okved list"));
    }
    if (okpdHasList) {
        text += "[Work.OKPD]\r\nUnmarked=('01')\r\nMarked=\r\n";
        QVERIFY(writeBytes(work + u("Exit.OKPD.db"), "okpd list"));
    }
    QVERIFY(writeBytes(settingsFilePath(), text));

    WorkStart start(reg, DetectInstalledClassifiers(reg), Classifier(OKPD), work);
    const WorkSettings& s = start.settings();
    QCOMPARE(tableOf(s), u("OKPD"));
    QCOMPARE(s.UnmarkedSet, okpdHasList ? u("('01')") : QString());
    QCOMPARE(s.ListSaved, okpdHasList);
    start.commit();

    SettingsDocument doc;
    QCOMPARE(doc.lastClassifierName(), u("OKPD"));
    QCOMPARE(doc.lastList().unmarked, okpdHasList ? u("('01')") : QString());
    QCOMPARE(doc.lastList().marked, QString());
    QVERIFY(doc.hasKeptList(u("OKVED")));
    QCOMPARE(doc.keptList(u("OKVED")).unmarked, u("('A')"));
    QCOMPARE(doc.keptList(u("OKVED")).marked, u("('B')"));
    QCOMPARE(readBytes(work + u("Exit.OKVED.db")), QByteArray("okved list"));
    QCOMPARE(QFile::exists(work + u("Exit.db")), okpdHasList);
    if (okpdHasList)
        QCOMPARE(readBytes(work + u("Exit.db")), QByteArray("okpd list"));

    // The next start without a choice opens OKPD with its list, and changes nothing.
    const QByteArray after = readBytes(settingsFilePath());
    const WorkSettings next = readSettings(reg);
    QCOMPARE(tableOf(next), u("OKPD"));
    QCOMPARE(next.UnmarkedSet, okpdHasList ? u("('01')") : QString());
    QCOMPARE(readBytes(settingsFilePath()), after);
}

// A start whose classifier does not open commits nothing: the settings file and the snapshots
// stay as they were, and the next start goes back to the classifier used last.
void TestConfigStore::nothingIsWrittenBeforeTheCommit()
{
    const Registry reg = makeRegistry({u("OKVED"), u("OKPD")});
    const QString work = m_dir->path() + QStringLiteral("/work/");
    QVERIFY(QDir().mkpath(work));
    const QByteArray text = "[Work]\r\nBase=OKVED\r\nList=('A')\r\nSelect=\r\n";
    QVERIFY(writeBytes(settingsFilePath(), text));
    QVERIFY(writeBytes(work + u("Exit.db"), "okved list"));
    {
        WorkStart start(reg, DetectInstalledClassifiers(reg), Classifier(OKPD), work);
        QCOMPARE(tableOf(start.settings()), u("OKPD"));
    }
    QCOMPARE(readBytes(settingsFilePath()), text);
    QCOMPARE(readBytes(work + u("Exit.db")), QByteArray("okved list"));
    QVERIFY(!QFile::exists(work + u("Exit.OKVED.db")));
    QCOMPARE(startClassifier(reg), u("OKVED"));
}

void TestConfigStore::historyBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<qint64>("megabytes");
    QTest::newRow("no section: 100 steps, 50 MB") << QString() << 100 << qint64(50);
    QTest::newRow("both given") << u("[History]\r\nSteps=20\r\nMegabytes=7\r\n") << 20 << qint64(7);
    QTest::newRow("steps alone") << u("[History]\r\nSteps= 300 \r\n") << 300 << qint64(50);
    QTest::newRow("unusable values keep the defaults")
        << u("[History]\r\nSteps=0\r\nMegabytes=много\r\n") << 100 << qint64(50);
    QTest::newRow("negative") << u("[History]\r\nSteps=-5\r\nMegabytes=-1\r\n") << 100
                              << qint64(50);
}

void TestConfigStore::historyBounds()
{
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(qint64, megabytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u("Ravk.ini"));
    if (!text.isEmpty())
        QVERIFY(writeBytes(path, text.toUtf8()));
    const HistoryBounds bounds = SettingsDocument(path).historyBounds();
    QCOMPARE(bounds.steps, steps);
    QCOMPARE(bounds.bytes, megabytes * 1024 * 1024);
}

// The folder where the user last saved a file: kept in its own section, one line whatever it
// holds, and left alone by the writes of the working list.
void TestConfigStore::lastFolder()
{
    const QString path = settingsFilePath();
    QCOMPARE(SettingsDocument(path).lastFolder(), QString());
    {
        SettingsDocument doc(path);
        doc.setLastFolder(u("/home/user/Документы/RAVK"));
        doc.save();
    }
    QCOMPARE(fileLines(path), (QStringList{u("[Files]"), u("Folder=/home/user/Документы/RAVK")}));
    WriteWorkSettings(SettingsLock(path), OKVED, {u("('A')"), QString()});
    QCOMPARE(SettingsDocument(path).lastFolder(), u("/home/user/Документы/RAVK"));
    QCOMPARE(fileLines(path).mid(0, 2),
             (QStringList{u("[Files]"), u("Folder=/home/user/Документы/RAVK")}));
}

QTEST_APPLESS_MAIN(TestConfigStore)
#include "tst_configstore.moc"
