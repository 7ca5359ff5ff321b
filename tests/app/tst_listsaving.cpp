// Saving the working list from the main window through the save dialog and the comment dialog,
// and loading it back through the catalogue window, on a real installation.

#include "app/QelMain.h"
#include "catalog/CatList.h"
#include "catalog/Commentary.h"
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
#include <QLineEdit>
#include <QMenu>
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
    void loadWithoutUndoCopyChangesNothing();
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

    answerSave(*s.prompts, u("зерно"), u(" три раздела "));
    s.click("TBSave");
    QCOMPARE(s.prompts->fileChoices.size(), size_t(1));
    const FileChoice& dialog = s.prompts->fileChoices.front();
    QCOMPARE(dialog.kind, FileChoice::Kind::Save);
    QCOMPARE(dialog.name, u("LSave"));
    QCOMPARE(dialog.title, u("Запись списка на диск"));
    QCOMPARE(dialog.folder, inst.path()); // the folder of the classifier's database
    QCOMPARE(dialog.suffix, u("lst"));
    QCOMPARE(dialog.filters, QStringList{u("*.lst")});
    QCOMPARE(dialog.proposed, QString());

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

    // Down into A, and saved again over the same file from the menu: the file rewritten, the row's
    // comment changed and its counts kept.
    WorkingList& l = s.list();
    l.setCurrentRow(l.findCode(u("A")));
    s.form.levelMoves().GoDown();
    QCOMPARE(s.codes(), codes({"A 01", "A 02", "B"}));
    answerSave(*s.prompts, file, u("второй раз"));
    s.form.action(Cmd::MLSave)->trigger();
    QCOMPARE(s.prompts->fileChoices.size(), size_t(2));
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
    s.prompts->files.push_back(QString());
    s.click("TBSave");
    QCOMPARE(s.prompts->fileChoices.size(), size_t(1));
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
    if (existed) {
        answerSave(*s.prompts, file, u("первый"));
        s.click("TBSave");
        QCOMPARE(s.rows().size(), size_t(1));
    }
    const QByteArray before = existed ? readBytes(file) : QByteArray();
    s.mark(u("B"));

    s.prompts->files.push_back(file);
    whenModal<TComment>([escape](TComment* c) {
        auto* edit = child<QLineEdit>(c, "Edit1");
        edit->setText(u("не сохранится"));
        if (escape)
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            c->close();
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

// The save dialog takes a name only in a folder that exists: another is refused with a message,
// and the name chosen next is saved.
void TestListSaving::saveDialogRefusesMissingFolder()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    const QString missing = inst.path() + u("/no-such-folder");
    s.prompts->files = {missing + u("/x.lst"), u("no-such-folder/x.lst")};
    answerSave(*s.prompts, u("x"), u("со второй попытки"));
    s.click("TBSave");
    QCOMPARE(s.prompts->fileChoices.size(), size_t(1));
    const QString refusal = u("error: ") + missingFolderMessage(missing);
    QCOMPARE(s.prompts->log, QStringList({refusal, refusal}));
    QCOMPARE(missingFolderMessage(u("/a/b")),
             u("Папка /a/b не найдена.\r\nВыберите существующую папку."));
    QVERIFY(!QFileInfo::exists(missing));
    const std::vector<CatalogueRow> rows = s.rows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Path, inst.path());
    QCOMPARE(rows[0].Name, u("x"));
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
        if (how == u("file dialog cancelled")) {
            s.prompts->files.push_back(QString());
        } else {
            s.prompts->files.push_back(file);
            whenModal<TComment>([&](TComment* c) {
                child<QLineEdit>(c, "Edit1")->setText(u("найденные"));
                if (how == u("saved"))
                    QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
                else
                    QTest::keyClick(child<QLineEdit>(c, "Edit1"), Qt::Key_Escape);
            });
        }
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
    answerSave(*s.prompts, u("разделы.lst"), u("разделы"));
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

// A load whose undo copy cannot be written leaves the list as it was and says why.
void TestListSaving::loadWithoutUndoCopyChangesNothing()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Started s;
    QVERIFY(s.ok);
    answerSave(*s.prompts, u("разделы.lst"), u("разделы"));
    s.click("TBSave");
    QCOMPARE(s.rows().size(), size_t(1));
    WorkingList& l = s.list();
    l.setCurrentRow(l.findCode(u("A")));
    s.form.levelMoves().GoDown();
    s.mark(u("A 02"));
    // A folder stands where the undo copy goes.
    const QString undo = s.form.session().undoSnapshotPath();
    QFile::remove(undo);
    QVERIFY(QDir().mkpath(undo));

    bool openAfter = false;
    whenModal<TListCatalog>([&](TListCatalog* w) {
        QTest::keyClick(child<QTableView>(w, "DBGrid1"), Qt::Key_Return);
        openAfter = w->isVisible();
        if (w->isVisible())
            w->reject();
    });
    s.click("TBOpen");
    QVERIFY(openAfter);
    QCOMPARE(s.prompts->log,
             QStringList{u("error: Список не изменен: не удалось записать копию списка для "
                           "отмены.")});
    QCOMPARE(s.codes(), codes({"A 01", "A 02"}));
    QCOMPARE(s.marked(), codes({"A 02"}));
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
