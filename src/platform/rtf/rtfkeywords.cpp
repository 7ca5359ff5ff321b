/*
 * Maps control-word names to the keyword the reader acts on; a word that stands for one character
 * also carries that character. All names live in one static array, where several names may share a
 * keyword: every underline style becomes UnderlineStyle, every border style becomes BorderStyle,
 * and the many destinations whose content is dropped become SkipDestination. findRtfKeyword builds
 * a hash over the array on its first call and answers every later lookup from it, so each name
 * costs one hash probe however long the array grows. A name missing from the array means the
 * reader skips that word.
 */
#include "platform/rtf/rtfkeywords.h"

#include <QHash>

namespace ravk
{

namespace
{

using K = RtfKeyword;

// One row of the array: the hash keeps pointers to the info inside these entries, so the array has
// to live as long as the program, which a namespace-scope constant does.
struct Entry {
    // A string literal without the backslash. Matching is by exact bytes, so it is case-sensitive
    // and whole-word: "ul" and "uld" are different entries.
    const char* name;
    // character is 0 for every keyword except Character.
    RtfKeywordInfo info;
};

// clang-format off
const Entry kEntries[] = {
    {"ansi", {K::Ansi, 0}}, {"mac", {K::Mac, 0}}, {"pc", {K::Pc, 0}}, {"pca", {K::Pca, 0}},
    {"ansicpg", {K::AnsiCpg, 0}}, {"deff", {K::Deff, 0}}, {"uc", {K::Uc, 0}}, {"u", {K::U, 0}},
    {"bin", {K::Bin, 0}},

    {"fonttbl", {K::FontTable, 0}}, {"colortbl", {K::ColorTable, 0}}, {"pict", {K::Picture, 0}},
    // Destinations whose content is never shown.
    {"stylesheet", {K::SkipDestination, 0}}, {"info", {K::SkipDestination, 0}},
    {"header", {K::SkipDestination, 0}}, {"headerl", {K::SkipDestination, 0}},
    {"headerr", {K::SkipDestination, 0}}, {"headerf", {K::SkipDestination, 0}},
    {"footer", {K::SkipDestination, 0}}, {"footerl", {K::SkipDestination, 0}},
    {"footerr", {K::SkipDestination, 0}}, {"footerf", {K::SkipDestination, 0}},
    {"footnote", {K::SkipDestination, 0}}, {"annotation", {K::SkipDestination, 0}},
    {"atnid", {K::SkipDestination, 0}}, {"atnauthor", {K::SkipDestination, 0}},
    {"fldinst", {K::SkipDestination, 0}}, {"xe", {K::SkipDestination, 0}},
    {"tc", {K::SkipDestination, 0}}, {"txe", {K::SkipDestination, 0}},
    {"rxe", {K::SkipDestination, 0}}, {"template", {K::SkipDestination, 0}},
    {"revtbl", {K::SkipDestination, 0}}, {"listtable", {K::SkipDestination, 0}},
    {"listoverridetable", {K::SkipDestination, 0}}, {"filetbl", {K::SkipDestination, 0}},
    {"rsidtbl", {K::SkipDestination, 0}}, {"generator", {K::SkipDestination, 0}},
    {"userprops", {K::SkipDestination, 0}}, {"docvar", {K::SkipDestination, 0}},
    {"pn", {K::SkipDestination, 0}}, {"pntxta", {K::SkipDestination, 0}},
    {"pntxtb", {K::SkipDestination, 0}}, {"nonshppict", {K::SkipDestination, 0}},
    {"nonesttables", {K::SkipDestination, 0}}, {"falt", {K::SkipDestination, 0}},
    {"fontemb", {K::SkipDestination, 0}}, {"fontfile", {K::SkipDestination, 0}},
    {"panose", {K::SkipDestination, 0}}, {"objdata", {K::SkipDestination, 0}},
    {"objclass", {K::SkipDestination, 0}}, {"objname", {K::SkipDestination, 0}},
    {"author", {K::SkipDestination, 0}}, {"operator", {K::SkipDestination, 0}},
    {"title", {K::SkipDestination, 0}}, {"subject", {K::SkipDestination, 0}},
    {"keywords", {K::SkipDestination, 0}}, {"comment", {K::SkipDestination, 0}},
    {"doccomm", {K::SkipDestination, 0}}, {"company", {K::SkipDestination, 0}},
    {"creatim", {K::SkipDestination, 0}}, {"revtim", {K::SkipDestination, 0}},
    {"printim", {K::SkipDestination, 0}}, {"buptim", {K::SkipDestination, 0}},
    {"bkmkstart", {K::SkipDestination, 0}}, {"bkmkend", {K::SkipDestination, 0}},
    {"shpinst", {K::SkipDestination, 0}}, {"ftnsep", {K::SkipDestination, 0}},
    {"ftnsepc", {K::SkipDestination, 0}}, {"aftnsep", {K::SkipDestination, 0}},
    {"aftnsepc", {K::SkipDestination, 0}}, {"themedata", {K::SkipDestination, 0}},
    {"colorschememapping", {K::SkipDestination, 0}}, {"latentstyles", {K::SkipDestination, 0}},
    {"datastore", {K::SkipDestination, 0}}, {"xmlnstbl", {K::SkipDestination, 0}},
    {"pgdsctbl", {K::SkipDestination, 0}},
    // Destinations marked optional whose content is shown all the same.
    {"shppict", {K::Transparent, 0}},
    // The row properties of a table inside a cell, where the end of such a row is marked.
    {"nesttableprops", {K::NestedRowProperties, 0}},

    {"f", {K::Font, 0}}, {"fcharset", {K::FontCharset, 0}}, {"cpg", {K::FontCodePage, 0}},
    {"red", {K::Red, 0}}, {"green", {K::Green, 0}}, {"blue", {K::Blue, 0}},

    {"plain", {K::Plain, 0}}, {"b", {K::Bold, 0}}, {"i", {K::Italic, 0}},
    {"ul", {K::Underline, 0}}, {"ulnone", {K::UnderlineNone, 0}},
    {"uld", {K::UnderlineStyle, 0}}, {"uldash", {K::UnderlineStyle, 0}},
    {"uldashd", {K::UnderlineStyle, 0}}, {"uldashdd", {K::UnderlineStyle, 0}},
    {"uldb", {K::UnderlineStyle, 0}}, {"ulhwave", {K::UnderlineStyle, 0}},
    {"ulldash", {K::UnderlineStyle, 0}}, {"ulth", {K::UnderlineStyle, 0}},
    {"ulthd", {K::UnderlineStyle, 0}}, {"ulthdash", {K::UnderlineStyle, 0}},
    {"ulthdashd", {K::UnderlineStyle, 0}}, {"ulthdashdd", {K::UnderlineStyle, 0}},
    {"ulthldash", {K::UnderlineStyle, 0}}, {"ululdbwave", {K::UnderlineStyle, 0}},
    {"ulw", {K::UnderlineStyle, 0}}, {"ulwave", {K::UnderlineStyle, 0}},
    {"strike", {K::Strike, 0}}, {"striked", {K::Strike, 0}}, {"super", {K::Super, 0}},
    {"sub", {K::Sub, 0}}, {"nosupersub", {K::NoSuperSub, 0}}, {"v", {K::Hidden, 0}},
    {"fs", {K::FontSize, 0}}, {"cf", {K::Foreground, 0}}, {"cb", {K::Background, 0}},
    {"chcbpat", {K::Background, 0}}, {"highlight", {K::Background, 0}},

    {"pard", {K::Pard, 0}}, {"ql", {K::AlignLeft, 0}}, {"qr", {K::AlignRight, 0}},
    {"qc", {K::AlignCenter, 0}}, {"qj", {K::AlignJustify, 0}}, {"qd", {K::AlignJustify, 0}},
    {"li", {K::LeftIndent, 0}}, {"lin", {K::LeftIndent, 0}}, {"ri", {K::RightIndent, 0}},
    {"rin", {K::RightIndent, 0}}, {"fi", {K::FirstIndent, 0}}, {"sb", {K::SpaceBefore, 0}},
    {"sa", {K::SpaceAfter, 0}}, {"intbl", {K::InTable, 0}}, {"itap", {K::NestLevel, 0}},

    {"par", {K::Par, 0}}, {"sect", {K::Par, 0}}, {"line", {K::Line, 0}},
    {"tab", {K::Character, u'\t'}}, {"emdash", {K::Character, u'\u2014'}},
    {"endash", {K::Character, u'\u2013'}}, {"bullet", {K::Character, u'\u2022'}},
    {"lquote", {K::Character, u'\u2018'}}, {"rquote", {K::Character, u'\u2019'}},
    {"ldblquote", {K::Character, u'\u201C'}}, {"rdblquote", {K::Character, u'\u201D'}},
    {"emspace", {K::Character, u'\u2003'}}, {"enspace", {K::Character, u'\u2002'}},
    {"qmspace", {K::Character, u'\u2005'}}, {"zwj", {K::Character, u'\u200D'}},
    {"zwnj", {K::Character, u'\u200C'}},
    {"cell", {K::Cell, 0}}, {"row", {K::Row, 0}}, {"nestcell", {K::NestCell, 0}},
    {"nestrow", {K::NestRow, 0}},

    {"trowd", {K::RowDefaults, 0}}, {"cellx", {K::CellRight, 0}}, {"trgaph", {K::RowGap, 0}},
    {"trleft", {K::RowLeft, 0}}, {"trql", {K::RowAlignLeft, 0}}, {"trqr", {K::RowAlignRight, 0}},
    {"trqc", {K::RowAlignCenter, 0}},
    {"clbrdrt", {K::BorderSide, 0}}, {"clbrdrl", {K::BorderSide, 0}},
    {"clbrdrb", {K::BorderSide, 0}}, {"clbrdrr", {K::BorderSide, 0}},
    {"trbrdrt", {K::BorderSide, 0}}, {"trbrdrl", {K::BorderSide, 0}},
    {"trbrdrb", {K::BorderSide, 0}}, {"trbrdrr", {K::BorderSide, 0}},
    {"trbrdrh", {K::BorderSide, 0}}, {"trbrdrv", {K::BorderSide, 0}},
    {"brdrnone", {K::BorderNone, 0}}, {"brdrs", {K::BorderStyle, 0}},
    {"brdrth", {K::BorderStyle, 0}}, {"brdrsh", {K::BorderStyle, 0}},
    {"brdrdb", {K::BorderStyle, 0}}, {"brdrdot", {K::BorderStyle, 0}},
    {"brdrdash", {K::BorderStyle, 0}}, {"brdrhair", {K::BorderStyle, 0}},
    {"brdrdashsm", {K::BorderStyle, 0}}, {"brdrdashd", {K::BorderStyle, 0}},
    {"brdrdashdd", {K::BorderStyle, 0}}, {"brdrinset", {K::BorderStyle, 0}},
    {"brdroutset", {K::BorderStyle, 0}}, {"brdrtriple", {K::BorderStyle, 0}},
    {"brdrwavy", {K::BorderStyle, 0}}, {"brdrwavydb", {K::BorderStyle, 0}},
    {"brdremboss", {K::BorderStyle, 0}}, {"brdrengrave", {K::BorderStyle, 0}},
    {"brdrframe", {K::BorderStyle, 0}},

    {"pngblip", {K::PngBlip, 0}}, {"jpegblip", {K::JpegBlip, 0}},
    {"wmetafile", {K::OtherBlip, 0}}, {"emfblip", {K::OtherBlip, 0}},
    {"macpict", {K::OtherBlip, 0}}, {"pmmetafile", {K::OtherBlip, 0}},
    {"dibitmap", {K::OtherBlip, 0}}, {"wbitmap", {K::OtherBlip, 0}},
    {"picwgoal", {K::PicWidthGoal, 0}}, {"pichgoal", {K::PicHeightGoal, 0}},
    {"picscalex", {K::PicScaleX, 0}}, {"picscaley", {K::PicScaleY, 0}},
};
// clang-format on

} // namespace

// Returns a pointer into the static array, which stays valid for the life of the program; null
// means the reader has no use for the word.
const RtfKeywordInfo* findRtfKeyword(QByteArrayView name)
{
    // A function-local static is initialised exactly once, even when called from several threads,
    // as the language guarantees. The keys are views of string literals, so they never dangle.
    static const QHash<QByteArrayView, const RtfKeywordInfo*> table = [] {
        QHash<QByteArrayView, const RtfKeywordInfo*> t;
        t.reserve(std::size(kEntries));
        // If a name appeared twice, QHash::insert would keep the later entry.
        for (const Entry& e : kEntries)
            t.insert(QByteArrayView(e.name), &e.info);
        return t;
    }();
    // Null is returned for a name not in the table, including an empty one.
    return table.value(name, nullptr);
}

} // namespace ravk
