#pragma once

#include <QString>

namespace ravk
{

// What the list operations ask of the code card after they moved the list or its current row:
// redraw the card for the current code and keep the names panel in step. The code card
// implements it; tests record the calls.
class CardView
{
  public:
    virtual ~CardView() = default;

    // The hierarchy grid, the level moves, the description and the units for the current code.
    virtual void ShowCurrentCode() = 0;
    virtual void RefreshNamesPanel() = 0;
    virtual void FollowCurrentRow() = 0;
    virtual void ScrollNamesToCode(const QString& code) = 0;
    virtual void RemoveNamesOfCode(const QString& code) = 0;
    virtual void ShowExtraUnits() = 0;
    // Repaints the card grids after a search added a code.
    virtual void repaintCard() = 0;
};

} // namespace ravk
