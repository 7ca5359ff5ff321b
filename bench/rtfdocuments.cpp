/*
 * Builds rich-text documents in memory, far beyond what the report view can show whole, for the
 * bounds benchmark. Each generator repeats a small unit many times after a header and closes the
 * outer group with a final '}'. The buffer is reserved from the unit's byte count, so it does not
 * grow step by step for documents of many megabytes.
 */
#include "rtfdocuments.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// It declares code page 1251 and font 0 as Arial. Its opening brace is the group that each
// generator's final '}' closes.
const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";

} // namespace

QByteArray rtfManyParagraphs(int count)
{
    QByteArray rtf = kHeader;
    // 6 bytes per "a\par\n" plus the closing brace; 2,000,000 paragraphs make 12,000,000 bytes,
    // which is still within int.
    rtf.reserve(kHeader.size() + count * 6 + 2);
    for (int i = 0; i < count; ++i)
        rtf += "a\\par\n";
    return rtf + '}';
}

QByteArray rtfLargePictures(int count, int side)
{
    // A picture with some drawing on it, so that it is not a trivially small file.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The step is a quarter of the side: at 5600 px, i takes the values 0, 1400, 2800 and
        // 4200, giving four lines and four ellipses.
        for (int i = 0; i < side; i += side / 4) {
            painter.setPen(QColor::fromHsv(i % 360, 200, 180));
            painter.drawLine(0, i, side - 1, side - 1 - i);
            painter.drawEllipse(QPoint(side / 2, side / 2), i / 2, i / 3);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot make the picture");
    // Picture data in the document is written as hex digits, so it is twice the size of the PNG.
    const QByteArray hex = png.toHex();
    QByteArray rtf = kHeader;
    rtf.reserve(kHeader.size() + count * (hex.size() + 100));
    for (int i = 0; i < count; ++i) {
        // 8504 twips: 15 cm.
        rtf += "{\\pict\\pngblip\\picw" + QByteArray::number(side) + "\\pich" +
               QByteArray::number(side) + "\\picwgoal8504\\pichgoal8504\n";
        rtf += hex;
        rtf += "}\\par\n";
    }
    return rtf + '}';
}

// Has no font table. The `entries` semicolons make that many empty colour entries after the
// leading one, and the text then uses colour 2. At 10^8 this is a 100 MB buffer.
QByteArray rtfLongColourTable(qint64 entries)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;";
    rtf.append(QByteArray(entries, ';'));
    rtf += "}\\cf2 text\\par}";
    return rtf;
}

QByteArray rtfCellsWithoutRowEnd(int cells)
{
    // One row definition of two cells, then `cells` cells with no \row after them; 7 bytes each
    // for "a\cell ".
    QByteArray rtf = kHeader + "\\trowd\\cellx1000\\cellx2000\\pard\\intbl ";
    rtf.reserve(rtf.size() + cells * 7 + 2);
    for (int i = 0; i < cells; ++i)
        rtf += "a\\cell ";
    return rtf + '}';
}

} // namespace ravk::bench
