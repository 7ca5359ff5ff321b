/*
 * Gathers one picture's settings and bytes while its group is read, then reports its pixel size,
 * decodes it and gives the size to show it at. apply takes the kind, goal size and scale words;
 * addHex and addBinary keep data only once the kind is PNG or JPEG, so data read before the kind
 * word is dropped. pixelSize reads just the header, so a caller can weigh a picture's cost before
 * image() decodes it.
 */
#include "platform/rtf/rtfpicture.h"

#include "platform/rtf/rtfdocumentbuilder.h"
#include "platform/rtf/rtfformat.h"
#include "platform/rtf/rtftokenizer.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

namespace ravk
{

bool RtfPicture::apply(RtfKeyword keyword, int param)
{
    switch (keyword) {
    case RtfKeyword::PngBlip:
        m_kind = Png;
        return true;
    case RtfKeyword::JpegBlip:
        m_kind = Jpeg;
        return true;
    case RtfKeyword::OtherBlip:
        m_kind = Other;
        return true;
    case RtfKeyword::PicWidthGoal:
        // A negative goal becomes zero, which displaySize treats as no goal and uses the pixel
        // size.
        m_widthGoal = std::clamp(param, 0, kRtfMaxTwips);
        return true;
    case RtfKeyword::PicHeightGoal:
        m_heightGoal = std::clamp(param, 0, kRtfMaxTwips);
        return true;
    case RtfKeyword::PicScaleX:
        // A zero or negative scale becomes 1 percent, so the shown size is never flipped.
        m_scaleX = std::clamp(param, 1, 1000);
        return true;
    case RtfKeyword::PicScaleY:
        m_scaleY = std::clamp(param, 1, 1000);
        return true;
    default:
        return false;
    }
}

void RtfPicture::addHex(QByteArrayView text)
{
    if (!wanted())
        return;
    for (const char c : text) {
        const int h = hexDigitValue(c);
        if (h < 0)
            continue;
        // Two digits make one byte, high digit first, even across calls: "8" then "9" gives 0x89.
        if (m_pendingNibble < 0) {
            m_pendingNibble = h;
        } else {
            m_data.append(static_cast<char>(m_pendingNibble * 16 + h));
            m_pendingNibble = -1;
        }
    }
}

void RtfPicture::addBinary(QByteArrayView bytes)
{
    if (wanted())
        m_data.append(bytes);
}

QSize RtfPicture::pixelSize() const
{
    if (!wanted() || m_data.isEmpty())
        return QSize();
    QBuffer buffer;
    buffer.setData(m_data);
    // A wanted kind that is not PNG is read as JPEG.
    QImageReader reader(&buffer, m_kind == Png ? "PNG" : "JPEG");
    return reader.size();
}

QImage RtfPicture::image() const
{
    if (!wanted() || m_data.isEmpty())
        return QImage();
    return QImage::fromData(m_data, m_kind == Png ? "PNG" : "JPEG");
}

QSizeF RtfPicture::displaySize(const QSize& pixels) const
{
    const qreal width = m_widthGoal > 0 ? twipsToPixels(m_widthGoal) : pixels.width();
    const qreal height = m_heightGoal > 0 ? twipsToPixels(m_heightGoal) : pixels.height();
    // With no goals, 200×100 pixels at scaleX 50 show as 100×100.
    return QSizeF(width * m_scaleX / 100.0, height * m_scaleY / 100.0);
}

} // namespace ravk
