/*
 * Reads and edits code set texts, the quoted-code lists in parentheses, by plain string
 * operations. The free functions test or change one text at a time, each scanning it.
 * CodeSetBuilder writes a text in order, and CodeSetIndex hashes views into its own copy for many
 * membership tests. CodeSetEditor keeps an ordered entry list with alive flags, so each removal or
 * addition costs a hash lookup, and text() writes the result once through a builder.
 */
#include "codeset.h"

namespace ravk
{

namespace
{

QString quoted(const QString& code)
{
    return QLatin1Char('\'') + code + QLatin1Char('\'');
}

// A code in a settings or list file stands on one line and holds no control character.
bool isLineBreakOrControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

bool RemoveCodeFromSet(QString& set, const QString& code)
{
    // The search includes the quotes, so '01.1' does not match inside '01.10'.
    const qsizetype p = set.indexOf(quoted(code)); // 0-based; position 1-based is p + 1
    if (p < 0)
        return false;
    // n covers the code, its two quotes and one comma or parenthesis. Example: in ('A','B'), 'A'
    // is at p 1 and removing it deletes 'A', to leave ('B'); 'B' is at p 5 and removal from 4
    // deletes ,'B' to leave ('A').
    const qsizetype n = code.size() + 3;
    if (p == 1)
        set.remove(p, n); // the first item: the quoted code and the comma (or ")") after it
    else
        set.remove(p - 1, n); // the comma before it and the quoted code
    // Removing the last code of ('A') leaves "(", which becomes the empty text here.
    if (holdsNoCode(set))
        set.clear();
    return true;
}

void AddCodeToSet(QString& set, const QString& code)
{
    if (holdsNoCode(set)) {
        set = QLatin1String("(") + quoted(code) + QLatin1String(")");
        return;
    }
    if (set.contains(quoted(code)))
        return;
    // Drops the closing parenthesis before appending, so ('A') becomes ('A','B').
    set.chop(1);
    set += QLatin1Char(',') + quoted(code) + QLatin1Char(')');
}

bool isCodeSetMember(const QString& set, const QString& code)
{
    return set.contains(quoted(code));
}

bool isValidCode(QStringView code)
{
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        if (c == QLatin1Char('\'') || c == QLatin1Char(',') || isLineBreakOrControl(c))
            return false;
    }
    return true;
}

bool isValidCodeSet(const QString& text)
{
    if (text.isEmpty())
        return true;
    const qsizetype n = text.size();
    // Four characters is the shortest non-empty set: ('X').
    if (n < 4 || text.front() != QLatin1Char('(') || text.back() != QLatin1Char(')'))
        return false;
    qsizetype i = 1;
    while (true) {
        if (text[i] != QLatin1Char('\''))
            return false;
        ++i;
        const qsizetype start = i;
        while (i < n && text[i] != QLatin1Char('\'')) {
            if (text[i] == QLatin1Char(',') || isLineBreakOrControl(text[i]))
                return false;
            ++i;
        }
        // An unclosed quote or an empty code '' fails.
        if (i >= n || i == start)
            return false;
        ++i; // closing quote
        // After a closing quote only ")" as the last character or a comma may follow; a comma
        // right before ")" fails below.
        if (i == n - 1)
            return true; // ")"
        if (i >= n || text[i] != QLatin1Char(','))
            return false;
        ++i;
        if (i >= n - 1)
            return false;
    }
}

std::vector<QStringView> codeSetCodeViews(QStringView set)
{
    std::vector<QStringView> codes;
    if (holdsNoCode(set))
        return codes;
    // Between the parentheses every item is one quoted code.
    const QStringView items = set.sliced(1, set.size() - 2);
    codes.reserve(static_cast<size_t>(items.count(QLatin1Char(','))) + 1);
    for (const QStringView item : items.tokenize(QLatin1Char(','))) {
        // Tokens shorter than two characters are skipped; each kept token loses its outer quotes.
        if (item.size() >= 2)
            codes.push_back(item.sliced(1, item.size() - 2));
    }
    return codes;
}

QStringList codeSetCodes(const QString& set)
{
    const std::vector<QStringView> views = codeSetCodeViews(set);
    QStringList codes;
    codes.reserve(static_cast<qsizetype>(views.size()));
    for (const QStringView code : views)
        codes << code.toString();
    return codes;
}

QString joinCodeSets(const QString& first, const QString& second)
{
    if (holdsNoCode(second))
        return holdsNoCode(first) ? QString() : first;
    if (holdsNoCode(first))
        return second;
    // The first text without its ")", a comma, the second without its "(".
    QString joined;
    // Example: ('A') and ('B') join as ('A','B'), 5 + 5 - 1 = 9 characters.
    joined.reserve(first.size() + second.size() - 1);
    joined.append(QStringView(first).chopped(1));
    joined.append(QLatin1Char(','));
    joined.append(QStringView(second).sliced(1));
    return joined;
}

void CodeSetBuilder::append(QStringView code)
{
    // The first code opens with "(", later ones with a comma.
    m_text += m_count == 0 ? QLatin1String("('") : QLatin1String(",'");
    m_text += code;
    m_text += QLatin1Char('\'');
    ++m_count;
}

QString CodeSetBuilder::take()
{
    // Only a builder that got a code closes with ")", so an empty builder yields the empty text;
    // after take() it starts again from nothing.
    if (m_count > 0)
        m_text += QLatin1Char(')');
    m_count = 0;
    return std::exchange(m_text, QString());
}

CodeSetIndex::CodeSetIndex(const QString& set) : m_text(set)
{
    if (holdsNoCode(m_text))
        return;
    // Walk the quoted items; the set form guarantees no quote or comma inside a code.
    const QStringView all(m_text);
    m_codes.reserve(all.count(QLatin1Char('\'')) / 2);
    qsizetype i = 0;
    while (true) {
        // Each opening quote is paired with the next quote; an unpaired quote ends the walk.
        const qsizetype open = all.indexOf(QLatin1Char('\''), i);
        if (open < 0)
            break;
        const qsizetype close = all.indexOf(QLatin1Char('\''), open + 1);
        if (close < 0)
            break;
        m_codes.insert(all.mid(open + 1, close - open - 1));
        i = close + 1;
    }
}

bool CodeSetIndex::contains(QStringView code) const
{
    return m_codes.contains(code);
}

CodeSetEditor::CodeSetEditor(const QString& set)
{
    const QStringList codes = codeSetCodes(set);
    m_codes.reserve(static_cast<size_t>(codes.size()));
    m_alive.reserve(static_cast<size_t>(codes.size()));
    for (const QString& c : codes) {
        // Each occurrence gets its own entry, so a code read twice has two places in order.
        m_where[c].entries.push_back(m_codes.size());
        m_codes.push_back(c);
        m_alive.push_back(1);
    }
}

bool CodeSetEditor::remove(const QString& code)
{
    const auto it = m_where.find(code);
    if (it == m_where.end() || !it->second.live())
        return false;
    Places& places = it->second;
    // The entry is only flagged dead and firstLive moved past it, so the other entries keep their
    // order.
    m_alive[places.entries[places.firstLive++]] = 0;
    return true;
}

void CodeSetEditor::add(const QString& code)
{
    Places& places = m_where[code];
    // A code with a live entry is not added again; a removed code comes back at the end.
    if (places.live())
        return;
    places.entries.push_back(m_codes.size());
    m_codes.push_back(code);
    m_alive.push_back(1);
}

bool CodeSetEditor::contains(const QString& code) const
{
    const auto it = m_where.find(code);
    return it != m_where.end() && it->second.live();
}

QString CodeSetEditor::text() const
{
    CodeSetBuilder b;
    // Dead entries are skipped; with none alive the builder yields the empty text.
    for (size_t i = 0; i < m_codes.size(); ++i) {
        if (m_alive[i])
            b.append(m_codes[i]);
    }
    return b.take();
}

} // namespace ravk
