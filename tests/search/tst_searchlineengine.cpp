/*
 * These tests drive SearchLineEngine against the same small classifier table. An installed file
 * with no name index gets one built on the first search, with progress reported. A search
 * overtaken by a newer one must never show its own matches. A file that cannot be opened fails
 * once and stays failed, and blank text starts no work. searchCountText turns an answer and an
 * engine state into the status line the user reads.
 */
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "search/searchlineengine.h"
#include "search/searchresults.h"
#include "testfiles.h"
#include "testinstallation.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Four named rows plus 3,000 level-3 rows whose names all begin a word with "угл". Codes run from
// i=0 as "C 10.00" through i=150 as "C 11.50" to i=2999 as "C 39.99". Each description list has
// two entries, one per text column the tests create.
std::vector<Row> rows()
{
    std::vector<Row> r{
        {u("A"), 1, QString(), u("Сельское хозяйство"), {u(""), u("")}},
        {u("B"), 1, QString(), u("Добыча полезных ископаемых"), {u(""), u("")}},
        {u("B 05"), 2, u("B"), u("Добыча угля"), {u("Включает добычу антрацита"), u("")}},
        {u("B 06"), 2, u("B"), u("Добыча нефти"), {u(""), u("Исключает уголь")}},
    };
    // Enough rows that a description scan checks whether to stop more than once.
    for (int i = 0; i < 3000; ++i)
        r.push_back({QStringLiteral("C %1").arg(10 + i / 100) +
                         QStringLiteral(".%1").arg(i % 100, 2, 10, QLatin1Char('0')),
                     3,
                     QString(),
                     u("Производство угловых изделий"),
                     {u(""), u("")}});
    return r;
}

// What the engine showed after each change of its answer.
struct Shown {
    QString text;
    size_t matches = 0;
    bool complete = false;
};

} // namespace

class TestSearchLineEngine : public QObject
{
    Q_OBJECT

  private slots:
    void installedFileGetsItsIndexOnFirstSearch();
    void overtakenSearchShowsOnlyTheNewest();
    void unreadableFileFailsOnce();
    void emptyTextAsksNothing();
    void countText_data();
    void countText();
};

void TestSearchLineEngine::installedFileGetsItsIndexOnFirstSearch()
{
    // A classifier file as the installer writes it holds no index of names: the engine builds
    // one the first time it is asked, reporting its progress, and answers then.
    TestInstallation inst(u("OKVED"), rows(), {u("GROUP_NAME"), u("ISKL")});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    const Registry registry;
    const QString path = registry.readString(classifierKey(u("OKVED")), QStringLiteral("Path"));
    QVERIFY(QFile::exists(path));

    SearchLineEngine engine;
    engine.setClassifier(OKVED, u("OKVED"), installedClassifierOpener(registry, u("OKVED"), path));
    QCOMPARE(engine.state(), SearchLineEngine::State::Idle);
    QSignalSpy progress(&engine, &SearchLineEngine::buildProgress);
    // search returns before the index is built, so the state is still Building here. waitForIdle
    // then blocks until the background work ends. The false argument leaves out the description
    // scan that the later true call performs.
    engine.search(u("угл"), false);
    QCOMPARE(engine.state(), SearchLineEngine::State::Building);
    QVERIFY(!engine.answer().complete);
    engine.waitForIdle();

    QCOMPARE(engine.state(), SearchLineEngine::State::Ready);
    // There are at least two progress signals, their values never go down, and the last is 100.
    QVERIFY(progress.size() >= 2);
    int last = -1;
    for (const QList<QVariant>& p : progress) {
        QVERIFY(p.at(0).toInt() >= last);
        last = p.at(0).toInt();
    }
    QCOMPARE(last, 100);
    const SearchAnswer& a = engine.answer();
    QVERIFY(a.complete);
    QVERIFY(a.error.isEmpty());
    QCOMPARE(a.text, u("угл"));
    // B 05 by a word beginning, then the 3,000 "угловых"; the rows stop at the limit.
    QCOMPARE(a.matches.size(), size_t(3001));
    QCOMPARE(a.rows.size(), size_t(SearchLineEngine::kShownRows));
    QCOMPARE(a.rows.front().code, u("B 05"));
    QCOMPARE(engine.index()->size(), 3004);

    // The descriptions are read through the engine's own connection.
    engine.search(u("уголь"), true);
    engine.waitForIdle();
    QVERIFY(engine.answer().complete);
    // "уголь" begins no word in any name ("угля" and "угловых" do not start with it). Only B 06 is
    // found, through its second description text.
    QCOMPARE(engine.answer().rows.size(), size_t(1));
    QCOMPARE(engine.answer().rows.front().code, u("B 06"));
    QCOMPARE(engine.answer().rows.front().kind, MatchKind::Description);
}

void TestSearchLineEngine::overtakenSearchShowsOnlyTheNewest()
{
    TemporaryCurrentDir cwd;
    const QString path = cwd.path() + QStringLiteral("/okved.db");
    {
        // The inner scope ends this writing connection before the engine opens the same file
        // read-only.
        Database db;
        db.open(path, Database::Mode::Create);
        createClassifierTable(db, u("OKVED"), {u("GROUP_NAME"), u("ISKL")}, rows());
    }
    SearchLineEngine engine;
    engine.setClassifier(OKVED, u("OKVED"),
                         [path](Database& db) { db.open(path, Database::Mode::ReadOnly); });
    // prepare builds the index up front, so the stages seen by the hook below belong to searches
    // only.
    engine.prepare();
    engine.waitForIdle();
    QCOMPARE(engine.state(), SearchLineEngine::State::Ready);

    // The first search is held after its first stage, until the next keystroke has come.
    QSemaphore held;
    QSemaphore go;
    QStringList stages;
    QMutex stagesLock;
    // The hook runs on the engine's worker, hence the mutex around stages. For "угл" at
    // InsideWords it signals held and then blocks on go, freezing that search until the newer text
    // has been submitted.
    engine.setStageHook([&](const QString& text, SearchLineEngine::Stage stage) {
        {
            QMutexLocker lock(&stagesLock);
            stages << text + QLatin1Char(':') + QString::number(stage);
        }
        if (text == u("угл") && stage == SearchLineEngine::InsideWords) {
            held.release();
            go.acquire();
        }
    });
    std::vector<Shown> shown;
    connect(&engine, &SearchLineEngine::answerChanged, this, [&] {
        shown.push_back(
            {engine.answer().text, engine.answer().matches.size(), engine.answer().complete});
    });

    engine.search(u("угл"), true);
    // The 10-second limit fails the test instead of hanging it if the first search never reaches
    // the hook.
    QVERIFY(held.tryAcquire(1, 10000));
    // The first stage's matches of "угл" are on their way; the user types on.
    engine.search(u("угля"), true);
    go.release();
    engine.waitForIdle();

    // Only the newest text was ever shown with matches (it has one; "угл" has 3,001), and it
    // ended complete.
    for (const Shown& s : shown) {
        // Any snapshot that carries matches must belong to "угля", which has exactly one (B 05). A
        // single shown count above 1 would mean the 3,001 matches of "угл" leaked through.
        if (s.matches > 0)
            QCOMPARE(s.text, u("угля"));
        QVERIFY(s.matches <= 1);
    }
    QCOMPARE(shown.back().text, u("угля"));
    QVERIFY(shown.back().complete);
    QCOMPARE(engine.answer().rows.size(), size_t(1));
    QCOMPARE(engine.answer().rows.front().code, u("B 05"));
    // The overtaken search stopped: it never reached its description scan.
    QVERIFY(stages.contains(u("угл:1")));
    QVERIFY(!stages.contains(u("угл:2")));
    QVERIFY(stages.contains(u("угля:2")));
}

void TestSearchLineEngine::unreadableFileFailsOnce()
{
    TemporaryCurrentDir cwd;
    SearchLineEngine engine;
    int opened = 0;
    // Every call to the opener throws, and opened counts how many times the engine tried to open
    // the file.
    engine.setClassifier(OKVED, u("OKVED"), [&opened](Database&) {
        ++opened;
        throw DatabaseError(u("file is not a database"));
    });
    engine.search(u("угл"), false);
    engine.waitForIdle();
    QCOMPARE(engine.state(), SearchLineEngine::State::Failed);
    QVERIFY(engine.answer().complete);
    QCOMPARE(engine.answer().error, u("file is not a database"));
    // The failure is logged, and the next search does not try again.
    QVERIFY(
        readBytes(cwd.path() + QStringLiteral("/Error.log")).contains("file is not a database"));
    engine.search(u("угля"), false);
    engine.waitForIdle();
    // The second search reuses the remembered failure instead of calling the opener again.
    QCOMPARE(opened, 1);
    QCOMPARE(engine.answer().error, u("file is not a database"));
}

void TestSearchLineEngine::emptyTextAsksNothing()
{
    SearchLineEngine engine;
    int opened = 0;
    engine.setClassifier(OKVED, u("OKVED"), [&opened](Database&) { ++opened; });
    // Whitespace-only text completes at once with no matches, leaves the state Idle and never
    // calls the opener.
    engine.search(u("  "), true);
    QVERIFY(engine.answer().complete);
    QVERIFY(engine.answer().matches.empty());
    QCOMPARE(engine.state(), SearchLineEngine::State::Idle);
    engine.waitForIdle();
    QCOMPARE(opened, 0);
}

void TestSearchLineEngine::countText_data()
{
    QTest::addColumn<int>("matches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("building");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");
    // The third argument of searchCountText, 45, is the build percentage shown only while
    // building.
    QTest::newRow("building") << 0 << 0 << false << true << false << u("Подготовка поиска: 45%");
    QTest::newRow("searching") << 0 << 0 << false << false << false << u("Поиск...");
    QTest::newRow("nothing") << 0 << 0 << true << false << false << u("Ничего не найдено");
    QTest::newRow("all shown") << 7 << 7 << true << false << false << u("Найдено: 7");
    // 1234 is written with a non-breaking space as the group separator, and the shown count
    // follows.
    QTest::newRow("more than shown")
        << 1234 << 100 << true << false << false << u("Найдено: 1\u00a0234, показаны первые 100");
    QTest::newRow("going on") << 3 << 3 << false << false << false
                              << u("Найдено: 3 (поиск продолжается)");
    // With an error set, the failure text replaces the counts even though matches exist.
    QTest::newRow("failed") << 3 << 3 << true << false << true
                            << u("Поиск не удался, подробности в журнале ошибок");
}

void TestSearchLineEngine::countText()
{
    QFETCH(int, matches);
    QFETCH(int, rows);
    QFETCH(bool, complete);
    QFETCH(bool, building);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    SearchAnswer a;
    a.text = u("x");
    // Only the sizes are set up here; the entries themselves are default-constructed.
    a.matches.resize(static_cast<size_t>(matches));
    a.rows.resize(static_cast<size_t>(rows));
    a.complete = complete;
    if (failed)
        a.error = u("disk I/O error");
    // Only Building and Ready are exercised; failure is signalled by the answer's error text
    // instead.
    const auto state =
        building ? SearchLineEngine::State::Building : SearchLineEngine::State::Ready;
    QCOMPARE(searchCountText(a, state, 45), text);
}

QTEST_GUILESS_MAIN(TestSearchLineEngine)
#include "tst_searchlineengine.moc"
