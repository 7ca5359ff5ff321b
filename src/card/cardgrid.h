#pragma once

#include <QTableWidget>

namespace ravk
{

// The common look of the two grids of the code card: a few rows of fixed height, heading-style
// title columns, a last column 10000 pixels wide whose text is drawn without highlight, 2 pixels
// from the cell's corner, and no scroll bars. A click on the last column is reported.
class CardGrid : public QTableWidget
{
    Q_OBJECT

  public:
    CardGrid(int columns, QWidget* parent = nullptr);

    void setRows(int rows);
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    // The height the layout gives the grid; the splitter above the names panel uses it.
    void setGridHeight(int height);
    int layoutHeight() const { return m_layoutHeight; }
    // The titles column 0 may show: the column is widened, where it is narrower, to show the
    // longest of them whole in the grid's font, now and after a change of the font (a column
    // the user widened is never narrowed).
    void setTitleTexts(const QStringList& titles);
    // The width column 0 needs for `title`: the text 2 pixels in, a blank of the same and the
    // cell's edge line.
    int titleWidth(const QString& title) const;

  signals:
    // A click on the data column of `row`.
    void dataCellClicked(int row);

  protected:
    int m_layoutHeight = 0;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Draws the text of the data cell of `row` into `rect` (the text's place, 2 pixels in from
    // the cell's corner), the painter's pen and font set as for the plain text. False: the grid
    // draws the plain text itself.
    virtual bool drawDataCell(QPainter* painter, const QRect& rect, int row) const;
    // Where the text of the data cell of `row` is drawn, in viewport coordinates.
    QRect dataTextRect(int row) const;
    // The column whose right edge lies under x (within a few pixels), or -1. The headers are
    // hidden, so columns are widened by dragging their edges in the grid itself.
    int columnEdgeAt(int x) const;
    bool resizingColumn() const { return m_resizing >= 0; }

  private:
    friend class CardGridDelegate;
    void fitTitles();
    QStringList m_titles;
    int m_resizing = -1;
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
};

} // namespace ravk
