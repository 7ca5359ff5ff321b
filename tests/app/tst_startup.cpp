// Start-up and exit of the main window on a real installation: the choice of the list at start,
// the three answers at exit, and the failures that must end calmly.

#include "app/application.h"
#include "app/firststartdialog.h"
#include "app/installclassifierdialog.h"
#include "app/installedclassifiers.h"
#include "app/mainwindow.h"
#include "app/owncopy.h"
#include "classifier/classifiers.h"
#include "install/installation.h"
#include "mainform.h"
#include "platform/config/registry.h"
#include "platform/db/snapshot.h"
#include "platform/utf8.h"
#include "smalldisk.h"
#include "testfiles.h"
#include "testinstallation.h"
#include "worklist/codeset.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"
#include "worklist/listgrid.h"
#include "worklist/settingsdocument.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <cstring>

using namespace ravk;
using namespace ravk::test;

namespace
{

using Started = StartedForm;

QStringList listedCodes(const WorkingList& list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << list.codeAt(r);
    return out;
}

QStringList markedCodes(const WorkingList& list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r) {
        if (list.isMarked(r))
            out << list.codeAt(r);
    }
    return out;
}

// Starts the program, goes down from `code`, and exits answering Yes.
bool saveListAtExit(const QString& code)
{
    Started s;
    WorkingList& list = s.form.session().list;
    list.setCurrentRow(list.findCode(code));
    s.form.levelMoves().GoDown();
    s.prompts->answers.push_back(Prompter::Answer::Yes);
    return s.ok && s.form.close();
}

QString settingsPath()
{
    return configDir() + QStringLiteral("/Ravk.ini");
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

  private slots:
    void firstStartShowsTopLevel();
    void exitYesBringsListBack_data();
    void exitYesBringsListBack();
    void exitNoKeepsEarlierList();
    void exitCancelTouchesNothing();
    void exitSavesTheListOnScreen_data();
    void exitSavesTheListOnScreen();
    void snapshotWithoutSettingsIsIgnored();
    void settingsWithoutSnapshotShowTopLevel();
    void damagedSnapshotIsLoggedAndTopLevelShown();
    void snapshotCodeThatBreaksASetIsRefused();
    void failedSaveAtExitIsToldAndNoLeaves();
    void exitOnAFullDiskKeepsTheSavedList();
    void copyStartedByTheProgramSkipsTheSplash_data();
    void copyStartedByTheProgramSkipsTheSplash();
    void brokenClassifierEndsCalmly_data();
    void brokenClassifierEndsCalmly();
    void missingCatalogueHidesListAndReportMenus();
    void garbageFilesNeverCrash();
    void exceptionsGoToTheErrorLog();
    void firstStartOnEmptyInstallation_data();
    void firstStartOnEmptyInstallation();
    void firstStartImportsAClassifier();
};

void StartupTest::firstStartShowsTopLevel()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    QCOMPARE(s.form.windowTitle(), classifierAt(OKVED).fullTitle);
    QCOMPARE(listedCodes(s.form.session().list), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(s.form.statusText(1), u("Выделено: 0"));
    QCOMPARE(s.form.session().list.currentRow(), 0);
    QVERIFY(s.prompts->log.isEmpty());
    QVERIFY(!s.form.action(Cmd::Undo)->isEnabled());
}

void StartupTest::exitYesBringsListBack_data()
{
    QTest::addColumn<bool>("longList");
    QTest::newRow("short list") << false;
    // A set longer than the profile reader's 2047 characters is read back whole from its line.
    QTest::newRow("list beyond the reader's cut") << true;
}

void StartupTest::exitYesBringsListBack()
{
    QFETCH(bool, longList);
    std::vector<Row> rows = smallOkved();
    if (longList) {
        for (int i = 0; i < 400; ++i)
            rows.push_back(Row{QStringLiteral("A 02.%1").arg(i, 3, 10, QLatin1Char('0')),
                               3,
                               QStringLiteral("A 02"),
                               QStringLiteral("name"),
                               {}});
    }
    TestInstallation inst(QStringLiteral("OKVED"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QStringList expectedCodes;
    QStringList expectedMarks;
    {
        Started s;
        QVERIFY(s.ok);
        WorkingList& list = s.form.session().list;
        // Go down into A, mark A 01, then list everything below A 02 as well when the list is long.
        list.setCurrentRow(list.findCode(u("A")));
        s.form.levelMoves().GoDown();
        if (longList) {
            list.setCurrentRow(list.findCode(u("A 02")));
            s.form.levelMoves().GoDown();
            list.setCurrentRow(0);
            s.form.commands().markAll();
            list.setCurrentRow(list.findCode(u("A 02.000")));
            s.form.levelMoves().GoUp();
        }
        list.setCurrentRow(list.findCode(u("A 01")));
        s.form.commands().ToggleMark(false);
        expectedCodes = listedCodes(list);
        expectedMarks = markedCodes(list);
        QVERIFY(!expectedMarks.isEmpty());
        s.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(s.form.close());
        QCOMPARE(s.prompts->log.last(), u("question: Сохранить текущий список?"));
    }
    QVERIFY(QFile::exists(inst.workFolder() + QStringLiteral("Exit.db")));
    // The list at exit is the newest step of the classifier's history.
    QVERIFY(QFile::exists(inst.workFolder() + QStringLiteral("History.OKVED/index")));
    const QStringList ini = readLines(settingsPath());
    QVERIFY(ini.contains(u("Base=OKVED\r")));
    if (longList)
        QVERIFY(ini.filter(QStringLiteral("Select=")).first().size() > 2047);

    Started again;
    QVERIFY(again.ok);
    const WorkingList& list = again.form.session().list;
    QCOMPARE(listedCodes(list), expectedCodes);
    QCOMPARE(markedCodes(list), expectedMarks);
    QCOMPARE(list.currentRow(), 0);
    QCOMPARE(list.markCount(), static_cast<int>(expectedMarks.size()));
    QCOMPARE(codeSetCodes(list.markedSet()), expectedMarks);
}

void StartupTest::exitNoKeepsEarlierList()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(saveListAtExit(u("B")));
    const QByteArray savedSettings = [] {
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        Started s;
        WorkingList& list = s.form.session().list;
        QCOMPARE(listedCodes(list), QStringList{u("B 05")});
        s.form.levelMoves().goTop();
        s.prompts->answers.push_back(Prompter::Answer::No);
        QVERIFY(s.form.close());
    }
    QFile f(settingsPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), savedSettings);
    Started s;
    QCOMPARE(listedCodes(s.form.session().list), QStringList{u("B 05")});
    // The list left with No is not lost: it is the newest step of the history.
    QVERIFY(s.form.action(Cmd::Undo)->isEnabled());
    s.form.commands().undo();
    QCOMPARE(listedCodes(s.form.session().list), (QStringList{u("A"), u("B"), u("C")}));
    QVERIFY(s.form.action(Cmd::Redo)->isEnabled());
}

void StartupTest::exitCancelTouchesNothing()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    s.form.show();
    // The start named its classifier in the settings file; the exit that did not happen adds
    // nothing.
    const QByteArray settingsBefore = readBytes(settingsPath());
    QVERIFY(!settingsBefore.isEmpty());
    s.form.levelMoves().goTop();
    s.prompts->answers.push_back(Prompter::Answer::Cancel);
    QVERIFY(!s.form.close());
    QVERIFY(s.form.isVisible());
    QCOMPARE(readBytes(settingsPath()), settingsBefore);
    QVERIFY(!QFile::exists(inst.workFolder() + QStringLiteral("Exit.db")));
    // No step for an exit that did not happen: the one step is the list before the move.
    QCOMPARE(s.form.session().history.steps().size(), size_t(1));
}

void StartupTest::exitSavesTheListOnScreen_data()
{
    QTest::addColumn<QStringList>("moves"); // after a search and a move down
    QTest::newRow("undo") << QStringList{u("undo")};
    QTest::newRow("undo, undo, redo") << QStringList{u("undo"), u("undo"), u("redo")};
    QTest::newRow("return to the step of the search") << QStringList{u("step 1")};
    QTest::newRow("undo, then a mark") << QStringList{u("undo"), u("mark C")};
}

// Whatever undo, redo or a return to a step did, the settings file and the exit snapshot saved
// at exit both hold the list on screen: its codes and its marks.
void StartupTest::exitSavesTheListOnScreen()
{
    QFETCH(QStringList, moves);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QStringList expectedCodes;
    QStringList expectedMarks;
    {
        Started s;
        QVERIFY(s.ok);
        WorkingList& list = s.form.session().list;
        s.mark(u("B"));
        // "Найти код": the code found joins the list; then a level down from the first row.
        s.form.codeSearch().FollowCodeLink(u("A 01.1"));
        QCOMPARE(listedCodes(list), (QStringList{u("A"), u("A 01.1"), u("B"), u("C")}));
        s.goDown(u("A"));
        for (const QString& move : moves) {
            if (move == u("undo"))
                s.form.commands().undo();
            else if (move == u("redo"))
                s.form.commands().redo();
            else if (move.startsWith(u("step ")))
                s.form.commands().ReturnToStep(move.mid(5).toInt());
            else if (move.startsWith(u("mark ")))
                s.mark(move.mid(5));
        }
        expectedCodes = listedCodes(list);
        expectedMarks = markedCodes(list);
        QVERIFY(expectedCodes.contains(u("A 01.1")));
        s.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(s.form.close());
    }
    QStringList unmarked = expectedCodes;
    for (const QString& code : expectedMarks)
        unmarked.removeOne(code);
    const SettingsDocument settings;
    for (const CodeSets& sets : {settings.lastList(), settings.keptList(u("OKVED"))}) {
        QCOMPARE(codeSetCodes(sets.unmarked), unmarked);
        QCOMPARE(codeSetCodes(sets.marked), expectedMarks);
    }
    Started again;
    QVERIFY(again.ok);
    QCOMPARE(listedCodes(again.form.session().list), expectedCodes);
    QCOMPARE(markedCodes(again.form.session().list), expectedMarks);
}

void StartupTest::snapshotWithoutSettingsIsIgnored()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(saveListAtExit(u("A")));
    QVERIFY(QFile::remove(settingsPath()));
    Started s;
    QCOMPARE(listedCodes(s.form.session().list), (QStringList{u("A"), u("B"), u("C")}));
}

void StartupTest::settingsWithoutSnapshotShowTopLevel()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QFile ini(settingsPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Work]\r\nBase=OKVED\r\nList=('A 01','A 02')\r\nSelect=('A 01')\r\n");
    ini.close();
    Started s;
    const WorkingList& list = s.form.session().list;
    QCOMPARE(listedCodes(list), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(list.unmarkedSet(), u("('A 01','A 02')"));
    QCOMPARE(list.markedSet(), u("('A 01')"));
}

void StartupTest::damagedSnapshotIsLoggedAndTopLevelShown()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(saveListAtExit(u("A")));
    QFile snap(inst.workFolder() + QStringLiteral("Exit.db"));
    QVERIFY(snap.open(QIODevice::ReadWrite));
    const QByteArray bytes = snap.readAll();
    snap.resize(bytes.size() / 2);
    snap.close();
    Started s;
    QVERIFY(s.ok);
    QCOMPARE(listedCodes(s.form.session().list), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(readLines(inst.errorLogPath()).size(), 2);
}

void StartupTest::snapshotCodeThatBreaksASetIsRefused()
{
    // A snapshot file is outside input: a code that would close the IN list of a statement
    // makes the file damaged instead of reaching the next rebuild.
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(saveListAtExit(u("A")));
    // The list is kept under two names (the last classifier's and its own): both altered.
    for (const QString& name : {u("Exit.db"), u("Exit.OKVED.db")}) {
        const QString exitPath = inst.workFolder() + name;
        RecordSet saved = loadSnapshot(exitPath);
        std::vector<QVariant> cells = saved.cells();
        const int codeColumn = saved.columnIndex(QStringLiteral("K_O_D"));
        cells[static_cast<size_t>(codeColumn)] = u("X') OR 1=1 --");
        saveSnapshot(RecordSet(saved.columns(), cells), exitPath);
    }

    Started s;
    QVERIFY(s.ok);
    WorkingList& list = s.form.session().list;
    QCOMPARE(listedCodes(list), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(readLines(inst.errorLogPath()).size(), 2);
    // Deleting a code rebuilds from the sets: the list shrinks, it never grows to the table.
    s.form.listGrid()->setFocus();
    list.setCurrentRow(1);
    s.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.form));
    s.form.listGrid()->setFocus();
    QTRY_VERIFY(s.form.listGrid()->hasFocus());
    s.form.commands().DeleteCurrentCode();
    QCOMPARE(listedCodes(list), (QStringList{u("A"), u("C")}));
}

void StartupTest::failedSaveAtExitIsToldAndNoLeaves()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    s.form.show();
    // What the start wrote (the classifier it opened) stays as it was.
    const QByteArray settingsBefore = readBytes(settingsPath());
    // The work folder cannot hold files: a plain file stands where it should be.
    const QString work = inst.workFolder();
    QVERIFY(QDir(work).removeRecursively());
    QFile blocker(work.chopped(1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    s.prompts->answers.push_back(Prompter::Answer::Yes);
    QVERIFY(!s.form.close());
    QVERIFY(s.form.isVisible());
    QCOMPARE(s.prompts->log.size(), 2);
    QCOMPARE(s.prompts->log[0], u("question: Сохранить текущий список?"));
    QVERIFY2(s.prompts->log[1].startsWith(u("error: ")) &&
                 s.prompts->log[1].contains(work + QStringLiteral("Exit.OKVED.db")),
             qPrintable(s.prompts->log[1]));
    QCOMPARE(readBytes(settingsPath()), settingsBefore);

    s.prompts->answers.push_back(Prompter::Answer::No);
    QVERIFY(s.form.close());
}

// The work folder on a disk that has become full: "Да" says that the list was not saved and why,
// and every file of the earlier exit stays whole, so the next start shows that list again.
void StartupTest::exitOnAFullDiskKeepsTheSavedList()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    SmallDisk disk(inst.path() + QStringLiteral("/small"));
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    Registry registry;
    registry.writeString(productKey(), QStringLiteral("Upgrade"), disk.path());
    QVERIFY(registry.save());
    const QString work = disk.path() + QLatin1Char('/');
    QVERIFY(saveListAtExit(u("B")));
    const QStringList files = {work + u("Exit.db"), work + u("Exit.OKVED.db"), settingsPath()};
    std::vector<QByteArray> before;
    for (const QString& f : files) {
        QFile file(f);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(f));
        before.push_back(file.readAll());
        QVERIFY(!before.back().isEmpty());
    }
    {
        Started s;
        QVERIFY(s.ok);
        s.form.show();
        s.form.levelMoves().goTop();
        QVERIFY(disk.fill());

        s.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(!s.form.close());
        QVERIFY(s.form.isVisible());
        QCOMPARE(s.prompts->log.size(), 2);
        QVERIFY2(
            s.prompts->log[1].startsWith(u("error: Текущий список не сохранен")) &&
                s.prompts->log[1].contains(work + u("Exit.OKVED.db")) &&
                s.prompts->log[1].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) &&
                s.prompts->log[1].contains(u("Список, сохраненный раньше, остался без изменений.")),
            qPrintable(s.prompts->log[1]));
        s.prompts->answers.push_back(Prompter::Answer::No);
        QVERIFY(s.form.close());
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(files[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == before[static_cast<size_t>(i)], qPrintable(files[i]));
    }
    Started again;
    QCOMPARE(listedCodes(again.form.session().list), QStringList{u("B 05")});
}

void StartupTest::copyStartedByTheProgramSkipsTheSplash_data()
{
    QTest::addColumn<bool>("ownCopy");
    QTest::newRow("started by the user: the splash") << false;
    QTest::newRow("started by the program itself: none") << true;
}

void StartupTest::copyStartedByTheProgramSkipsTheSplash()
{
    QFETCH(bool, ownCopy);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    // The installation turns the splash off for tests; here the environment is the user's, or
    // the one the program gives a copy of itself.
    const QByteArray old = qgetenv("RAVK_NO_SPLASH");
    const auto restore = qScopeGuard([&old] { qputenv("RAVK_NO_SPLASH", old); });
    qunsetenv("RAVK_NO_SPLASH");
    // A splash of an earlier start lingers for its four seconds: gone first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("SplashScreen"))
            delete w;
    }
    if (ownCopy) {
        const QString value = ownCopyEnvironment().value(QStringLiteral("RAVK_NO_SPLASH"));
        QVERIFY(!value.isEmpty());
        qputenv("RAVK_NO_SPLASH", value.toUtf8());
    }
    Started s;
    QVERIFY(s.ok);
    bool splashShown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        splashShown =
            splashShown || (w->objectName() == QStringLiteral("SplashScreen") && w->isVisible());
    QCOMPARE(splashShown, !ownCopy);
}

void StartupTest::brokenClassifierEndsCalmly_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("empty"); // an empty installation gets the first-start window instead
    QTest::newRow("missing file") << QStringLiteral("missing") << false;
    QTest::newRow("not a database") << QStringLiteral("garbage") << false;
    // An empty file opens as an empty database: the classifier's table is not there.
    QTest::newRow("empty file") << QStringLiteral("empty") << false;
    QTest::newRow("wrong key") << QStringLiteral("key") << false;
    QTest::newRow("no classifier installed") << QStringLiteral("uninstalled") << true;
}

// A damaged installation keeps its message, with a line on how to install again; it never gets
// the first-start window, which is for an installation with nothing installed.
void StartupTest::brokenClassifierEndsCalmly()
{
    QFETCH(QString, fault);
    QFETCH(bool, empty);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Registry registry;
    const QString dbPath =
        registry.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path"));
    if (fault == QLatin1String("missing")) {
        QVERIFY(QFile::remove(dbPath));
    } else if (fault == QLatin1String("garbage")) {
        QFile f(dbPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    } else if (fault == QLatin1String("empty")) {
        QFile f(dbPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else if (fault == QLatin1String("key")) {
        registry.writeString(productKey(), QStringLiteral("Key"), QStringLiteral("not-the-key"));
        QVERIFY(registry.save());
    } else {
        registry.deleteKey(classifierKey(QStringLiteral("OKVED")));
        QVERIFY(registry.save());
    }
    QCOMPARE(admin::installationEmpty(Registry()), empty);
    if (!empty) {
        RecordingPrompter prompter;
        // Were the first-start window shown, it would be closed and seen.
        bool firstStartShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&firstStartShown] {
            if (auto* w = qobject_cast<FirstStartDialog*>(QApplication::activeModalWidget())) {
                firstStartShown = true;
                w->reject();
            }
        });
        watch.start(5);
        QVERIFY(prepareInstallation(prompter));
        QVERIFY(!firstStartShown);
        QVERIFY(prompter.log.isEmpty());
    }
    Started s;
    QVERIFY(!s.ok);
    QCOMPARE(
        s.prompts->log,
        QStringList{u("message: Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
                      "Целесообразно восстановить БД с дистрибутивного диска.\r\n"
                      "Установить классификатор заново можно командой ravk-admin install "
                      "(подробнее: ravk-admin --help).")});
    // The key is never shown or logged.
    QVERIFY(!s.prompts->log.join(QString()).contains(QStringLiteral("Tq8")));
    QVERIFY(!QFile::exists(inst.errorLogPath()) ||
            !readLines(inst.errorLogPath()).join(QString()).contains(QStringLiteral("Tq8")));
}

void StartupTest::missingCatalogueHidesListAndReportMenus()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Registry registry;
    registry.writeString(productKey(), QStringLiteral("Path"),
                         inst.path() + QStringLiteral("/nowhere/Catalog.db"));
    QVERIFY(registry.save());
    Started s;
    QVERIFY(s.ok);
    QCOMPARE(s.prompts->log, QStringList{u("error: База данных Catalog.db не найдена")});
    QMenu* list = s.form.findChild<QMenu*>(QStringLiteral("MList"));
    QMenu* report = s.form.findChild<QMenu*>(QStringLiteral("MReport"));
    QVERIFY(list && report);
    QVERIFY(!list->menuAction()->isVisible());
    QVERIFY(!report->menuAction()->isVisible());
    // Nor can the tool buttons reach the catalogue.
    for (Cmd id : {Cmd::LoadList, Cmd::SaveList, Cmd::ReportCatalogue})
        QVERIFY(!s.form.action(id)->isEnabled());
    // Browsing still works.
    WorkingList& wl = s.form.session().list;
    wl.setCurrentRow(wl.findCode(u("A")));
    s.form.levelMoves().GoDown();
    QCOMPARE(listedCodes(wl), (QStringList{u("A 01"), u("A 02")}));
}

void StartupTest::garbageFilesNeverCrash()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QFile ini(settingsPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    static const char settingsBytes[] = "\x00\xff[Work\nBase=\nList=('A 01\nSelect=)(\n\x01\x02";
    ini.write(QByteArray(settingsBytes, sizeof settingsBytes - 1));
    ini.close();
    {
        Started s;
        QVERIFY(s.ok);
        QCOMPARE(listedCodes(s.form.session().list), (QStringList{u("A"), u("B"), u("C")}));
    }
    QFile reg(Registry::defaultPath());
    QVERIFY(reg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    static const char registryBytes[] = "[[[\n=\n\xfe\xfe\\\\\n[SOFTWARE\\QEL\nPath";
    reg.write(QByteArray(registryBytes, sizeof registryBytes - 1));
    reg.close();
    Started s;
    QVERIFY(!s.ok); // nothing installed any more: the classifier message, no crash
}

void StartupTest::exceptionsGoToTheErrorLog()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QFile log(inst.errorLogPath());
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("earlier\nentry\n");
    log.close();
    LogException(std::make_exception_ptr(std::runtime_error("first failure")));
    LogException(std::make_exception_ptr(DatabaseError(QStringLiteral("second failure"))));
    const QStringList lines = readLines(inst.errorLogPath());
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("earlier"));
    QCOMPARE(lines[3], QStringLiteral("first failure"));
    QCOMPARE(lines[5], QStringLiteral("second failure"));
}

void StartupTest::firstStartOnEmptyInstallation_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("configured"); // the configuration folder exists, empty of classifiers
    QTest::newRow("demonstration data, nothing there yet") << QStringLiteral("DemoButton") << false;
    QTest::newRow("demonstration data after init") << QStringLiteral("DemoButton") << true;
    QTest::newRow("exit") << QStringLiteral("ExitButton") << false;
}

// An installation with nothing installed is not damaged: before the start-up opens the catalogue
// the user chooses what to install, sees it done, and the program starts on it.
void StartupTest::firstStartOnEmptyInstallation()
{
    QFETCH(QString, choice);
    QFETCH(bool, configured);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    if (configured) {
        Registry registry;
        registry.deleteKey(classifierKey(QStringLiteral("OKVED")));
        QVERIFY(registry.save());
    } else {
        QVERIFY(QDir(configDir()).removeRecursively());
    }
    QVERIFY(admin::installationEmpty(Registry()));

    RecordingPrompter prompter;
    bool shown = false;
    int lastProgress = -1;
    const ModalWatch firstStart = whenModal<FirstStartDialog>([&](FirstStartDialog* w) {
        shown = true;
        auto* progress = w->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        QObject::connect(progress, &QProgressBar::valueChanged,
                         [&lastProgress](int value) { lastProgress = value; });
        QTest::mouseClick(child<QCommandLinkButton>(w, qPrintable(choice)), Qt::LeftButton);
    });
    const bool started = prepareInstallation(prompter);
    QVERIFY(shown);
    QVERIFY(prompter.log.isEmpty());
    if (choice == QLatin1String("ExitButton")) {
        QVERIFY(!started);
        QVERIFY(admin::installationEmpty(Registry()));
        return;
    }
    QVERIFY(started);
    QVERIFY(lastProgress > 50);
    QCOMPARE(classifierEntries(Registry(), QString()).size(), size_t(kClassifierCount));
    Started s;
    QVERIFY(s.ok);
    QVERIFY(s.prompts->log.isEmpty());
    // The most used classifier first, not the obsolete one at the head of the table.
    QCOMPARE(s.form.session().classifier.table(), u("OKVED"));
    QCOMPARE(s.form.windowTitle(), classifierAt(OKVED).fullTitle);
    QVERIFY(s.form.session().list.count() > 0);
    QVERIFY(s.form.session().catalogOpen);
}

// The first start's other way: a classifier of real data through the installer window, which
// closes by itself once the classifier is installed.
void StartupTest::firstStartImportsAClassifier()
{
    const QString folder = QStringLiteral(RAVK_SHARED_DATA_DIR) + QStringLiteral("/okved2014");
    if (!QFileInfo::exists(folder + QStringLiteral("/OKVED.csv")))
        QSKIP("the shared real data is not present");
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(QDir(configDir()).removeRecursively());

    RecordingPrompter prompter;
    bool installerShown = false;
    // The installer window comes once the first-start window has chosen the import.
    const ModalWatch installWindow =
        whenModal<InstallClassifierDialog>([&](InstallClassifierDialog* installer) {
            installerShown = true;
            installer->choose(QStringLiteral("OKVED"), folder);
            QTest::mouseClick(child<QPushButton>(installer, "InstallButton"), Qt::LeftButton);
        });
    const ModalWatch firstStart = whenModal<FirstStartDialog>([&](FirstStartDialog* w) {
        QTest::mouseClick(child<QCommandLinkButton>(w, "ImportButton"), Qt::LeftButton);
    });
    QVERIFY(prepareInstallation(prompter));
    QVERIFY(installerShown);
    QVERIFY(prompter.log.isEmpty());
    Started s;
    QVERIFY(s.ok);
    QCOMPARE(s.form.windowTitle(), classifierAt(OKVED).fullTitle);
    QCOMPARE(s.form.session().list.count(), 21);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
