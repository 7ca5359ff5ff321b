// The program killed at random moments while it saves: every file it writes is afterwards either
// the old one or the new one, never torn, and the next start works. The saves run in a program of
// their own (tests/programs/saver.cpp), killed with SIGKILL; the moments come from a fixed seed.
#include "app/configstore.h"
#include "app/mainwindow.h"
#include "catalog/catalogue.h"
#include "classifier/connection.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/db/snapshot.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <memory>

using namespace ravk;
using namespace ravk::test;

namespace
{

constexpr int kKills = 12;

// A classifier large enough that saving its whole list takes a while: 40 sections of 1,000 codes.
std::vector<Row> manyCodes()
{
    std::vector<Row> rows;
    for (int s = 0; s < 40; ++s) {
        const QString section = QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
        rows.push_back({section, 1, QString(), QStringLiteral("Раздел ") + section, {}});
        for (int c = 0; c < 1000; ++c) {
            rows.push_back(
                {section + QStringLiteral(" %1").arg(c, 4, 10, QLatin1Char('0')),
                 2,
                 section,
                 QStringLiteral("Наименование группировки номер %1 раздела %2").arg(c).arg(section),
                 {}});
        }
    }
    return rows;
}

using Files = std::map<QString, QByteArray>;

Files readFiles(const QStringList& paths)
{
    Files files;
    for (const QString& p : paths) {
        QFile f(p);
        files[p] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return files;
}

bool writeFiles(const Files& files)
{
    for (const auto& [path, bytes] : files) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Runs the saver to its end; returns how long the save took after it said "saving".
qint64 runToEnd(const QStringList& arguments)
{
    QProcess saver;
    saver.start(QStringLiteral(RAVK_TEST_SAVER), arguments);
    if (!saver.waitForReadyRead(60000))
        return -1;
    QElapsedTimer t;
    t.start();
    if (!saver.waitForFinished(60000) || saver.exitCode() != 0)
        return -1;
    return t.elapsed();
}

// Starts the saver and kills it `delayMs` after it said "saving".
bool runAndKill(const QStringList& arguments, int delayMs)
{
    QProcess saver;
    saver.start(QStringLiteral(RAVK_TEST_SAVER), arguments);
    if (!saver.waitForReadyRead(60000))
        return false;
    QThread::msleep(static_cast<unsigned long>(delayMs));
    saver.kill();
    return saver.waitForFinished(30000);
}

} // namespace

class TestKillSave : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitSaveIsOldOrNew();
    void listFileAndCatalogueAreOldOrNew();
    void exitSaveWaitsForAnotherRunsSave();

  private:
    std::unique_ptr<TestInstallation> m_install;
};

void TestKillSave::initTestCase()
{
    m_install = std::make_unique<TestInstallation>(u("OKVED"), manyCodes());
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
}

void TestKillSave::cleanupTestCase()
{
    m_install.reset();
}

void TestKillSave::exitSaveIsOldOrNew()
{
    const QString work = m_install->workFolder();
    const QStringList paths = {work + QStringLiteral("Exit.db"),
                               work + QStringLiteral("Exit.OKVED.db"),
                               configDir() + QStringLiteral("/Ravk.ini")};
    // The old state: a whole list with every third row marked; the new one: every seventh.
    QVERIFY(runToEnd({u("exit"), u("3")}) >= 0);
    const Files before = readFiles(paths);
    const qint64 saveMs = runToEnd({u("exit"), u("7")});
    QVERIFY(saveMs >= 0);
    const Files after = readFiles(paths);
    for (const QString& p : paths)
        QVERIFY2(before.at(p) != after.at(p) && !after.at(p).isEmpty(), qPrintable(p));

    QRandomGenerator rng(20261213);
    std::map<QString, int> seenNew;
    for (int k = 0; k < kKills; ++k) {
        QVERIFY(writeFiles(before));
        const int delay = static_cast<int>(rng.bounded(static_cast<quint32>(saveMs + 20)));
        QVERIFY(runAndKill({u("exit"), u("7")}, delay));
        const Files now = readFiles(paths);
        for (const QString& p : paths) {
            const bool old = now.at(p) == before.at(p);
            const bool fresh = now.at(p) == after.at(p);
            QVERIFY2(old || fresh,
                     qPrintable(QStringLiteral("%1 torn by a kill at %2 ms").arg(p).arg(delay)));
            seenNew[p] += fresh ? 1 : 0;
        }
        // The next start works on whatever was left.
        MainWindow form;
        form.setPrompter(std::make_unique<RecordingPrompter>());
        QVERIFY(form.FormCreate());
        QVERIFY(form.session().list.count() > 0);
        QVERIFY(QFile::exists(paths.last()));
    }
    // Report how the kills fell, for the reader of the log.
    for (const auto& [path, count] : seenNew)
        qInfo("%s: new after %d of %d kills", qPrintable(path), count, kKills);
}

void TestKillSave::listFileAndCatalogueAreOldOrNew()
{
    const QString file = m_install->path() + QStringLiteral("/saved.lst");
    const QString catalogue = readProductValues(Registry()).catalogPath;
    const QStringList paths = {file};
    QVERIFY(runToEnd({u("list"), file, u("1")}) >= 0);
    const Files before = readFiles(paths);
    const QByteArray catalogueBefore = readFiles({catalogue}).at(catalogue);
    const qint64 saveMs = runToEnd({u("list"), file, u("2")});
    QVERIFY(saveMs >= 0);
    const Files after = readFiles(paths);
    QVERIFY(before.at(file) != after.at(file));

    QRandomGenerator rng(1213);
    for (int k = 0; k < kKills; ++k) {
        QVERIFY(writeFiles(before));
        QVERIFY(writeFiles({{catalogue, catalogueBefore}}));
        const int delay = static_cast<int>(rng.bounded(static_cast<quint32>(saveMs + 20)));
        QVERIFY(runAndKill({u("list"), file, u("2")}, delay));
        const QByteArray now = readFiles(paths).at(file);
        QVERIFY2(now == before.at(file) || now == after.at(file),
                 qPrintable(QStringLiteral("list file torn by a kill at %1 ms").arg(delay)));
        // The catalogue is a whole database with one row for the file, of either variant.
        Database db;
        db.open(catalogue, Database::Mode::ReadWrite);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), u("ok"));
        const std::vector<CatalogueRow> rows =
            catalogueListing(db, u("OKVED"), CatalogueKind::List);
        int mine = 0;
        for (const CatalogueRow& r : rows) {
            if (r.Name == QStringLiteral("saved")) {
                ++mine;
                QVERIFY(r.Comment == u("variant 1") || r.Comment == u("variant 2"));
            }
        }
        QCOMPARE(mine, 1);
    }
}

// Another run of the program (on another classifier) is saving: it holds the settings lock. This
// run's save at exit waits until the other has done, then writes; it never writes in between.
void TestKillSave::exitSaveWaitsForAnotherRunsSave()
{
    const QString work = m_install->workFolder();
    const QStringList paths = {work + QStringLiteral("Exit.db"),
                               configDir() + QStringLiteral("/Ravk.ini")};
    QVERIFY(runToEnd({u("exit"), u("3")}) >= 0);
    const Files before = readFiles(paths);

    auto lock = std::make_unique<SettingsLock>(settingsFilePath());
    QVERIFY(lock->isLocked());
    QProcess saver;
    saver.start(QStringLiteral(RAVK_TEST_SAVER), {u("exit"), u("7")});
    QVERIFY(saver.waitForReadyRead(60000));
    QVERIFY(!saver.waitForFinished(1500));
    QVERIFY(readFiles(paths) == before);
    lock.reset();
    QVERIFY(saver.waitForFinished(30000));
    QCOMPARE(saver.exitCode(), 0);
    const Files after = readFiles(paths);
    for (const QString& p : paths)
        QVERIFY2(after.at(p) != before.at(p), qPrintable(p));
}

QTEST_MAIN(TestKillSave)
#include "tst_killsave.moc"
