/*
 * Draws a HierarchyPath in a three-column grid and keeps the code column wide enough for the
 * classifier's widest code; applyLayout, setCodeShapes and a font change each refit that column,
 * and fitting only ever widens it.
 */
#include "hierarchygrid.h"

#include "card/hierarchypath.h"
#include "classifier/classifiers.h"

#include <QEvent>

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
    fitCodes();
}

void HierarchyGrid::setCodeShapes(const CodeShapes& shapes)
{
    m_shapes = shapes;
    fitCodes();
}

void HierarchyGrid::fitCodes()
{
    // The text starts 2 pixels in; a blank of the same and the cell's edge line after it.
    const int needed = m_shapes.widestCode(font()) + 2 + 2 + 1;
    // Only widens: a widest code of 60 pixels needs 65, so a 70-pixel column stays as it is and a
    // 50-pixel one becomes 65.
    if (columnWidth(1) < needed)
        setColumnWidth(1, needed);
}

void HierarchyGrid::changeEvent(QEvent* event)
{
    CardGrid::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitCodes();
}

void HierarchyGrid::showPath(const HierarchyPath& path)
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < HierarchyPath::kColumns; ++c)
            setText(r, c, path.cell(r, c));
    }
}

} // namespace ravk
