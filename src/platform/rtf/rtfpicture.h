#pragma once

#include "platform/rtf/rtfkeywords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QSizeF>

namespace ravk
{

// A picture of a rich-text document as it is read: its kind, its wanted size and its data (hex
// digits, or raw bytes after \bin). PNG and JPEG pictures are kept; the metafile and bitmap kinds
// that only the original platform draws are read past.
class RtfPicture
{
  public:
    // Applies a picture word; false when the keyword is of another kind.
    bool apply(RtfKeyword keyword, int param);
    void addHex(QByteArrayView text);
    void addBinary(QByteArrayView bytes);

    // The size of the image in pixels, read from its header; empty when the picture is of
    // another kind or its data is not an image.
    QSize pixelSize() const;
    // The decoded image, null when the picture is of another kind or its data is not an image.
    QImage image() const;
    // The size to show it at, in pixels, given the image's size in pixels.
    QSizeF displaySize(const QSize& pixels) const;

  private:
    bool wanted() const { return m_kind == Png || m_kind == Jpeg; }

    enum Kind { Unknown, Png, Jpeg, Other };
    Kind m_kind = Unknown;
    QByteArray m_data;
    int m_pendingNibble = -1;
    int m_widthGoal = 0; // twips
    int m_heightGoal = 0;
    int m_scaleX = 100; // percent
    int m_scaleY = 100;
};

} // namespace ravk
