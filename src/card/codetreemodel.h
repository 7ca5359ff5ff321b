#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <memory>

namespace ravk
{

class CardView;
class StatusSink;
struct Session;

// The code tree: the classifier as a tree of codes, loaded as the user opens it, and what its
// events do to the working list. At first only the level-1 codes are loaded; a node that has
// children not loaded yet holds one placeholder child (empty text), so that the view offers to
// expand it. Selecting a node makes its code alone the working list.
//
// The model carries the nodes; the view reports its expansions and selections here, and selects
// the node that an expansion names. While the tree is hidden or being built it is busy, and
// selection changes are ignored.
class CodeTreeModel : public QAbstractItemModel
{
    Q_OBJECT

  public:
    CodeTreeModel(Session& session, CardView& card, QObject* parent = nullptr);
    ~CodeTreeModel() override;

    // Where the building reports: "Построение дерева" and the progress bar.
    void setStatusSink(StatusSink* sink) { m_status = sink; }

    // --- the model: one column, the code
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString codeAt(const QModelIndex& index) const;
    // The child that stands for children not loaded yet.
    bool isPlaceholder(const QModelIndex& index) const;
    // The loaded node of `code`, or an invalid index.
    QModelIndex findCode(const QString& code) const;

    // Selection changes are ignored while this is true: from the creation until the first build,
    // during a build and a reload of children, and while the panel is hidden.
    bool treeBusy() const { return TreeBusy; }

    // Removes every node and loads the level-1 codes, each with a placeholder when it has
    // children. Database errors are not caught; the tree keeps what it loaded.
    void BuildCodeTree();
    // The panel is hidden: busy, and no nodes.
    void clearTree();
    // An expansion of `node`. The first one after a build takes the undo snapshot (when undo is
    // on). A node that holds no child or a single one (a placeholder, or one code) is loaded
    // afresh; one with more is kept. Returns the child that the view must select, which makes
    // it the working list: the first one, or an invalid index when the node has none (its
    // children may have left the database since it was loaded).
    QModelIndex TreeView1Expanded(const QModelIndex& node);
    // A selection: the working list becomes the node's code alone. The code sets are not
    // captured; undo becomes available when it is enabled.
    void TreeView1Change(const QModelIndex& node);

  private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    // Replaces the children of `parent` (at `parentIndex`) by `codes`, a placeholder under each
    // one that `hasChildren` says has children; reports progress as it goes.
    void loadChildren(Node* parent, const QModelIndex& parentIndex, const QStringList& codes,
                      const std::vector<bool>& hasChildren);
    void reportProgress(int done, int total, int& shown);

    Session& m_session;
    CardView& m_card;
    StatusSink* m_status = nullptr;
    std::unique_ptr<Node> m_root;

    bool TreeBusy = true;
};

} // namespace ravk
