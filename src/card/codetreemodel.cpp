/*
 * Implements a lazily loaded tree of classifier codes as a Qt item model whose indexes carry raw
 * Node pointers into a tree owned by m_root. BuildCodeTree clears the tree and loads the level-1
 * codes; TreeView1Expanded fills one node's children on demand; both go through loadChildren,
 * which adds a placeholder under each code that has children. TreeView1Change turns a selection
 * into the working list and asks the card to redraw. TreeBusy is shared by all three: it is raised
 * while nodes are rebuilt, so that the selection changes those rebuilds cause are not taken as the
 * user's. Every wholesale removal of nodes is wrapped in reset or remove notifications, because
 * views still hold pointers into the freed nodes.
 */
#include "card/codetreemodel.h"

#include "classifier/statements.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "worklist/cardview.h"
#include "worklist/session.h"

#include <QScopeGuard>
#include <QSet>
#include <vector>

namespace ravk
{

// Each node owns its children. `row` is its position in the parent's list, and parent() reads it
// back. Children are only ever appended or cleared all at once, so `row` always equals the node's
// index.
struct CodeTreeModel::Node {
    QString code;
    bool placeholder = false;
    Node* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;

    Node* addChild(const QString& childCode, bool isPlaceholder)
    {
        auto child = std::make_unique<Node>();
        child->code = childCode;
        child->placeholder = isPlaceholder;
        child->parent = this;
        // The child goes at the end, so its row is the current count: the third child added gets
        // row 2.
        child->row = static_cast<int>(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
};

namespace
{

QString buildingText()
{
    return u("Построение дерева");
}

// The first column of every row.
QSet<QString> firstColumn(const RecordSet& rows)
{
    // Duplicate values collapse into one entry; callers only ask whether a code is present.
    QSet<QString> values;
    values.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r)
        values.insert(rows.textAt(r, 0));
    return values;
}

// Holds a flag true for a scope and puts its earlier value back however the scope ends.
class FlagScope
{
  public:
    // The earlier value is kept, not forced to false. If the flag was already true, as it is while
    // the panel is hidden, it stays true after the scope ends.
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& m_flag;
    bool m_old;
};

} // namespace

CodeTreeModel::CodeTreeModel(Session& session, CardView& card, QObject* parent)
    : QAbstractItemModel(parent), m_session(session), m_card(card), m_root(std::make_unique<Node>())
{
}

CodeTreeModel::~CodeTreeModel() = default;

// ---------------------------------------------------------------- the model

CodeTreeModel::Node* CodeTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root, so top-level rows are asked for with QModelIndex().
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex CodeTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // There is only column 0. An index from another model would point at something other than a
    // Node, so it is rejected.
    if (column != 0 || row < 0 || (parent.isValid() && parent.model() != this))
        return QModelIndex();
    const Node* p = nodeOf(parent);
    if (row >= static_cast<int>(p->children.size()))
        return QModelIndex();
    return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex CodeTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    Node* p = nodeOf(child)->parent;
    // Top-level nodes have the root as parent, and Qt expects an invalid index for them.
    if (!p || p == m_root.get())
        return QModelIndex();
    return createIndex(p->row, 0, p);
}

int CodeTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int CodeTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CodeTreeModel::data(const QModelIndex& index, int role) const
{
    // The tooltip repeats the code. A placeholder has empty text, so it shows blank.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    return nodeOf(index)->code;
}

Qt::ItemFlags CodeTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read-only: nodes are selected, never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString CodeTreeModel::codeAt(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->code : QString();
}

bool CodeTreeModel::isPlaceholder(const QModelIndex& index) const
{
    return index.isValid() && nodeOf(index)->placeholder;
}

QModelIndex CodeTreeModel::findCode(const QString& code) const
{
    // Depth-first search with an explicit stack, over loaded nodes only, skipping placeholders. A
    // code whose branch has not been expanded yet is not found.
    std::vector<const Node*> pending{m_root.get()};
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        for (const auto& c : n->children) {
            if (!c->placeholder && c->code == code)
                return createIndex(c->row, 0, c.get());
            pending.push_back(c.get());
        }
    }
    return QModelIndex();
}

// ---------------------------------------------------------------- building and loading

void CodeTreeModel::reportProgress(int done, int total, int& shown)
{
    // Integer percent, for example 3 done of 7 gives 300 / 7 = 42. `shown` starts at -1 in
    // loadChildren, so the first value is always sent; after that, only changes are sent.
    const int percent = total > 0 ? done * 100 / total : 0;
    if (m_status && percent != shown)
        m_status->setProgress(percent);
    shown = percent;
}

void CodeTreeModel::loadChildren(Node* parent, const QModelIndex& parentIndex,
                                 const QStringList& codes, const std::vector<bool>& hasChildren)
{
    const int n = static_cast<int>(codes.size());
    // Returns before beginInsertRows, which must not be called with a last row of -1.
    if (n == 0)
        return;
    int shown = -1;
    // Rows are inserted at 0 to n-1, so the parent must have no children at this point. Both
    // callers clear them first.
    beginInsertRows(parentIndex, 0, n - 1);
    parent->children.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Node* child = parent->addChild(codes[i], false);
        // The placeholder makes the view show an expand mark. `hasChildren` must have at least as
        // many entries as `codes`.
        if (hasChildren[static_cast<size_t>(i)])
            child->addChild(QString(), true);
        reportProgress(i + 1, n, shown);
    }
    endInsertRows();
}

void CodeTreeModel::BuildCodeTree()
{
    TreeBusy = true;
    {
        WaitGuard wait(m_status, buildingText());
        const auto progressBack = qScopeGuard([this] {
            if (m_status)
                m_status->setProgress(0);
        });
        // The query runs before the reset. If it throws, the nodes already loaded are kept.
        const RecordSet top =
            m_session.classifierDb.query(sql::topLevelCodes(m_session.classifier.table()));
        // The reset makes views drop their indexes before the Node objects they point to are
        // freed.
        beginResetModel();
        m_root->children.clear();
        endResetModel();
        // One statement tells which level-1 codes have children; none can when the classifier
        // has one level.
        const QSet<QString> parents =
            m_session.MaxLevel > 1 ? firstColumn(m_session.classifierDb.query(
                                         sql::parentsAtTopLevel(m_session.classifier.table())))
                                   : QSet<QString>();
        QStringList codes;
        std::vector<bool> hasChildren;
        codes.reserve(top.recordCount());
        hasChildren.reserve(static_cast<size_t>(top.recordCount()));
        for (int r = 0; r < top.recordCount(); ++r) {
            codes << top.textAt(r, 0);
            hasChildren.push_back(parents.contains(codes.back()));
        }
        loadChildren(m_root.get(), QModelIndex(), codes, hasChildren);
    }
    TreeBusy = false;
}

// The busy flag is left raised here; only BuildCodeTree lowers it again.
void CodeTreeModel::clearTree()
{
    TreeBusy = true;
    beginResetModel();
    m_root->children.clear();
    endResetModel();
}

QModelIndex CodeTreeModel::TreeView1Expanded(const QModelIndex& node)
{
    if (!node.isValid() || node.model() != this || isPlaceholder(node))
        return QModelIndex();
    // Expanding changes no list: each selection is a step of its own.
    Node* n = nodeOf(node);
    // With no child or one child, the node holds a placeholder, a lone code, or nothing, so it is
    // reloaded. A node with five loaded children is kept as it is, and its first child is
    // returned.
    if (n->children.size() <= 1) {
        // The program's own changes of the nodes are no selection of the user's.
        const FlagScope busy(TreeBusy);
        WaitGuard wait(m_status, buildingText());
        const auto progressBack = qScopeGuard([this] {
            if (m_status)
                m_status->setProgress(0);
        });
        // The single child is removed before the query, so that loadChildren can insert from row
        // 0.
        if (!n->children.empty()) {
            beginRemoveRows(node, 0, 0);
            n->children.clear();
            endRemoveRows();
        }
        const RecordSet rows =
            m_session.classifierDb.query(sql::treeChildren(m_session.classifier.table(), n->code));
        QStringList codes;
        std::vector<bool> belowDeepest; // children that can have children of their own
        codes.reserve(rows.recordCount());
        bool anyToTest = false;
        for (int r = 0; r < rows.recordCount(); ++r) {
            codes << rows.textAt(r, 0);
            // Column 1 holds the level. With MaxLevel 4, a child on level 4 cannot have children,
            // so it gets no placeholder and is left out of the query.
            const bool canHave = rows.at(r, 1).toInt() != m_session.MaxLevel;
            belowDeepest.push_back(canHave);
            anyToTest = anyToTest || canHave;
        }
        // One statement tells which children have children; codes on the deepest level are not
        // asked about.
        const QSet<QString> parents =
            anyToTest ? firstColumn(m_session.classifierDb.query(sql::parentsAmongChildren(
                            m_session.classifier.table(), n->code, m_session.MaxLevel)))
                      : QSet<QString>();
        std::vector<bool> hasChildren(belowDeepest.size());
        for (size_t i = 0; i < belowDeepest.size(); ++i)
            hasChildren[i] = belowDeepest[i] && parents.contains(codes[static_cast<int>(i)]);
        loadChildren(n, node, codes, hasChildren);
    }
    // The view selects this child, which turns it into the working list. For a node that was kept,
    // this is its existing first child.
    return n->children.empty() ? QModelIndex() : index(0, 0, node);
}

void CodeTreeModel::TreeView1Change(const QModelIndex& node)
{
    // Selections made while the tree is being rebuilt, and selections of placeholders, are not the
    // user's, so they are ignored.
    if (TreeBusy || !node.isValid() || node.model() != this || isPlaceholder(node))
        return;
    // Each selection is a step of the list's history (and of undo, unless it is switched off).
    m_session.list.SaveUndoSnapshot(
        QString::fromUtf8("Выбор в дереве: %1").arg(nodeOf(node)->code));
    m_session.list.open(sql::rowByCode(m_session.classifier.table(), nodeOf(node)->code));
    m_card.ShowCurrentCode();
    m_card.RefreshNamesPanel();
}

} // namespace ravk
