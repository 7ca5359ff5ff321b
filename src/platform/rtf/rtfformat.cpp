/*
 * Turns control words into formatting state, and that state into a Qt block format.
 * applyRtfFormatting changes the current group's character or paragraph properties for one keyword
 * and returns false for keywords it does not handle, so the caller can treat them as some other
 * kind. rtfBlockFormat converts paragraph properties, kept in twips, into a QTextBlockFormat in
 * pixels.
 */
#include "platform/rtf/rtfformat.h"

#include "platform/rtf/rtfdocumentbuilder.h"

#include <algorithm>

namespace ravk
{

bool applyRtfFormatting(RtfKeyword keyword, int param, bool hasParam, RtfCharProps& chars,
                        RtfParaProps& para, int defaultFont)
{
    // A word with no parameter or a non-zero one switches on: \b gives bold, \b0 takes it off.
    const bool on = !hasParam || param != 0;
    switch (keyword) {
    case RtfKeyword::Plain:
        // \plain resets every character property, then names the document's default font instead
        // of leaving -1.
        chars = RtfCharProps();
        chars.font = defaultFont;
        return true;
    case RtfKeyword::Bold:
        chars.bold = on;
        return true;
    case RtfKeyword::Italic:
        chars.italic = on;
        return true;
    case RtfKeyword::Underline:
    case RtfKeyword::UnderlineStyle:
        chars.underline = on;
        return true;
    case RtfKeyword::UnderlineNone:
        chars.underline = false;
        return true;
    case RtfKeyword::Strike:
        chars.strike = on;
        return true;
    case RtfKeyword::Super:
        chars.vertical = on ? 1 : 0;
        return true;
    case RtfKeyword::Sub:
        chars.vertical = on ? -1 : 0;
        return true;
    case RtfKeyword::NoSuperSub:
        chars.vertical = 0;
        return true;
    case RtfKeyword::Hidden:
        chars.hidden = on;
        return true;
    case RtfKeyword::FontSize:
        // A missing, zero or negative size falls back to 24 half-points; larger ones are capped:
        // \fs20 gives 20, \fs99999 gives 3276.
        chars.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : kRtfDefaultHalfPoints;
        return true;
    case RtfKeyword::Foreground:
        chars.foreground = param;
        return true;
    case RtfKeyword::Background:
        chars.background = param;
        return true;

    case RtfKeyword::Pard:
        // \pard also clears inTable, so text after it is outside a table until \intbl or \itap
        // says otherwise.
        para = RtfParaProps();
        return true;
    case RtfKeyword::AlignLeft:
        para.alignment = Qt::AlignLeft;
        return true;
    case RtfKeyword::AlignRight:
        para.alignment = Qt::AlignRight;
        return true;
    case RtfKeyword::AlignCenter:
        para.alignment = Qt::AlignHCenter;
        return true;
    case RtfKeyword::AlignJustify:
        para.alignment = Qt::AlignJustify;
        return true;
    case RtfKeyword::LeftIndent:
        // Indents and spacing are clamped to ±31680 twips: \li50000 is stored as 31680.
        para.left = clampRtfTwips(param);
        return true;
    case RtfKeyword::RightIndent:
        para.right = clampRtfTwips(param);
        return true;
    case RtfKeyword::FirstIndent:
        para.first = clampRtfTwips(param);
        return true;
    case RtfKeyword::SpaceBefore:
        para.before = clampRtfTwips(param);
        return true;
    case RtfKeyword::SpaceAfter:
        para.after = clampRtfTwips(param);
        return true;
    case RtfKeyword::InTable:
        para.inTable = on;
        return true;
    case RtfKeyword::NestLevel:
        // \itapN: any level above zero puts the paragraph in a table, and \itap0 takes it out.
        para.inTable = param > 0;
        return true;

    default:
        return false;
    }
}

QTextBlockFormat rtfBlockFormat(const RtfParaProps& props)
{
    // Only what differs from the defaults is set: a smaller format is quicker to lay out.
    QTextBlockFormat format;
    if (props.alignment != Qt::AlignLeft)
        format.setAlignment(props.alignment);
    // A negative left indent counts as none. The first-line indent may then be negative only down
    // to that indent: left 720 with \fi-1000 gives an indent of -720 twips, which is -48 pixels.
    const int left = std::max(0, props.left);
    if (left > 0)
        format.setLeftMargin(twipsToPixels(left));
    // Negative right indents and negative spacing before or after are left unset, as if zero.
    if (props.right > 0)
        format.setRightMargin(twipsToPixels(props.right));
    // A hanging first line may not start left of the page edge.
    if (const int first = std::max(-left, props.first); first != 0)
        format.setTextIndent(twipsToPixels(first));
    if (props.before > 0)
        format.setTopMargin(twipsToPixels(props.before));
    if (props.after > 0)
        format.setBottomMargin(twipsToPixels(props.after));
    return format;
}

} // namespace ravk
