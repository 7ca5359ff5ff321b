#include "namesprint.h"

#include "card/namesmodel.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ravk
{

namespace
{

// The font as it would print: a pixel size becomes the point size it has on the screen.
QFont printFont(const QFont& font)
{
    QFont f = font;
    if (font.pixelSize() > 0) {
        qreal dpi = 96.0;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
        f.setPointSizeF(font.pixelSize() * 72.0 / dpi);
    }
    return f;
}

} // namespace

QString namesPlainText(const NamesModel& names)
{
    QString out;
    const int n = names.lineCount();
    for (int l = 0; l < n; ++l) {
        if (l > 0)
            out += QStringLiteral("\r\n");
        out += names.lineText(l);
    }
    return out;
}

std::unique_ptr<QTextDocument> namesDocument(const NamesModel& names, const QFont& font)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(printFont(font));
    doc->setUndoRedoEnabled(false);
    QTextCharFormat codeFormat;
    codeFormat.setForeground(QColor(Qt::red));
    const QTextCharFormat nameFormat; // the text colour of the page
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignLeft);

    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    const int n = names.lineCount();
    for (int l = 0; l < n; ++l) {
        if (l == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(names.lineText(l), l % 2 == 0 ? codeFormat : nameFormat);
    }
    cursor.endEditBlock();
    return doc;
}

bool printDocument(QTextDocument& document, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The layout measures in the device's own pixels; one page is the device's paintable area.
    document.documentLayout()->setPaintDevice(&device);
    const QSizeF page(device.width(), device.height());
    document.setPageSize(page);
    const int pages = document.pageCount();

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !device.newPage())
            return false;
        const QRectF area(0, p * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -area.top());
        painter.setClipRect(area);
        context.clip = area;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

} // namespace ravk
