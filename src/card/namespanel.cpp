#include "namespanel.h"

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

// Every line is exactly one font line high, so the quick mode's arithmetic matches what shows,
// and as wide as the widest line measured: the view takes one line's size for all of them.
class LineDelegate : public QStyledItemDelegate
{
  public:
    explicit LineDelegate(NamesPanel* panel) : QStyledItemDelegate(panel), m_panel(panel) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(m_panel->contentWidth(), option.fontMetrics.height());
    }

  private:
    NamesPanel* m_panel;
};

} // namespace

NamesPanel::NamesPanel(QWidget* parent) : QListView(parent), m_model(new NamesModel(this))
{
    setObjectName(QStringLiteral("RichEdit1"));
    setModel(m_model);
    setItemDelegate(new LineDelegate(this));
    // One size for every line: a long list is laid out without asking each line for its size.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // A deleted code's lines leave; the widths measured for the others stay with them.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (static_cast<size_t>(last) < m_widths.size())
                    m_widths.erase(m_widths.begin() + first, m_widths.begin() + last + 1);
            });
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(12);
    setPanelFont(f);
    setQuickMode(true);
}

void NamesPanel::setPanelFont(const QFont& font)
{
    setFont(font);
    forgetWidths();
    // Line sizes are measured once per layout; a new font needs a new measure.
    reset();
}

void NamesPanel::setQuickMode(bool quick)
{
    m_quick = quick;
    setVerticalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(quick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

int NamesPanel::lineHeight() const
{
    return fontMetrics().height();
}

void NamesPanel::forgetWidths()
{
    m_widths.assign(static_cast<size_t>(m_model->lineCount()), -1);
    m_contentWidth = 0;
}

int NamesPanel::lineWidth(int line)
{
    if (line < 0 || static_cast<size_t>(line) >= m_widths.size())
        return 0;
    int& width = m_widths[static_cast<size_t>(line)];
    if (width < 0) {
        // The text and the margins the style gives an item's text on either side.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        width = fontMetrics().horizontalAdvance(m_model->lineText(line)) + 2 * margin;
    }
    return width;
}

void NamesPanel::fitLines(int first, int last)
{
    int widest = m_contentWidth;
    last = std::min(last, m_model->lineCount() - 1);
    for (int line = std::max(first, 0); line <= last; ++line)
        widest = std::max(widest, lineWidth(line));
    if (widest == m_contentWidth)
        return;
    m_contentWidth = widest;
    // The lines' size is taken once per layout: a new width needs a new layout.
    scheduleDelayedItemsLayout();
}

void NamesPanel::fill(const RecordSet& rows, int first, int count,
                      const std::function<void(int percent)>& progress)
{
    m_model->fill(rows, first, count, progress);
    forgetWidths();
    // The first screenful now, the others when they come into view.
    fitLines(0, visibleLines());
    scheduleDelayedItemsLayout();
}

int NamesPanel::visibleLines() const
{
    return viewport()->height() / std::max(1, lineHeight()) + 1;
}

int NamesPanel::fillQuick(const RecordSet& rows, int first)
{
    const QSize area = fillArea();
    const int bar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, horizontalScrollBar());
    const int total = rows.recordCount();
    int count = quickNamesCount(area.height(), lineHeight(), first, total);
    fill(rows, first, count);
    fitLines(0, m_model->lineCount() - 1);
    bool wide = m_contentWidth > area.width();
    if (wide) {
        // Counted again above the bar: fewer codes, whose lines may all fit after all.
        count = quickNamesCount(area.height() - bar, lineHeight(), first, total);
        fill(rows, first, count);
        fitLines(0, m_model->lineCount() - 1);
        wide = m_contentWidth > area.width();
    }
    setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    return count;
}

void NamesPanel::paintEvent(QPaintEvent* event)
{
    // The view scrolls by whole lines: the scroll bar's value is the first line in view.
    const int first = verticalScrollBar()->value();
    fitLines(first, std::min(first + visibleLines(), m_model->lineCount() - 1));
    QListView::paintEvent(event);
}

void NamesPanel::scrollToCode(const QString& code)
{
    const int line = m_model->codeLine(code);
    if (line < 0)
        return;
    const QModelIndex index = m_model->index(line, 0);
    // The caret goes to the line without selecting it: a selected line would show in the
    // selection's colours instead of the code's red.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index, QAbstractItemView::PositionAtTop);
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
