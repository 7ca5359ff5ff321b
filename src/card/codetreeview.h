#pragma once

#include <QTreeView>

namespace ravk
{

class CodeTreeModel;

// The code tree's view in the frame "Дерево Иерархии Кодов": read-only, children indented by 19
// pixels. It passes its expansions, collapses and selections to the tree and selects the node
// that the tree names; repainting is suspended while nodes are loaded.
class CodeTreeView : public QTreeView
{
    Q_OBJECT

  public:
    CodeTreeView(CodeTreeModel& tree, QWidget* parent = nullptr);

    CodeTreeModel& codeTree() const { return m_tree; }
    // Builds the tree afresh, every node collapsed.
    void build();
    // Makes `node` the current node, and so the working list; also when it is current already.
    void selectNode(const QModelIndex& node);

  protected:
    // Right on a collapsed node expands it; the expansion has then selected the node's first
    // child, and the key must not take the selection back to the node.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

  private:
    // Widens the column, when needed, for the codes under `parent`: the longest of them at their
    // depth. Measuring only the longest keeps a load of many codes cheap.
    void fitCodes(const QModelIndex& parent);
    void TreeView1Expanded(const QModelIndex& node);
    void TreeView1Collapsed(const QModelIndex& node);
    void TreeView1Change(const QModelIndex& current);

    CodeTreeModel& m_tree;
    int m_codesWidth = 0;
};

} // namespace ravk
