// The installer window opened from the running main window ("Выполнить → Установить
// классификатор..."): real data imported with its progress, a faulty folder refused with every
// fault listed and nothing installed, the open classifier replaced with a restart, and a
// classifier that another running copy has open left alone.

#include "app/installclassifierdialog.h"
#include "app/installedclassifiers.h"
#include "app/mainwindow.h"
#include "classifier/classifiers.h"
#include "install/classifierlock.h"
#include "install/installation.h"
#include "mainform.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "testinstallation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

using namespace ravk;
using namespace ravk::test;

namespace
{

QString sharedFolder(const char* name)
{
    return QStringLiteral(RAVK_SHARED_DATA_DIR) + QLatin1Char('/') + QString::fromLatin1(name);
}

// Reads a whole file. A file that cannot be opened gives an empty array, so a missing file and an
// empty one compare equal in the before-and-after checks below.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the window showed when its work had ended.
struct Seen {
    bool shown = false;
    // Stays at -1 unless the callback reached the point where the progress bar is read, so a
    // dialog that never opened cannot pass as 0 or 100.
    int progress = -1;
    QString stage;
    QString installedLabel;
    QString encoding;
    QString encodingNote;
    QString edition;
    // One entry per top-level row of the problem list, with its first three columns joined by "|".
    QStringList problems; // "file|line|reason"
    // Clipboard text after "Copy" was clicked; left empty when the list had no rows.
    QString copied;
    // True when the dialog hid itself after its work, before the test could click "Close".
    bool closedItself = false;
};

// Opens the installer from the menu, picks `table` and `folder`, clicks "Установить", waits for
// the work to end and reads the window; then closes it unless it closed itself.
void installThroughWindow(StartedForm& s, const QString& table, const QString& folder, Seen& seen)
{
    // The watch is held in a local across the s.run call below, which opens the dialog. The
    // callback drives the dialog from inside its modal loop and fills `seen` before s.run returns.
    const ModalWatch installer =
        whenModal<InstallClassifierDialog>([&seen, table, folder](InstallClassifierDialog* w) {
            seen.shown = true;
            w->choose(table, folder);
            // Read after choose(), so these fields hold what the dialog filled in for the chosen
            // folder. In the real-data case they are "UTF-8" with the note "определена по файлам"
            // and the edition "okved2014".
            seen.encoding = child<QComboBox>(w, "EncodingBox")->currentText();
            seen.encodingNote = child<QLabel>(w, "EncodingNote")->text();
            seen.edition = child<QLineEdit>(w, "EditionEdit")->text();
            QTest::mouseClick(child<QPushButton>(w, "InstallButton"), Qt::LeftButton);
            // Responsive while it works: the event loop runs, and the window can be looked at.
            QTRY_VERIFY_WITH_TIMEOUT(!w->isWorking(), 120000);
            // One more round of events after the work ends, so that a close following it has taken
            // effect before visibility is read.
            QCoreApplication::processEvents();
            seen.closedItself = !w->isVisible();
            seen.progress = child<QProgressBar>(w, "ProgressBar")->value();
            seen.stage = child<QLabel>(w, "StageLabel")->text();
            seen.installedLabel = child<QLabel>(w, "InstalledLabel")->text();
            auto* list = child<QTreeWidget>(w, "ProblemList");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = list->topLevelItem(i);
                seen.problems << item->text(0) + u("|") + item->text(1) + u("|") + item->text(2);
            }
            if (list->topLevelItemCount() > 0) {
                // Cleared first so that text left on the clipboard by something else cannot pass
                // as the copied report.
                QApplication::clipboard()->clear();
                QTest::mouseClick(child<QPushButton>(w, "CopyButton"), Qt::LeftButton);
                seen.copied = QApplication::clipboard()->text();
            }
            // Clicked only while still visible. After replacing the open classifier the dialog has
            // closed itself, and there is no button left to click.
            if (w->isVisible())
                QTest::mouseClick(child<QPushButton>(w, "CloseButton"), Qt::LeftButton);
        });
    // Triggers the menu command. The dialog is modal, so the watch's callback runs and returns
    // before this call does.
    s.run(Cmd::InstallClassifier);
}

} // namespace

class InstallWindowTest : public QObject
{
    Q_OBJECT

  private slots:
    void browseChoosesTheFolderThroughTheDialog();
    void importsRealDataFromTheRunningWindow();
    void faultyFolderIsRefusedAndNothingChanges();
    void replacingTheOpenClassifierRestartsOnIt();
    void installingAnotherClassifierOffersTheSwitch_data();
    void installingAnotherClassifierOffersTheSwitch();
    void classifierOpenInAnotherCopyIsNotReplaced();
};

// "Обзор..." asks for a folder through the program's file dialog, opened in the typed folder when
// it is there; the chosen folder fills the field, a cancelled dialog leaves it.
void InstallWindowTest::browseChoosesTheFolderThroughTheDialog()
{
    // An installation holding only OKVED, built from the small test data.
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    // A real, empty folder. The second browse opens in it only because it exists.
    const QString csvFolder = inst.path() + QStringLiteral("/csv");
    QVERIFY(QDir().mkpath(csvFolder));
    RecordingPrompter prompts;
    InstallClassifierDialog w(prompts, QStringLiteral("OKVED"));
    auto* field = child<QLineEdit>(&w, "FolderEdit");
    auto* browse = child<QPushButton>(&w, "BrowseButton");

    // Each browse consumes the next queued reply. The first picks csvFolder; the second returns an
    // empty string, which counts as a cancel and leaves the field as it was.
    prompts.files = {csvFolder};
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(field->text(), QDir::toNativeSeparators(csvFolder));
    prompts.files = {QString()};
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(field->text(), QDir::toNativeSeparators(csvFolder));

    QCOMPARE(prompts.fileChoices.size(), size_t(2));
    const FileChoice& first = prompts.fileChoices[0];
    QCOMPARE(first.kind, FileChoice::Kind::Folder);
    QCOMPARE(first.name, u("FolderDialog"));
    QCOMPARE(first.title, u("Папка с файлами CSV классификатора"));
    // The field was empty at the first browse, so the dialog starts at the home folder. At the
    // second it held csvFolder, which exists, so the dialog starts there.
    QCOMPARE(first.folder, QDir::homePath());
    QCOMPARE(prompts.fileChoices[1].folder, csvFolder);
    // Browsing shows no message boxes at all.
    QVERIFY(prompts.log.isEmpty());
}

void InstallWindowTest::importsRealDataFromTheRunningWindow()
{
    const QString folder = sharedFolder("okved2014");
    if (!QFileInfo::exists(folder + QStringLiteral("/OKVED.csv")))
        QSKIP("the shared real data is not present");
    // Only OKPD is installed, with one code, so OKVED counts as "another classifier" than the open
    // one.
    TestInstallation inst(QStringLiteral("OKPD"), {{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}}});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QStringList restarted;
    {
        StartedForm s;
        QVERIFY(s.ok);
        // Stands in for the real restart. It records the arguments and reports success, so no new
        // process is launched.
        s.form.setRestarter([&restarted](const QStringList& arguments) {
            restarted = arguments;
            return true;
        });
        s.showActive();
        QCOMPARE(s.form.action(Cmd::InstallClassifier)->text(), u("Установить классификатор..."));
        // The only queued answer. It declines the switch question asked after installing.
        s.prompts->answers = {Prompter::Answer::No};
        Seen seen;
        installThroughWindow(s, QStringLiteral("OKVED"), folder, seen);
        QVERIFY(seen.shown);
        QCOMPARE(seen.encoding, u("UTF-8"));
        QCOMPARE(seen.encodingNote, u("определена по файлам"));
        QCOMPARE(seen.edition, u("okved2014"));
        QCOMPARE(seen.progress, 100);
        // 3043 is the number of codes in the shared okved2014 data.
        QCOMPARE(seen.stage,
                 u("Классификатор ОКВЭД установлен: кодов 3043, редакция «okved2014»."));
        QVERIFY2(seen.installedLabel.contains(u("Сейчас установлен: редакция «okved2014»")),
                 qPrintable(seen.installedLabel));
        QVERIFY(seen.problems.isEmpty());
        QVERIFY(!seen.closedItself);
        // Another classifier than the open one: the user is asked whether to go over to it; no
        // restart when the answer is No.
        QCOMPARE(
            s.prompts->log,
            QStringList{u("question: Классификатор «ОКВЭД» установлен. Перейти к нему сейчас?")});
        // Declining the switch leaves the run as it is: no restart, and the window stays visible.
        QVERIFY(restarted.isEmpty());
        QVERIFY(s.form.isVisible());
    }
    // Listed among the installed classifiers, and a run starts on it.
    QStringList listed;
    // Read from the default registry after the window is gone. The new OKVED is expected before
    // the OKPD that was there.
    for (const ClassifierEntry& e : classifierEntries(Registry(), QString()))
        listed << e.table;
    QCOMPARE(listed, (QStringList{u("OKVED"), u("OKPD")}));
    // A fresh window started on OKVED proves the installed database opens from the installation's
    // classifier folder with no prompt.
    MainWindow form;
    auto prompts = std::make_unique<RecordingPrompter>();
    RecordingPrompter* log = prompts.get();
    form.setPrompter(std::move(prompts));
    form.setStartClassifier(QStringLiteral("OKVED"));
    QVERIFY(form.FormCreate());
    QVERIFY(log->log.isEmpty());
    QCOMPARE(form.windowTitle(), classifierAt(OKVED).fullTitle);
    QCOMPARE(form.session().list.count(), 21);
    QCOMPARE(form.session().DatabasePath,
             admin::installationPaths().classifiersDir + QStringLiteral("/OKVED.db"));
}

void InstallWindowTest::faultyFolderIsRefusedAndNothingChanges()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    // Snapshots of the registry text and the installed database, compared byte for byte once the
    // refused install is over.
    const QString registryBefore = QString::fromUtf8(fileBytes(Registry::defaultPath()));
    const QString installedPath =
        Registry().readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path"));
    const QByteArray installedBytes = fileBytes(installedPath);

    const QString folder = inst.path() + QStringLiteral("/broken");
    QVERIFY(QDir().mkpath(folder));
    {
        QFile csv(folder + QStringLiteral("/OKVED.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\n"
                  "A,1,,x,,\r\nA,1,,again,,\r\nB 01,2,B,y,,\r\n");
    }
    StartedForm s;
    QVERIFY(s.ok);
    bool restarted = false;
    // The assignment yields true, so the lambda both marks the restart and reports success.
    s.form.setRestarter([&restarted](const QStringList&) { return restarted = true; });
    s.showActive();
    Seen seen;
    installThroughWindow(s, QStringLiteral("OKVED"), folder, seen);
    // Replacing the open classifier was asked first, saying what is there now.
    QCOMPARE(s.prompts->log,
             QStringList{u("question: Классификатор ОКВЭД уже установлен: редакция неизвестна, "
                           "файл %1.\nЗаменить его?\nПосле установки программа перезапустится "
                           "с новой редакцией.")
                             .arg(installedPath)});
    QCOMPARE(seen.problems,
             (QStringList{u("OKVED.csv|3|код «A» повторяется (впервые в строке 2)"),
                          u("OKVED.csv|4|родителя «B» кода «B 01» нет среди кодов")}));
    const QString file = folder + QStringLiteral("/OKVED.csv");
    // The copied report uses "path:line: reason" per problem, each ending in a newline, with the
    // full path rather than the file name shown in the list.
    QCOMPARE(seen.copied, file + u(":3: код «A» повторяется (впервые в строке 2)\n") + file +
                              u(":4: родителя «B» кода «B 01» нет среди кодов\n"));
    QCOMPARE(seen.progress, 0);
    QVERIFY2(seen.stage.startsWith(u("Классификатор ОКВЭД не установлен: ошибок 2.")),
             qPrintable(seen.stage));
    QVERIFY(!seen.closedItself);
    QVERIFY(!restarted);
    // The installation as it was.
    QCOMPARE(QString::fromUtf8(fileBytes(Registry::defaultPath())), registryBefore);
    QCOMPARE(fileBytes(installedPath), installedBytes);
    // Hidden files are listed too, so no leftover temporary file from the failed import can escape
    // the check.
    QCOMPARE(QDir(admin::installationPaths().classifiersDir)
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void InstallWindowTest::replacingTheOpenClassifierRestartsOnIt()
{
    const QString folder = sharedFolder("okved2001");
    if (!QFileInfo::exists(folder + QStringLiteral("/OKVED.csv")))
        QSKIP("the shared real data is not present");
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    QStringList restarted;
    s.form.setRestarter([&restarted](const QStringList& arguments) {
        restarted = arguments;
        return true;
    });
    s.showActive();
    // Yes to replacing the open OKVED, then No to saving the current list before the restart.
    s.prompts->answers = {Prompter::Answer::Yes, Prompter::Answer::No};
    Seen seen;
    installThroughWindow(s, QStringLiteral("OKVED"), folder, seen);
    // Replacing the open classifier ends with the dialog closing on its own, unlike installing a
    // different one.
    QVERIFY(seen.closedItself);
    QCOMPARE(seen.progress, 100);
    QCOMPARE(s.prompts->log.size(), 2);
    QVERIFY2(s.prompts->log[0].startsWith(u("question: Классификатор ОКВЭД уже установлен")),
             qPrintable(s.prompts->log[0]));
    QCOMPARE(s.prompts->log[1], u("question: Сохранить текущий список?"));
    // The program is restarted on the same table through the "--classifier" argument.
    QCOMPARE(restarted, (QStringList{u("--classifier"), u("OKVED")}));
    QVERIFY(!s.form.isVisible());
    // The installed record now names the edition taken from the okved2001 folder.
    const std::optional<admin::InstalledClassifier> now =
        admin::installedClassifier(QStringLiteral("OKVED"));
    QVERIFY(now);
    QCOMPARE(now->record.edition, u("okved2001"));
    QCOMPARE(now->path, admin::installationPaths().classifiersDir + QStringLiteral("/OKVED.db"));
}

void InstallWindowTest::installingAnotherClassifierOffersTheSwitch_data()
{
    QTest::addColumn<int>("answer");
    // Each row's answer goes to the switch question asked after the dialog is closed.
    QTest::newRow("Yes: the program starts again on it") << int(Prompter::Answer::Yes);
    QTest::newRow("No: the run stays") << int(Prompter::Answer::No);
}

// Once the installer window is closed after installing another classifier than the open one, the
// program asks whether to go over to it; Yes ends this run as "Выбрать классификатор..." does
// (the list may be saved first) and starts the program on the new classifier.
void InstallWindowTest::installingAnotherClassifierOffersTheSwitch()
{
    QFETCH(int, answer);
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    const QString folder = inst.path() + QStringLiteral("/okz");
    QVERIFY(QDir().mkpath(folder));
    {
        QFile csv(folder + QStringLiteral("/OKZ.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // Two codes in OKZ layout, where "11" is the child of "1". This is enough for an install
        // with no problems.
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,PRIM\r\n1,1,,x,\r\n11,2,1,y,\r\n");
    }
    StartedForm s;
    QVERIFY(s.ok);
    QStringList restarted;
    s.form.setRestarter([&restarted](const QStringList& arguments) {
        restarted = arguments;
        return true;
    });
    s.showActive();
    // The second answer is used only on the Yes path, where the save-list question follows.
    s.prompts->answers = {Prompter::Answer(answer), Prompter::Answer::No};
    Seen seen;
    installThroughWindow(s, QStringLiteral("OKZ"), folder, seen);
    QVERIFY2(seen.problems.isEmpty(), qPrintable(seen.problems.join(u("\n"))));
    QCOMPARE(seen.progress, 100);
    QVERIFY(!seen.closedItself);
    QStringList asked{u("question: Классификатор «ОКЗ» установлен. Перейти к нему сейчас?")};
    // On No, only the switch question was asked, and the session still works on OKVED.
    if (Prompter::Answer(answer) == Prompter::Answer::No) {
        QCOMPARE(s.prompts->log, asked);
        QVERIFY(restarted.isEmpty());
        QVERIFY(s.form.isVisible());
        QCOMPARE(s.form.session().classifier.table(), u("OKVED"));
        return;
    }
    asked << u("question: Сохранить текущий список?");
    QCOMPARE(s.prompts->log, asked);
    QCOMPARE(restarted, (QStringList{u("--classifier"), u("OKZ")}));
    QVERIFY(!s.form.isVisible());
}

// Another running copy holds its classifier: the window refuses to replace it and says why; once
// that copy is gone (even killed, leaving its lock file), the classifier is free again.
void InstallWindowTest::classifierOpenInAnotherCopyIsNotReplaced()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The second copy runs with the offscreen platform, so it opens no visible window.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(RAVK_PROGRAM), QStringList());
    QVERIFY(other.waitForStarted(30000));
    // Kills the other copy on every way out of the test, including a failed check that returns
    // early.
    auto stop = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished(30000);
    });
    // Polls until the other copy has taken OKVED, waiting up to a minute for it to start.
    QTRY_VERIFY_WITH_TIMEOUT(classifierOpenElsewhere(QStringLiteral("OKVED")), 60000);

    const QString folder = inst.path() + QStringLiteral("/csv");
    QVERIFY(QDir().mkpath(folder));
    {
        QFile csv(folder + QStringLiteral("/OKVED.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\r\nA,1,,x,,\r\n");
    }
    {
        // This copy has another classifier open.
        QVERIFY(inst.addClassifier(QStringLiteral("OKPD"), {{u("A"), 1, QString(), u("П"), {}}}));
        MainWindow form;
        auto prompts = std::make_unique<RecordingPrompter>();
        RecordingPrompter* log = prompts.get();
        form.setPrompter(std::move(prompts));
        form.setStartClassifier(QStringLiteral("OKPD"));
        QVERIFY(form.FormCreate());
        // Taken after OKPD was added, so the check below sees only what the refused install might
        // have changed.
        const QString afterAdd = QString::fromUtf8(fileBytes(Registry::defaultPath()));
        bool shown = false;
        const ModalWatch installer =
            whenModal<InstallClassifierDialog>([&](InstallClassifierDialog* w) {
                shown = true;
                w->choose(QStringLiteral("OKVED"), folder);
                QTest::mouseClick(child<QPushButton>(w, "InstallButton"), Qt::LeftButton);
                // Checked right after the click: the refusal comes before any work starts, and
                // nothing counts as installed.
                QVERIFY(!w->isWorking());
                QVERIFY(!w->installedTable());
                // Closes the dialog so that trigger() below can return.
                w->reject();
            });
        form.action(Cmd::InstallClassifier)->trigger();
        QVERIFY(shown);
        QCOMPARE(log->log, QStringList{u("error: Классификатор ОКВЭД открыт в другой копии "
                                         "программы. Закройте ее и повторите установку.")});
        QCOMPARE(QString::fromUtf8(fileBytes(Registry::defaultPath())), afterAdd);
    }
    other.kill();
    QVERIFY(other.waitForFinished(30000));
    // The killed copy leaves its lock file behind. Yet OKVED is no longer reported open elsewhere,
    // so the file's presence alone does not hold the classifier.
    QVERIFY(QFileInfo::exists(classifierLockPath(QStringLiteral("OKVED"))));
    QVERIFY(!classifierOpenElsewhere(QStringLiteral("OKVED")));
}

QTEST_MAIN(InstallWindowTest)
#include "tst_installwindow.moc"
