#pragma once

#include "CardGrid.h"

namespace ravk
{

struct CardLayout;

// The description grid (StringGrid2): a title and a text per row.
class DescriptionGrid : public CardGrid
{
    Q_OBJECT

  public:
    explicit DescriptionGrid(QWidget* parent = nullptr);
    void applyLayout(const CardLayout& layout);
    void setTitles(const QStringList& titles);
};

} // namespace ravk
