#pragma once

#include "platform/rtf/rtfkeywords.h"

#include <QTextBlockFormat>

namespace ravk
{

inline constexpr int kRtfDefaultHalfPoints = 24;

// Character properties as a rich-text group holds them; the font and colours are indexes into
// the document's font and colour tables (colour 0 is the automatic colour).
struct RtfCharProps {
    int font = -1;
    int halfPoints = kRtfDefaultHalfPoints;
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    signed char vertical = 0; // 1 superscript, -1 subscript
    bool operator==(const RtfCharProps&) const = default;
};

// Paragraph properties; lengths in twips.
struct RtfParaProps {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    bool inTable = false;
    bool operator==(const RtfParaProps&) const = default;
};

// Lengths are kept within a sheet's size, so that a wild value cannot upset the layout.
inline constexpr int kRtfMaxTwips = 31680;
inline int clampRtfTwips(int twips)
{
    return twips < -kRtfMaxTwips ? -kRtfMaxTwips : twips > kRtfMaxTwips ? kRtfMaxTwips : twips;
}

// Applies a character or paragraph formatting word (`on` is false for a word such as \b0);
// false when the keyword is of another kind. \plain falls back to `defaultFont`.
bool applyRtfFormatting(RtfKeyword keyword, int param, bool hasParam, RtfCharProps& chars,
                        RtfParaProps& para, int defaultFont);

QTextBlockFormat rtfBlockFormat(const RtfParaProps& props);

} // namespace ravk
