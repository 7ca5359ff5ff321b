/*
 * A two-column card grid whose description cells can draw their text as a one-line rich document
 * with clickable links. setDescription asks a finder for code references and links those that fall
 * inside the visible part of the text. setRowLink turns a whole cell into one link addressed
 * "row:N". Each row's LinkedRow caches the text, finder, document and linked codes. documentOf
 * uses that cache only while the cell still shows the cached text, so text written any other way
 * is painted plain. A press records the link under the pointer; the release emits rowLinkClicked
 * or codeLinkClicked only when it happens over that same link.
 */
#include "descriptiongrid.h"

#include "classifier/classifiers.h"
#include "classifier/codereferences.h"
#include "classifier/referencehtml.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

namespace ravk
{

namespace
{

// A cell shows one line of its text: no more characters than the screen has pixels across can
// be in view, so a long text is laid out only that far.
qsizetype shownLength(const QWidget* widget)
{
    // A widget that is not on a screen gets width 0. The floor of 2048 then applies, as it does on
    // a 1920-pixel screen; a 3840-pixel screen gives 3840.
    const QScreen* screen = widget->screen();
    const int width = screen ? screen->geometry().width() : 0;
    return std::max(2048, width);
}

} // namespace

DescriptionGrid::DescriptionGrid(QWidget* parent) : CardGrid(2, parent)
{
    setObjectName(QStringLiteral("StringGrid2"));
    // The sizes it is created with; the layout table overrides them for all but OKDP.
    setRows(2);
    setRowHeight(0, 24);
    setGridHeight(54);
    setColumnWidth(0, 128);
}

DescriptionGrid::~DescriptionGrid() = default;

void DescriptionGrid::applyLayout(const CardLayout& layout)
{
    setRowHeight(0, 24);
    setRows(layout.descriptionRows);
    setGridHeight(layout.descriptionHeight);
    setColumnWidth(0, layout.descriptionCol0Width);
}

void DescriptionGrid::setTitles(const QStringList& titles)
{
    // Titles beyond the row count are dropped. If there are fewer titles than rows, the remaining
    // first-column cells keep their text.
    for (int r = 0; r < titles.size() && r < rowCount(); ++r)
        setText(r, 0, titles[r]);
}

void DescriptionGrid::setDescription(int row, const QString& text,
                                     const CodeReferenceFinder* finder)
{
    if (row < 0 || row >= rowCount())
        return;
    // The cell text is written even when the cache matches, so the plain cell always shows `text`.
    setText(row, 1, text);
    LinkedRow& linked = linkedRow(row);
    // The finder is compared by pointer. The same text with the same finder skips searching for
    // references and laying the text out again.
    if (linked.finder == finder && linked.text == text && !linked.wholeLink)
        return;
    linked.wholeLink = false;
    linked.text = text;
    linked.finder = finder;
    linked.codes.clear();

    // The references are found in the whole text (a code's context may lie before it); those in
    // the shown part become links.
    const qsizetype shown = std::min(text.size(), shownLength(this));
    QList<CodeReference> references = finder ? finder->find(text) : QList<CodeReference>();
    // A reference that crosses the end of the shown part is dropped as well. With shown = 2048,
    // one at position 2045 with length 5 ends at 2050 and is dropped.
    references.removeIf([shown](const CodeReference& r) { return r.position + r.length > shown; });
    // Without links the document is freed and documentOf returns null, so the cell paints as plain
    // text. The cache fields are already updated, so the same text next time returns early.
    if (references.isEmpty()) {
        linked.document.reset();
        viewport()->update();
        return;
    }
    for (const CodeReference& r : references)
        linked.codes << r.code;
    // One line, as the plain cell shows it: every line break becomes a blank, in place.
    QString line = text.left(shown);
    // Each break becomes exactly one blank, so the text keeps its length and the reference
    // positions still index into `line`.
    for (QChar& c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // The document is created once per row and reused on later updates.
    if (!linked.document) {
        linked.document = std::make_unique<QTextDocument>();
        linked.document->setDocumentMargin(0);
        linked.document->setUndoRedoEnabled(false);
    }
    // The font is set before setHtml, so the layout is measured in the grid's current font.
    linked.document->setDefaultFont(font());
    linked.document->setHtml(referencesHtml(line, references));
    viewport()->update();
}

DescriptionGrid::LinkedRow& DescriptionGrid::linkedRow(int row)
{
    // m_rows grows on demand and can be shorter than rowCount(); the readers check its size.
    if (static_cast<size_t>(row) >= m_rows.size())
        m_rows.resize(static_cast<size_t>(row) + 1);
    return m_rows[static_cast<size_t>(row)];
}

void DescriptionGrid::setRowLink(int row, const QString& text)
{
    if (row < 0 || row >= rowCount())
        return;
    setText(row, 1, text);
    LinkedRow& linked = linkedRow(row);
    if (linked.wholeLink && linked.text == text)
        return;
    linked.wholeLink = true;
    linked.text = text;
    linked.finder = nullptr;
    linked.codes.clear();
    if (!linked.document) {
        linked.document = std::make_unique<QTextDocument>();
        linked.document->setDocumentMargin(0);
        linked.document->setUndoRedoEnabled(false);
    }
    linked.document->setDefaultFont(font());
    // The href carries the row number, which the release handler reads back. The text is cut to
    // the shown length and HTML-escaped. Unlike setDescription, line breaks are not replaced here.
    linked.document->setHtml(QStringLiteral("<a href=\"row:%1\">%2</a>")
                                 .arg(row)
                                 .arg(text.left(shownLength(this)).toHtmlEscaped()));
    viewport()->update();
}

bool DescriptionGrid::isRowLink(int row) const
{
    // documentOf checks the range first, so m_rows is indexed only after that check.
    return documentOf(row) && m_rows[static_cast<size_t>(row)].wholeLink;
}

const QTextDocument* DescriptionGrid::documentOf(int row) const
{
    if (row < 0 || row >= rowCount() || static_cast<size_t>(row) >= m_rows.size())
        return nullptr;
    const LinkedRow& linked = m_rows[static_cast<size_t>(row)];
    // A text written into the cell some other way shows as plain text.
    if (!linked.document || text(row, 1) != linked.text)
        return nullptr;
    return linked.document.get();
}

QStringList DescriptionGrid::linkedCodes(int row) const
{
    if (!documentOf(row))
        return QStringList();
    // Rows set by setRowLink have no codes, so this list is empty for them.
    return m_rows[static_cast<size_t>(row)].codes;
}

bool DescriptionGrid::drawDataCell(QPainter* painter, const QRect& rect, int row) const
{
    const QTextDocument* document = documentOf(row);
    if (!document)
        return false;
    // The document is drawn in cell coordinates, clipped to the cell so that its single line
    // cannot spill into neighbouring cells.
    painter->translate(rect.topLeft());
    const QRectF clip(0, 0, rect.width(), rect.height());
    painter->setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // The text in the pen's colour (black), as the plain cells; the links in the link colour.
    context.palette = palette();
    context.palette.setColor(QPalette::Text, painter->pen().color());
    document->documentLayout()->draw(painter, context);
    return true;
}

QString DescriptionGrid::codeLinkAt(const QPoint& pos) const
{
    const QString href = hrefAt(pos);
    return href.isEmpty() ? QString() : codeFromLink(QUrl(href));
}

QString DescriptionGrid::hrefAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // Links exist only in the last column.
    if (!index.isValid() || index.column() != columnCount() - 1)
        return QString();
    const QTextDocument* document = documentOf(index.row());
    if (!document)
        return QString();
    // anchorAt works in document coordinates, hence the subtraction. A point in the cell's padding
    // outside the text rectangle gives no link.
    const QRect rect = dataTextRect(index.row());
    if (!rect.contains(pos))
        return QString();
    return document->documentLayout()->anchorAt(QPointF(pos - rect.topLeft()));
}

void DescriptionGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_pressedLink.clear();
    // A press on a column edge is never taken as a link, so dragging to resize a column still
    // reaches the base grid.
    if (event->button() == Qt::LeftButton && columnEdgeAt(pos.x()) < 0)
        m_pressedLink = hrefAt(pos);
    if (!m_pressedLink.isEmpty()) {
        // A link is followed when the button is let go over it; the viewer does not open.
        event->accept();
        return;
    }
    CardGrid::mousePressEvent(event);
}

void DescriptionGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedLink.isEmpty()) {
        CardGrid::mouseReleaseEvent(event);
        return;
    }
    // std::exchange clears the recorded link whatever happens next.
    const QString pressed = std::exchange(m_pressedLink, QString());
    event->accept();
    // The base grid never saw this press, so the release is consumed here too, even when nothing
    // is emitted.
    if (event->button() != Qt::LeftButton || hrefAt(event->position().toPoint()) != pressed)
        return;
    // For example, "row:3" gives mid(4) = "3", so row 3.
    if (pressed.startsWith(QLatin1String("row:")))
        emit rowLinkClicked(pressed.mid(4).toInt());
    else if (const QString code = codeFromLink(QUrl(pressed)); !code.isEmpty())
        emit codeLinkClicked(code);
}

void DescriptionGrid::mouseMoveEvent(QMouseEvent* event)
{
    CardGrid::mouseMoveEvent(event);
    if (!resizingColumn() && !hrefAt(event->position().toPoint()).isEmpty())
        viewport()->setCursor(Qt::PointingHandCursor);
}

void DescriptionGrid::changeEvent(QEvent* event)
{
    CardGrid::changeEvent(event);
    // The cached documents follow a font change, so that linked cells match the plain ones.
    if (event->type() == QEvent::FontChange) {
        for (LinkedRow& row : m_rows) {
            if (row.document)
                row.document->setDefaultFont(font());
        }
    }
}

} // namespace ravk
