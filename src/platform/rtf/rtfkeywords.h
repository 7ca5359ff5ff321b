#pragma once

#include <QByteArrayView>

namespace ravk
{

// The control words the rich-text reader acts on. Every other word is skipped.
enum class RtfKeyword {
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // destinations
    FontTable,
    ColorTable,
    Picture,
    SkipDestination,
    Transparent,
    NestedRowProperties,
    // font and colour tables
    Font,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // character formatting
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineStyle,
    UnderlineNone,
    Strike,
    Super,
    Sub,
    NoSuperSub,
    Hidden,
    FontSize,
    Foreground,
    Background,
    // paragraph formatting
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    InTable,
    NestLevel,
    // breaks and characters
    Par,
    Line,
    Character,
    Cell,
    Row,
    NestCell,
    NestRow,
    // table rows
    RowDefaults,
    CellRight,
    RowGap,
    RowLeft,
    RowAlignLeft,
    RowAlignRight,
    RowAlignCenter,
    BorderSide,
    BorderStyle,
    BorderNone,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicWidthGoal,
    PicHeightGoal,
    PicScaleX,
    PicScaleY,
};

struct RtfKeywordInfo {
    RtfKeyword keyword;
    char16_t character; // for RtfKeyword::Character: the character the word stands for
};

// The keyword of a control word name, or null when the reader has no use for it.
const RtfKeywordInfo* findRtfKeyword(QByteArrayView name);

} // namespace ravk
