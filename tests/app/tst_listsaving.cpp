// Saving the working list from the main window through the save dialog and the comment dialog,
// and loading it back through the catalogue window, on a real installation.

#include "app/QelMain.h"
#include "catalog/CatList.h"
#include "catalog/Commentary.h"
#include "catalog/ListSaveDialog.h"
#include "catalog/catalogue.h"
#include "catalog/listfile.h"
#include "classifier/connection.h"
#include "mainform.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "search/QelFindContext.h"
#include "search/foundcodes.h"
#include "testfiles.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

struct Started : StartedForm {

    WorkingList& list() { return form.session().list; }
    QStringList codes()
    {
        QStringList out;
        const WorkingList& l = form.session().list;
        for (int r = 0; r < l.count(); ++r)
            out << l.codeAt(r);
        return out;
    }
    QStringList marked()
    {
        QStringList out;
        const WorkingList& l = form.session().list;
        for (int r = 0; r < l.count(); ++r) {
            if (l.isMarked(r))
                out << l.codeAt(r);
        }
        return out;
    }
    void mark(const QString& code) { list().toggleMark(list().findCode(code)); }
    std::vector<CatalogueRow> rows(CatalogueKind kind = CatalogueKind::List)
    {
        return catalogueListing(form.session().catalogDb, u("OKVED"), kind);
    }
};

} // namespace

class TestListSaving : public QObject
{
    Q_OBJECT

  private slots:
    void saveThenSaveAgain();
    void cancelSavesNothing();
    void discardedSaveLeavesNoFile_data();
    void discardedSaveLeavesNoFile();
    void saveDialogRefusesMissingFolder();
    void contextSearchSave_data();
    void contextSearchSave();
    void loadBack_data();
    void loadBack();
    void catalogueLeavesUndoAsItWas();
    void emptyCatalogueFileIsAMissingCatalogue();
    void reportCatalogue();
};

void TestListSaving::saveThenSaveAgain()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    s.mark(u("B"));

    SaveDialogSeen seen;
    answerSave(seen, u("зерно"), u(" три раздела "));
    s.click("TBSave");
    QVERIFY(seen.shown);
    QCOMPARE(seen.objectName, u("LSave"));
    QCOMPARE(seen.title, u("Запись списка на диск"));
    QCOMPARE(seen.folder, inst.path()); // the folder of the classifier's database
    QCOMPARE(seen.suffix, u("lst"));
    QCOMPARE(seen.filters, QStringList{u("*.lst")});
    QVERIFY(seen.ownDialog);
    QVERIFY(seen.saving);
    QVERIFY(!seen.asked);

    const QString file = inst.path() + u("/зерно.lst");
    ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.unmarked, u("('A','C')"));
    QCOMPARE(sets.marked, u("('B')"));
    std::vector<CatalogueRow> rows = s.rows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Path, inst.path());
    QCOMPARE(rows[0].Name, u("зерно"));
    QCOMPARE(rows[0].Ext, u("lst"));
    QCOMPARE(rows[0].Comment, u("три раздела"));
    QCOMPARE(rows[0].CodeNum, 3);
    QCOMPARE(rows[0].SelCodeNum, 1);
    QCOMPARE(rows[0].Type, u("List"));

    // Down into A, and saved again over the same file from the menu: the overwrite question, the
    // file rewritten, the row's comment changed and its counts kept.
    WorkingList& l = s.list();
    l.setCurrentRow(l.findCode(u("A")));
    s.form.levelMoves().GoDown();
    QCOMPARE(s.codes(), codes({"A 01", "A 02", "B"}));
    answerSave(seen, file, u("второй раз"));
    s.form.action(Cmd::MLSave)->trigger();
    QVERIFY(seen.asked);
    sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.unmarked, u("('A 01','A 02')"));
    QCOMPARE(sets.marked, u("('B')"));
    rows = s.rows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Comment, u("второй раз"));
    QCOMPARE(rows[0].CodeNum, 3);
    QVERIFY(s.prompts->log.isEmpty());
}

void TestListSaving::cancelSavesNothing()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    SaveDialogSeen seen;
    answerSave(seen, QString(), QString());
    s.click("TBSave");
    QVERIFY(seen.shown);
    QVERIFY(s.rows().empty());
    QCOMPARE(QDir(inst.path()).entryList({u("*.lst")}, QDir::Files), QStringList());
    QVERIFY(s.prompts->log.isEmpty());
}

void TestListSaving::discardedSaveLeavesNoFile_data()
{
    QTest::addColumn<bool>("existed"); // the file was saved once before
    QTest::addColumn<bool>("escape");  // the comment dialog closed by Esc, else by its close box
    QTest::newRow("new file, Esc") << false << true;
    QTest::newRow("new file, close box") << false << false;
    QTest::newRow("saved before, Esc") << true << true;
    QTest::newRow("saved before, close box") << true << false;
}

// A save whose comment dialog is closed without OK leaves no new file, and a list saved earlier
// under the name stays as it was, with its row.
void TestListSaving::discardedSaveLeavesNoFile()
{
    QFETCH(bool, existed);
    QFETCH(bool, escape);

    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    const QString file = inst.path() + u("/зерно.lst");
    SaveDialogSeen seen;
    if (existed) {
        answerSave(seen, file, u("первый"));
        s.click("TBSave");
        QCOMPARE(s.rows().size(), size_t(1));
    }
    const QByteArray before = existed ? readBytes(file) : QByteArray();
    s.mark(u("B"));

    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); },
                               500, false);
        whenModal<TComment>([escape](TComment* c) {
            auto* edit = child<QLineEdit>(c, "Edit1");
            edit->setText(u("не сохранится"));
            if (escape)
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                c->close();
        });
        dialog->selectFile(file);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    s.click("TBSave");
    QVERIFY(!QApplication::activeModalWidget());

    QCOMPARE(QFileInfo::exists(file), existed);
    if (existed)
        QCOMPARE(readBytes(file), before);
    QCOMPARE(QDir(inst.path()).entryList({u("*.lst")}, QDir::Files),
             existed ? QStringList{u("зерно.lst")} : QStringList());
    const std::vector<CatalogueRow> rows = s.rows();
    QCOMPARE(rows.size(), size_t(existed ? 1 : 0));
    if (existed)
        QCOMPARE(rows[0].Comment, u("первый"));
    QVERIFY(s.prompts->log.isEmpty());
}

// The save dialog takes a name only in a folder that exists: another is refused in the dialog,
// which stays open for another choice.
void TestListSaving::saveDialogRefusesMissingFolder()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    const QString missing = inst.path() + u("/no-such-folder");
    for (const QString& typed : {missing + u("/x.lst"), u("no-such-folder/x.lst")}) {
        s.prompts->log.clear();
        bool stayedOpen = false;
        answerSaveRefused(stayedOpen, typed);
        s.click("TBSave");
        QVERIFY2(stayedOpen, qPrintable(typed));
        QCOMPARE(s.prompts->log, QStringList{u("error: ") + missingFolderMessage(missing)});
    }
    QCOMPARE(missingFolderMessage(u("/a/b")),
             u("Папка /a/b не найдена.\r\nВыберите существующую папку."));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(s.rows().empty());

    // A typed name of a folder that exists opens it and saves nothing yet.
    QVERIFY(QDir(inst.path()).mkdir(u("списки")));
    s.prompts->log.clear();
    bool stayedOpen = false;
    answerSaveRefused(stayedOpen, inst.path() + u("/списки"));
    s.click("TBSave");
    QVERIFY(stayedOpen);
    QVERIFY(s.prompts->log.isEmpty());
    QVERIFY(s.rows().empty());
}

void TestListSaving::contextSearchSave_data()
{
    QTest::addColumn<QString>("how"); // "saved", "file dialog cancelled", "comment discarded"
    QTest::newRow("saved") << u("saved");
    QTest::newRow("file dialog cancelled") << u("file dialog cancelled");
    QTest::newRow("comment discarded") << u("comment discarded");
}

// The context search's save: a save that completes closes the window on the working list as it
// was; a cancelled one leaves the window open with its found codes.
void TestListSaving::contextSearchSave()
{
    QFETCH(QString, how);

    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    s.mark(u("C"));
    const QString file = inst.path() + u("/найдено.lst");
    TContextFinding* w = s.form.contextSearchWindow();
    QStringList foundAfter;
    bool openAfter = false;
    bool execAfter = false;
    QTimer::singleShot(0, w, [&] {
        w->findChild<QLineEdit*>(u("ContextString"))->setText(u("добыча"));
        w->findChild<QPushButton*>(u("BSearch"))->click();
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            if (how == u("file dialog cancelled")) {
                dialog->reject();
                return;
            }
            whenModal<TComment>([&](TComment* c) {
                child<QLineEdit>(c, "Edit1")->setText(u("найденные"));
                if (how == u("saved"))
                    QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
                else
                    QTest::keyClick(child<QLineEdit>(c, "Edit1"), Qt::Key_Escape);
            });
            dialog->selectFile(file);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
        });
        w->findChild<QAction*>(u("MFSave"))->trigger();
        openAfter = w->isVisible();
        for (int r = 0; r < w->foundCodes().count(); ++r)
            foundAfter << w->foundCodes().codeAt(r);
        execAfter = w->findChild<QMenu*>(u("MFExec"))->menuAction()->isEnabled();
        if (w->isVisible())
            w->close();
    });
    s.run(Cmd::MSearch);

    const bool saved = how == u("saved");
    QCOMPARE(openAfter, !saved);
    QCOMPARE(foundAfter, saved ? QStringList() : codes({"B", "B 05", "B 05.1"}));
    QCOMPARE(execAfter, !saved);
    QCOMPARE(QFileInfo::exists(file), saved);
    QCOMPARE(s.rows().size(), size_t(saved ? 1 : 0));
    if (saved)
        QCOMPARE(ReadListFile(file, u("OKVED")).unmarked, u("('B','B 05','B 05.1')"));
    // The working list is the one before the search either way, with its mark.
    QCOMPARE(s.codes(), codes({"A", "B", "C"}));
    QCOMPARE(s.marked(), codes({"C"}));
    QVERIFY(s.prompts->log.isEmpty());
}

void TestListSaving::loadBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("marked");

    // Saved: {A, B*, C}; then the working list is {A 01, A 02*, B*} (marked codes stay when the
    // list goes down a level).
    QTest::newRow("replace") << u("MMr") << codes({"A", "B", "C"}) << codes({"B"});
    QTest::newRow("union") << u("MMi") << codes({"A", "A 01", "A 02", "B", "C"})
                           << codes({"A 02", "B"});
    QTest::newRow("intersect") << u("MMc") << codes({"B"}) << codes({"B"});
    QTest::newRow("exclude") << u("MMe") << codes({"A 01", "A 02"}) << codes({"A 02"});
}

void TestListSaving::loadBack()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);

    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    s.mark(u("B"));
    SaveDialogSeen seen;
    answerSave(seen, u("разделы.lst"), u("разделы"));
    s.click("TBSave");
    QCOMPARE(s.rows().size(), size_t(1));

    WorkingList& l = s.list();
    l.setCurrentRow(l.findCode(u("A")));
    s.form.levelMoves().GoDown();
    s.mark(u("A 02"));
    QCOMPARE(s.codes(), codes({"A 01", "A 02", "B"}));

    bool loaded = false;
    whenModal<TListCatalog>([&](TListCatalog* w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        child<QAction>(w, qPrintable(mode))->trigger();
        loaded = w->windowTitle() == u("Каталог списков") && grid->model()->rowCount() == 1;
        QTest::keyClick(grid, Qt::Key_Return);
        if (w->isVisible())
            w->reject();
    });
    s.click("TBOpen");
    QVERIFY(loaded);
    QCOMPARE(s.codes(), listed);
    QCOMPARE(s.marked(), marked);
    QCOMPARE(l.markCount(), marked.size());
    QCOMPARE(s.form.statusText(1), u("Выделено: ") + QString::number(marked.size()));
    QVERIFY(s.prompts->log.isEmpty());
    // The load can be undone.
    QVERIFY(s.form.action(Cmd::MUndo)->isEnabled());
    s.form.action(Cmd::MUndo)->trigger();
    QCOMPARE(s.codes(), codes({"A 01", "A 02", "B"}));
    QCOMPARE(s.marked(), codes({"A 02", "B"}));
}

void TestListSaving::catalogueLeavesUndoAsItWas()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    QAction* undo = s.form.action(Cmd::MUndo);
    QVERIFY(!undo->isEnabled());
    bool undoWhileShown = true;
    whenModal<TListCatalog>([&](TListCatalog* w) {
        undoWhileShown = undo->isEnabled();
        child<QAction>(w, "MExit")->trigger();
    });
    s.click("TBOpen");
    QVERIFY(!undoWhileShown);
    QVERIFY(!undo->isEnabled());
    QVERIFY(s.prompts->log.isEmpty());
}

// A catalogue file of no bytes is no catalogue: the start says the catalogue is missing and hides
// what would reach it, as for a missing or damaged file.
void TestListSaving::emptyCatalogueFileIsAMissingCatalogue()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    const QString empty = inst.path() + u("/Empty.db");
    QVERIFY(writeBytes(empty, QByteArray()));
    Registry registry;
    registry.writeString(productKey(), u("Path"), empty);
    QVERIFY(registry.save());
    Started s;
    QVERIFY(s.ok);
    QCOMPARE(s.prompts->log, QStringList{u("error: ") + catalogueMissingMessage()});
    QVERIFY(!s.form.session().catalogOpen);
    for (Cmd id : {Cmd::MLLoad, Cmd::MLSave, Cmd::MReportCatalog})
        QVERIFY(!s.form.action(id)->isEnabled());
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void TestListSaving::reportCatalogue()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    s.mark(u("C"));
    QString caption;
    bool modeShown = true;
    int columns = 0;
    whenModal<TListCatalog>([&](TListCatalog* w) {
        caption = w->windowTitle();
        modeShown = child<QAction>(w, "MMode")->isVisible();
        columns = child<QTableView>(w, "DBGrid1")->model()->columnCount();
        w->close();
    });
    s.form.action(Cmd::MReportCatalog)->trigger();
    QCOMPARE(caption, u("Каталог отчетов"));
    QVERIFY(!modeShown);
    QCOMPARE(columns, 5);
    // The working list is not captured for the report catalogue.
    QCOMPARE(s.list().markedSet(), u("('C')"));
    QCOMPARE(s.list().unmarkedSet(), QString());
}

QTEST_MAIN(TestListSaving)
#include "tst_listsaving.moc"
