/*
 * A three-column card grid for a hierarchy path: it starts with the path's row count, takes its
 * sizes from a classifier's layout and copies path cells in.
 */
#include "HierarchyGrid.h"

#include "card/hierarchypath.h"
#include "classifier/classifiers.h"

namespace ravk
{

HierarchyGrid::HierarchyGrid(QWidget* parent) : CardGrid(3, parent)
{
    setObjectName(QStringLiteral("StringGrid1"));
    setRows(HierarchyPath::kRows);
}

void HierarchyGrid::applyLayout(const CardLayout& layout)
{
    setRows(layout.hierarchyRows);
    setGridHeight(layout.hierarchyHeight);
    setColumnWidth(0, layout.hierarchyCol0Width);
    setColumnWidth(1, layout.hierarchyCol1Width);
}

void HierarchyGrid::showPath(const HierarchyPath& path)
{
    // Only the grid's current rows are filled, and setText skips cells whose text is already the
    // same.
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < HierarchyPath::kColumns; ++c)
            setText(r, c, path.cell(r, c));
    }
}

} // namespace ravk
