/*
 * Splits rich-text bytes into tokens, sharing one read position that only moves forward. `next`
 * skips line ends, returns braces as group tokens, and hands a backslash to `readControl`; any
 * other byte starts a plain-text run that lasts until the next backslash, brace or line end.
 * `readControl` tells apart a `\'` hex byte, a one-character symbol, and a control word with an
 * optional signed number. `takeBytes` lets the caller step over raw data without tokenizing it.
 */
#include "platform/rtf/rtftokenizer.h"

#include <limits>

namespace ravk
{

namespace
{

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

RtfToken RtfTokenizer::next()
{
    const qsizetype size = m_data.size();
    // Line ends carry no meaning in rich text; they only break long lines.
    while (m_pos < size && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    RtfToken token;
    if (m_pos >= size)
        return token;
    const char c = m_data[m_pos];
    if (c == '{') {
        ++m_pos;
        token.type = RtfToken::GroupStart;
        return token;
    }
    if (c == '}') {
        ++m_pos;
        token.type = RtfToken::GroupEnd;
        return token;
    }
    if (c == '\\')
        return readControl();
    const qsizetype start = m_pos;
    while (m_pos < size) {
        const char d = m_data[m_pos];
        if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n')
            break;
        ++m_pos;
    }
    token.type = RtfToken::Text;
    token.text = m_data.sliced(start, m_pos - start);
    return token;
}

RtfToken RtfTokenizer::readControl()
{
    const qsizetype size = m_data.size();
    RtfToken token;
    ++m_pos; // the backslash
    // A backslash as the very last byte gives an End token, since the default type is End.
    if (m_pos >= size)
        return token;
    const char c = m_data[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            // At most two hex digits are read: "\'4g" takes the 4 as byte 4 and leaves "g" for the
            // next text run.
            while (digits < 2 && m_pos < size) {
                const int h = hexDigitValue(m_data[m_pos]);
                if (h < 0)
                    break;
                value = value * 16 + h;
                ++digits;
                ++m_pos;
            }
            if (digits > 0) {
                token.type = RtfToken::HexByte;
                token.byte = static_cast<unsigned char>(value);
                return token;
            }
        }
        // A `\'` followed by no hex digit is kept as the symbol `'`.
        token.type = RtfToken::Symbol;
        // A backslash before a line end is a paragraph mark.
        token.symbol = c == '\r' ? '\n' : c;
        return token;
    }
    const qsizetype start = m_pos;
    while (m_pos < size && isLetter(m_data[m_pos]))
        ++m_pos;
    token.type = RtfToken::Word;
    token.name = m_data.sliced(start, m_pos - start);
    bool negative = false;
    // The minus counts only when a digit follows, so "\li-x" gives the word "li" with no
    // parameter.
    if (m_pos + 1 < size && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && isDigit(m_data[m_pos])) {
        // Values beyond the int range are kept at its limit; the digits are consumed all the same.
        constexpr long long limit = std::numeric_limits<int>::max();
        long long value = 0;
        while (m_pos < size && isDigit(m_data[m_pos])) {
            // Digits stop adding once the value passes the int limit, so the long long cannot
            // overflow. For example, 3000000000 becomes 2147483647, and with a minus it becomes
            // -2147483647.
            if (value <= limit)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        if (value > limit)
            value = limit;
        token.hasParam = true;
        token.param = static_cast<int>(negative ? -value : value);
    }
    // One space after a word only ends the word and is not part of the text.
    if (m_pos < size && m_data[m_pos] == ' ')
        ++m_pos;
    return token;
}

QByteArrayView RtfTokenizer::takeBytes(qsizetype count)
{
    if (count <= 0)
        return {};
    const qsizetype start = m_pos;
    // The count is compared with the bytes left, so `m_pos + count` is never computed past the
    // end. With 10 bytes left, a count of 50 takes those 10.
    m_pos = count >= m_data.size() - m_pos ? m_data.size() : m_pos + count;
    return m_data.sliced(start, m_pos - start);
}

} // namespace ravk
