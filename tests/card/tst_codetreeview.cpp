// The code tree in the running window: the "Вид" item shows and builds it, hides and clears it;
// expanding, collapsing and clicking nodes replace the working list and redraw the card; one
// undo after the tree's first expansion returns to the list from before.

#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/codetreemodel.h"
#include "card/codetreeview.h"
#include "card/hierarchygrid.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QGroupBox>
#include <QProgressBar>
#include <QTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

struct Window {
    MainWindow form;
    bool ok = false;
    Window()
    {
        form.setPrompter(std::make_unique<RecordingPrompter>());
        ok = form.FormCreate();
        form.resize(1000, 700);
        form.show();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
    }
    WorkingList& list() { return form.session().list; }
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < form.session().list.count(); ++r)
            out << form.session().list.codeAt(r);
        return out;
    }
    CodeTreeView* view() const { return form.card()->treeView(); }
    CodeTreeModel* tree() const { return form.card()->codeTree(); }
    QModelIndex node(const QString& code) const { return tree()->findCode(code); }
    void toggleTree() { form.action(Cmd::ShowCodeTree)->trigger(); }
    QString pathCode(int row) const { return form.card()->hierarchyGrid()->text(row, 1); }
};

} // namespace

class CodeTreeViewTest : public QObject
{
    Q_OBJECT

  private slots:
    void showExpandCollapseAndHide();
    void mouseAndKeysDriveTheTree();
    void undoWalksBackTheSelections();
};

void CodeTreeViewTest::showExpandCollapseAndHide()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    QAction* item = w.form.action(Cmd::ShowCodeTree);
    QVERIFY(item->isEnabled());
    QVERIFY(!item->isChecked());
    QVERIFY(!w.form.card()->treePanel()->isVisible());

    w.toggleTree();
    QVERIFY(item->isChecked());
    QVERIFY(w.form.card()->treePanel()->isVisible());
    QCOMPARE(w.form.card()->treePanel()->title(), u("Дерево Иерархии Кодов"));
    QCOMPARE(w.tree()->rowCount(), 3);
    QCOMPARE(w.view()->indentation(), 19);
    QVERIFY(w.view()->editTriggers() == QAbstractItemView::NoEditTriggers);
    // The build leaves the list, the status panel and the progress bar as they were.
    QCOMPARE(w.codes(), (QStringList{u("A"), u("B"), u("C")}));
    QCOMPARE(w.form.statusText(2), QString());
    QCOMPARE(w.form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);

    // Expanding A: its first child is the list and the card shows its path.
    w.view()->expand(w.node(u("A")));
    QCOMPARE(w.codes(), QStringList{u("A 01")});
    QCOMPARE(w.view()->currentIndex(), w.node(u("A 01")));
    QCOMPARE(w.pathCode(0), u("A"));
    QCOMPARE(w.pathCode(1), u("A 01"));
    QCOMPARE(w.form.statusText(0), u("Кодов: 1"));
    w.view()->expand(w.node(u("A 01")));
    QCOMPARE(w.codes(), QStringList{u("A 01.1")});
    QCOMPARE(w.pathCode(2), u("A 01.1"));
    // The deepest codes show no expand button.
    QVERIFY(!w.tree()->hasChildren(w.node(u("A 01.1"))));
    // Collapsing makes the node the list.
    w.view()->collapse(w.node(u("A 01")));
    QCOMPARE(w.codes(), QStringList{u("A 01")});
    w.view()->collapse(w.node(u("A")));
    QCOMPARE(w.codes(), QStringList{u("A")});
    QCOMPARE(w.view()->currentIndex(), w.node(u("A")));
    // Collapsing the current node again makes it the list again, whatever the list was since.
    w.view()->expand(w.node(u("B")));
    w.list().ShowTopLevel();
    w.view()->collapse(w.node(u("B")));
    QCOMPARE(w.codes(), QStringList{u("B")});

    // Hiding clears the tree; showing builds it afresh, every node collapsed.
    w.toggleTree();
    QVERIFY(!item->isChecked());
    QVERIFY(!w.form.card()->treePanel()->isVisible());
    QCOMPARE(w.tree()->rowCount(), 0);
    QVERIFY(w.tree()->treeBusy());
    w.toggleTree();
    QCOMPARE(w.tree()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QVERIFY(!w.view()->isExpanded(w.tree()->index(r, 0)));
    QCOMPARE(w.tree()->rowCount(w.node(u("A"))), 1); // the placeholder again
    QCOMPARE(w.codes(), QStringList{u("B")});
}

void CodeTreeViewTest::mouseAndKeysDriveTheTree()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    w.toggleTree();
    QCoreApplication::processEvents();
    const QRect c = w.view()->visualRect(w.node(u("C")));
    QVERIFY(c.isValid());
    QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, Qt::NoModifier, c.center());
    QCOMPARE(w.codes(), QStringList{u("C")});
    // Up to B, then Right expands it and its child becomes the list.
    w.view()->setFocus();
    QTest::keyClick(w.view(), Qt::Key_Up);
    QCOMPARE(w.codes(), QStringList{u("B")});
    QTest::keyClick(w.view(), Qt::Key_Right);
    QVERIFY(w.view()->isExpanded(w.node(u("B"))));
    QCOMPARE(w.codes(), QStringList{u("B 05")});
    // Left on the child goes to its parent, Left again collapses it.
    QTest::keyClick(w.view(), Qt::Key_Left);
    QCOMPARE(w.codes(), QStringList{u("B")});
    QTest::keyClick(w.view(), Qt::Key_Left);
    QVERIFY(!w.view()->isExpanded(w.node(u("B"))));
    QCOMPARE(w.codes(), QStringList{u("B")});
}

// Each selection in the tree, by the user or by an expansion, is a step of undo: undo walks the
// lists back one selection at a time to the list before the tree, with its mark, and then on to
// the steps before it.
void CodeTreeViewTest::undoWalksBackTheSelections()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    const QStringList top = w.codes();
    w.list().setCurrentRow(w.list().findCode(u("A")));
    w.form.levelMoves().GoDown();
    w.list().toggleMark(w.list().findCode(u("A 02")));
    const QStringList before = w.codes();
    QCOMPARE(before, (QStringList{u("A 01"), u("A 02")}));

    w.toggleTree();
    QList<QStringList> lists{before};
    const auto note = [&] {
        if (lists.back() != w.codes())
            lists << w.codes();
    };
    w.view()->expand(w.node(u("B")));
    note();
    w.view()->expand(w.node(u("B 05")));
    note();
    w.view()->setCurrentIndex(w.node(u("C")));
    note();
    QCOMPARE(w.codes(), QStringList{u("C")});
    QVERIFY(lists.size() >= 3);
    QAction* undo = w.form.action(Cmd::Undo);
    for (qsizetype i = lists.size() - 1; i-- > 0;) {
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(w.codes(), lists[i]);
    }
    QVERIFY(w.list().isMarked(w.list().findCode(u("A 02"))));
    QCOMPARE(w.list().markCount(), 1);
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(w.codes(), top);
    QVERIFY(!undo->isEnabled());
    QVERIFY(w.form.action(Cmd::Redo)->isEnabled());
}

QTEST_MAIN(CodeTreeViewTest)
#include "tst_codetreeview.moc"
