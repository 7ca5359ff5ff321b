// Two runs of the program: on two classifiers side by side, each with its own undo and its own
// saved list; on one classifier, the later run hands its request to the first and ends.
#include "app/configstore.h"
#include "app/forwardedrequests.h"
#include "app/instancelink.h"
#include "app/mainwindow.h"
#include "classifier/connection.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"

#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

std::vector<Row> okpdRows()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    return {
        {s("A"), 1, QString(), s("ПРОДУКЦИЯ СЕЛЬСКОГО ХОЗЯЙСТВА"), {}},
        {s("01"), 3, s("A"), s("Продукция растениеводства"), {}},
        {s("01.1"), 4, s("01"), s("Культуры однолетние"), {}},
        {s("C"), 1, QString(), s("ПРОДУКЦИЯ ОБРАБАТЫВАЮЩИХ ПРОИЗВОДСТВ"), {}},
    };
}

// One run of the program inside the test, started on `classifier` as the program's entry starts
// it: it claims its classifier and acts on the requests of later runs.
struct Run {
    MainWindow form;
    RecordingPrompter* prompts = nullptr;
    InstanceLink link;
    InstanceLink::Role role = InstanceLink::Role::Alone;
    ForwardedRequests requests{form};
    bool ok = false;

    explicit Run(const QString& classifier) : link(InstanceLink::keyFor(configDir(), classifier))
    {
        auto p = std::make_unique<RecordingPrompter>();
        prompts = p.get();
        form.setPrompter(std::move(p));
        role = link.claim({});
        QObject::connect(&link, &InstanceLink::requestReceived, &requests,
                         &ForwardedRequests::addForwarded);
        form.setStartClassifier(classifier);
        ok = form.FormCreate();
        form.resize(900, 600);
        form.show();
        requests.setReady();
    }
    WorkingList& list() { return form.session().list; }
    QStringList listed()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r)
            out << list().codeAt(r);
        return out;
    }
    void goDown(const QString& code)
    {
        list().setCurrentRow(list().findCode(code));
        form.levelMoves().GoDown();
    }
    bool exitSaving()
    {
        prompts->answers.push_back(Prompter::Answer::Yes);
        return form.close();
    }
};

// The program itself, started with `arguments` on the test's installation.
struct Program {
    QProcess process;
    explicit Program(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(RAVK_PROGRAM), arguments);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// Lets the test's own event loop run until the program has ended (it may be waiting for the
// run inside the test to answer).
bool finished(QProcess& process, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    return process.state() == QProcess::NotRunning;
}

} // namespace

class TestTwoCopies : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void laterRunShowsItsCodeInTheFirst();
    void requestWaitsForAnOpenDialog();
    void runOnAnotherClassifierGoesOnBeside();
    void sideBySideEachKeepsItsUndoAndList();
    void catalogueWaitsForAnotherCopysWrite();

  private:
    std::unique_ptr<TestInstallation> m_install;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_oldRuntime;
};

void TestTwoCopies::init()
{
    m_install = std::make_unique<TestInstallation>(u("OKVED"), smallOkved());
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    QVERIFY2(m_install->addClassifier(u("OKPD"), okpdRows()), qPrintable(m_install->error()));
    // The locks and sockets of these runs in a private folder of the test's.
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestTwoCopies::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    m_runtime.reset();
    m_install.reset();
}

void TestTwoCopies::laterRunShowsItsCodeInTheFirst()
{
    Run first(u("OKVED"));
    QVERIFY(first.ok);
    QCOMPARE(first.role, InstanceLink::Role::First);
    QTRY_COMPARE(first.listed(), (QStringList{u("A"), u("B"), u("C")}));
    first.form.showMinimized();

    // Started without a classifier it opens the one used last: OKVED, which is open here. The
    // code is typed as the user types it in "Найти код".
    Program later({u("--code"), u("a01")});
    QVERIFY(finished(later.process));
    QCOMPARE(later.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process.exitCode(), 0);
    QTRY_COMPARE(first.list().currentCode(), u("A 01"));
    QCOMPARE(first.listed(), (QStringList{u("A"), u("A 01"), u("B"), u("C")}));
    QVERIFY(!first.form.isMinimized());
    // As after a search: one step back brings the list back.
    QVERIFY(first.list().undoAvailable());
    first.form.commands().undo();
    QCOMPARE(first.listed(), (QStringList{u("A"), u("B"), u("C")}));

    // The official spelling of a code, without its section letter, as the search line takes it.
    Program official({u("--code"), u("05.1")});
    QVERIFY(finished(official.process));
    QCOMPARE(official.process.exitCode(), 0);
    QTRY_COMPARE(first.list().currentCode(), u("B 05.1"));
    QVERIFY(first.prompts->log.isEmpty());

    // A code the classifier does not hold: the search's own message, naming it.
    Program unknown({u("-c"), u("OKVED"), u("--code"), u("Z 99")});
    QVERIFY(finished(unknown.process));
    QCOMPARE(unknown.process.exitCode(), 0);
    QTRY_COMPARE(first.prompts->log, QStringList{u("message: Код не найден\nZ 99")});
}

// A request that comes while a dialog of the window is open waits until it closes.
void TestTwoCopies::requestWaitsForAnOpenDialog()
{
    Run first(u("OKVED"));
    QVERIFY(first.ok);
    QDialog dialog(&first.form);
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    first.requests.addForwarded({{u("--code"), u("B 05")}, QString()});
    QTest::qWait(600);
    QCOMPARE(first.requests.pending(), 1);
    QCOMPARE(first.list().currentCode(), u("A"));
    dialog.close();
    QTRY_COMPARE(first.list().currentCode(), u("B 05"));
    QCOMPARE(first.requests.pending(), 0);
}

// Another classifier is not handed over: that run goes on beside the first and serves its own
// classifier.
void TestTwoCopies::runOnAnotherClassifierGoesOnBeside()
{
    Run first(u("OKVED"));
    QVERIFY(first.ok);
    Program other({u("-c"), u("OKPD")});
    // Once it holds OKPD, a later run for OKPD hands it its request.
    const QString key = InstanceLink::keyFor(configDir(), u("OKPD"));
    const QString lock = InstanceLink::runtimeFolder() + QLatin1Char('/') + key + u(".lock");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);
    InstanceLink later(key);
    QCOMPARE(later.claim({{u("--code"), u("01")}, QString()}, 15000),
             InstanceLink::Role::Forwarded);
    QCOMPARE(other.process.state(), QProcess::Running);
    QVERIFY(first.prompts->log.isEmpty());
    QCOMPARE(first.listed(), (QStringList{u("A"), u("B"), u("C")}));
}

void TestTwoCopies::sideBySideEachKeepsItsUndoAndList()
{
    {
        Run okved(u("OKVED"));
        Run okpd(u("OKPD"));
        QVERIFY(okved.ok && okpd.ok);
        QCOMPARE(okpd.role, InstanceLink::Role::First);
        okved.goDown(u("B"));
        okpd.goDown(u("A"));
        QVERIFY(okved.form.session().undoSnapshotPath() != okpd.form.session().undoSnapshotPath());

        // Each takes back its own step.
        okved.form.commands().undo();
        QCOMPARE(okved.listed(), (QStringList{u("A"), u("B"), u("C")}));
        QCOMPARE(okpd.listed(), QStringList{u("01")});
        okved.goDown(u("A"));

        // Both leave saving, the one that started last first.
        QVERIFY(okpd.exitSaving());
        QVERIFY(okved.exitSaving());
    }
    // Each list comes back.
    {
        Run okpd(u("OKPD"));
        QCOMPARE(okpd.listed(), QStringList{u("01")});
    }
    Run okved(u("OKVED"));
    QCOMPARE(okved.listed(), (QStringList{u("A 01"), u("A 02")}));
    // Without a classifier the program opens the one that left last, with its list.
    QCOMPARE(startClassifier(Registry()), u("OKVED"));
}

// Two copies saving lists at once: the catalogue written by one is waited for by the other, not
// refused.
void TestTwoCopies::catalogueWaitsForAnotherCopysWrite()
{
    const QString path = readProductValues(Registry()).catalogPath;
    Database writing;
    openCatalogue(writing, path);
    writing.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QThread* finish = QThread::create([&writing] {
        QThread::msleep(400);
        writing.exec(QStringLiteral("COMMIT"));
    });
    finish->start();
    Database waiting;
    openCatalogue(waiting, path);
    QElapsedTimer timer;
    timer.start();
    try {
        waiting.exec(QStringLiteral("CREATE TABLE Probe(x)"));
    } catch (const DatabaseError& e) {
        finish->wait();
        delete finish;
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(timer.elapsed() >= 300);
    finish->wait();
    delete finish;
}

QTEST_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
