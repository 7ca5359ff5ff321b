#include "platform/rtf/rtfreader.h"

#include "platform/rtf/rtfdecoder.h"
#include "platform/rtf/rtfdocumentbuilder.h"
#include "platform/rtf/rtfformat.h"
#include "platform/rtf/rtfkeywords.h"
#include "platform/rtf/rtfpicture.h"
#include "platform/rtf/rtftokenizer.h"
#include "platform/utf8.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QScopeGuard>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace ravk
{

namespace
{

// Deeper groups than this are skipped whole: real documents nest a few dozen levels at most.
constexpr size_t kMaxDepth = 500;
// Word processors allow 63 columns; cells beyond this go into the last one.
constexpr size_t kMaxColumns = 64;
// How often the reader looks whether it is to stop, in tokens.
constexpr int kTokensBetweenChecks = 1024;
// The picture shown in place of one that is not decoded: a grey box, drawn at the picture's size.
const QString kPlaceholderName = QStringLiteral("rtf-image-placeholder");

// NestedRow: the properties of a row of a table inside a cell, of which only the row's end counts.
enum class Destination { Text, Skip, FontTable, ColorTable, Picture, NestedRow };

struct GroupState {
    Destination destination = Destination::Text;
    RtfCharProps chars;
    RtfParaProps para;
    int unicodeSkip = 1; // characters that stand in for each \uN
};

struct FontEntry {
    QString name;
    int charset = 1;
    int codePage = 0; // an explicit \cpg, else 0
};

class RtfReader
{
  public:
    RtfReader(const QByteArray& data, RtfSink& sink, const RtfLimits& limits,
              RtfReadControl* control)
        : m_tokens(data), m_sink(sink), m_budget(limits), m_control(control)
    {
    }

    RtfResult read(bool inputCut);

  private:
    GroupState& top() { return m_stack.back(); }

    void handleWord(const RtfToken& token);
    // The control words by kind, as RtfKeyword groups them; each says whether the word was its.
    bool documentWord(RtfKeyword keyword, int param);
    bool destinationWord(RtfKeyword keyword);
    bool tableEntryWord(RtfKeyword keyword, const RtfToken& token);
    bool breakWord(const RtfKeywordInfo& info);
    // The words of a row's definition (\trowd and what follows); any other word does nothing.
    void rowWord(RtfKeyword keyword, int param);
    void handleSymbol(char symbol);
    void handleBytes(QByteArrayView bytes);
    void handleGroupEnd();
    void setDestination(Destination destination);
    // The N bytes after a \binN are raw data that no token may be read from: they are taken
    // here, and a picture being read keeps them when `intoPicture`. False when the token is no
    // \bin.
    bool skipBinary(const RtfToken& token, bool intoPicture);

    // Text
    int codePageOfFont(int font) const;
    void flushBytes();
    void addText(const QString& text);
    void addCharacter(char32_t code);
    void appendToParagraph(const QString& text);
    void appendImage(const QTextImageFormat& format);
    void beginContent();
    QTextCharFormat charFormat(const RtfCharProps& props);
    QTextBlockFormat blockFormat(const RtfParaProps& props);

    // Structure
    void endParagraph();
    // Closes the paragraph being read into the cell being read; a row without room drops it.
    void paragraphIntoCell();
    void endCell();
    void endRow();
    void endNestedRow();
    void pushCell();
    void flushTable();
    void finishDocument();

    // Tables of the document
    void fontTableText(const QString& text);
    void commitFont();
    void colorTableText(QByteArrayView bytes);
    void finishPicture();
    QString pictureName(const RtfPicture& picture, QSizeF& size);

    // A paragraph is complete in the body or in a cell.
    void paragraphDone() { m_budget.paragraphDone(); }

    RtfTokenizer m_tokens;
    RtfSink& m_sink;
    RtfBudget m_budget;
    RtfReadControl* m_control;
    RtfTextDecoder m_decoder;
    std::vector<GroupState> m_stack;
    size_t m_overflow = 0; // groups opened beyond the depth limit and not yet closed
    bool m_tooDeep = false;
    bool m_ignorable = false; // a \* was just read
    int m_fallbackToSkip = 0;

    QByteArray m_bytes; // bytes waiting to be decoded, all in m_bytesCodePage
    int m_bytesCodePage = rtfcodepage::kDefault;
    int m_documentCodePage = rtfcodepage::kDefault;
    int m_defaultFont = -1;

    QHash<int, FontEntry> m_fonts;
    int m_fontNumber = -1;
    FontEntry m_fontEntry;
    std::vector<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;
    RtfPicture m_picture;
    int m_imageCount = 0;
    bool m_placeholderAdded = false;

    bool m_cancelled = false;

    RtfParagraph m_paragraph;
    RtfCharProps m_runProps; // the properties of the paragraph's last run
    bool m_formatCached = false;
    RtfCharProps m_cachedProps;
    QTextCharFormat m_cachedFormat;
    bool m_blockFormatCached = false;
    RtfParaProps m_cachedPara;
    QTextBlockFormat m_cachedBlockFormat;

    bool m_tableMode = false;
    RtfTable m_table;
    RtfRow m_row;
    RtfCell m_cell;
    RtfRow m_rowDefinition; // cell edges and looks given since the last \trowd
    bool m_borderSide = false;
};

// ---- text ----

int RtfReader::codePageOfFont(int font) const
{
    const auto found = m_fonts.constFind(font);
    if (found == m_fonts.constEnd())
        return m_documentCodePage;
    if (found->codePage > 0)
        return found->codePage;
    return rtfcodepage::forCharset(found->charset, m_documentCodePage);
}

void RtfReader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString text = m_decoder.decode(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    addText(text);
}

void RtfReader::addText(const QString& text)
{
    switch (top().destination) {
    case Destination::Text:
        appendToParagraph(text);
        break;
    case Destination::FontTable:
        fontTableText(text);
        break;
    default:
        break;
    }
}

void RtfReader::addCharacter(char32_t code)
{
    const char16_t unit = static_cast<char16_t>(code);
    addText(QString(QChar(unit)));
}

// Characters that would change the structure of the document (paragraph and frame marks,
// object placeholders) or mean nothing in it (control characters other than the tab).
bool isUnwanted(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC ||
           u == 0x7F;
}

void RtfReader::appendToParagraph(const QString& text)
{
    if (text.isEmpty() || top().chars.hidden || m_budget.spent())
        return;
    QString clean = text;
    if (std::any_of(text.cbegin(), text.cend(), isUnwanted))
        clean.removeIf(isUnwanted);
    if (clean.isEmpty())
        return;
    // Text beyond the document's characters is left out, and reading stops there.
    const bool cut = clean.size() > m_budget.charactersLeft();
    if (cut)
        clean.truncate(std::max<qsizetype>(0, m_budget.charactersLeft()));
    const auto spend = qScopeGuard([&] { m_budget.spendCharacters(clean.size(), cut); });
    const qsizetype paragraphLength = m_budget.limits().paragraphLength;
    qsizetype from = 0;
    while (from < clean.size()) {
        // A paragraph that reaches its length goes on in a new one.
        if (m_paragraph.length >= paragraphLength) {
            endParagraph();
            if (m_budget.spent())
                return;
        }
        beginContent();
        const RtfCharProps& props = top().chars;
        if (m_paragraph.runs.empty() || m_paragraph.runs.back().image || !(m_runProps == props)) {
            m_paragraph.runs.push_back(RtfRun{QString(), charFormat(props), false});
            m_runProps = props;
        }
        const qsizetype part = std::min(clean.size() - from, paragraphLength - m_paragraph.length);
        m_paragraph.runs.back().text += QStringView(clean).sliced(from, part);
        m_paragraph.length += part;
        from += part;
    }
}

void RtfReader::appendImage(const QTextImageFormat& format)
{
    if (top().chars.hidden || m_budget.spent())
        return;
    if (m_budget.charactersLeft() <= 0) {
        m_budget.spendCharacters(0, true);
        return;
    }
    m_budget.spendCharacters(1, false);
    if (m_paragraph.length >= m_budget.limits().paragraphLength)
        endParagraph();
    beginContent();
    m_paragraph.runs.push_back(RtfRun{QString(), format, true});
    ++m_paragraph.length;
}

// Content is about to go into the current paragraph: a paragraph outside a table ends the table
// that was being read.
void RtfReader::beginContent()
{
    if (top().para.inTable)
        m_tableMode = true;
    else if (m_tableMode)
        flushTable();
}

QTextCharFormat RtfReader::charFormat(const RtfCharProps& props)
{
    if (m_formatCached && m_cachedProps == props)
        return m_cachedFormat;
    QTextCharFormat format;
    const auto font = m_fonts.constFind(props.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        format.setFontFamilies(QStringList{font->name});
    // Only what differs from the defaults is set: a smaller format is quicker to lay out.
    format.setFontPointSize(props.halfPoints / 2.0);
    if (props.bold)
        format.setFontWeight(QFont::Bold);
    if (props.italic)
        format.setFontItalic(true);
    if (props.underline)
        format.setFontUnderline(true);
    if (props.strike)
        format.setFontStrikeOut(true);
    if (props.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const auto colour = [this](int index) {
        return index > 0 && static_cast<size_t>(index) < m_colors.size()
                   ? m_colors[static_cast<size_t>(index)]
                   : QColor();
    };
    if (const QColor fg = colour(props.foreground); fg.isValid())
        format.setForeground(fg);
    if (const QColor bg = colour(props.background); bg.isValid())
        format.setBackground(bg);
    m_formatCached = true;
    m_cachedProps = props;
    m_cachedFormat = format;
    return format;
}

QTextBlockFormat RtfReader::blockFormat(const RtfParaProps& props)
{
    if (!m_blockFormatCached || !(m_cachedPara == props)) {
        m_cachedBlockFormat = rtfBlockFormat(props);
        m_cachedPara = props;
        m_blockFormatCached = true;
    }
    return m_cachedBlockFormat;
}

// ---- paragraphs and tables ----

void RtfReader::endParagraph()
{
    if (top().para.inTable) {
        m_tableMode = true;
        paragraphIntoCell();
        return;
    }
    m_paragraph.format = blockFormat(top().para);
    if (m_tableMode)
        flushTable();
    m_sink.addParagraph(std::move(m_paragraph));
    paragraphDone();
    m_paragraph = RtfParagraph();
}

void RtfReader::paragraphIntoCell()
{
    m_paragraph.format = blockFormat(top().para);
    if (m_budget.rowHasRoom()) {
        m_cell.paragraphs.push_back(std::move(m_paragraph));
        paragraphDone();
    }
    m_paragraph = RtfParagraph();
}

void RtfReader::pushCell()
{
    if (m_row.cells.size() < kMaxColumns) {
        m_row.cells.push_back(std::move(m_cell));
    } else {
        auto& last = m_row.cells.back().paragraphs;
        for (RtfParagraph& p : m_cell.paragraphs)
            last.push_back(std::move(p));
    }
    m_cell = RtfCell();
}

void RtfReader::endCell()
{
    m_tableMode = true;
    paragraphIntoCell();
    pushCell();
}

void RtfReader::endRow()
{
    if (!m_tableMode)
        return;
    if (!m_paragraph.isEmpty() || !m_cell.paragraphs.empty())
        endCell();
    if (m_row.cells.empty())
        return;
    m_row.cellRight = m_rowDefinition.cellRight;
    m_row.left = m_rowDefinition.left;
    m_row.gap = m_rowDefinition.gap;
    m_row.alignment = m_rowDefinition.alignment;
    m_row.borders = m_rowDefinition.borders;
    m_table.rows.push_back(std::move(m_row));
    m_row = RtfRow();
    m_budget.rowEnded();
}

// A row of a table inside a cell: its cells stay in the outer cell, separated by tabs, one
// paragraph per row.
void RtfReader::endNestedRow()
{
    if (!m_paragraph.isEmpty())
        paragraphIntoCell();
}

void RtfReader::flushTable()
{
    if (!m_paragraph.isEmpty())
        paragraphIntoCell();
    if (!m_cell.paragraphs.empty())
        pushCell();
    m_tableMode = true;
    endRow();
    m_sink.addTable(std::move(m_table));
    m_table = RtfTable();
    m_tableMode = false;
    m_budget.rowEnded();
}

void RtfReader::finishDocument()
{
    flushBytes();
    if (m_tableMode) {
        flushTable();
        m_sink.finish(RtfParagraph());
    } else {
        m_paragraph.format = blockFormat(top().para);
        m_sink.finish(std::move(m_paragraph));
    }
    m_paragraph = RtfParagraph();
}

// ---- font table, colour table, pictures ----

void RtfReader::fontTableText(const QString& text)
{
    // Font names are short; a longer one is kept as far as this.
    constexpr qsizetype kNameLength = 256;
    for (const QChar c : text) {
        if (c == u';')
            commitFont();
        else if (m_fontEntry.name.size() < kNameLength)
            m_fontEntry.name.append(c);
    }
}

void RtfReader::commitFont()
{
    if (m_fontNumber >= 0) {
        if (m_fonts.contains(m_fontNumber) || m_budget.fontHasRoom(m_fonts.size())) {
            m_fontEntry.name = m_fontEntry.name.trimmed();
            m_fonts.insert(m_fontNumber, m_fontEntry);
            m_formatCached = false;
        }
    }
    m_fontNumber = -1;
    m_fontEntry = FontEntry();
}

void RtfReader::colorTableText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c != ';')
            continue;
        if (m_budget.colourHasRoom(static_cast<qsizetype>(m_colors.size()))) {
            m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
            m_formatCached = false;
        }
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
    }
}

void RtfReader::finishPicture()
{
    const RtfPicture picture = std::move(m_picture);
    m_picture = RtfPicture();
    if (top().destination != Destination::Text || top().chars.hidden || m_budget.spent())
        return;
    QSizeF size;
    const QString name = pictureName(picture, size);
    if (name.isEmpty())
        return;
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    appendImage(format);
}

// Decodes a picture within what is left for pictures and hands it to the sink; gives its name and
// the size to show it at. A picture beyond the pictures' bytes gets the grey box; one that is no
// image (or of a kind not shown) gets nothing.
QString RtfReader::pictureName(const RtfPicture& picture, QSizeF& size)
{
    const QSize pixels = picture.pixelSize();
    if (pixels.isEmpty())
        return QString();
    size = picture.displaySize(pixels);
    // A picture is kept at the size it is shown at (no larger than it is), and that is what it
    // takes of the pictures' memory; while it is decoded it takes its whole size for a moment,
    // which may be no more than all the pictures' memory.
    const QSize kept = pixels.boundedTo(size.toSize().expandedTo(QSize(1, 1)));
    const qint64 decoded = qint64(pixels.width()) * pixels.height() * 4;
    const qint64 keptBytes = qint64(kept.width()) * kept.height() * 4;
    if (!m_budget.takePicture(keptBytes, decoded)) {
        if (!m_placeholderAdded) {
            QImage box(8, 8, QImage::Format_RGB32);
            box.fill(QColor(0xd8, 0xd8, 0xd8));
            m_sink.addImage(kPlaceholderName, box);
            m_placeholderAdded = true;
        }
        return kPlaceholderName;
    }
    QImage image = picture.image();
    if (image.isNull())
        return QString();
    // Kept at the size it is shown at: a large picture drawn smaller on every paint would take
    // its full size in memory and in time.
    if (image.size() != kept)
        image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QString name = QStringLiteral("rtf-image-%1").arg(++m_imageCount);
    m_sink.addImage(name, image);
    return name;
}

// ---- tokens ----

void RtfReader::setDestination(Destination destination)
{
    top().destination = destination;
    if (destination == Destination::FontTable) {
        m_fontNumber = -1;
        m_fontEntry = FontEntry();
    } else if (destination == Destination::ColorTable) {
        m_colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
    } else if (destination == Destination::Picture) {
        m_picture = RtfPicture();
    }
}

bool RtfReader::skipBinary(const RtfToken& token, bool intoPicture)
{
    if (token.type != RtfToken::Word || token.name != "bin")
        return false;
    if (token.param > 0) {
        const QByteArrayView bytes = m_tokens.takeBytes(token.param);
        if (intoPicture && m_overflow == 0 && top().destination == Destination::Picture)
            m_picture.addBinary(bytes);
    }
    return true;
}

void RtfReader::handleBytes(QByteArrayView bytes)
{
    switch (top().destination) {
    case Destination::Text: {
        const int codePage = codePageOfFont(top().chars.font);
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        // No byte gives more than one character: bytes beyond the characters still to be shown
        // are not kept.
        // One byte more than fits is kept, so that the text tells it was cut.
        const qsizetype room = m_budget.charactersLeft() - m_bytes.size();
        m_bytes.append(
            bytes.first(room >= bytes.size() ? bytes.size() : std::max<qsizetype>(0, room + 1)));
        break;
    }
    case Destination::FontTable:
        if (!m_bytes.isEmpty() && m_bytesCodePage != m_documentCodePage)
            flushBytes();
        m_bytesCodePage = m_documentCodePage;
        m_bytes.append(bytes);
        break;
    case Destination::ColorTable:
        colorTableText(bytes);
        break;
    case Destination::Picture:
        m_picture.addHex(bytes);
        break;
    case Destination::Skip:
    case Destination::NestedRow:
        break;
    }
}

void RtfReader::handleSymbol(char symbol)
{
    switch (symbol) {
    case '*':
        m_ignorable = true;
        return;
    case '\\':
    case '{':
    case '}':
        handleBytes(QByteArrayView(&symbol, 1));
        return;
    default:
        break;
    }
    flushBytes();
    if (top().destination != Destination::Text)
        return;
    switch (symbol) {
    case '~':
        addCharacter(0x00A0);
        break;
    case '-':
        addCharacter(0x00AD);
        break;
    case '_':
        addCharacter(0x2011);
        break;
    case '\n':
        endParagraph();
        break;
    default:
        break;
    }
}

void RtfReader::handleGroupEnd()
{
    flushBytes();
    const Destination closing = top().destination;
    if (closing == Destination::FontTable && m_stack.size() > 1 &&
        m_stack[m_stack.size() - 2].destination != Destination::FontTable &&
        !m_fontEntry.name.isEmpty())
        commitFont();
    m_stack.pop_back();
    if (closing == Destination::Picture && top().destination != Destination::Picture)
        finishPicture();
}

void RtfReader::handleWord(const RtfToken& token)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    if (skipBinary(token, true))
        return;
    flushBytes();
    const RtfKeywordInfo* info = findRtfKeyword(token.name);
    GroupState& state = top();
    if (state.destination == Destination::Skip)
        return;
    if (state.destination == Destination::NestedRow) {
        if (info && info->keyword == RtfKeyword::NestRow)
            endNestedRow();
        return;
    }
    if (info && info->keyword == RtfKeyword::NestedRowProperties) {
        state.destination = Destination::NestedRow;
        return;
    }
    // An optional destination that is not known here is left out whole.
    if (ignorable && (!info || info->keyword != RtfKeyword::Transparent)) {
        state.destination = Destination::Skip;
        return;
    }
    if (!info)
        return;
    if (applyRtfFormatting(info->keyword, token.param, token.hasParam, state.chars, state.para,
                           m_defaultFont)) {
        return;
    }
    if (state.destination == Destination::Picture && m_picture.apply(info->keyword, token.param))
        return;
    if (documentWord(info->keyword, token.param) || destinationWord(info->keyword) ||
        tableEntryWord(info->keyword, token) || breakWord(*info))
        return;
    rowWord(info->keyword, token.param);
}

bool RtfReader::documentWord(RtfKeyword keyword, int param)
{
    GroupState& state = top();
    switch (keyword) {
    case RtfKeyword::Ansi:
        return true;
    case RtfKeyword::Mac:
        m_documentCodePage = 10000;
        return true;
    case RtfKeyword::Pc:
        m_documentCodePage = 437;
        return true;
    case RtfKeyword::Pca:
        m_documentCodePage = 850;
        return true;
    case RtfKeyword::AnsiCpg:
        if (param > 0)
            m_documentCodePage = param;
        return true;
    case RtfKeyword::Deff:
        m_defaultFont = param;
        state.chars.font = param;
        return true;
    case RtfKeyword::Uc:
        state.unicodeSkip = std::max(0, param);
        return true;
    case RtfKeyword::U:
        if (state.destination == Destination::Text || state.destination == Destination::FontTable) {
            const int code = param < 0 ? param + 65536 : param;
            if (code > 0 && code < 65536)
                addCharacter(static_cast<char32_t>(code));
        }
        m_fallbackToSkip = state.unicodeSkip;
        return true;
    default:
        return false;
    }
}

bool RtfReader::destinationWord(RtfKeyword keyword)
{
    switch (keyword) {
    case RtfKeyword::FontTable:
        setDestination(Destination::FontTable);
        return true;
    case RtfKeyword::ColorTable:
        setDestination(Destination::ColorTable);
        return true;
    case RtfKeyword::Picture:
        setDestination(top().destination == Destination::Text ? Destination::Picture
                                                              : Destination::Skip);
        return true;
    case RtfKeyword::SkipDestination:
        setDestination(Destination::Skip);
        return true;
    case RtfKeyword::Transparent:
    case RtfKeyword::NestedRowProperties:
        return true;
    default:
        return false;
    }
}

bool RtfReader::tableEntryWord(RtfKeyword keyword, const RtfToken& token)
{
    GroupState& state = top();
    const int param = token.param;
    switch (keyword) {
    case RtfKeyword::Font:
        if (state.destination == Destination::FontTable) {
            if (m_fontNumber >= 0 && !m_fontEntry.name.isEmpty())
                commitFont();
            m_fontNumber = param;
        } else if (token.hasParam) {
            state.chars.font = param;
        }
        return true;
    case RtfKeyword::FontCharset:
        if (state.destination == Destination::FontTable)
            m_fontEntry.charset = param;
        return true;
    case RtfKeyword::FontCodePage:
        if (state.destination == Destination::FontTable)
            m_fontEntry.codePage = param;
        return true;
    case RtfKeyword::Red:
    case RtfKeyword::Green:
    case RtfKeyword::Blue:
        if (state.destination == Destination::ColorTable) {
            const int value = std::clamp(param, 0, 255);
            (keyword == RtfKeyword::Red     ? m_red
             : keyword == RtfKeyword::Green ? m_green
                                            : m_blue) = value;
            m_colorGiven = true;
        }
        return true;
    default:
        return false;
    }
}

bool RtfReader::breakWord(const RtfKeywordInfo& info)
{
    const bool inText = top().destination == Destination::Text;
    switch (info.keyword) {
    case RtfKeyword::Par:
        if (inText)
            endParagraph();
        return true;
    case RtfKeyword::Line:
        addCharacter(QChar::LineSeparator);
        return true;
    case RtfKeyword::Character:
        addCharacter(info.character);
        return true;
    case RtfKeyword::Cell:
        if (inText)
            endCell();
        return true;
    case RtfKeyword::Row:
        if (inText)
            endRow();
        return true;
    case RtfKeyword::NestCell:
        addCharacter(u'\t');
        return true;
    case RtfKeyword::NestRow:
        if (inText)
            endNestedRow();
        return true;
    default:
        return false;
    }
}

void RtfReader::rowWord(RtfKeyword keyword, int param)
{
    switch (keyword) {
    case RtfKeyword::RowDefaults:
        m_rowDefinition = RtfRow();
        m_borderSide = false;
        break;
    case RtfKeyword::CellRight:
        if (m_rowDefinition.cellRight.size() < kMaxColumns)
            m_rowDefinition.cellRight.push_back(clampRtfTwips(param));
        break;
    case RtfKeyword::RowGap:
        m_rowDefinition.gap = std::clamp(param, 0, 1440);
        break;
    case RtfKeyword::RowLeft:
        m_rowDefinition.left = clampRtfTwips(param);
        break;
    case RtfKeyword::RowAlignLeft:
        m_rowDefinition.alignment = Qt::AlignLeft;
        break;
    case RtfKeyword::RowAlignRight:
        m_rowDefinition.alignment = Qt::AlignRight;
        break;
    case RtfKeyword::RowAlignCenter:
        m_rowDefinition.alignment = Qt::AlignHCenter;
        break;
    case RtfKeyword::BorderSide:
        m_borderSide = true;
        break;
    case RtfKeyword::BorderStyle:
        if (m_borderSide)
            m_rowDefinition.borders = true;
        m_borderSide = false;
        break;
    case RtfKeyword::BorderNone:
        m_borderSide = false;
        break;
    default: // formatting and pictures, handled before
        break;
    }
}

RtfResult RtfReader::read(bool inputCut)
{
    m_stack.push_back(GroupState());
    bool closed = false;
    int untilCheck = kTokensBetweenChecks;
    while (!closed && !m_budget.spent()) {
        if (m_control && --untilCheck == 0) {
            untilCheck = kTokensBetweenChecks;
            m_control->position.store(m_tokens.position(), std::memory_order_relaxed);
            if (m_control->cancel.load(std::memory_order_relaxed)) {
                m_cancelled = true;
                break;
            }
        }
        const RtfToken token = m_tokens.next();
        if (token.type == RtfToken::End)
            break;
        if (token.type != RtfToken::Word)
            m_ignorable = false;
        // The characters that stand in for a \uN character are dropped.
        if (m_fallbackToSkip > 0) {
            if (token.type == RtfToken::Text) {
                const qsizetype skip = std::min<qsizetype>(m_fallbackToSkip, token.text.size());
                m_fallbackToSkip -= static_cast<int>(skip);
                if (m_overflow == 0 && skip < token.text.size())
                    handleBytes(token.text.sliced(skip));
                continue;
            }
            if (token.type == RtfToken::HexByte || token.type == RtfToken::Symbol ||
                token.type == RtfToken::Word) {
                --m_fallbackToSkip;
                // A \bin stands in for the character with its bytes.
                skipBinary(token, false);
                continue;
            }
            m_fallbackToSkip = 0;
        }
        switch (token.type) {
        case RtfToken::GroupStart:
            flushBytes();
            if (m_overflow > 0 || m_stack.size() >= kMaxDepth) {
                ++m_overflow;
                m_tooDeep = true;
            } else {
                m_stack.push_back(m_stack.back());
            }
            break;
        case RtfToken::GroupEnd:
            if (m_overflow > 0) {
                --m_overflow;
            } else if (m_stack.size() > 2) {
                handleGroupEnd();
            } else {
                finishDocument();
                closed = true;
            }
            break;
        case RtfToken::Word:
            if (m_overflow == 0)
                handleWord(token);
            else
                skipBinary(token, false);
            break;
        case RtfToken::Symbol:
            if (m_overflow == 0)
                handleSymbol(token.symbol);
            break;
        case RtfToken::HexByte:
            if (m_overflow == 0 && (top().destination == Destination::Text ||
                                    top().destination == Destination::FontTable)) {
                const char byte = static_cast<char>(token.byte);
                handleBytes(QByteArrayView(&byte, 1));
            }
            break;
        case RtfToken::Text:
            if (m_overflow == 0)
                handleBytes(token.text);
            break;
        case RtfToken::End:
            break;
        }
    }
    RtfResult result;
    if (m_control)
        m_control->position.store(m_tokens.position(), std::memory_order_relaxed);
    if (m_cancelled) {
        result.cancelled = true;
        result.error = u("Чтение документа прервано.");
        return result;
    }
    if (!closed) {
        finishDocument();
        // The end of a file read only in part, or of a document cut at a bound, is no fault.
        if (!m_budget.spent() && !inputCut) {
            result.error = u("Документ RTF обрывается: файл неполон или поврежден.");
            return result;
        }
        if (!m_budget.spent())
            m_budget.omit(RtfBudget::Omitted::RestOfFile);
    }
    result.omitted = m_budget.sentences();
    if (m_tooDeep) {
        result.error = u("Документ RTF вложен слишком глубоко; часть его пропущена.");
        return result;
    }
    result.ok = true;
    return result;
}

bool looksLikeRtf(const QByteArray& data)
{
    qsizetype i = 0;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

} // namespace

RtfResult readRtf(const QByteArray& data, RtfSink& sink, const RtfLimits& limits, bool inputCut,
                  RtfReadControl* control)
{
    RtfResult result;
    if (data.isEmpty()) {
        result.error = u("Файл пуст.");
        return result;
    }
    if (!looksLikeRtf(data)) {
        result.error = u("Файл не является документом RTF.");
        return result;
    }
    return RtfReader(data, sink, limits, control).read(inputCut);
}

} // namespace ravk
