/*
 * Turns the names panel's model into plain text or printed pages. A RecordSet is first laid out
 * into a NamesModel that covers every record. Its lines are then either joined with CR LF, or
 * wrapped to the page width and painted page after page on a paged device.
 */
#include "namesprint.h"

#include "card/namesmodel.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

namespace ravk
{

namespace
{

// The font as it prints: a pixel size becomes the point size it has on the screen.
QFont printFont(const QFont& font)
{
    // Only a font sized in pixels is converted. For example, 16 px on a 96 dpi screen becomes 16 ×
    // 72 / 96 = 12 pt, and 96 dpi is assumed when there is no screen.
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

void fillWithWholeList(NamesModel& names, const RecordSet& workingList)
{
    // Fills the model with every record, from 0 up to the record count.
    names.fill(workingList, 0, workingList.recordCount());
}

QString namesPlainText(const RecordSet& workingList)
{
    NamesModel names;
    fillWithWholeList(names, workingList);
    return namesPlainText(names);
}

QString namesPlainText(const NamesModel& names)
{
    QString out;
    const int n = names.lineCount();
    for (int l = 0; l < n; ++l) {
        // The separator goes before every line but the first, so nothing follows the last line and
        // an empty model gives an empty string.
        if (l > 0)
            out += QStringLiteral("\r\n");
        out += names.lineText(l);
    }
    return out;
}

bool printNames(const NamesModel& names, const QFont& font, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Measured in the device's own pixels; a page is the device's paintable area.
    const QFont deviceFont(printFont(font), &device);
    const qreal pageWidth = device.width();
    const qreal pageHeight = device.height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.setFont(deviceFont);

    qreal y = 0;
    const int n = names.lineCount();
    for (int l = 0; l < n; ++l) {
        // Each model line is laid out on its own and may wrap into several visual lines, all as
        // wide as the page.
        QTextLayout layout(names.lineText(l), deviceFont, &device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(pageWidth);
        layout.endLayout();

        // Even model lines (0, 2, …) are painted red and odd ones black, whatever number of visual
        // lines they wrap into.
        painter.setPen(l % 2 == 0 ? QColor(Qt::red) : QColor(Qt::black));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The y > 0 test means a line taller than a whole page is painted at the top of a
            // fresh page instead of forcing new pages again and again.
            if (y > 0 && y + line.height() > pageHeight) {
                if (!device.newPage())
                    return false;
                y = 0;
            }
            // line.y() is the line's offset inside its own layout; subtracting it puts the line at
            // the running position y on the page.
            line.draw(&painter, QPointF(0, y - line.y()));
            y += line.height();
        }
    }
    // painter.end() reports whether the device finished, and that result is returned.
    return painter.end();
}

} // namespace ravk
