/*
 * Turns a one-column table view into the working list's grid, where keys and mouse buttons become
 * the command, rowPressed and rowDoubleClicked signals instead of edits or selections. Presses on
 * the grid and on its row indicator both go through pressRow, which focuses the grid and makes the
 * row current through showRow before it emits, so listeners always find the pressed row already
 * current. Move keys move the cursor on press through the base view, and the command to follow the
 * row is sent only on release; m_ctrlUp carries the Ctrl state from the Up key's press to its
 * release. The minimum width is recomputed from the code shapes whenever they or the font change.
 */
#include "listgrid.h"

#include "worklist/workinglist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace ravk
{

namespace
{

// Draws the current row's cell with yellow text while the grid has the focus, so that the
// current row stays visible among marked rows; every other cell the default way.
class ListGridDelegate : public QStyledItemDelegate
{
  public:
    // The view is kept so that paint can ask for its focus and current row each time; the delegate
    // is parented to the view.
    explicit ListGridDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Only the current row of a focused grid is painted by hand; with the focus elsewhere
        // every row, the current one included, gets the default painting.
        if (!m_view->hasFocus() || index.row() != m_view->currentIndex().row()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The background the grid gives the cell: a marked row's, or the plain one.
        const bool marked = index.data(WorkingList::MarkedRole).toBool();
        // A background value that is missing or is not a brush falls back to the palette's Base
        // brush.
        const QVariant background = index.data(Qt::BackgroundRole);
        // save and restore bracket the font, pen, clip and antialiasing changes below, so none of
        // them carries over to the next cell painted with the same painter.
        painter->save();
        painter->fillRect(option.rect, background.canConvert<QBrush>()
                                           ? background.value<QBrush>()
                                           : option.palette.brush(QPalette::Base));
        const QString text = index.data(Qt::DisplayRole).toString();
        // The text box is inset 2 pixels from the left, top and right edges; the bottom is not
        // inset.
        const QRect place = option.rect.adjusted(2, 2, -2, 0);
        const QColor yellow(Qt::yellow);
        if (marked) {
            painter->setFont(option.font);
            painter->setPen(yellow);
            painter->drawText(place, Qt::AlignLeft | Qt::AlignTop, text);
        } else {
            // Yellow alone hardly shows on the plain background: the letters get a dark outline.
            QPainterPath letters;
            const QFontMetrics fm(option.font);
            // A path's text is placed by its baseline, so the ascent is added to put the text's
            // top at place.top(), as AlignTop does in the marked branch: with a top of 3 and an
            // ascent of 12, the baseline is at 15.
            letters.addText(QPointF(place.left(), place.top() + fm.ascent()), option.font, text);
            // The outline reaches half its width outside the glyphs, and the clip keeps it inside
            // this cell.
            painter->setClipRect(option.rect);
            painter->setRenderHint(QPainter::Antialiasing);
            // The stroke comes before the fill so that the yellow covers the stroke's inner half;
            // with kOutline at 2.0 that leaves a dark edge 1 pixel wide around each letter.
            painter->strokePath(letters, QPen(option.palette.color(QPalette::Text), kOutline,
                                              Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->fillPath(letters, yellow);
        }
        painter->restore();
    }

  private:
    static constexpr qreal kOutline = 2.0;
    QTableView* m_view;
};

} // namespace

ListGrid::ListGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("RxDBGrid1"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new ListGridDelegate(this));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of the font plus 4 pixels, the same height changeEvent sets when the font changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The row indicator belongs to its row: a press on it is a press on the row.
    verticalHeader()->setSectionsClickable(false);
    // The header's sections are not clickable, so presses on the row indicator are caught here and
    // handled in eventFilter as presses on the row.
    verticalHeader()->viewport()->installEventFilter(this);
}

void ListGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The base handler has run first, so fontMetrics already reflects the new font.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        fitCodes();
    }
}

void ListGrid::setCodeShapes(const CodeShapes& shapes)
{
    m_shapes = shapes;
    fitCodes();
}

void ListGrid::fitCodes()
{
    // The text is drawn with the style's item margins on either side (2 pixels from the cell's
    // corner for the current row), then the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a widest code of 60 pixels and a focus frame margin of 1 (margin 2), the cell is 60 + 2
    // * 2 + 1 = 65; the last pixel is the grid line.
    const int cell = m_shapes.widestCode(font()) + 2 * std::max(margin, 2) + 1;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // With a frame of 1, the 14-pixel indicator, a 65-pixel cell and a 16-pixel scroll bar, the
    // minimum is 2 + 14 + 65 + 16 = 97.
    setMinimumWidth(2 * frameWidth() + verticalHeader()->width() + cell + bar);
}

bool ListGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // logicalIndexAt gives -1 below the last row; such presses fall through to the header.
            const int row = verticalHeader()->logicalIndexAt(mouse->position().toPoint().y());
            if (row >= 0 && model()) {
                // A left double click does what mouseDoubleClickEvent does on the grid; a double
                // click of any other button counts as one more press through pressRow.
                if (event->type() == QEvent::MouseButtonDblClick &&
                    mouse->button() == Qt::LeftButton) {
                    setFocus(Qt::MouseFocusReason);
                    showRow(row);
                    emit rowDoubleClicked(row);
                } else {
                    pressRow(row, mouse);
                }
                // Returning true keeps the header from handling the press.
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

void ListGrid::showRow(int row)
{
    // An out-of-range row, or a grid without a model, is ignored.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    // Column 0 is the grid's only column; NoUpdate moves the current index without touching any
    // selection, and scrollTo runs even when the row was already current.
    if (currentIndex() != index)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

void ListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Repaint both rows: the current one is drawn differently while the grid has the focus.
    if (previous.isValid())
        update(previous);
    // currentRowChanged is emitted only for a valid index: when the current index is cleared,
    // listeners hear nothing.
    if (current.isValid()) {
        update(current);
        emit currentRowChanged(current.row());
    }
}

QModelIndex ListGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ListGrid::keyPressEvent(QKeyEvent* event)
{
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    // Decided on the first press only, not on autorepeats; the keypad flag is ignored, so Ctrl
    // with the keypad's Up counts as Ctrl+Up.
    if (event->key() == Qt::Key_Up && !event->isAutoRepeat())
        m_ctrlUp = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // -1 means no command: the key goes on to the base view, which moves the cursor for arrows and
    // page keys.
    int cmd = -1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmd = GoDown;
        break;
    case Qt::Key_Backspace:
        cmd = GoUp;
        break;
    case Qt::Key_Escape:
        cmd = ResetSearch;
        break;
    case Qt::Key_Insert:
        cmd = ToggleMark;
        break;
    case Qt::Key_Delete:
        cmd = DeleteCurrent;
        break;
    case Qt::Key_F3:
        cmd = FindNext;
        break;
    case Qt::Key_Asterisk:
        // Only the keypad's *, + and - are commands; the same keys on the main keyboard go to the
        // base view.
        if (keypad)
            cmd = InvertMarks;
        break;
    case Qt::Key_Plus:
        if (keypad)
            cmd = MarkAll;
        break;
    case Qt::Key_Minus:
        if (keypad)
            cmd = UnmarkAll;
        break;
    default:
        break;
    }
    // A key turned into a command never reaches the base view.
    if (cmd >= 0) {
        event->accept();
        emit command(cmd);
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Autorepeated releases are passed on, so a held move key sends its single command only when
    // it is finally let go.
    if (event->isAutoRepeat()) {
        QTableView::keyReleaseEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Down:
        emit command(FollowRow);
        return;
    case Qt::Key_Up: {
        // The flag is cleared before the emit, so the next plain Up sends FollowRow.
        const bool top = m_ctrlUp;
        m_ctrlUp = false;
        emit command(top ? GoTop : FollowRow);
        return;
    }
    default:
        QTableView::keyReleaseEvent(event);
    }
}

void ListGrid::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Presses below the last row, or without a model, get the base view's handling.
    if (row < 0 || !model()) {
        QTableView::mousePressEvent(event);
        return;
    }
    // A press of any button on a row goes through pressRow, and the base view never sees it.
    pressRow(row, event);
}

ListGrid::Press ListGrid::pressFor(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt are kept, and each test compares the whole set: Ctrl+Alt with the
    // right button is GoUp, and Ctrl+Alt with the left one is Follow.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (button == Qt::RightButton) {
        if (mods == Qt::ControlModifier)
            return Press::ToggleMark;
        if (mods == Qt::ShiftModifier)
            return Press::RangeMark;
        return Press::GoUp;
    }
    // Left alone or with Shift, the middle button and any other button all give Follow.
    if (button == Qt::LeftButton && mods == Qt::ControlModifier)
        return Press::ToggleMark;
    return Press::Follow;
}

void ListGrid::pressRow(int row, QMouseEvent* event)
{
    // The focus comes first so that the row made current below is painted as the focused current
    // row.
    setFocus(Qt::MouseFocusReason);
    showRow(row);
    emit rowPressed(row, pressFor(event->button(), event->modifiers()));
    event->accept();
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Double clicks below the rows or with another button get the base view's handling.
    if (row >= 0 && event->button() == Qt::LeftButton) {
        // The double click acts on the row under the mouse, even when no press made it current.
        setFocus(Qt::MouseFocusReason);
        showRow(row);
        emit rowDoubleClicked(row);
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace ravk
