// The code tree's nodes and events on a small classifier, without its view: what a build loads,
// what an expansion loads and selects, what a selection does to the working list, the undo
// history step of each selection, and the guard against selections while the tree is busy.

#include "card/codetreemodel.h"
#include "classifier/classifiers.h"
#include "fixture.h"
#include "install/csvreader.h"
#include "platform/utf8.h"

#include <QFile>
#include <QHash>
#include <QTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// smallOkved() in reverse order, so that an order the engine happens to keep proves nothing.
std::vector<Row> reversedOkved()
{
    std::vector<Row> rows = smallOkved();
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// A session with its tree.
struct TreeFixture {
    SessionFixture f;
    CodeTreeModel tree;

    explicit TreeFixture(const std::vector<Row>& rows = reversedOkved())
        : f(OKVED, rows), tree(f.session, f.host)
    {
        tree.setStatusSink(&f.host);
    }

    Database& db() { return f.session.classifierDb; }

    // The node's children as texts; "" stands for the placeholder.
    QStringList children(const QModelIndex& node) const
    {
        QStringList out;
        for (int r = 0; r < tree.rowCount(node); ++r)
            out << tree.codeAt(tree.index(r, 0, node));
        return out;
    }
    QStringList children(const QString& code) const { return children(tree.findCode(code)); }

    // Expands the node of `code` and selects what the expansion names, as the view does.
    QString expand(const QString& code)
    {
        const QModelIndex first = tree.TreeView1Expanded(tree.findCode(code));
        tree.TreeView1Change(first);
        return tree.codeAt(first);
    }
    void select(const QString& code) { tree.TreeView1Change(tree.findCode(code)); }
    // Statements prepared on the classifier's connection by `work`.
    int statementsOf(const std::function<void()>& work)
    {
        const int before = db().statementCount();
        work();
        return db().statementCount() - before;
    }
};

// A status sink that, whenever the tree reports, tries to select the first node, as a click
// arriving while the tree is busy would.
class SelectingSink : public StatusSink
{
  public:
    explicit SelectingSink(CodeTreeModel& tree) : m_tree(tree) {}
    void setWaitText(const QString& text) override
    {
        if (!text.isEmpty())
            trySelect();
    }
    void setProgress(int) override { trySelect(); }
    int attempts = 0;

  private:
    void trySelect()
    {
        if (m_tree.rowCount() == 0)
            return;
        ++attempts;
        m_tree.TreeView1Change(m_tree.index(0, 0));
    }
    CodeTreeModel& m_tree;
};

} // namespace

class CodeTreeTest : public QObject
{
    Q_OBJECT

  private slots:
    void buildLoadsLevelOneWithPlaceholders();
    void expansionLoadsChildrenInOrderAndSelectsTheFirst();
    void deepestLevelHasNoExpandButtonAndNoTest();
    void reloadOnlyNodesWithOneChild();
    void childrenThatLeftTheDatabase();
    void selectionsAreStepsOfTheHistory();
    void oneUndoWithoutHistory();
    void noStepAndNoUndoWhenUndoIsOff();
    void busyTreeIgnoresSelections();
    void wholeRealTreeMatchesTheTable_data();
    void wholeRealTreeMatchesTheTable();
};

void CodeTreeTest::buildLoadsLevelOneWithPlaceholders()
{
    TreeFixture t;
    QVERIFY(t.tree.treeBusy());
    const QStringList listBefore = t.f.codes();
    t.tree.BuildCodeTree();
    QCOMPARE(t.children(QModelIndex()), (QStringList{u("A"), u("B"), u("C")}));
    // A placeholder under the codes with children, nothing under C.
    QCOMPARE(t.children(u("A")), QStringList{QString()});
    QVERIFY(t.tree.isPlaceholder(t.tree.index(0, 0, t.tree.findCode(u("A")))));
    QCOMPARE(t.children(u("B")), QStringList{QString()});
    QCOMPARE(t.children(u("C")), QStringList());
    QVERIFY(!t.tree.treeBusy());
    QCOMPARE(t.f.host.waitTexts, QStringList{u("Построение дерева")});
    // Building changes nothing in the list.
    QCOMPARE(t.f.codes(), listBefore);
    QVERIFY(t.f.host.calls.isEmpty());

    // A rebuild starts again from the level-1 codes.
    t.expand(u("A"));
    QCOMPARE(t.children(u("A")), (QStringList{u("A 01"), u("A 02")}));
    t.tree.BuildCodeTree();
    QCOMPARE(t.children(u("A")), QStringList{QString()});
}

void CodeTreeTest::expansionLoadsChildrenInOrderAndSelectsTheFirst()
{
    TreeFixture t;
    t.f.commands.markAll(); // marks A, B, C: the tree captures no sets
    const QString markedBefore = t.f.session.list.markedSet();
    t.tree.BuildCodeTree();
    t.f.host.waitTexts.clear();

    QCOMPARE(t.expand(u("A")), u("A 01"));
    QCOMPARE(t.children(u("A")), (QStringList{u("A 01"), u("A 02")}));
    QCOMPARE(t.children(u("A 01")), QStringList{QString()}); // A 01 has children
    QCOMPARE(t.children(u("A 02")), QStringList());          // A 02 has none
    QCOMPARE(t.f.host.waitTexts, QStringList{u("Построение дерева")});
    // The first child alone is the working list, its card and names redrawn.
    QCOMPARE(t.f.codes(), QStringList{u("A 01")});
    QCOMPARE(t.f.session.list.statement(),
             QStringList{u("SELECT * FROM OKVED WHERE K_O_D = 'A 01'")});
    QCOMPARE(t.f.host.calls, (QStringList{u("ShowCurrentCode"), u("RefreshNamesPanel")}));
    QCOMPARE(t.f.session.list.markedSet(), markedBefore);

    // Selecting another node makes it the list.
    t.select(u("C"));
    QCOMPARE(t.f.codes(), QStringList{u("C")});
    // The placeholder is no code.
    t.f.host.calls.clear();
    t.tree.TreeView1Change(t.tree.index(0, 0, t.tree.findCode(u("B"))));
    QCOMPARE(t.f.codes(), QStringList{u("C")});
    QVERIFY(t.f.host.calls.isEmpty());
}

void CodeTreeTest::deepestLevelHasNoExpandButtonAndNoTest()
{
    std::vector<Row> rows = reversedOkved();
    // A level-2 code with a level-3 child beside level-2 codes without any.
    rows.push_back({u("D"), 1, QString(), u("d"), {}});
    rows.push_back({u("D 10"), 2, u("D"), u("d10"), {}});
    rows.push_back({u("D 11"), 2, u("D"), u("d11"), {}});
    rows.push_back({u("D 11.1"), 3, u("D 11"), u("d111"), {}});
    TreeFixture t(rows);
    QCOMPARE(t.f.session.MaxLevel, 3);
    t.tree.BuildCodeTree();
    t.expand(u("A"));
    // Children on the deepest level: no expand button, and only the children's statement ran.
    int statements = t.statementsOf([&] { t.tree.TreeView1Expanded(t.tree.findCode(u("A 01"))); });
    QCOMPARE(t.children(u("A 01")), (QStringList{u("A 01.1"), u("A 01.2")}));
    QCOMPARE(t.children(u("A 01.1")), QStringList());
    QCOMPARE(t.children(u("A 01.2")), QStringList());
    QCOMPARE(statements, 1);
    // Children above it: one statement more tells which of them have children.
    statements = t.statementsOf([&] { t.tree.TreeView1Expanded(t.tree.findCode(u("D"))); });
    QCOMPARE(statements, 2);
    QCOMPARE(t.children(u("D")), (QStringList{u("D 10"), u("D 11")}));
    QCOMPARE(t.children(u("D 10")), QStringList());
    QCOMPARE(t.children(u("D 11")), QStringList{QString()});
}

void CodeTreeTest::reloadOnlyNodesWithOneChild()
{
    TreeFixture t;
    t.tree.BuildCodeTree();
    t.expand(u("A"));
    t.expand(u("B"));
    QCOMPARE(t.children(u("B")), QStringList{u("B 05")});
    // New codes appear in the database under A (two children) and under B (one child).
    t.db().exec(u("INSERT INTO OKVED VALUES ('A 03', 2, 'A', 'a3'), ('B 06', 2, 'B', 'b6')"));

    // A is not loaded again, yet its first child is selected again.
    t.select(u("C"));
    QCOMPARE(t.statementsOf([&] { QCOMPARE(t.expand(u("A")), u("A 01")); }), 1);
    QCOMPARE(t.children(u("A")), (QStringList{u("A 01"), u("A 02")}));
    QCOMPARE(t.f.codes(), QStringList{u("A 01")});
    // B is loaded again: its single child is replaced by what the database holds now.
    QCOMPARE(t.expand(u("B")), u("B 05"));
    QCOMPARE(t.children(u("B")), (QStringList{u("B 05"), u("B 06")}));
    QCOMPARE(t.children(u("B 05")), QStringList{QString()});
    QCOMPARE(t.f.codes(), QStringList{u("B 05")});
}

void CodeTreeTest::childrenThatLeftTheDatabase()
{
    TreeFixture t;
    t.tree.BuildCodeTree();
    t.select(u("C"));
    t.db().exec(u("DELETE FROM OKVED WHERE REL_KOD = 'A'"));
    const QModelIndex first = t.tree.TreeView1Expanded(t.tree.findCode(u("A")));
    QVERIFY(!first.isValid());
    QCOMPARE(t.children(u("A")), QStringList());
    // Nothing to select: the list stays as it was, and the tree goes on working.
    t.tree.TreeView1Change(first);
    QCOMPARE(t.f.codes(), QStringList{u("C")});
    QCOMPARE(t.expand(u("B")), u("B 05"));
    QCOMPARE(t.f.codes(), QStringList{u("B 05")});
}

// Each selection in the tree (an expansion selects the first child) is a step of the list's
// history: undo walks back through them to the list before the tree was used, marks and all.
void CodeTreeTest::selectionsAreStepsOfTheHistory()
{
    TreeFixture t;
    WorkingList& list = t.f.session.list;
    t.f.session.history.open(t.f.dir.filePath(u("history")));
    QVERIFY(t.f.go(u("A")));
    t.f.moves.GoDown();
    list.toggleMark(list.findCode(u("A 02")));
    QCOMPARE(t.f.codes(), (QStringList{u("A 01"), u("A 02")}));

    t.tree.BuildCodeTree();
    QCOMPARE(t.expand(u("B")), u("B 05"));
    QCOMPARE(t.expand(u("A")), u("A 01"));
    t.select(u("C"));
    QCOMPARE(t.f.codes(), QStringList{u("C")});
    QCOMPARE(t.f.session.history.steps().back().label, u("Выбор в дереве: A 01"));

    const QList<QStringList> back{{u("A 01")}, {u("B 05")}, {u("A 01"), u("A 02")}};
    for (const QStringList& codes : back) {
        QVERIFY(list.undoAvailable());
        t.f.commands.undo();
        QCOMPARE(t.f.codes(), codes);
    }
    QCOMPARE(t.f.markedCodes(), QStringList{u("A 02")});
    CHECK_MARKS(t.f);
    // Before the tree: the move down and the top level.
    t.f.commands.undo();
    QCOMPARE(t.f.codes(), (QStringList{u("A"), u("B"), u("C")}));
    QVERIFY(!list.undoAvailable());
    t.f.commands.redo();
    t.f.commands.redo();
    QCOMPARE(t.f.codes(), QStringList{u("B 05")});
}

// Without a history, undo takes back the last selection alone.
void CodeTreeTest::oneUndoWithoutHistory()
{
    TreeFixture t;
    WorkingList& list = t.f.session.list;
    t.tree.BuildCodeTree();
    t.expand(u("B"));
    t.select(u("C"));
    QVERIFY(list.undoAvailable());
    t.f.commands.undo();
    QCOMPARE(t.f.codes(), QStringList{u("B 05")});
    QVERIFY(!list.undoAvailable());
}

void CodeTreeTest::noStepAndNoUndoWhenUndoIsOff()
{
    TreeFixture t;
    t.f.session.history.open(t.f.dir.filePath(u("history")));
    t.f.session.setUndoEnabled(false);
    t.tree.BuildCodeTree();
    t.expand(u("A"));
    t.select(u("C"));
    QCOMPARE(t.f.codes(), QStringList{u("C")});
    QVERIFY(t.f.session.history.steps().empty());
    QVERIFY(!t.f.session.list.undoAvailable());
}

void CodeTreeTest::busyTreeIgnoresSelections()
{
    TreeFixture t;
    // Before the first build the tree is busy (it is hidden).
    QVERIFY(t.tree.treeBusy());
    t.tree.BuildCodeTree();
    t.select(u("B"));
    QCOMPARE(t.f.codes(), QStringList{u("B")});

    // Selections that arrive while a build or a reload runs change nothing.
    SelectingSink sink(t.tree);
    t.tree.setStatusSink(&sink);
    t.f.host.calls.clear();
    t.tree.BuildCodeTree();
    QVERIFY(sink.attempts > 0);
    const int afterBuild = sink.attempts;
    t.tree.TreeView1Expanded(t.tree.findCode(u("B")));
    QVERIFY(sink.attempts > afterBuild);
    QCOMPARE(t.f.codes(), QStringList{u("B")});
    QVERIFY(t.f.host.calls.isEmpty());
    QVERIFY(!t.tree.treeBusy());
    t.tree.setStatusSink(&t.f.host);

    // Hidden: busy again, and no nodes.
    t.tree.clearTree();
    QVERIFY(t.tree.treeBusy());
    QCOMPARE(t.tree.rowCount(), 0);
}

void CodeTreeTest::wholeRealTreeMatchesTheTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("classifier");
    // Six levels of commodity codes; and a classifier whose level 2 does not occur, so that
    // level-1 codes have children on level 3.
    QTest::newRow("ТН ВЭД") << u("tnved2022/TNVDR.csv") << int(TNVDR);
    QTest::newRow("ОКПД") << u("okpd2014/OKPD.csv") << int(OKPD);
}

// Every node of the real classifier opened: the tree holds each code that hangs from a level-1
// code once, under its parent, in code order, and a node offers to expand exactly when the table
// gives it children.
void CodeTreeTest::wholeRealTreeMatchesTheTable()
{
    QFETCH(QString, file);
    QFETCH(int, classifier);
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/") + file;
    if (!QFile::exists(path))
        QSKIP("the shared classifier data is not present");
    const admin::CsvTable csv = admin::readCsvFile(path);
    std::vector<Row> rows;
    QHash<QString, QStringList> childrenOf; // "" holds the level-1 codes
    int orphans = 0;
    for (const QStringList& r : csv.records) {
        rows.push_back({r[0], r[1].toInt(), r[2], r[3], {}});
        // A code below level 1 without a parent (ОКПД has one) hangs nowhere in the tree.
        if (r[1].toInt() != 1 && r[2].isEmpty())
            ++orphans;
        else
            childrenOf[r[1].toInt() == 1 ? QString() : r[2]] << r[0];
    }
    for (QStringList& c : childrenOf)
        c.sort();
    SessionFixture f(classifier, rows);
    const QString table = f.session.classifier.table();
    f.session.classifierDb.exec(u("CREATE INDEX REL ON ") + table + u("(REL_KOD)"));
    CodeTreeModel tree(f.session, f.host);
    tree.BuildCodeTree();

    int nodes = 0;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex node = pending.back();
        pending.pop_back();
        const QString code = tree.codeAt(node);
        const QStringList expected = childrenOf.value(code);
        if (node.isValid()) {
            // Before it is opened: a placeholder exactly when the code has children.
            QCOMPARE(tree.rowCount(node), expected.isEmpty() ? 0 : 1);
            if (expected.isEmpty())
                continue;
            QVERIFY(tree.isPlaceholder(tree.index(0, 0, node)));
            QCOMPARE(tree.codeAt(tree.TreeView1Expanded(node)), expected.first());
        }
        QStringList shown;
        for (int r = 0; r < tree.rowCount(node); ++r) {
            shown << tree.codeAt(tree.index(r, 0, node));
            pending.push_back(tree.index(r, 0, node));
        }
        QCOMPARE(shown, expected);
        nodes += static_cast<int>(shown.size());
    }
    QCOMPARE(nodes, static_cast<int>(rows.size()) - orphans);
}

QTEST_GUILESS_MAIN(CodeTreeTest)
#include "tst_codetree.moc"
