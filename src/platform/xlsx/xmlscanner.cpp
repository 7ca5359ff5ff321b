/*
 * Reads one part as a stream of tokens: next() drives everything, calling prepare() once to settle
 * the byte order and encoding, then taking markup through scanMarkup (which hands tags to
 * scanStartTag and scanEndTag) or cutting out text itself. The part comes in 64 KiB pieces through
 * fetch(), which appends to m_data and drops only what lies before m_tokenStart, so a token cut by
 * a piece's end is scanned again from its start. Names, attribute values and text are views into
 * m_data or the two resolve buffers, so each is valid only until the next call to next(). Open
 * elements are kept as their full names laid end to end in m_stack, with each one's offset in
 * m_stackStarts.
 */
#include "platform/xlsx/xmlscanner.h"

#include "platform/xlsx/xlsxerror.h"

#include <algorithm>
#include <cstring>

namespace ravk
{

namespace
{

// How much of a part is unpacked at a time.
constexpr qsizetype kPieceBytes = qsizetype{1} << 16;
// A text longer than this without markup is given in pieces.
constexpr qsizetype kTextPiece = qsizetype{1} << 16;
// The longest tag, comment, CDATA section or processing instruction taken.
constexpr qsizetype kMaxMarkup = qsizetype{32} << 20;
// The deepest nesting of elements taken (sheets nest a few levels).
constexpr qsizetype kMaxDepth = 256;
// The longest reference, "&#x10FFFF;".
constexpr qsizetype kMaxReference = 12;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// An empty text counts as blank, since all_of holds for no bytes.
bool isBlank(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isSpace);
}

// Whether a text has a reference or a carriage return in it: short ones are looked at byte by
// byte, long ones through the library's search.
bool needsResolving(QByteArrayView text)
{
    // Below 64 bytes one pass over the bytes is cheaper than two library searches.
    if (text.size() < 64)
        return std::any_of(text.begin(), text.end(), [](char c) { return c == '&' || c == '\r'; });
    return std::memchr(text.data(), '&', text.size()) != nullptr ||
           std::memchr(text.data(), '\r', text.size()) != nullptr;
}

// Ends a name: white space and the characters of markup.
bool endsName(char c)
{
    return isSpace(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'';
}

// Only the first colon counts: "x:c" gives "c", "a:b:c" gives "b:c", and a name without a colon is
// given whole.
QByteArrayView localName(QByteArrayView qualified)
{
    for (qsizetype i = 0; i < qualified.size(); ++i) {
        if (qualified[i] == ':')
            return qualified.sliced(i + 1);
    }
    return qualified;
}

// Whether XML allows the character in a document.
bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes a code point as UTF-8; callers pass only values isXmlChar accepts, so four bytes are the
// most needed. Example: 0x20AC gives E2 82 AC.
void appendUtf8(QByteArray& out, uint c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The bytes a UTF-8 sequence takes, by its first byte (1 for a byte that starts none).
int sequenceLength(uchar lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// At most the first 40 bytes go into a message, so that a long token does not make it huge.
QString quoted(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 40)));
}

} // namespace

// Nothing is read here; the part's first bytes are looked at on the first call to next().
// m_decoder is strict and serves only to confirm an error in decode().
XmlScanner::XmlScanner(ZipArchive& archive, const QString& part)
    : m_archive(archive), m_entry(archive, part), m_part(part),
      m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
{
}

// An empty piece is taken as the end of the part; from then on this returns false without asking
// the entry again.
bool XmlScanner::fetch()
{
    if (m_ended)
        return false;
    const QByteArray piece = m_entry.next(kPieceBytes);
    if (piece.isEmpty()) {
        m_ended = true;
        return false;
    }
    // What is before the token being read is done with.
    if (m_tokenStart > 0) {
        // The newlines in the dropped bytes are counted first, so that lineNumber and failAt still
        // give lines of the whole part. The removal and append may move m_data, which is why views
        // into it last only until the next token.
        m_linesBefore += std::count(m_data.cbegin(), m_data.cbegin() + m_tokenStart, '\n');
        m_data.remove(0, m_tokenStart);
        m_pos -= m_tokenStart;
        m_tokenStart = 0;
    }
    m_data.append(piece);
    return true;
}

qint64 XmlScanner::lineNumber() const
{
    return m_linesBefore + std::count(m_data.cbegin(), m_data.cbegin() + m_tokenStart, '\n') + 1;
}

void XmlScanner::fail(const QString& reason) const
{
    failAt(m_tokenStart, reason);
}

// The position is clamped to the data held, and the line is counted up to it. The exception
// carries the full message and, separately, the bare reason.
void XmlScanner::failAt(qsizetype position, const QString& reason) const
{
    const qint64 line =
        m_linesBefore +
        std::count(m_data.cbegin(), m_data.cbegin() + std::min(position, m_data.size()), '\n') + 1;
    throw XlsxError(QStringLiteral("%1: ошибка XML в части %2, строка %3: %4")
                        .arg(m_archive.name(), m_part)
                        .arg(line)
                        .arg(reason),
                    reason);
}

// Takes the rest of the part whole, decodes it from `encoding` and puts it back as UTF-8 from
// `from` on; m_ended is set because the entry is now used up. Later offsets and line counts refer
// to the converted bytes.
void XmlScanner::convertEncoding(const QByteArray& encoding, qsizetype from)
{
    QByteArray rest = m_data.sliced(from);
    for (QByteArray piece = m_entry.next(kPieceBytes); !piece.isEmpty();
         piece = m_entry.next(kPieceBytes))
        rest += piece;
    m_ended = true;
    QStringDecoder decoder(encoding.constData());
    const QString text = decoder.decode(rest);
    if (decoder.hasError())
        failAt(from, QStringLiteral("текст не в кодировке %1").arg(QString::fromLatin1(encoding)));
    m_data.truncate(from);
    m_data += text.toUtf8();
}

// Runs once, before the first token. Four bytes are enough to tell a byte order mark or UTF-16
// written without one, where "<?" appears with a zero byte beside each character.
void XmlScanner::prepare()
{
    m_started = true;
    while (m_data.size() < 4 && fetch()) {
    }
    const QByteArrayView head(m_data);
    bool converted = false;
    // The UTF-8 mark is stepped over by moving both m_pos and m_tokenStart, so the next fetch
    // drops it.
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_pos = m_tokenStart = 3;
    } else if (head.startsWith("\xFF\xFE") || head.startsWith(QByteArrayView("<\0?\0", 4))) {
        convertEncoding("UTF-16LE", 0);
        converted = true;
    } else if (head.startsWith("\xFE\xFF") || head.startsWith(QByteArrayView("\0<\0?", 4))) {
        convertEncoding("UTF-16BE", 0);
        converted = true;
    }
    // Should the decoded text still begin with a byte order mark, now in UTF-8, it is stepped over
    // the same way.
    if (converted && QByteArrayView(m_data).startsWith("\xEF\xBB\xBF"))
        m_pos = m_tokenStart = 3;
    // The declaration's encoding, when it names one other than UTF-8 (a part converted from
    // UTF-16 still says UTF-16).
    if (!QByteArrayView(m_data).sliced(m_pos).startsWith("<?xml"))
        return;
    qsizetype end = -1;
    // Fetches until the declaration's "?>" is held, or 4096 bytes past its start show none, or the
    // part ends.
    while ((end = m_data.indexOf("?>", m_pos)) < 0 && m_data.size() - m_pos < 4096 && fetch()) {
    }
    if (end < 0)
        return; // the scanner says what is wrong with it
    const QByteArrayView declaration = QByteArrayView(m_data).sliced(m_pos, end - m_pos);
    const qsizetype at = declaration.indexOf("encoding");
    // A converted part is not checked, as its declaration would name UTF-16.
    if (at < 0 || converted)
        return;
    // Steps past the 8 letters of "encoding", then any spaces and '='; in `encoding = "UTF-8"`
    // this stops at the opening quote.
    qsizetype q = at + 8;
    while (q < declaration.size() && (isSpace(declaration[q]) || declaration[q] == '='))
        ++q;
    if (q >= declaration.size() || (declaration[q] != '"' && declaration[q] != '\''))
        return;
    const qsizetype close = declaration.indexOf(declaration[q], q + 1);
    if (close < 0)
        return;
    // Lowercased, so "UTF-8", "utf-8" and "Utf8" are all taken.
    const QByteArray encoding = declaration.sliced(q + 1, close - q - 1).toByteArray().toLower();
    if (encoding != "utf-8" && encoding != "utf8")
        failAt(m_pos, QStringLiteral("кодировка «%1» не поддерживается: части книги пишутся в "
                                     "UTF-8 или UTF-16")
                          .arg(QString::fromLatin1(encoding)));
}

// Writes raw into out with CR LF and lone CR turned into LF and references replaced; out is
// reused, and resize(0) keeps its capacity.
void XmlScanner::resolveReferences(QByteArrayView raw, QByteArray& out) const
{
    out.resize(0);
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            // Line ends are read as LF, whichever way they were written.
            out.append('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            out.append(c);
            continue;
        }
        // The ';' must come within 12 bytes of the '&', which fits the longest reference; anything
        // else stops the reading.
        const qsizetype semicolon = raw.indexOf(';', i + 1);
        if (semicolon < 0 || semicolon - i > kMaxReference)
            failAt(m_tokenStart,
                   QStringLiteral("знак & без ссылки на символ («%1»)").arg(quoted(raw.sliced(i))));
        const QByteArrayView name = raw.sliced(i + 1, semicolon - i - 1);
        if (name == "lt") {
            out.append('<');
        } else if (name == "gt") {
            out.append('>');
        } else if (name == "amp") {
            out.append('&');
        } else if (name == "quot") {
            out.append('"');
        } else if (name == "apos") {
            out.append('\'');
        } else if (name.startsWith('#')) {
            // Only a lowercase 'x' marks hex. Digits are checked one by one first, so that toUInt
            // sees plain digits; it fails on overflow. "&#65;" and "&#x41;" both give 'A', while
            // "&#0;" fails as no XML character.
            const bool hex = name.size() > 1 && name[1] == 'x';
            const QByteArrayView digits = name.sliced(hex ? 2 : 1);
            bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](char d) {
                return (d >= '0' && d <= '9') ||
                       (hex && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')));
            });
            const uint code = ok ? digits.toByteArray().toUInt(&ok, hex ? 16 : 10) : 0;
            if (!ok || !isXmlChar(code))
                failAt(m_tokenStart,
                       QStringLiteral("неверная ссылка на символ «&%1;»").arg(quoted(name)));
            appendUtf8(out, code);
        } else {
            failAt(m_tokenStart,
                   QStringLiteral("ссылка на неизвестную сущность «&%1;»").arg(quoted(name)));
        }
        // Moves to the ';', so that the loop's step goes on after the reference.
        i = semicolon;
    }
}

// The first attribute with that local name wins, whatever its prefix. A plain value is a view into
// m_data. Any other is resolved into m_attribute, which the next such value overwrites. An empty
// view is returned when the attribute is absent; found tells that apart from an empty value.
QByteArrayView XmlScanner::attribute(QByteArrayView name, bool* found)
{
    for (const Attribute& a : m_attributes) {
        if (a.localName == name) {
            if (found != nullptr)
                *found = true;
            return a.plain ? QByteArrayView(m_data).sliced(a.valueStart, a.valueEnd - a.valueStart)
                           : resolvedValue(a);
        }
    }
    if (found != nullptr)
        *found = false;
    return {};
}

// Normalizes before resolving, so that a literal CR LF, LF, CR or tab becomes one space, while
// "&#10;" still gives a line feed.
QByteArrayView XmlScanner::resolvedValue(const Attribute& a)
{
    const QByteArrayView raw =
        QByteArrayView(m_data).sliced(a.valueStart, a.valueEnd - a.valueStart);
    // Literal white space in a value is read as spaces; referred to, it stays as it is.
    QByteArray normalized;
    normalized.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        normalized.append(c == '\n' || c == '\t' || c == '\r' ? ' ' : c);
    }
    resolveReferences(normalized, m_attribute);
    return m_attribute;
}

QString XmlScanner::attributeText(QByteArrayView name)
{
    return decode(attribute(name));
}

QString XmlScanner::decode(QByteArrayView utf8)
{
    // The fast conversion marks bytes that are not UTF-8 with the replacement character; only a
    // text that has one (which it may also hold as such) is checked strictly.
    QString text = QString::fromUtf8(utf8);
    if (text.contains(QChar::ReplacementCharacter)) {
        // The strict decode is needed only to set hasError; the quick conversion's text is what is
        // returned.
        [[maybe_unused]] const QString strict = m_decoder.decode(utf8);
        if (m_decoder.hasError()) {
            // The error state is cleared before throwing, so that the decoder stays usable for
            // later calls.
            m_decoder.resetState();
            fail(QStringLiteral("текст не в кодировке UTF-8"));
        }
    }
    return text;
}

// Called with m_pos at "</"; scanMarkup has made sure both bytes are there. Spaces after the name
// are allowed, "</row >", but not before it, since a leading space fails the name check. The full
// name, prefix included, must match the innermost open element.
XmlScanner::Step XmlScanner::scanEndTag(Token& token)
{
    const char* d = m_data.constData();
    const qsizetype size = m_data.size();
    const auto* close = static_cast<const char*>(std::memchr(d + m_pos + 2, '>', size - m_pos - 2));
    if (close == nullptr)
        return Step::More;
    QByteArrayView name(d + m_pos + 2, close - d - m_pos - 2);
    while (!name.isEmpty() && isSpace(name.back()))
        name.chop(1);
    if (name.isEmpty() || std::any_of(name.begin(), name.end(), endsName))
        fail(QStringLiteral("неверный закрывающий тег"));
    if (m_stackStarts.empty())
        fail(QStringLiteral("закрывающий тег </%1> без открывающего").arg(quoted(name)));
    const QByteArrayView open = QByteArrayView(m_stack).sliced(m_stackStarts.back());
    if (open != name)
        fail(QStringLiteral("закрывающий тег </%1> там, где должен быть </%2>")
                 .arg(quoted(name), quoted(open)));
    m_stack.truncate(m_stackStarts.back());
    m_stackStarts.pop_back();
    m_name = localName(name);
    m_pos = close - d + 1;
    token = Token::EndElement;
    return Step::Token;
}

// Any tag not yet whole gives More, and the caller scans it again from its '<' once more is held;
// this is why attributes are collected afresh on each try. Attributes are kept as offsets into
// m_data, not views.
XmlScanner::Step XmlScanner::scanStartTag(Token& token)
{
    const char* d = m_data.constData();
    const qsizetype size = m_data.size();
    qsizetype p = m_pos + 1;
    while (p < size && !endsName(d[p]))
        ++p;
    if (p >= size)
        return Step::More;
    const QByteArrayView name(d + m_pos + 1, p - m_pos - 1);
    if (name.isEmpty())
        fail(QStringLiteral("неверная разметка: после знака < нет имени элемента"));
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const qsizetype before = p;
        while (p < size && isSpace(d[p]))
            ++p;
        if (p >= size)
            return Step::More;
        if (d[p] == '>') {
            ++p;
            break;
        }
        if (d[p] == '/') {
            if (p + 1 >= size)
                return Step::More;
            if (d[p + 1] != '>')
                fail(QStringLiteral("в теге <%1> после знака / нет знака >").arg(quoted(name)));
            p += 2;
            empty = true;
            break;
        }
        // p == before means nothing separated this attribute from what came before, as in `<c
        // r="A1"t="s">`.
        if (p == before || endsName(d[p]))
            fail(QStringLiteral("неверный атрибут в теге <%1>").arg(quoted(name)));
        const qsizetype nameStart = p;
        while (p < size && !endsName(d[p]))
            ++p;
        const QByteArrayView attributeName(d + nameStart, p - nameStart);
        while (p < size && isSpace(d[p]))
            ++p;
        if (p >= size)
            return Step::More;
        if (d[p] != '=')
            fail(QStringLiteral("у атрибута %1 в теге <%2> нет значения")
                     .arg(quoted(attributeName), quoted(name)));
        ++p;
        while (p < size && isSpace(d[p]))
            ++p;
        if (p >= size)
            return Step::More;
        const char quote = d[p];
        if (quote != '"' && quote != '\'')
            fail(QStringLiteral("значение атрибута %1 в теге <%2> не в кавычках")
                     .arg(quoted(attributeName), quoted(name)));
        const qsizetype valueStart = p + 1;
        bool plain = true;
        qsizetype valueEnd = valueStart;
        // The value runs to the same quote it opened with, so the other quote may appear inside;
        // '<' may not. A value holding '&' or white space other than spaces is marked for
        // resolving.
        for (; valueEnd < size && d[valueEnd] != quote; ++valueEnd) {
            const char c = d[valueEnd];
            if (c == '<')
                fail(QStringLiteral("знак < в значении атрибута %1").arg(quoted(attributeName)));
            if (c == '&' || c == '\n' || c == '\r' || c == '\t')
                plain = false;
        }
        if (valueEnd >= size)
            return Step::More;
        m_attributes.push_back({localName(attributeName), valueStart, valueEnd, plain});
        p = valueEnd + 1;
    }
    // Only a start tag with no open element can be the root; a second one at that level stops the
    // reading.
    if (m_stackStarts.empty()) {
        if (m_rootSeen)
            fail(QStringLiteral("второй корневой элемент <%1>").arg(quoted(name)));
        m_rootSeen = true;
    }
    if (static_cast<qsizetype>(m_stackStarts.size()) >= kMaxDepth)
        fail(QStringLiteral("элементы вложены глубже %1 уровней").arg(kMaxDepth));
    // The offset goes in before the name is appended, so the innermost name always runs from
    // m_stackStarts.back() to the end of m_stack.
    m_stackStarts.push_back(m_stack.size());
    m_stack.append(name);
    m_name = localName(name);
    // For an empty element, "<c/>", the end token is held back and given by the next call without
    // reading anything.
    m_pendingEnd = empty;
    m_pos = p;
    token = Token::StartElement;
    return Step::Token;
}

// Starting past the opening marker keeps "<?>" from closing itself. When the end is not held,
// m_pos stays and the caller fetches more.
bool XmlScanner::skipUntil(QByteArrayView end, qsizetype from)
{
    const qsizetype at = m_data.indexOf(end, from);
    if (at < 0)
        return false;
    m_pos = at + end.size();
    return true;
}

XmlScanner::Step XmlScanner::scanMarkup(Token& token)
{
    const QByteArrayView rest = QByteArrayView(m_data).sliced(m_pos);
    if (rest.size() < 2)
        return Step::More;
    switch (rest[1]) {
    case '/':
        return scanEndTag(token);
    case '?':
        return skipUntil("?>", m_pos + 2) ? Step::Skipped : Step::More;
    case '!':
        // Nine bytes are needed to tell "<![CDATA[" apart.
        if (rest.size() < 9)
            return Step::More;
        if (rest.startsWith("<!--"))
            return skipUntil("-->", m_pos + 4) ? Step::Skipped : Step::More;
        // CDATA comes as text without references resolved, only line ends made LF; it must lie
        // inside the root.
        if (rest.startsWith("<![CDATA[")) {
            const qsizetype close = m_data.indexOf("]]>", m_pos + 9);
            if (close < 0)
                return Step::More;
            if (m_stackStarts.empty())
                fail(QStringLiteral("раздел CDATA вне корневого элемента"));
            const QByteArrayView raw = QByteArrayView(m_data).sliced(m_pos + 9, close - m_pos - 9);
            if (raw.contains('\r')) {
                // Line ends are read as LF here too; nothing else is read otherwise.
                m_resolved.resize(0);
                for (qsizetype i = 0; i < raw.size(); ++i) {
                    if (raw[i] != '\r')
                        m_resolved.append(raw[i]);
                    else if (i + 1 >= raw.size() || raw[i + 1] != '\n')
                        m_resolved.append('\n');
                }
                m_text = m_resolved;
            } else {
                m_text = raw;
            }
            m_pos = close + 3;
            token = Token::Text;
            return Step::Token;
        }
        if (rest.startsWith("<!DOCTYPE"))
            fail(QStringLiteral("описание типа документа (DTD) не допускается"));
        fail(QStringLiteral("неверная разметка «%1»").arg(quoted(rest.first(9))));
    default:
        return scanStartTag(token);
    }
}

// Each call restarts at m_tokenStart = m_pos, so errors point to the token being read.
XmlScanner::Token XmlScanner::next()
{
    // m_name still holds the empty element's name, which is also the end's name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_stack.truncate(m_stackStarts.back());
        m_stackStarts.pop_back();
        return Token::EndElement;
    }
    if (!m_started)
        prepare();
    for (;;) {
        m_tokenStart = m_pos;
        if (m_pos >= m_data.size()) {
            if (fetch())
                continue;
            // An end of part with elements open, or with no root at all, stops the reading.
            if (!m_stackStarts.empty())
                fail(QStringLiteral("часть обрывается"));
            if (!m_rootSeen)
                fail(QStringLiteral("в части нет корневого элемента"));
            return Token::EndDocument;
        }
        const char* d = m_data.constData();
        const qsizetype size = m_data.size();
        if (d[m_pos] == '<') {
            Token token = Token::EndDocument;
            switch (scanMarkup(token)) {
            case Step::Token:
                return token;
            case Step::Skipped:
                continue;
            case Step::More:
                if (m_ended)
                    fail(QStringLiteral("часть обрывается"));
                // A token still incomplete past 32 MiB stops the reading, rather than taking
                // memory without end.
                if (size - m_tokenStart > kMaxMarkup)
                    fail(QStringLiteral("разметка длиннее %1").arg(byteAmountText(kMaxMarkup)));
                // Each try has at least twice as much of the token as the one before, so that a
                // long token is scanned a few times over, not once for every piece unpacked.
                m_pos = m_tokenStart;
                // Example: with 100 KiB of an incomplete tag held, pieces are fetched until 200
                // KiB are, two more pieces here, and then the tag is scanned from its '<' again.
                for (const qsizetype had = size - m_tokenStart;
                     fetch() && m_data.size() - m_tokenStart < 2 * had;) {
                }
                continue;
            }
        }
        // Text up to the next markup, or a piece of it when it goes on beyond what is unpacked.
        const auto* lt = static_cast<const char*>(std::memchr(d + m_pos, '<', size - m_pos));
        qsizetype end = lt != nullptr ? lt - d : size;
        if (lt == nullptr && !m_ended) {
            if (size - m_pos < kTextPiece) {
                fetch();
                continue;
            }
            // Cut neither inside a reference nor inside a character.
            const qsizetype tail = std::max(m_pos, end - kMaxReference);
            const qsizetype amp = QByteArrayView(d + tail, end - tail).lastIndexOf('&');
            if (amp >= 0 && QByteArrayView(d + tail + amp, end - tail - amp).indexOf(';') < 0)
                end = tail + amp;
            // A CR LF pair is read as one line end, so it stays in one piece.
            if (d[end - 1] == '\r')
                --end;
            // Steps back over UTF-8 continuation bytes to the lead byte; if its sequence runs past
            // the end, the piece stops before it. Example: ending in E2 82 of a three-byte
            // character cuts before E2. At most a few bytes of at least 64 KiB are cut, so the
            // piece never comes out empty.
            qsizetype lead = end - 1;
            while (lead > m_pos && (static_cast<uchar>(d[lead]) & 0xC0) == 0x80)
                --lead;
            if (lead + sequenceLength(static_cast<uchar>(d[lead])) > end)
                end = lead;
        }
        const QByteArrayView raw(d + m_pos, end - m_pos);
        m_pos = end;
        // Outside the root only white space may stand; the error points to the first other byte.
        if (m_stackStarts.empty()) {
            if (!isBlank(raw))
                failAt(std::find_if_not(raw.begin(), raw.end(), isSpace) - d,
                       m_rootSeen ? QStringLiteral("текст после корневого элемента")
                                  : QStringLiteral("текст до корневого элемента"));
            continue;
        }
        // Text without '&' or CR is given as a view into m_data with no copy.
        if (needsResolving(raw)) {
            resolveReferences(raw, m_resolved);
            m_text = m_resolved;
        } else {
            m_text = raw;
        }
        return Token::Text;
    }
}

// Reads every token to the end, so the whole part is unpacked and the rest of it is checked for
// being well formed too.
void XmlScanner::finish()
{
    while (next() != Token::EndDocument) {
    }
}

} // namespace ravk
