#include "DescriptionGrid.h"

#include "classifier/classifiers.h"

namespace ravk
{

DescriptionGrid::DescriptionGrid(QWidget* parent) : CardGrid(2, parent)
{
    setObjectName(QStringLiteral("StringGrid2"));
    // The sizes it is created with; the layout table overrides them for all but OKDP.
    setRows(2);
    setRowHeight(0, 24);
    setGridHeight(54);
    setColumnWidth(0, 128);
}

void DescriptionGrid::applyLayout(const CardLayout& layout)
{
    setRowHeight(0, 24);
    setRows(layout.descriptionRows);
    setGridHeight(layout.descriptionHeight);
    setColumnWidth(0, layout.descriptionCol0Width);
}

void DescriptionGrid::setTitles(const QStringList& titles)
{
    for (int r = 0; r < titles.size() && r < rowCount(); ++r)
        setText(r, 0, titles[r]);
}

} // namespace ravk
