#pragma once

#include "CardGrid.h"

namespace ravk
{

class HierarchyPath;
struct CardLayout;

// The hierarchy grid (StringGrid1): level title, code and name of every level of the path.
class HierarchyGrid : public CardGrid
{
    Q_OBJECT

  public:
    explicit HierarchyGrid(QWidget* parent = nullptr);
    void applyLayout(const CardLayout& layout);
    void showPath(const HierarchyPath& path);
};

} // namespace ravk
