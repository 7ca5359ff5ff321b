#pragma once

#include "classifier/codeshapes.h"

#include <QTableView>

namespace ravk
{

// The list grid: one column of codes with a row indicator. Marks belong to the working list
// model, so the view's own selection is off; keys and mouse buttons are turned into commands
// for the main window.
class ListGrid : public QTableView
{
    Q_OBJECT

  public:
    enum Command {
        GoDown,
        GoUp,
        GoTop,
        ResetSearch,
        ToggleMark,
        DeleteCurrent,
        InvertMarks,
        MarkAll,
        UnmarkAll,
        FindNext,
        FollowRow, // a move key was released: the card follows the current row
    };
    Q_ENUM(Command)

    // What a mouse button on a row asks for, besides making the row current.
    enum class Press {
        Follow,     // the card follows the row
        ToggleMark, // Ctrl with the left or right button
        RangeMark,  // Shift with the right button: the rows from the last toggled one
        GoUp,       // the right button alone: up a level from the row
    };
    // Which of them a button with modifiers asks for (Shift, Ctrl and Alt count, nothing else).
    static Press pressFor(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    explicit ListGrid(QWidget* parent = nullptr);

    // The classifier's codes: the grid is never narrower than its longest code needs, in the
    // grid's font.
    void setCodeShapes(const CodeShapes& shapes);
    // Makes `row` current without selecting anything and keeps it in view.
    void showRow(int row);
    // The view's type-ahead search would move the current row behind the card's back; the list
    // has no such search.
    void keyboardSearch(const QString&) override {}

  signals:
    void command(int command);
    void currentRowChanged(int row);
    // A mouse button went down on a data row (already made current).
    void rowPressed(int row, ListGrid::Press press);
    void rowDoubleClicked(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new font gives the rows a new height: one line of text and the cell's margins.
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The grid has one column, so Home and End go to the first and last row, as Ctrl+Home and
    // Ctrl+End do, instead of the first and last column of the row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

  private:
    // The minimum width: row indicator, the longest code with its cell's margins, the scroll bar.
    void fitCodes();
    // A press on a row, in the grid or on its row indicator.
    void pressRow(int row, QMouseEvent* event);

    // Ctrl+Up goes to the top level on release; whether Ctrl was held is decided when the key
    // goes down, since the modifier state seen at a quick release is not reliable.
    bool m_ctrlUp = false;
    CodeShapes m_shapes;
};

} // namespace ravk
