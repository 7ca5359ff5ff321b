/*
 * Builds a generated classifier database with one very wide code, opens it in a code card and
 * times two things the user does there: showing the code tree and expanding the wide code. A
 * Session reads the database read-only, with a one-code list on the wide root. A second connection
 * to the same file runs the expansion's own statements directly, as the floor for comparison. The
 * tree is hidden and shown again before every timed step, so each measurement starts from a
 * freshly built tree. Failed checks throw std::runtime_error.
 */
#include "treebench.h"

#include "card/codecard.h"
#include "card/codetreemodel.h"
#include "card/codetreeview.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "classifier/statements.h"
#include "install/classifierdata.h"
#include "worklist/session.h"

#include <QDir>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

constexpr int kRoots = 2000;
constexpr int kWideChildren = 10000;

// OKZ-shaped codes: four-digit level-1 codes, then the parent's code and two more digits.
admin::ClassifierData treeData(QString& wideRoot)
{
    admin::ClassifierData data;
    data.table = QStringLiteral("OKZ");
    data.columns = QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")};
    const auto add = [&data](const QString& code, int level, const QString& parent) {
        data.rows.push_back(
            {code, QString::number(level), parent, QStringLiteral("Группа %1").arg(code)});
    };
    wideRoot = QStringLiteral("5000");
    for (int r = 0; r < kRoots; ++r) {
        const QString root = QString::number(4000 + r);
        add(root, 1, QString());
        // Root r = 1000 ("5000") gets 10,000 children and every other root gets two. Each
        // even-numbered child gets one level-3 child, so the database holds 2,000 + 1,999 × 3 +
        // 15,000 = 22,997 codes.
        const int children = root == wideRoot ? kWideChildren : 2;
        for (int c = 0; c < children; ++c) {
            // A child code is its parent's code followed by five zero-padded digits. So the wide
            // root's first child is "500000000" and its level-3 child is "5000000001".
            const QString child = root + QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0'));
            add(child, 2, root);
            if (c % 2 == 0)
                add(child + QStringLiteral("1"), 3, child);
        }
    }
    return data;
}

// Discards wait texts and progress, so the card's status reports add no work to the timings.
class QuietStatus : public StatusSink
{
  public:
    void setWaitText(const QString&) override {}
    void setProgress(int) override {}
};

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("tree benchmark: ") + what);
}

} // namespace

void runTreeBenchmarks(int runs, const QString& folder, Report& report, QTextStream& log)
{
    const QString dbPath = QDir(folder).filePath(QStringLiteral("tree-okz.db"));
    QString wideRoot;
    {
        // The generated rows live only in this block, so they are freed before anything is
        // measured.
        const admin::ClassifierData data = treeData(wideRoot);
        log << "# tree: " << data.rows.size() << " codes, " << kRoots << " level-1 codes, "
            << kWideChildren << " children under " << wideRoot << Qt::endl;
        admin::writeClassifierDatabase(data, dbPath, QByteArray());
    }
    Session s;
    s.classifier = OKZ;
    s.WorkFolder = QDir(folder).filePath(QStringLiteral("tree-work")) + QLatin1Char('/');
    QDir().mkpath(s.WorkFolder);
    s.classifierDb.open(dbPath, Database::Mode::ReadOnly);
    s.MaxLevel = QueryMaxLevel(s.classifierDb, s.classifier.table());
    s.list.setConnection(&s.classifierDb, s.classifier.table());
    // The list starts as the single row of the wide root.
    s.list.open(sql::rowByCode(s.classifier.table(), wideRoot));
    Database floorDb;
    floorDb.open(dbPath, Database::Mode::ReadOnly);

    QuietStatus status;
    CodeCard card(s, nullptr);
    card.setStatusSink(&status);
    card.resize(900, 700);
    card.show();
    settle();
    CodeTreeModel& tree = *card.codeTree();
    CodeTreeView& view = *card.treeView();

    // Showing the tree: the level-1 codes and their child test, laid out in the view.
    std::vector<double> builds;
    for (int i = 0; i < runs; ++i) {
        card.toggleCodeTree(true); // hidden: no nodes
        settle();
        builds.push_back(timeMs([&] {
            card.toggleCodeTree(false);
            settle();
        }));
    }
    check(tree.rowCount() == kRoots, "the tree does not hold the level-1 codes");
    // One row under the wide root means the build only tested it for children and left a
    // placeholder, instead of creating 10,000 nodes.
    check(tree.rowCount(tree.findCode(wideRoot)) == 1, "no placeholder under the wide code");
    report.limitLine(QStringLiteral("tree_build_level1"), median(builds), -1, 300,
                     QStringLiteral("level-1 codes=%1").arg(kRoots));

    // Expanding the wide code: its children, their child test, the first child as the list.
    const QStringList childrenLines = sql::treeChildren(s.classifier.table(), wideRoot);
    const QStringList testLines =
        sql::parentsAmongChildren(s.classifier.table(), wideRoot, s.MaxLevel);
    std::vector<double> expands;
    std::vector<double> floors;
    for (int i = 0; i < runs; ++i) {
        floors.push_back(timeMs([&] {
            const RecordSet children = floorDb.query(childrenLines);
            const RecordSet parents = floorDb.query(testLines);
            // The floor expects the wide root's 10,000 children, and 5,000 of them with children
            // of their own.
            check(children.recordCount() == kWideChildren &&
                      parents.recordCount() == kWideChildren / 2,
                  "the floor statements");
        }));
        card.toggleCodeTree(true);
        card.toggleCodeTree(false);
        // The first expansion after a build takes the undo snapshot of a one-code list.
        view.expand(tree.findCode(QString::number(4000)));
        settle();
        const QModelIndex wide = tree.findCode(wideRoot);
        view.scrollTo(wide);
        settle();
        expands.push_back(timeMs([&] {
            view.expand(wide);
            settle();
        }));
    }
    check(tree.rowCount(tree.findCode(wideRoot)) == kWideChildren, "the wide code's children");
    // Expanding the wide root made its first child, "500000000", the one-code list.
    check(s.list.count() == 1 && s.list.currentCode() == wideRoot + QStringLiteral("00000"),
          "the first child is not the list");
    report.ratioLine(QStringLiteral("tree_expand_wide_node"), median(expands), median(floors), 2.0,
                     QStringLiteral("children=%1, half with children").arg(kWideChildren));
}

} // namespace ravk::bench
