// The report view of the main window on a real installation: the switch of panels, menus and
// viewers, the return by a right click, "MS Word", saving a copy into the catalogue, damaged
// documents, and "Формировать отчет" leaving the view.

#include "card/codecard.h"
#include "catalog/catalogue.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "report/reportsave.h"
#include "report/reportsettingswindow.h"
#include "report/reportview.h"
#include "testfiles.h"
#include "testinstallation.h"
#include "worklist/codesearchdialog.h"
#include "worklist/listgrid.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBar>

using namespace ravk;
using namespace ravk::test;

namespace
{

// A rich-text document of one paragraph, the Cyrillic written as \uN.
QByteArray rtfOf(const QString& text)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\uc0{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (QChar c : text) {
        if (c.unicode() < 128)
            out += c.toLatin1();
        else
            out += "\\u" + QByteArray::number(c.unicode()) + ' ';
    }
    // "\par" ends the paragraph and "}" closes the group opened by "{\rtf1"; damagedDocuments_data
    // chops exactly these five characters to make a document cut short.
    return out + "\\par}";
}

// An installation of a small classifier whose folder holds a report file, made before the window
// starts.
struct ReportFile {
    // Members are built in declaration order, so inst exists before path, whose initializer reads
    // inst.path().
    TestInstallation inst{u("OKVED"), smallOkved()};
    QString path;
    bool written = false;
    ReportFile(const QString& name, const QByteArray& data) : path(inst.path() + u("/") + name)
    {
        // When the installation is not valid, writeBytes is not tried and written stays false;
        // each test checks written before it starts the window.
        written = inst.isValid() && writeBytes(path, data);
    }
};

// Adds to StartedForm the probes the tests use to read which panels, menus and actions the report
// view has shown or hidden.
struct Viewing : StartedForm {
    ReportView* view() { return form.reportView(); }
    QString shownText() { return view()->toPlainText(); }
    bool menuShown(const char* name)
    {
        auto* m = child<QMenu>(&form, name);
        // A menu counts as shown only if it exists and its entry in the menu bar is visible; a
        // menu that is not found reads as hidden.
        return m && m->menuAction()->isVisible();
    }
    // Every element of the view table, "+" shown and "-" hidden, in the table's order.
    QString elements()
    {
        // The result is 13 marks in four groups split by spaces: the three report actions, the
        // three list menus, the two menus kept in both modes, then toolbar, list grid, card,
        // status bar and report view.
        QString out;
        const auto put = [&out](bool shown) { out += shown ? u("+") : u("-"); };
        for (Cmd id : {Cmd::ReturnFromReport, Cmd::OpenReportInProgram, Cmd::SaveReport})
            put(form.action(id)->isVisible());
        out += u(" ");
        for (const char* name : {"MAction", "MList", "MView"})
            put(menuShown(name));
        out += u(" ");
        for (const char* name : {"MReport", "MHelp"})
            put(menuShown(name));
        out += u(" ");
        put(!child<QToolBar>(&form, "ToolBar1")->isHidden());
        // isVisibleTo(&form) judges a child against the form, so the answer does not depend on
        // whether the form itself is on screen yet.
        put(form.listGrid()->isVisibleTo(&form));
        put(form.card()->isVisibleTo(&form));
        put(!form.statusBar()->isHidden());
        put(view()->isVisibleTo(&form));
        return out;
    }
    std::vector<CatalogueRow> reports()
    {
        return catalogueListing(form.session().catalogDb, u("OKVED"), CatalogueKind::Report);
    }
};

// In the normal layout the report actions and the view are hidden and everything else is shown;
// the report layout flips every group except the two menus kept in both.
const QString kNormal = u("--- +++ ++ ++++-");
const QString kReport = u("+++ --- ++ ----+");

} // namespace

// Each private slot is one test; a slot ending in _data gives the rows its namesake runs once per
// row.
class TestReportView : public QObject
{
    Q_OBJECT

  private slots:
    void viewReplacesThePanels();
    void keysOfHiddenMenusDoNothing();
    void openingInAnotherProgram();
    void savingACopy_data();
    void savingACopy();
    void savingRefusesMissingFolder();
    void damagedDocuments_data();
    void damagedDocuments();
    void reportGenerationLeavesTheView();
};

void TestReportView::viewReplacesThePanels()
{
    const ReportFile report(u("первый.rtf"), rtfOf(u("Первый отчет")));
    QVERIFY(report.written);
    const QString& first = report.path;
    // The second report lies in the same installation folder, written with the same helper.
    const QString second = report.inst.path() + u("/второй.rtf");
    QVERIFY(writeBytes(second, rtfOf(u("Второй отчет"))));
    Viewing s;
    QVERIFY(s.ok);
    s.form.show();
    QCOMPARE(s.elements(), kNormal);

    // The name viewer and the second description viewer were opened by the user.
    CodeCard& card = *s.form.card();
    // Choosing a cell in each grid opens viewers, and their flags are kept in ViewerShown.
    card.StringGrid1SelectCell(0);
    card.StringGrid2SelectCell(1);
    const std::array<bool, 5> opened = card.ViewerShown;
    QVERIFY(opened[0] && opened[2]);
    QWidget* nameViewer = s.form.findChild<QWidget*>(u("TTextView"));
    QWidget* descriptionViewer = s.form.findChild<QWidget*>(u("TTextView2"));
    QVERIFY(nameViewer->isVisible() && descriptionViewer->isVisible());

    // With true the viewers are hidden while ViewerShown still records them, which lets the return
    // bring them back; with false, as below, the name viewer stays visible.
    s.form.OpenReportView(first, true);
    QCOMPARE(s.elements(), kReport);
    QVERIFY(s.shownText().contains(u("Первый отчет")));
    QCOMPARE(s.view()->reportPath(), first);
    QVERIFY(!nameViewer->isVisible() && !descriptionViewer->isVisible());
    QCOMPARE(card.ViewerShown, opened);

    // A second report replaces the document, and the first one is freed; a left click and a
    // double click change nothing.
    const QPointer<QTextDocument> firstDocument = s.view()->document();
    s.form.OpenReportView(second, false);
    // The old document goes through a deferred delete, so posted deletions must run before the
    // QPointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(firstDocument.isNull());
    QCOMPARE(s.elements(), kReport);
    QVERIFY(s.shownText().contains(u("Второй отчет")));
    QVERIFY(!s.shownText().contains(u("Первый")));
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton);
    QTest::mouseDClick(s.view()->viewport(), Qt::LeftButton);
    QCOMPARE(s.elements(), kReport);

    // A right click returns, with the viewers the user had open.
    QTest::mouseClick(s.view()->viewport(), Qt::RightButton);
    QCOMPARE(s.elements(), kNormal);
    // After the return the view no longer holds the report's text.
    QVERIFY(s.shownText().isEmpty());
    QVERIFY(nameViewer->isVisible() && descriptionViewer->isVisible());
    QCOMPARE(s.prompts->log, QStringList());

    // "Просмотреть" leaves the viewers open; "Возврат" from the menu returns as well.
    s.form.OpenReportView(first, false);
    QVERIFY(nameViewer->isVisible());
    s.run(Cmd::ReturnFromReport);
    QCOMPARE(s.elements(), kNormal);
    QVERIFY(nameViewer->isVisible());
}

void TestReportView::keysOfHiddenMenusDoNothing()
{
    const ReportFile report(u("отчет.rtf"), rtfOf(u("Отчет")));
    QVERIFY(report.written);
    const QString& file = report.path;
    Viewing s;
    QVERIFY(s.ok);
    s.form.show();
    s.form.activateWindow();
    // The window must be active for Alt+F7 to reach the form's shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&s.form));
    // "Найти код" (Alt+F7) and "Отметить все коды" belong to the hidden "Выполнить" menu.
    int searches = 0;
    const auto pressFind = [&] {
        // Each CodeSearchDialog that turns modal is counted and rejected, so a search that does
        // open never blocks the test.
        const ModalWatch search = whenModal<CodeSearchDialog>(
            [&](CodeSearchDialog* w) {
                ++searches;
                w->reject();
            },
            300, false);
        QTest::keyClick(&s.form, Qt::Key_F7, Qt::AltModifier);
        // The wait gives a search dialog, if one opens, time to appear and be counted before the
        // checks.
        QTest::qWait(400);
    };
    s.form.OpenReportView(file, true);
    pressFind();
    // In the report view MarkAll is expected to mark nothing, as the zero mark count below shows.
    s.run(Cmd::MarkAll);
    QCOMPARE(searches, 0);
    QCOMPARE(s.form.session().list.markCount(), 0);
    QCOMPARE(s.elements(), kReport);
    // Back in the list the same key and item work.
    s.run(Cmd::ReturnFromReport);
    pressFind();
    s.run(Cmd::MarkAll);
    QCOMPARE(searches, 1);
    // Back in the list, MarkAll marks every code of the working list.
    QCOMPARE(s.form.session().list.markCount(), s.form.session().list.count());
}

void TestReportView::openingInAnotherProgram()
{
    const ReportFile report(u("отчет.rtf"), rtfOf(u("Отчет")));
    QVERIFY(report.written);
    const QString& file = report.path;
    Viewing s;
    QVERIFY(s.ok);
    s.form.OpenReportView(file, true);
    QList<QUrl> opened;
    bool canOpen = true;
    // The opener is replaced, so no program is started: it records each URL and returns canOpen as
    // the outcome.
    s.view()->setOpener([&](const QUrl& url) {
        opened << url;
        return canOpen;
    });
    s.run(Cmd::OpenReportInProgram);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(s.prompts->log, QStringList());
    // A refused open makes the command log reportOpenFailedMessage for the shown file, and the
    // view stays in place.
    canOpen = false;
    s.run(Cmd::OpenReportInProgram);
    QCOMPARE(s.prompts->log, QStringList{u("error: ") + reportOpenFailedMessage(file)});
    QCOMPARE(s.elements(), kReport);
}

void TestReportView::savingACopy_data()
{
    QTest::addColumn<QString>("target"); // "other", "same" or "" (cancel)
    QTest::newRow("into another folder") << u("other");
    QTest::newRow("onto the shown file") << u("same");
    QTest::newRow("cancelled") << QString();
}

void TestReportView::savingACopy()
{
    QFETCH(QString, target);
    const QByteArray content = rtfOf(u("Отчет за квартал"));
    const ReportFile report(u("квартал.rtf"), content);
    QVERIFY(report.written);
    const QString& shown = report.path;
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    Viewing s;
    QVERIFY(s.ok);
    s.form.OpenReportView(shown, true);

    // The row chooses a name in another folder, the shown file itself, or an empty name that
    // cancels.
    const QString chosen = target == u("other")  ? elsewhere.path() + u("/копия.rtf")
                           : target == u("same") ? shown
                                                 : QString();
    if (chosen.isEmpty()) {
        // An empty name queued as the dialog's answer cancels the save.
        s.prompts->files.push_back(QString());
        s.run(Cmd::SaveReport);
    } else {
        // The name is answered in the save dialog and the comment prompt gets " за квартал "; the
        // catalogue stores it trimmed, as the Comment check shows.
        const ModalWatch comment = answerSave(*s.prompts, chosen, u(" за квартал "));
        s.run(Cmd::SaveReport);
    }
    // Exactly one file dialog is recorded in every row, cancelled or not.
    QCOMPARE(s.prompts->fileChoices.size(), size_t(1));
    const FileChoice& dialog = s.prompts->fileChoices.front();
    QCOMPARE(dialog.kind, FileChoice::Kind::Save);
    QCOMPARE(dialog.name, u("LSave"));
    QCOMPARE(dialog.title, u("Запись списка на диск"));
    QCOMPARE(dialog.suffix, u("rtf"));
    QCOMPARE(dialog.filters, QStringList{u("*.rtf")});
    // The shown file's name, in the user's folder: not the folder the shown file lies in.
    QCOMPARE(dialog.proposed, u("квартал.rtf"));
    QCOMPARE(dialog.folder, report.inst.userFolder());
    QCOMPARE(s.prompts->log, QStringList());
    QCOMPARE(s.elements(), kReport);
    // The shown file keeps its bytes in every row, even when the copy is saved onto it.
    QCOMPARE(readBytes(shown), content);
    QVERIFY(s.shownText().contains(u("Отчет за квартал")));

    const std::vector<CatalogueRow> rows = s.reports();
    if (chosen.isEmpty()) {
        QVERIFY(rows.empty());
        QCOMPARE(s.view()->reportPath(), shown);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(readBytes(chosen), content);
    // After a save the view follows the copy: reportPath becomes the chosen name.
    QCOMPARE(s.view()->reportPath(), chosen);
    QCOMPARE(rows.size(), size_t(1));
    // The catalogue row splits the name into its absolute folder, the name before the last suffix,
    // and the suffix.
    QCOMPARE(rows[0].Path, QFileInfo(chosen).absolutePath());
    QCOMPARE(rows[0].Name, QFileInfo(chosen).completeBaseName());
    QCOMPARE(rows[0].Ext, u("rtf"));
    QCOMPARE(rows[0].Type, u("Report"));
    QCOMPARE(rows[0].Comment, u("за квартал"));
    QCOMPARE(rows[0].CodeNum, 0); // no report was made in this run
    QCOMPARE(rows[0].SelCodeNum, 0);
}

// The copy's save dialog takes a name only in a folder that exists; cancelled after the refusal,
// it saves nothing.
void TestReportView::savingRefusesMissingFolder()
{
    const QByteArray content = rtfOf(u("Отчет за квартал"));
    const ReportFile report(u("квартал.rtf"), content);
    QVERIFY(report.written);
    Viewing s;
    QVERIFY(s.ok);
    s.form.OpenReportView(report.path, true);
    const QString missing = report.inst.path() + u("/no-such-folder");
    // The first answer names a file in a folder that does not exist; after the refusal a second
    // dialog comes and the empty name cancels it.
    s.prompts->files = {missing + u("/копия.rtf"), QString()};
    s.run(Cmd::SaveReport);
    QCOMPARE(s.prompts->log, QStringList{u("error: ") + missingFolderMessage(missing)});
    // The refused folder is not created.
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(s.reports().empty());
    QCOMPARE(s.view()->reportPath(), report.path);
}

void TestReportView::damagedDocuments_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("readPart");
    // reason is the text placed in the error message; readPart is what the view shows once
    // trimmed, empty when nothing could be read.
    QTest::newRow("empty") << QByteArray() << u("Файл пуст.") << QString();
    QTest::newRow("not rich text")
        << QByteArray("PK\x03\x04 zip") << u("Файл не является документом RTF.") << QString();
    QByteArray cut = rtfOf(u("Начало отчета"));
    cut.chop(5); // the closing "\par}" is lost
    // An unclosed bold group follows, so the document ends with two groups still open while
    // "Начало отчета" stays readable.
    cut += "{\\b ";
    QTest::newRow("cut short") << cut << u("Документ RTF обрывается: файл неполон или поврежден.")
                               << u("Начало отчета");
}

void TestReportView::damagedDocuments()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    QFETCH(QString, readPart);
    const ReportFile report(u("испорчен.rtf"), data);
    QVERIFY(report.written);
    const QString& file = report.path;
    Viewing s;
    QVERIFY(s.ok);
    s.form.OpenReportView(file, true);
    QCOMPARE(s.prompts->log, QStringList{u("error: ") + reportReadFailedMessage(file, reason)});
    QCOMPARE(s.elements(), kReport);
    QCOMPARE(s.shownText().trimmed(), readPart);
    QCOMPARE(s.view()->reportPath(), file);
    // The read failure is also written to the installation's error log, so that file is no longer
    // empty.
    QVERIFY(QFile(report.inst.errorLogPath()).size() > 0);
    // Even with a damaged document, a right click returns to the normal layout.
    QTest::mouseClick(s.view()->viewport(), Qt::RightButton);
    QCOMPARE(s.elements(), kNormal);
}

void TestReportView::reportGenerationLeavesTheView()
{
    const ReportFile report(u("отчет.rtf"), rtfOf(u("Отчет")));
    QVERIFY(report.written);
    const QString& file = report.path;
    Viewing s;
    QVERIFY(s.ok);
    s.form.OpenReportView(file, true);
    QString seenUnder;
    // The watch runs while the settings window is modal, so seenUnder records the layout under it:
    // the view must already be left when the window opens.
    const ModalWatch settings = whenModal<ReportSettingsWindow>([&](ReportSettingsWindow* w) {
        seenUnder = s.elements();
        w->reject();
    });
    s.run(Cmd::MakeReport);
    QCOMPARE(seenUnder, kNormal);
    QCOMPARE(s.elements(), kNormal);
}

QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
