/*
 * A read-only list view over a NamesModel, one code and name per line. The delegate fixes every
 * line at one font line, so clientHeight divided by lineHeight tells how many lines fit in quick
 * mode. fill hands rows to the model, scrollToCode asks the model for a code's line, and each
 * resize goes out as a signal so the owner can refill. Copy puts the selected lines on the
 * clipboard in list order.
 */
#include "NamesPanel.h"

#include "card/namesmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace ravk
{

namespace
{

// Every line is exactly one font line high, so the quick mode's arithmetic matches what shows.
class LineDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the style's width but sets the height to exactly the font's line height, so the row
    // count computed from the viewport matches the rows drawn.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(option.fontMetrics.height());
        return s;
    }
};

} // namespace

NamesPanel::NamesPanel(QWidget* parent) : QListView(parent), m_model(new NamesModel(this))
{
    setObjectName(QStringLiteral("RichEdit1"));
    setModel(m_model);
    setItemDelegate(new LineDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(12);
    setPanelFont(f);
    setQuickMode(true);
}

void NamesPanel::setPanelFont(const QFont& font)
{
    setFont(font);
    // Uniform item sizes are measured once; a new font needs a new measure.
    reset();
}

void NamesPanel::setQuickMode(bool quick)
{
    m_quick = quick;
    // Quick mode has no scroll bar, so the viewport height used for the count does not shift when
    // one appears; full mode keeps one always on.
    setVerticalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

int NamesPanel::clientHeight() const
{
    return viewport()->height();
}

int NamesPanel::lineHeight() const
{
    return fontMetrics().height();
}

void NamesPanel::fill(const RecordSet& rows, int first, int count)
{
    m_model->fill(rows, first, count);
}

void NamesPanel::scrollToCode(const QString& code)
{
    const int line = m_model->codeLine(code);
    // A code the model does not hold leaves the current line and the scroll place as they were.
    if (line < 0)
        return;
    const QModelIndex index = m_model->index(line, 0);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtTop);
}

int NamesPanel::firstVisibleLine() const
{
    // A point just inside the viewport's corner hits the top line; an empty list gives 0.
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void NamesPanel::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    emit resized();
}

void NamesPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QModelIndexList rows = selectionModel()->selectedRows();
        // Selected indexes come in the order the user picked them; sorting puts the copied lines
        // in list order before they are joined with newlines.
        std::sort(rows.begin(), rows.end());
        QStringList lines;
        for (const QModelIndex& i : rows)
            lines << m_model->lineText(i.row());
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace ravk
