// Saving the working list from the main window through the save dialog and the comment dialog,
// and loading it back through the catalogue window, on a real installation.

#include "app/mainwindow.h"
#include "catalog/catalogue.h"
#include "catalog/cataloguewindow.h"
#include "catalog/commententrydialog.h"
#include "catalog/listfile.h"
#include "classifier/connection.h"
#include "mainform.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "search/contextsearchwindow.h"
#include "search/foundcodes.h"
#include "testfiles.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <optional>

using namespace ravk;
using namespace ravk::test;

class TestListSaving : public MainWindowTest
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void saveThenSaveAgain();
    void cancelSavesNothing();
    void discardedSaveLeavesNoFile_data();
    void discardedSaveLeavesNoFile();
    void saveDialogRefusesMissingFolder();
    void saveDialogStartsInTheLastFolderUsed();
    void contextSearchSave_data();
    void contextSearchSave();
    void loadBack_data();
    void loadBack();
    void catalogueLeavesUndoAsItWas();
    void emptyCatalogueFileIsAMissingCatalogue();
    void reportCatalogue();

  private:
    // The catalogue's rows of the kind for the installation's classifier.
    std::vector<CatalogueRow> catalogueRows(CatalogueKind kind = CatalogueKind::List)
    {
        return catalogueListing(m_main->form.session().catalogDb, u("OKVED"), kind);
    }
};

void TestListSaving::init()
{
    startMainWindow();
}

void TestListSaving::cleanup()
{
    stopMainWindow();
}

void TestListSaving::saveThenSaveAgain()
{
    m_main->mark(u("B"));

    const ModalWatch comment = answerSave(*m_main->prompts, u("зерно"), u(" три раздела "));
    m_main->click("TBSave");
    QCOMPARE(m_main->prompts->fileChoices.size(), size_t(1));
    const FileChoice& dialog = m_main->prompts->fileChoices.front();
    QCOMPARE(dialog.kind, FileChoice::Kind::Save);
    QCOMPARE(dialog.name, u("LSave"));
    QCOMPARE(dialog.title, u("Запись списка на диск"));
    // "RAVK" in the user's documents folder, made for it; not the folder of the databases.
    QCOMPARE(dialog.folder, m_install->userFolder());
    QVERIFY(QFileInfo(dialog.folder).isDir());
    QCOMPARE(dialog.suffix, u("lst"));
    QCOMPARE(dialog.filters, QStringList{u("*.lst")});
    QCOMPARE(dialog.proposed, QString());

    const QString file = m_install->userFolder() + u("/зерно.lst");
    ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.unmarked, u("('A','C')"));
    QCOMPARE(sets.marked, u("('B')"));
    std::vector<CatalogueRow> rows = catalogueRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Path, m_install->userFolder());
    QCOMPARE(rows[0].Name, u("зерно"));
    QCOMPARE(rows[0].Ext, u("lst"));
    QCOMPARE(rows[0].Comment, u("три раздела"));
    QCOMPARE(rows[0].CodeNum, 3);
    QCOMPARE(rows[0].SelCodeNum, 1);
    QCOMPARE(rows[0].Type, u("List"));

    // Down into A, and saved again over the same file from the menu: the file rewritten, the row's
    // comment changed and its counts kept.
    WorkingList& l = m_main->list();
    l.setCurrentRow(l.findCode(u("A")));
    m_main->form.levelMoves().GoDown();
    QCOMPARE(m_main->listed(), codes({"A 01", "A 02", "B"}));
    const ModalWatch commentAgain = answerSave(*m_main->prompts, file, u("второй раз"));
    m_main->form.action(Cmd::SaveList)->trigger();
    QCOMPARE(m_main->prompts->fileChoices.size(), size_t(2));
    sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.unmarked, u("('A 01','A 02')"));
    QCOMPARE(sets.marked, u("('B')"));
    rows = catalogueRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Comment, u("второй раз"));
    QCOMPARE(rows[0].CodeNum, 3);
    QVERIFY(m_main->prompts->log.isEmpty());
}

void TestListSaving::cancelSavesNothing()
{
    m_main->prompts->files.push_back(QString());
    m_main->click("TBSave");
    QCOMPARE(m_main->prompts->fileChoices.size(), size_t(1));
    QVERIFY(catalogueRows().empty());
    QCOMPARE(QDir(m_install->userFolder()).entryList({u("*.lst")}, QDir::Files), QStringList());
    QVERIFY(m_main->prompts->log.isEmpty());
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

    const QString file = m_install->path() + u("/зерно.lst");
    if (existed) {
        const ModalWatch comment = answerSave(*m_main->prompts, file, u("первый"));
        m_main->click("TBSave");
        QCOMPARE(catalogueRows().size(), size_t(1));
    }
    const QByteArray before = existed ? readBytes(file) : QByteArray();
    m_main->mark(u("B"));

    m_main->prompts->files.push_back(file);
    const ModalWatch comment = whenModal<CommentEntryDialog>([escape](CommentEntryDialog* c) {
        auto* edit = child<QLineEdit>(c, "Edit1");
        edit->setText(u("не сохранится"));
        if (escape)
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            c->close();
    });
    m_main->click("TBSave");
    QVERIFY(!QApplication::activeModalWidget());

    QCOMPARE(QFileInfo::exists(file), existed);
    if (existed)
        QCOMPARE(readBytes(file), before);
    QCOMPARE(QDir(m_install->path()).entryList({u("*.lst")}, QDir::Files),
             existed ? QStringList{u("зерно.lst")} : QStringList());
    const std::vector<CatalogueRow> rows = catalogueRows();
    QCOMPARE(rows.size(), size_t(existed ? 1 : 0));
    if (existed)
        QCOMPARE(rows[0].Comment, u("первый"));
    QVERIFY(m_main->prompts->log.isEmpty());
}

// The save dialog takes a name only in a folder that exists: another is refused with a message,
// and the name chosen next is saved.
void TestListSaving::saveDialogRefusesMissingFolder()
{
    const QString missing = m_install->userFolder() + u("/no-such-folder");
    m_main->prompts->files = {missing + u("/x.lst"), u("no-such-folder/x.lst")};
    const ModalWatch comment = answerSave(*m_main->prompts, u("x"), u("со второй попытки"));
    m_main->click("TBSave");
    QCOMPARE(m_main->prompts->fileChoices.size(), size_t(1));
    const QString refusal = u("error: ") + missingFolderMessage(missing);
    QCOMPARE(m_main->prompts->log, QStringList({refusal, refusal}));
    QCOMPARE(missingFolderMessage(u("/a/b")),
             u("Папка /a/b не найдена.\r\nВыберите существующую папку."));
    QVERIFY(!QFileInfo::exists(missing));
    const std::vector<CatalogueRow> rows = catalogueRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Path, m_install->userFolder());
    QCOMPARE(rows[0].Name, u("x"));
}

// The save dialog opens where the user saved last, also after a restart, while that folder is
// there; once it is gone, in "RAVK" of the documents folder again, made anew.
void TestListSaving::saveDialogStartsInTheLastFolderUsed()
{
    const QString elsewhere = m_install->path() + u("/мои списки");
    QVERIFY(QDir().mkpath(elsewhere));
    {
        const ModalWatch comment = answerSave(*m_main->prompts, elsewhere + u("/a"), u("первый"));
        m_main->click("TBSave");
    }
    {
        const ModalWatch comment = answerSave(*m_main->prompts, u("b"), u("второй"));
        m_main->click("TBSave");
    }
    QCOMPARE(m_main->prompts->fileChoices.size(), size_t(2));
    QCOMPARE(m_main->prompts->fileChoices[0].folder, m_install->userFolder());
    QCOMPARE(m_main->prompts->fileChoices[1].folder, elsewhere);
    QVERIFY(QFileInfo::exists(elsewhere + u("/b.lst")));

    // The next run starts there too.
    m_main.reset();
    m_main.emplace();
    QVERIFY(m_main->ok);
    m_main->prompts->files.push_back(QString());
    m_main->click("TBSave");
    QCOMPARE(m_main->prompts->fileChoices.back().folder, elsewhere);

    QVERIFY(QDir(elsewhere).removeRecursively());
    QVERIFY(QDir(m_install->userFolder()).removeRecursively());
    m_main->prompts->files.push_back(QString());
    m_main->click("TBSave");
    QCOMPARE(m_main->prompts->fileChoices.back().folder, m_install->userFolder());
    QVERIFY(QFileInfo(m_install->userFolder()).isDir());
    QVERIFY(m_main->prompts->log.isEmpty());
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

    m_main->mark(u("C"));
    const QString file = m_install->path() + u("/найдено.lst");
    QStringList foundAfter;
    bool openAfter = false;
    bool execAfter = false;
    const ModalWatch search = whenModal<ContextSearchWindow>([&](ContextSearchWindow* w) {
        child<QLineEdit>(w, "ContextString")->setText(u("добыча"));
        child<QPushButton>(w, "BSearch")->click();
        std::optional<ModalWatch> comment;
        if (how == u("file dialog cancelled")) {
            m_main->prompts->files.push_back(QString());
        } else {
            m_main->prompts->files.push_back(file);
            comment.emplace(whenModal<CommentEntryDialog>([&](CommentEntryDialog* c) {
                child<QLineEdit>(c, "Edit1")->setText(u("найденные"));
                if (how == u("saved"))
                    QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
                else
                    QTest::keyClick(child<QLineEdit>(c, "Edit1"), Qt::Key_Escape);
            }));
        }
        child<QAction>(w, "MFSave")->trigger();
        openAfter = w->isVisible();
        for (int r = 0; r < w->foundCodes().count(); ++r)
            foundAfter << w->foundCodes().codeAt(r);
        execAfter = child<QMenu>(w, "MFExec")->menuAction()->isEnabled();
        if (w->isVisible())
            w->close();
    });
    m_main->run(Cmd::ContextSearch);

    const bool saved = how == u("saved");
    QCOMPARE(openAfter, !saved);
    QCOMPARE(foundAfter, saved ? QStringList() : codes({"B", "B 05", "B 05.1"}));
    QCOMPARE(execAfter, !saved);
    QCOMPARE(QFileInfo::exists(file), saved);
    QCOMPARE(catalogueRows().size(), size_t(saved ? 1 : 0));
    if (saved)
        QCOMPARE(ReadListFile(file, u("OKVED")).unmarked, u("('B','B 05','B 05.1')"));
    // The working list is the one before the search either way, with its mark.
    QCOMPARE(m_main->listed(), codes({"A", "B", "C"}));
    QCOMPARE(m_main->marked(), codes({"C"}));
    QVERIFY(m_main->prompts->log.isEmpty());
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

    m_main->mark(u("B"));
    const ModalWatch comment = answerSave(*m_main->prompts, u("разделы.lst"), u("разделы"));
    m_main->click("TBSave");
    QCOMPARE(catalogueRows().size(), size_t(1));

    WorkingList& l = m_main->list();
    l.setCurrentRow(l.findCode(u("A")));
    m_main->form.levelMoves().GoDown();
    m_main->mark(u("A 02"));
    QCOMPARE(m_main->listed(), codes({"A 01", "A 02", "B"}));

    bool loaded = false;
    const ModalWatch catalogue = whenModal<CatalogueWindow>([&](CatalogueWindow* w) {
        auto* grid = child<QTableView>(w, "DBGrid1");
        child<QAction>(w, qPrintable(mode))->trigger();
        loaded = w->windowTitle() == u("Каталог списков") && grid->model()->rowCount() == 1;
        QTest::keyClick(grid, Qt::Key_Return);
        if (w->isVisible())
            w->reject();
    });
    m_main->click("TBOpen");
    QVERIFY(loaded);
    QCOMPARE(m_main->listed(), listed);
    QCOMPARE(m_main->marked(), marked);
    QCOMPARE(l.markCount(), marked.size());
    QCOMPARE(m_main->form.statusText(1), u("Выделено: ") + QString::number(marked.size()));
    QVERIFY(m_main->prompts->log.isEmpty());
    // The load can be undone.
    QVERIFY(m_main->form.action(Cmd::Undo)->isEnabled());
    m_main->form.action(Cmd::Undo)->trigger();
    QCOMPARE(m_main->listed(), codes({"A 01", "A 02", "B"}));
    QCOMPARE(m_main->marked(), codes({"A 02", "B"}));
}

void TestListSaving::catalogueLeavesUndoAsItWas()
{
    QAction* undo = m_main->form.action(Cmd::Undo);
    QVERIFY(!undo->isEnabled());
    bool undoWhileShown = true;
    const ModalWatch catalogue = whenModal<CatalogueWindow>([&](CatalogueWindow* w) {
        undoWhileShown = undo->isEnabled();
        child<QAction>(w, "MExit")->trigger();
    });
    m_main->click("TBOpen");
    QVERIFY(!undoWhileShown);
    QVERIFY(!undo->isEnabled());
    QVERIFY(m_main->prompts->log.isEmpty());
}

// A catalogue file of no bytes is no catalogue: the start says the catalogue is missing and hides
// what would reach it, as for a missing or damaged file.
void TestListSaving::emptyCatalogueFileIsAMissingCatalogue()
{
    m_main.reset(); // the window is started again on the changed installation
    const QString empty = m_install->path() + u("/Empty.db");
    QVERIFY(writeBytes(empty, QByteArray()));
    Registry registry;
    registry.writeString(productKey(), u("Path"), empty);
    QVERIFY(registry.save());
    m_main.emplace();
    QVERIFY(m_main->ok);
    QCOMPARE(m_main->prompts->log, QStringList{u("error: ") + catalogueMissingMessage()});
    QVERIFY(!m_main->form.session().catalogOpen);
    for (Cmd id : {Cmd::LoadList, Cmd::SaveList, Cmd::ReportCatalogue})
        QVERIFY(!m_main->form.action(id)->isEnabled());
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void TestListSaving::reportCatalogue()
{
    m_main->mark(u("C"));
    QString caption;
    bool modeShown = true;
    int columns = 0;
    const ModalWatch catalogue = whenModal<CatalogueWindow>([&](CatalogueWindow* w) {
        caption = w->windowTitle();
        modeShown = child<QAction>(w, "MMode")->isVisible();
        columns = child<QTableView>(w, "DBGrid1")->model()->columnCount();
        w->close();
    });
    m_main->form.action(Cmd::ReportCatalogue)->trigger();
    QCOMPARE(caption, u("Каталог отчетов"));
    QVERIFY(!modeShown);
    QCOMPARE(columns, 5);
    // The working list is not captured for the report catalogue.
    QCOMPARE(m_main->list().markedSet(), u("('C')"));
    QCOMPARE(m_main->list().unmarkedSet(), QString());
}

QTEST_MAIN(TestListSaving)
#include "tst_listsaving.moc"
