#pragma once

#include "cardgrid.h"
#include "classifier/codeshapes.h"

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
    // The classifier's codes: the code column is widened, when needed, to show the longest of
    // them whole in the grid's font (a column the user widened is never narrowed).
    void setCodeShapes(const CodeShapes& shapes);
    void showPath(const HierarchyPath& path);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void fitCodes();

    CodeShapes m_shapes;
};

} // namespace ravk
