// The history of the working list: many steps back and forward, kept on disk across runs.
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codeset.h"
#include "worklist/history.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace ravk;
using namespace ravk::test;

namespace
{

// What the list shows: every cell of every row, and the marks.
struct Shown {
    QStringList cells;
    QStringList marked;
    bool operator==(const Shown& o) const { return cells == o.cells && marked == o.marked; }
};

Shown shown(const SessionFixture& f)
{
    Shown s;
    const RecordSet& rows = f.session.list.records();
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < rows.columnCount(); ++c)
            row << rows.textAt(r, c);
        s.cells << row.join(QLatin1Char('|'));
    }
    s.marked = f.markedCodes();
    return s;
}

QString describe(const Shown& s)
{
    QStringList codes;
    for (const QString& row : s.cells)
        codes << row.section(QLatin1Char('|'), 0, 0);
    return codes.join(QLatin1Char(',')) + QStringLiteral(" marked ") +
           s.marked.join(QLatin1Char(','));
}

#define CHECK_SHOWN(f, expected)                                                                   \
    do {                                                                                           \
        const Shown now = shown(f);                                                                \
        QVERIFY2(now == (expected),                                                                \
                 qPrintable(describe(now) + QStringLiteral(" != ") + describe(expected)));         \
    } while (false)

// A session whose history lives in `folder`.
void openHistory(SessionFixture& f, const QString& folder, HistoryBounds bounds = {})
{
    f.session.history.open(folder, bounds);
    f.commands.RefreshUndoRedo();
}

void toggle(SessionFixture& f, const char* code)
{
    QVERIFY(f.go(u(code)));
    f.commands.ToggleMark(false);
}

// Twenty commands of every kind, some of them changing nothing, with marks set by hand between
// them. `each` runs before every command that changes the list (the marks alone are no step).
void twentyCommands(SessionFixture& f, const std::function<void()>& each)
{
    const auto step = [&](const std::function<void()>& command) {
        each();
        command();
    };
    const auto marks = [&](const std::function<void()>& command) { command(); };
    step([&] {
        QVERIFY(f.go(u("A")));
        f.moves.GoDown();
    });
    marks([&] { toggle(f, "A 01"); });
    step([&] {
        QVERIFY(f.go(u("A 01")));
        f.moves.GoDown();
    });
    marks([&] { f.commands.markAll(); });
    step([&] {
        QVERIFY(f.go(u("A 01.2")));
        f.commands.DeleteCurrentCode();
    });
    step([&] { f.moves.goTop(); });
    step([&] {
        QVERIFY(f.go(u("B")));
        f.moves.showAndMarkAllBelow();
    });
    step([&] {
        QVERIFY(f.go(u("B")));
        f.moves.GoDown(); // marked codes go along
    });
    step([&] {
        f.host.searchTexts.push_back(std::nullopt); // a cancelled search
        f.search.findCodeFromDialog();
    });
    marks([&] { f.commands.invertMarks(); });
    step([&] { f.commands.DeleteMarkedCodes(); });
    step([&] { f.moves.goTop(); });
    step([&] {
        QVERIFY(f.go(u("C")));
        f.moves.GoDown(); // no level below: refused, nothing changes
    });
    step([&] {
        QVERIFY(f.go(u("A")));
        f.moves.showAllBelow();
    });
    marks([&] { toggle(f, "A 02"); });
    step([&] { f.commands.DeleteUnmarkedCodes(); });
    step([&] { f.moves.goTop(); });
    step([&] {
        f.host.searchTexts.push_back(u("B 05.1"));
        f.search.findCodeFromDialog();
    });
    step([&] {
        QVERIFY(f.go(u("B 05.1")));
        f.moves.GoUp();
    });
    step([&] {
        QVERIFY(f.go(u("B 05")));
        f.moves.showAndMarkAllBelow();
    });
}

int stepFiles(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList({QStringLiteral("*.step")}, QDir::Files).size());
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(m_cwd.isValid()); }

    void twentyCommandsUndoneAndRedone();
    void newCommandDropsStepsAhead();
    void returnToStepKeepsTheLaterOnes();
    void nothingRecordedWhenUndoIsOff();
    void survivesRestart_data();
    void survivesRestart();
    void boundsDropTheOldest_data();
    void boundsDropTheOldest();
    void killDuringWritesLeavesHistoryWhole();
    void damagedStepIsRefused();

  private:
    TemporaryCurrentDir m_cwd; // the error log lands there
};

// Every state the list passed through comes back on the way down, and again on the way up, the
// older ones from disk and the newest from memory.
void TestHistory::twentyCommandsUndoneAndRedone()
{
    SessionFixture f(OKVED, smallOkved());
    openHistory(f, f.dir.filePath(u("history")));
    std::vector<Shown> states;
    const auto note = [&] {
        const Shown s = shown(f);
        if (states.empty() || !(states.back() == s))
            states.push_back(s);
    };
    twentyCommands(f, note);
    note();
    f.host.prompts.log.clear();
    QVERIFY(states.size() > ListHistory::kMemorySteps + 5);
    QCOMPARE(f.session.history.steps().size(), states.size() - 1); // the last is not settled yet
    QVERIFY(f.session.list.undoAvailable());
    QVERIFY(!f.session.list.redoAvailable());

    for (size_t i = states.size() - 1; i-- > 0;) {
        QVERIFY(f.session.list.undoAvailable());
        f.commands.undo();
        CHECK_SHOWN(f, states[i]);
        CHECK_MARKS(f);
        QVERIFY(f.session.list.redoAvailable());
    }
    QVERIFY(!f.session.list.undoAvailable());
    for (size_t i = 1; i < states.size(); ++i) {
        QVERIFY(f.session.list.redoAvailable());
        f.commands.redo();
        CHECK_SHOWN(f, states[i]);
        CHECK_MARKS(f);
        QVERIFY(f.session.list.undoAvailable());
    }
    QVERIFY(!f.session.list.redoAvailable());
    QCOMPARE(f.session.history.steps().size(), states.size());
    QVERIFY(f.host.prompts.log.isEmpty());
}

void TestHistory::newCommandDropsStepsAhead()
{
    SessionFixture f(OKVED, smallOkved());
    openHistory(f, f.dir.filePath(u("history")));
    const Shown top = shown(f);
    QVERIFY(f.go(u("A")));
    f.moves.GoDown();
    const Shown a = shown(f);
    QVERIFY(f.go(u("A 01")));
    f.moves.GoDown();
    f.commands.undo();
    f.commands.undo();
    CHECK_SHOWN(f, top);
    QVERIFY(f.session.list.redoAvailable());

    QVERIFY(f.go(u("B")));
    f.moves.GoDown();
    QVERIFY(!f.session.list.redoAvailable());
    const Shown b = shown(f);
    f.commands.undo();
    CHECK_SHOWN(f, top);
    QVERIFY(!f.session.list.undoAvailable());
    f.commands.redo();
    CHECK_SHOWN(f, b);
    QVERIFY(!f.session.list.redoAvailable());
    QCOMPARE(f.session.history.steps().size(), size_t(2));
    QVERIFY(!(a == b));
    // The dropped steps' files went with them.
    f.session.history.flush();
    QCOMPARE(stepFiles(f.session.history.folder()), 2);
}

// Going back to a step is a new step: the states after it stay and can be gone back to.
void TestHistory::returnToStepKeepsTheLaterOnes()
{
    SessionFixture f(OKVED, smallOkved());
    openHistory(f, f.dir.filePath(u("history")));
    const Shown top = shown(f);
    QVERIFY(f.go(u("A")));
    f.moves.GoDown();
    toggle(f, "A 02");
    const Shown a = shown(f);
    f.commands.DeleteMarkedCodes();
    const Shown deleted = shown(f);

    f.commands.RecordListStep(QString());
    QCOMPARE(f.session.history.steps().size(), size_t(3));
    QCOMPARE(f.session.history.steps()[2].label, u("Удаление отмеченных: 1 код"));
    QCOMPARE(f.session.history.steps()[1].label, u("Переход на уровень ниже: A"));
    // The list the run began with is named so, not after the marks.
    QCOMPARE(f.session.history.steps()[0].label, u("Список при запуске"));
    f.commands.ReturnToStep(0);
    CHECK_SHOWN(f, top);
    QCOMPARE(f.session.history.steps().size(), size_t(4));
    QCOMPARE(f.session.history.steps()[3].label,
             u("Возврат к шагу ") + f.session.history.steps()[0].time.toString(u("HH:mm:ss")));
    f.commands.undo();
    CHECK_SHOWN(f, deleted);
    f.commands.undo();
    CHECK_SHOWN(f, a);

    // The step's list, as a list file would hold it.
    QString unmarked;
    QString marked;
    QVERIFY(f.session.history.codeSetsOf(1, unmarked, marked));
    QCOMPARE(codeSetCodes(marked), a.marked);
    QCOMPARE(codeSetCodes(unmarked).size() + a.marked.size(), a.cells.size());
}

void TestHistory::nothingRecordedWhenUndoIsOff()
{
    SessionFixture f(OKVED, smallOkved());
    openHistory(f, f.dir.filePath(u("history")));
    f.session.setUndoEnabled(false);
    twentyCommands(f, [] {});
    f.commands.RecordListStep(u("exit"));
    QVERIFY(f.session.history.steps().empty());
    QVERIFY(!f.session.list.undoAvailable());
    QVERIFY(!f.session.list.redoAvailable());
}

void TestHistory::survivesRestart_data()
{
    QTest::addColumn<bool>("listKept");
    // The next run starts with the list at exit (saved), or with the top level (an exit with No).
    QTest::newRow("exit with Yes") << true;
    QTest::newRow("exit with No") << false;
}

void TestHistory::survivesRestart()
{
    QFETCH(bool, listKept);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u("history"));
    std::vector<Shown> states;
    {
        SessionFixture f(OKVED, smallOkved());
        openHistory(f, folder);
        states.push_back(shown(f));
        QVERIFY(f.go(u("A")));
        f.moves.GoDown();
        toggle(f, "A 02"); // marks set by hand belong to the step the next change records
        states.push_back(shown(f));
        f.commands.DeleteMarkedCodes();
        states.push_back(shown(f));
        f.moves.goTop();
        states.push_back(shown(f));
        QVERIFY(f.go(u("B")));
        f.moves.GoDown();
        states.push_back(shown(f));
        f.commands.RecordListStep(u("Список при выходе"));
        f.session.history.close();
    }
    SessionFixture f(OKVED, smallOkved());
    if (listKept) {
        QVERIFY(f.go(u("B")));
        f.moves.GoDown();
        f.session.list.dropStateBefore();
    }
    openHistory(f, folder);
    QVERIFY(f.session.list.undoAvailable());
    QCOMPARE(f.session.history.steps().size(), states.size());
    if (!listKept) {
        // The list the run started with is a step too: undo first goes to the list at exit.
        f.commands.undo();
        CHECK_SHOWN(f, states.back());
    }
    for (size_t i = states.size() - 1; i-- > 0;) {
        f.commands.undo();
        CHECK_SHOWN(f, states[i]);
        CHECK_MARKS(f);
    }
    QVERIFY(!f.session.list.undoAvailable());
}

void TestHistory::boundsDropTheOldest_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("kept");
    QTest::newRow("by steps") << 4 << qint64(50) * 1024 * 1024 << 4;
    // Every step file is some dozens of bytes: two of them pass 1 byte, one stays.
    QTest::newRow("by size") << 100 << qint64(1) << 1;
}

void TestHistory::boundsDropTheOldest()
{
    QFETCH(int, steps);
    QFETCH(qint64, bytes);
    QFETCH(int, kept);
    SessionFixture f(OKVED, smallOkved());
    const QString folder = f.dir.filePath(u("history"));
    openHistory(f, folder, HistoryBounds{steps, bytes});
    const QStringList tops = codes({"A", "B"});
    std::vector<Shown> states;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(f.go(tops[i % 2]));
        f.moves.GoDown();
        states.push_back(shown(f));
        f.session.history.flush(); // the sizes are known once the files are written
        f.moves.goTop();
        states.push_back(shown(f));
        f.session.history.flush();
    }
    f.commands.RecordListStep(QString());
    f.session.history.flush();
    QCOMPARE(static_cast<int>(f.session.history.steps().size()), kept);
    QCOMPARE(stepFiles(folder), kept);
    // The newest stay, and undo walks them down to the oldest kept.
    for (int i = 1; i < kept; ++i) {
        f.commands.undo();
        CHECK_SHOWN(f, states[states.size() - 1 - static_cast<size_t>(i)]);
    }
    QVERIFY(!f.session.list.undoAvailable());
}

// A run killed while it writes steps leaves a history whose every step reads whole.
void TestHistory::killDuringWritesLeavesHistoryWhole()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u("history"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SessionFixture f(OKVED, smallOkved());
            f.session.history.open(folder, HistoryBounds{6, qint64(50) * 1024 * 1024});
            for (;;) {
                f.go(u("A"));
                f.moves.GoDown();
                f.moves.goTop();
            }
        }
        QTest::qWait(150 + attempt * 70);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        // Opened with the bound the killed run kept: a step whose file was written just before
        // the kill, ahead of the index, comes back, and the bound still holds.
        ListHistory history;
        history.open(folder, HistoryBounds{6, qint64(50) * 1024 * 1024});
        QVERIFY(!history.steps().empty());
        QVERIFY(history.steps().size() <= 6);
        for (int i = 0; i < static_cast<int>(history.steps().size()); ++i) {
            QString unmarked;
            QString marked;
            QVERIFY2(history.codeSetsOf(i, unmarked, marked), qPrintable(QString::number(i)));
            QVERIFY(!unmarked.isEmpty());
        }
        // Files no step names (a write cut short) are gone.
        QCOMPARE(stepFiles(folder), static_cast<int>(history.steps().size()));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
                 history.steps().size() + 1);
        history.close();
    }
}

void TestHistory::damagedStepIsRefused()
{
    SessionFixture f(OKVED, smallOkved());
    const QString folder = f.dir.filePath(u("history"));
    openHistory(f, folder);
    for (int i = 0; i < ListHistory::kMemorySteps + 2; ++i) {
        QVERIFY(f.go(u("A")));
        f.moves.GoDown();
        f.moves.goTop();
    }
    f.session.history.flush();
    // The oldest step lives on disk alone; alter a byte in its middle.
    QFile file(folder + QLatin1Char('/') + QString::number(f.session.history.steps()[0].id) +
               u(".step"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
    QVERIFY(file.seek(0));
    file.write(bytes);
    file.close();

    QString unmarked;
    QString marked;
    QVERIFY(!f.session.history.codeSetsOf(0, unmarked, marked));
    const Shown before = shown(f);
    f.commands.ReturnToStep(0);
    CHECK_SHOWN(f, before);
    QCOMPARE(f.host.prompts.log, QStringList{u("error: Этот шаг истории прочитать не удалось")});
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
