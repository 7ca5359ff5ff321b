// "Формировать отчет" of the main window without its windows: the capture of the working list,
// the order of the steps, undo left as it was, and the failure message.

#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/config/errorlog.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "report/reportstart.h"
#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <new>

using namespace ravk;
using namespace ravk::test;

// Each slot calls startReport with two callbacks that stand for the main window's steps: one to
// leave the report view, then one to show the window. The recorded steps show the order and the
// list's sets at each step.
class TestReportStart : public QObject
{
    Q_OBJECT

  private slots:
    void capturesTheListFirst_data();
    void capturesTheListFirst();
    void undoStaysAsItWas();
    void failureEndsTheSteps_data();
    void failureEndsTheSteps();
};

void TestReportStart::capturesTheListFirst_data()
{
    // When true, the session's ReportAllCodes option is set, and startReport must leave the list's
    // sets untouched.
    QTest::addColumn<bool>("allCodes");
    QTest::newRow("codes chosen in the window") << false;
    QTest::newRow("every code of the list") << true;
}

// The sets describe the list and its marks as they stand when the window opens; with the
// option to report every code they are left alone.
void TestReportStart::capturesTheListFirst()
{
    QFETCH(bool, allCodes);
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    f.session.ReportAllCodes = allCodes;
    // The sets are given a value that does not match the list's codes A, B and C. Expecting
    // "('A','C')|('B')" then proves the sets were rebuilt from the list with B marked.
    list.setCodeSets(QStringLiteral("('X')"), QString());
    list.toggleMark(list.findCode(u("B")));
    // The sets are saved before the call, so the all-codes case can check that they come through
    // unchanged.
    const QString unmarkedBefore = list.unmarkedSet();
    const QString markedBefore = list.markedSet();

    QStringList steps;
    const bool ok = startReport(
        f.session, f.host.prompts, [&] { steps << QStringLiteral("leave"); },
        [&] {
            // This records the sets as the show step sees them. That is after any capture, since
            // capture must happen before this step.
            steps << QStringLiteral("show ") + list.unmarkedSet() + QLatin1Char('|') +
                         list.markedSet();
        });
    QVERIFY(ok);
    // A report that succeeds puts nothing in front of the user.
    QCOMPARE(f.host.prompts.log, QStringList());
    if (allCodes) {
        QCOMPARE(steps,
                 (QStringList{QStringLiteral("leave"), QStringLiteral("show ") + unmarkedBefore +
                                                           QLatin1Char('|') + markedBefore}));
    } else {
        QCOMPARE(steps, (QStringList{QStringLiteral("leave"), u("show ('A','C')|('B')")}));
    }
}

// A report changes no list: undo offers what it offered before, with the same sets.
void TestReportStart::undoStaysAsItWas()
{
    SessionFixture f(OKVED, smallOkved());
    WorkingList& list = f.session.list;
    // Both undo states are tried, so a report can neither switch undo on nor switch it off.
    for (bool available : {false, true}) {
        list.setUndoAvailable(available);
        // The undo copies differ from the list's own sets. Changing the undo copies to match the
        // list would be caught.
        list.setUndoCopies(QStringLiteral("('A 01')"), QStringLiteral("('A 02')"));
        QVERIFY(startReport(
            f.session, f.host.prompts, [] {}, [] {}));
        QCOMPARE(list.undoAvailable(), available);
        QCOMPARE(list.undoUnmarkedSet(), QStringLiteral("('A 01')"));
        QCOMPARE(list.undoMarkedSet(), QStringLiteral("('A 02')"));
        // The list is captured as "('A','B','C')" while the undo copies keep their own values.
        QCOMPARE(list.unmarkedSet(), u("('A','B','C')"));
    }
}

void TestReportStart::failureEndsTheSteps_data()
{
    // "kind" chooses what fail throws: 0 throws a DatabaseError, 1 throws std::bad_alloc, and 2
    // throws an int.
    QTest::addColumn<bool>("inLeave");
    QTest::addColumn<int>("kind");
    QTest::newRow("leaving the report view, program error") << true << 0;
    QTest::newRow("showing the window, out of memory") << false << 1;
    QTest::newRow("showing the window, anything else") << false << 2;
}

void TestReportStart::failureEndsTheSteps()
{
    QFETCH(bool, inLeave);
    QFETCH(int, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString oldCwd = QDir::currentPath();
    // The error log is read from the current folder, so each row runs in its own temporary folder.
    // The guard puts the old folder back even when a check fails.
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(oldCwd); });

    SessionFixture f(OKVED, smallOkved());
    const auto fail = [kind] {
        if (kind == 0)
            throw DatabaseError(QStringLiteral("engine refused"));
        if (kind == 1)
            throw std::bad_alloc();
        throw 42;
    };
    QStringList steps;
    const bool ok = startReport(
        f.session, f.host.prompts,
        [&] {
            steps << QStringLiteral("leave");
            if (inLeave)
                fail();
        },
        [&] {
            steps << QStringLiteral("show");
            fail();
        });
    QVERIFY(!ok);
    // A failure while leaving ends the run before the show step.
    QCOMPARE(steps, inLeave ? QStringList{QStringLiteral("leave")}
                            : (QStringList{QStringLiteral("leave"), QStringLiteral("show")}));
    // Every kind of failure gives the same single message.
    QCOMPARE(f.host.prompts.log, QStringList{u("error: Невозможно сформировать отчет")});
    QFile log(dir.filePath(errorLogName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Only the DatabaseError case carries text of its own, so that is the only case whose text is
    // looked for in the log.
    QVERIFY2(text.contains(QStringLiteral("Report: ")), qPrintable(text));
    if (kind == 0)
        QVERIFY(text.contains(QStringLiteral("engine refused")));
}

// There is no GUI application, since startReport is driven here without windows.
QTEST_GUILESS_MAIN(TestReportStart)
#include "tst_reportstart.moc"
