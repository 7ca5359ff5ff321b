// Saving the working list from the main window through the save dialog and the comment dialog,
// and loading it back through the catalogue window, on a real installation.

#include "app/QelMain.h"
#include "catalog/CatList.h"
#include "catalog/Commentary.h"
#include "catalog/catalogue.h"
#include "catalog/listfile.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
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
    void loadBack_data();
    void loadBack();
    void catalogueLeavesUndoAsItWas();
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
