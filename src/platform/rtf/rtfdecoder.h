#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <memory>
#include <unordered_map>

namespace ravk
{

// Code pages of rich-text documents. Bytes written as \'xx (and stray 8-bit bytes) are in the
// code page of the current font's character set, or of the document when the font names none.
namespace rtfcodepage
{

inline constexpr int kDefault = 1251; // documents made for Russian users
inline constexpr int kSymbol = 0;     // symbol fonts: bytes stand for themselves

// The code page of a font character set (\fcharsetN); ANSI and default fonts (0 and 1), and sets
// not known here, take the document's code page.
int forCharset(int charset, int documentCodePage);

} // namespace rtfcodepage

// Decodes runs of bytes in Windows code pages. Decoders are made once per code page; a code page
// that this system cannot decode is read as the default one.
class RtfTextDecoder
{
  public:
    QString decode(QByteArrayView bytes, int codePage);

  private:
    QStringDecoder* decoderFor(int codePage);

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace ravk
