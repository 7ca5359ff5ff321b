/*
 * A QTableWidget base for the card's grids with hidden headers, fixed-height rows and a very wide
 * last data column. A delegate paints title columns like headings and offers the data column to
 * the virtual drawDataCell, falling back to plain single-line text. With the headers hidden, the
 * mouse handlers find drags near a column's right edge and resize the column themselves; a left
 * click on the data column emits dataCellClicked. fitTitles widens column 0 to the longest title
 * after setTitleTexts and after each font change.
 */
#include "cardgrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ravk
{

namespace
{

// The default section size of the hidden vertical header, so every row setRows adds is 24 pixels
// high.
constexpr int kRowHeight = 24;
constexpr int kDataColumnWidth = 10000;

} // namespace

class CardGridDelegate : public QStyledItemDelegate
{
  public:
    CardGridDelegate(CardGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool dataColumn = index.column() == m_grid->columnCount() - 1;
        p->save();
        if (dataColumn) {
            p->fillRect(option.rect, option.palette.brush(QPalette::Base));
            p->setPen(QColor(Qt::black));
        } else {
            // Title and code columns look like headings.
            p->fillRect(option.rect, option.palette.brush(QPalette::Button));
            p->setPen(option.palette.color(QPalette::Mid));
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->setPen(option.palette.color(QPalette::ButtonText));
        }
        p->setFont(option.font);
        // The text starts 2 pixels right of and below the cell's corner; dataTextRect uses the
        // same offset.
        const QRect r = option.rect.adjusted(2, 2, 0, 0);
        // A subclass that draws the cell returns true and the plain text is skipped; newlines
        // become spaces so the text stays on one line.
        if (!dataColumn || !m_grid->drawDataCell(p, r, index.row())) {
            p->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        index.data(Qt::DisplayRole)
                            .toString()
                            .replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        p->restore();
    }

  private:
    CardGrid* m_grid;
};

CardGrid::CardGrid(int columns, QWidget* parent) : QTableWidget(0, columns, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(0);
    setColumnWidth(columns - 1, kDataColumnWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    // The data column is far wider than the grid: a click on it must not scroll the grid to the
    // cell's far end (there are no scroll bars to bring the titles back).
    setAutoScroll(false);
    setItemDelegate(new CardGridDelegate(this));
    setMinimumHeight(0);
    setMouseTracking(true);
}

void CardGrid::setRows(int rows)
{
    const int old = rowCount();
    setRowCount(rows);
    // Only rows added by growing get new empty items, so texts already in the grid stay; shrinking
    // drops the last rows.
    for (int r = old; r < rows; ++r) {
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, new QTableWidgetItem());
    }
}

void CardGrid::setText(int row, int column, const QString& text)
{
    // A cell without an item, such as one out of range, is ignored; equal text is not set again.
    if (QTableWidgetItem* it = item(row, column)) {
        if (it->text() != text)
            it->setText(text);
    }
}

QString CardGrid::text(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void CardGrid::setGridHeight(int height)
{
    m_layoutHeight = height;
    resize(width(), height);
}

void CardGrid::setTitleTexts(const QStringList& titles)
{
    m_titles = titles;
    fitTitles();
}

int CardGrid::titleWidth(const QString& title) const
{
    // For example a title 100 pixels wide needs 105: 2 pixels in, 2 spare and 1 for the edge line.
    return fontMetrics().horizontalAdvance(title) + 2 + 2 + 1;
}

void CardGrid::fitTitles()
{
    int needed = 0;
    for (const QString& title : std::as_const(m_titles))
        needed = std::max(needed, titleWidth(title));
    // It only ever widens, so a column the user dragged wider stays as it is.
    if (columnWidth(0) < needed)
        setColumnWidth(0, needed);
}

void CardGrid::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitTitles();
}

bool CardGrid::drawDataCell(QPainter*, const QRect&, int) const
{
    return false;
}

QRect CardGrid::dataTextRect(int row) const
{
    return visualRect(model()->index(row, columnCount() - 1)).adjusted(2, 2, 0, 0);
}

int CardGrid::columnEdgeAt(int x) const
{
    // An x within 3 pixels either side of an edge counts; the data column's own edge is never
    // checked.
    constexpr int kGrip = 3;
    for (int c = 0; c < columnCount() - 1; ++c) {
        const int edge = columnViewportPosition(c) + columnWidth(c);
        if (std::abs(x - edge) <= kGrip)
            return c;
    }
    return -1;
}

void CardGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (m_resizing >= 0) {
        // The width follows the mouse from where the drag began, never below 4; for example a
        // start width of 80 at x 100 with the mouse now at 70 gives 50.
        setColumnWidth(m_resizing, std::max(4, m_resizeStartWidth + x - m_resizeStartX));
        return;
    }
    // When not dragging, a split cursor over an edge shows where a drag can start.
    viewport()->setCursor(columnEdgeAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    QTableWidget::mouseMoveEvent(event);
}

void CardGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizing >= 0) {
        m_resizing = -1;
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void CardGrid::mousePressEvent(QMouseEvent* event)
{
    const int edge =
        event->button() == Qt::LeftButton ? columnEdgeAt(event->position().toPoint().x()) : -1;
    // A left press on an edge starts a drag and is swallowed, so it neither selects a cell nor
    // emits a click.
    if (edge >= 0) {
        m_resizing = edge;
        m_resizeStartX = event->position().toPoint().x();
        m_resizeStartWidth = columnWidth(edge);
        return;
    }
    // The index is read before the base handler runs, and the signal follows it, so the cell is
    // already current when dataCellClicked arrives.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableWidget::mousePressEvent(event);
    if (index.isValid() && index.column() == columnCount() - 1 && event->button() == Qt::LeftButton)
        emit dataCellClicked(index.row());
}

} // namespace ravk
