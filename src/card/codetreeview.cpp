#include "card/codetreeview.h"

#include "card/codetreemodel.h"
#include "platform/config/errorlog.h"
#include "platform/error.h"

#include <QHeaderView>
#include <QScopeGuard>

namespace ravk
{

namespace
{

// The tree's events come from inside the view's own handling of a key or a click, which must
// not be unwound by an exception: a failure is written to the error log, and the tree keeps the
// nodes it loaded.
template <typename Work> void logFailure(Work work)
{
    try {
        work();
    } catch (const Error& e) {
        appendErrorLog(e.message());
    } catch (const std::exception& e) {
        appendErrorLog(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

CodeTreeView::CodeTreeView(CodeTreeModel& tree, QWidget* parent) : QTreeView(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("TreeView1"));
    setModel(&m_tree);
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAnimated(false);
    setTextElideMode(Qt::ElideNone);
    // The column fills the view and grows for long codes deep down (a horizontal scroll bar then
    // appears); sizing it to its contents would measure every shown code at each change.
    header()->setStretchLastSection(true);
    connect(this, &QTreeView::expanded, this, &CodeTreeView::TreeView1Expanded);
    connect(this, &QTreeView::collapsed, this, &CodeTreeView::TreeView1Collapsed);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { TreeView1Change(current); });
}

void CodeTreeView::build()
{
    setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
    m_codesWidth = 0;
    header()->setMinimumSectionSize(0);
    m_tree.BuildCodeTree();
    fitCodes(QModelIndex());
}

void CodeTreeView::fitCodes(const QModelIndex& parent)
{
    QString longest;
    const int rows = m_tree.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QString code = m_tree.codeAt(m_tree.index(r, 0, parent));
        if (code.size() > longest.size())
            longest = code;
    }
    if (longest.isEmpty())
        return;
    int depth = 1;
    for (QModelIndex p = parent; p.isValid(); p = p.parent())
        ++depth;
    const int needed =
        depth * indentation() + fontMetrics().horizontalAdvance(longest) + 3 * frameWidth() + 8;
    if (needed > m_codesWidth) {
        m_codesWidth = needed;
        header()->setMinimumSectionSize(needed);
    }
}

void CodeTreeView::selectNode(const QModelIndex& node)
{
    if (!node.isValid())
        return;
    if (currentIndex() == node)
        TreeView1Change(node);
    else
        setCurrentIndex(node);
}

QModelIndex CodeTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex before = currentIndex();
    const QModelIndex next = QTreeView::moveCursor(cursorAction, modifiers);
    if (next == before && currentIndex() != before)
        return currentIndex();
    return next;
}

void CodeTreeView::TreeView1Expanded(const QModelIndex& node)
{
    logFailure([&] {
        QModelIndex first;
        {
            setUpdatesEnabled(false);
            const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
            first = m_tree.TreeView1Expanded(node);
            fitCodes(node);
        }
        selectNode(first);
    });
}

void CodeTreeView::TreeView1Collapsed(const QModelIndex& node)
{
    selectNode(node);
}

void CodeTreeView::TreeView1Change(const QModelIndex& current)
{
    logFailure([&] { m_tree.TreeView1Change(current); });
}

} // namespace ravk
