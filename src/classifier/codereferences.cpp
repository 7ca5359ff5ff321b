#include "codereferences.h"

#include "classifier/classifiers.h"
#include "classifier/levelrules.h"
#include "platform/utf8.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <string>

namespace ravk
{

namespace
{

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isBlank(QChar c)
{
    return c.unicode() == u' ' || c.unicode() == u'\u00a0';
}

bool isDash(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || (u >= u'\u2010' && u <= u'\u2015') || u == u'\u2212';
}

// How a classifier writes its codes in texts. A shape is the signature of a run of digits: the
// lengths of its digit groups with the separators between them ("2.2.1" for 01.11.1, "4 2 3" for
// 0201 20 200, "6" for 011111).
struct Convention {
    std::vector<std::string> freeShapes = {};    // codes by their shape alone
    std::vector<std::string> contextShapes = {}; // bare numbers: codes only in a list of references
    bool sectionLetters = false; // a section is one Latin letter (A), named in context
    bool letteredCodes = false;  // codes begin with the section letter and a space (A 01.11)
    bool blanksStored = true;  // false: texts write blanks that the stored codes lack (ТН ВЭД)
    bool padToTen = false;     // a short commodity code names the ten-digit one it stands for
    bool writesBlanks = false; // some shape holds a blank (set from the shapes)

    // Whether `signature` is a whole shape (or, with `prefix`, the start of one at a group end).
    bool accepts(const std::string& signature, bool prefix) const
    {
        const auto fits = [&](const std::string& shape) {
            if (shape.size() == signature.size())
                return shape == signature;
            return prefix && shape.size() > signature.size() &&
                   shape.compare(0, signature.size(), signature) == 0 &&
                   !(shape[signature.size()] >= '0' && shape[signature.size()] <= '9');
        };
        return std::any_of(freeShapes.begin(), freeShapes.end(), fits) ||
               std::any_of(contextShapes.begin(), contextShapes.end(), fits);
    }
    bool isFree(const std::string& signature) const
    {
        return std::find(freeShapes.begin(), freeShapes.end(), signature) != freeShapes.end();
    }
};

const Convention& convention(int classifier)
{
    static const std::array<Convention, kClassifierCount> table = [] {
        std::array<Convention, kClassifierCount> t;
        t[OKDP_VD] = {
            .contextShapes = {"2", "3", "4"}, .sectionLetters = true, .letteredCodes = true};
        t[OKDP] = {.contextShapes = {"7"}, .letteredCodes = true};
        t[OKP] = {.freeShapes = {"2 4"}, .contextShapes = {"6"}};
        t[OKONX] = {.contextShapes = {"5"}};
        t[OKVED] = {.freeShapes = {"2.1", "2.2", "2.2.1", "2.2.2"},
                    .contextShapes = {"2"},
                    .sectionLetters = true,
                    .letteredCodes = true};
        t[OKOF] = {.freeShapes = {"2 7"}, .contextShapes = {"9"}};
        t[OKZ] = {.contextShapes = {"1", "2", "3", "4"}};
        t[OK_P] = {.freeShapes = {"5 1 2", "5 1 1"}};
        t[OK_D] = t[OK_P];
        t[TNVD] = {.freeShapes = {"4 2", "4 2 2", "4 2 3", "4 2 3 1", "6", "8", "9", "10"},
                   .contextShapes = {"2", "4"},
                   .blanksStored = false,
                   .padToTen = true};
        t[ENAO] = {.contextShapes = {"1", "2", "3", "4", "5"}};
        t[TNVDR] = t[TNVD];
        t[EKPS] = {.contextShapes = {"2", "4"}};
        t[OKPD] = {.freeShapes = {"2.1", "2.2", "2.2.1", "2.2.2", "2.2.2.3"},
                   .contextShapes = {"2"},
                   .sectionLetters = true};
        for (Convention& c : t) {
            c.writesBlanks =
                std::any_of(c.freeShapes.begin(), c.freeShapes.end(),
                            [](const std::string& s) { return s.find(' ') != std::string::npos; });
        }
        return t;
    }();
    return table.at(static_cast<size_t>(classifier));
}

// What a word does to the list of references around it.
enum class WordKind {
    Other,     // ends the list
    Connector, // "и", "или": the list goes on
    Opens,     // a reference word: bare numbers after it are codes
    Foreign,   // another classifier's or document's number follows
};

struct WordEntry {
    QString stem;
    WordKind kind;
    bool prefix; // matches every word beginning with the stem; otherwise the whole word
};

// Words grouped by their lower-case first letter (Latin a-z, then Cyrillic а-я), longest first.
struct WordTable {
    std::array<std::vector<WordEntry>, 26 + 32> buckets;

    static int bucketOf(QChar first)
    {
        const char16_t c = toLower(first);
        if (c >= u'a' && c <= u'z')
            return c - u'a';
        if (c >= u'\u0430' && c <= u'\u044f')
            return 26 + (c - u'\u0430');
        return -1;
    }
    void add(const QString& stem, WordKind kind, bool prefix)
    {
        const int b = bucketOf(stem.front());
        if (b >= 0)
            buckets[static_cast<size_t>(b)].push_back({stem.toLower(), kind, prefix});
    }
    void sort()
    {
        for (auto& bucket : buckets) {
            std::stable_sort(bucket.begin(), bucket.end(), [](const auto& a, const auto& b) {
                return a.stem.size() > b.stem.size();
            });
        }
    }
    WordKind kindOf(QStringView word) const
    {
        if (word.isEmpty())
            return WordKind::Other;
        const int b = bucketOf(word.front());
        if (b < 0 || buckets[static_cast<size_t>(b)].empty())
            return WordKind::Other;
        // The word in lower case, as far as any stem reaches.
        constexpr qsizetype kLongest = 24;
        char16_t lower[kLongest];
        const qsizetype length = std::min(word.size(), kLongest);
        for (qsizetype i = 0; i < length; ++i)
            lower[i] = toLower(word[i]);
        // Names are compared without trailing digits: ОКПД2, ОКВЭД2.
        qsizetype bare = word.size();
        while (bare > 1 && isDigit(word[bare - 1]))
            --bare;
        for (const WordEntry& e : buckets[static_cast<size_t>(b)]) {
            const qsizetype n = e.stem.size();
            const bool fits = e.prefix ? n <= length : bare == n && n <= length;
            if (fits && QStringView(lower, n) == QStringView(e.stem))
                return e.kind;
        }
        return WordKind::Other;
    }

    static char16_t toLower(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 0x20) : u;
        if (u >= u'\u0410' && u <= u'\u042f')
            return static_cast<char16_t>(u + 0x20);
        if (u >= u'\u0430' && u <= u'\u044f')
            return u;
        return c.toLower().unicode();
    }
};

// The names by which texts refer to a classifier.
QStringList namesOf(int classifier)
{
    switch (classifier) {
    case OKDP_VD:
    case OKDP:
        return {u("ОКДП")};
    case OKP:
        return {u("ОКП")};
    case OKONX:
        return {u("ОКОНХ")};
    case OKVED:
        return {u("ОКВЭД")};
    case OKOF:
        return {u("ОКОФ")};
    case OKZ:
        return {u("ОКЗ")};
    case OK_P:
    case OK_D:
        return {u("ОКПДТР")};
    case TNVD:
    case TNVDR:
        return {u("ТН"), u("ВЭД"), u("ЕАЭС"), u("СНГ")};
    case ENAO:
        return {u("ЕНАО")};
    case EKPS:
        return {u("ЕКПС")};
    case OKPD:
        return {u("ОКПД")};
    default:
        return {};
    }
}

const WordTable& wordTable(int classifier)
{
    static const std::array<WordTable, kClassifierCount> tables = [] {
        std::array<WordTable, kClassifierCount> all;
        for (int k = 0; k < kClassifierCount; ++k) {
            WordTable& t = all[static_cast<size_t>(k)];
            for (const char* s : {"позици", "субпозици", "подсубпозици", "групп", "подгрупп",
                                  "отрасл", "подотрасл", "раздел", "подраздел", "класс", "подкласс",
                                  "категори", "подкатегори", "секци", "код", "рубрик"})
                t.add(u(s), WordKind::Opens, true);
            for (const char* s : {"и", "или", "либо", "а", "также", "по", "до", "соответственно"})
                t.add(u(s), WordKind::Connector, false);
            for (const char* s : {"пункт", "подпункт", "стать", "примечани", "абзац", "кодекс",
                                  "закон", "приказ", "постановлени", "стандарт", "номер"})
                t.add(u(s), WordKind::Foreign, true);
            // Other classifiers and documents whose numbers look like codes; "N" and "No" are
            // the number sign.
            for (const char* s :
                 {"NACE", "ISIC", "КПЕС", "CPA", "CPC",  "HS",   "ГС",     "ГОСТ", "ОСТ", "ТУ",
                  "ISO",  "ИСО",  "EN",   "DIN", "ASTM", "СНиП", "СанПиН", "ОК",   "N",   "No"})
                t.add(u(s), WordKind::Foreign, false);
            const QStringList own = namesOf(k);
            for (int other = 0; other < kClassifierCount; ++other) {
                for (const QString& name : namesOf(other)) {
                    if (!own.contains(name))
                        t.add(name, WordKind::Foreign, false);
                }
            }
            for (const QString& name : own)
                t.add(name, WordKind::Opens, false);
            t.sort();
        }
        return all;
    }();
    return tables.at(static_cast<size_t>(classifier));
}

// The Latin section letter an upper-case letter stands for: itself, or the Latin letter a
// Cyrillic one looks like (texts mix them up). Null when there is none.
QChar sectionLetter(QChar c, bool& cyrillic)
{
    cyrillic = false;
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return c;
    static const char16_t cyr[] = u"АВСЕНКМОРТХ";
    static const char16_t lat[] = u"ABCEHKMOPTX";
    for (int i = 0; cyr[i] != 0; ++i) {
        if (cyr[i] == u) {
            cyrillic = true;
            return QChar(lat[i]);
        }
    }
    return QChar();
}

// Letters and digits make words; Cyrillic and ASCII are decided without the character tables.
bool isOtherWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

inline bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'0' && u <= u'9') || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
    if (u >= u'\u0410' && u <= u'\u044f')
        return true;
    return isOtherWordChar(c);
}

// Blanks, commas and dashes go between the items of a list and leave its context as it is.
bool keepsContext(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || u == u',' || u == u'\n' || u == u'\r' || u == u'\t' || u == u'-';
    if (u >= u'\u0400' && u <= u'\u04ff') // Cyrillic: letters and signs, no blanks
        return false;
    return isDash(c) || c.isSpace();
}

// Whether the full stop at `dot` ends the word "см" (see), which starts after `from`.
bool isSee(QStringView t, qsizetype dot, qsizetype from)
{
    if (dot < 2 || dot - 2 < from)
        return false;
    if (dot >= 3 && isWordChar(t[dot - 3]))
        return false;
    return t[dot - 2].toLower() == QChar(u'\u0441') && t[dot - 1].toLower() == QChar(u'\u043c');
}

enum class Context { None, Open, Foreign };

void appendLength(std::string& signature, qsizetype length)
{
    if (length < 10) {
        signature += static_cast<char>('0' + length);
        return;
    }
    signature += std::to_string(length);
}

// A maximal run of digits from `start`: digit groups joined by one '.', ',', '/' or ':' (always
// taken, so that a date or a decimal is read whole and then refused), or by one blank where the
// classifier writes blanks inside its codes and the groups so far fit one of its shapes.
struct Run {
    qsizetype end = 0;
    std::string signature;
};

Run readRun(QStringView t, qsizetype start, const Convention& conv)
{
    Run run;
    const qsizetype n = t.size();
    qsizetype p = start;
    for (;;) {
        const qsizetype groupStart = p;
        while (p < n && isDigit(t[p]))
            ++p;
        appendLength(run.signature, p - groupStart);
        if (p + 1 >= n || !isDigit(t[p + 1]))
            break;
        const char16_t s = t[p].unicode();
        if (s == u'.' || s == u',' || s == u'/' || s == u':') {
            run.signature += static_cast<char>(s);
            ++p;
            continue;
        }
        if (!isBlank(t[p]))
            break;
        qsizetype q = p + 1;
        while (q < n && isDigit(t[q]))
            ++q;
        std::string trial = run.signature + ' ';
        appendLength(trial, q - p - 1);
        if (!conv.accepts(trial, true)) {
            // Further blank-separated groups belong to this number ("1701 13 10 0" written in
            // some other grouping): read them all, so that none is taken for a code of its own.
            if (conv.writesBlanks) {
                while (p + 1 < n && isBlank(t[p]) && isDigit(t[p + 1])) {
                    p += 2;
                    while (p < n && isDigit(t[p]))
                        ++p;
                }
                run.signature += '?';
            }
            break;
        }
        run.signature += ' ';
        ++p;
    }
    run.end = p;
    return run;
}

// Whether what follows a run leaves it a number of its own: no letter right after it (20кг,
// 2-х), no percent or degree sign (90 %, 210 °C).
bool endsCleanly(QStringView t, qsizetype end)
{
    const qsizetype n = t.size();
    if (end < n && t[end].isLetterOrNumber())
        return false;
    if (end + 1 < n && isDash(t[end]) && t[end + 1].isLetter())
        return false;
    qsizetype q = end;
    if (q < n && isBlank(t[q]))
        ++q;
    if (q < n) {
        const char16_t c = t[q].unicode();
        if (c == u'%' || c == u'\u00b0' || c == u'\u2030')
            return false;
    }
    return true;
}

// The part of a code after its first space; null when it has none.
QStringView afterSpace(const QString& code)
{
    const qsizetype space = code.indexOf(QLatin1Char(' '));
    return space < 0 ? QStringView() : QStringView(code).sliced(space + 1);
}

} // namespace

CodeReferenceFinder::CodeReferenceFinder() = default;

CodeReferenceFinder::CodeReferenceFinder(int classifier, QStringList codes)
    : m_classifier(classifier >= 0 && classifier < kClassifierCount ? classifier : -1),
      m_codes(std::move(codes))
{
    if (m_classifier < 0)
        return;
    const QString digits = QStringLiteral("0123456789");
    m_normalizes = NormalizeCodeInput(digits, m_classifier) != digits;
    m_index.reserve(m_codes.size());
    for (int i = 0; i < m_codes.size(); ++i)
        m_index.insert(m_codes.at(i), i);
    if (!convention(m_classifier).letteredCodes)
        return;
    m_letterless.reserve(m_codes.size());
    for (int i = 0; i < m_codes.size(); ++i) {
        const QStringView rest = afterSpace(m_codes.at(i));
        if (!rest.isNull())
            m_letterless.insert(rest, i, true);
    }
}

int CodeReferenceFinder::indexOf(QStringView code) const
{
    return m_index.value(code);
}

QList<CodeReference> CodeReferenceFinder::find(QStringView text) const
{
    QList<CodeReference> refs;
    scan(text, [&](qsizetype position, qsizetype length, int index) {
        if (index >= 0)
            refs.append({position, length, m_codes[index]});
    });
    return refs;
}

QList<CodeReference> CodeReferenceFinder::findCodeShaped(QStringView text) const
{
    QList<CodeReference> refs;
    scan(text, [&](qsizetype position, qsizetype length, int index) {
        refs.append({position, length, index >= 0 ? m_codes[index] : QString()});
    });
    return refs;
}

void CodeReferenceFinder::findIndexes(QStringView text, std::vector<int>& indexes) const
{
    scan(text, [&](qsizetype, qsizetype, int index) {
        if (index >= 0)
            indexes.push_back(index);
    });
}

CodeReferenceFinder::Lookup CodeReferenceFinder::numberLookup(QStringView text, qsizetype position,
                                                              qsizetype length) const
{
    const Convention& conv = convention(m_classifier);
    const QStringView written = text.sliced(position, length);
    Lookup lookup{position, length, &m_index, QString(), conv.padToTen};
    // Texts write blanks that ТН ВЭД codes do not hold; a no-break space is a blank.
    if (written.contains(QLatin1Char(' ')) || written.contains(QChar(u'\u00a0'))) {
        lookup.key = written.toString();
        if (conv.blanksStored)
            lookup.key.replace(QChar(u'\u00a0'), QLatin1Char(' '));
        else
            lookup.key.remove(QLatin1Char(' ')).remove(QChar(u'\u00a0'));
    }
    if (conv.letteredCodes) {
        // Codes stored with their section letter are found by the rest: "01.11" names "A 01.11".
        lookup.table = &m_letterless;
    } else if (m_normalizes) {
        // As the code search takes a typed code: "011111" -> "01 1111".
        lookup.key =
            NormalizeCodeInput(lookup.key.isNull() ? written.toString() : lookup.key, m_classifier);
    }
    return lookup;
}

int CodeReferenceFinder::resolve(QStringView text, const Lookup& lookup) const
{
    const QStringView key =
        lookup.key.isNull() ? text.sliced(lookup.position, lookup.length) : QStringView(lookup.key);
    const int index = lookup.table->value(key);
    if (index >= 0 || !lookup.padToTen || key.size() < 4 || key.size() >= 10)
        return index;
    return lookup.table->value(key.toString().leftJustified(10, QLatin1Char('0')));
}

// One pass over a text. The context at a position is settled by the last number, punctuation
// mark or "см." before it (at `m_settled`, leaving `m_settledContext`), then by the words after
// that: the last word that is not a connector decides, and connectors alone leave the settled
// context. Most words are never followed by a number, so words are classified only when a number
// asks, walking back from it; each such walk ends at the first word that is not a connector, or at
// the place of the previous question, whose answer stands for everything before it. So no stretch
// of text is walked twice, also when many words ask in a row without settling anything (a list of
// letters that are connectors as well: "А А А ...").
class CodeReferenceFinder::Scan
{
  public:
    Scan(const CodeReferenceFinder& finder, QStringView text, const Sink& found)
        : m_finder(finder), m_text(text), m_found(found), m_conv(convention(finder.m_classifier)),
          m_words(wordTable(finder.m_classifier)),
          m_letters(m_conv.sectionLetters || m_conv.letteredCodes)
    {
    }

    void run()
    {
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            if (isDigit(c))
                i = number(i);
            else if (isWordChar(c))
                i = word(i);
            else
                i = mark(i);
        }
        flush();
    }

  private:
    // Each reads what starts at `i` and gives the position after it.
    qsizetype number(qsizetype i);
    qsizetype word(qsizetype i);
    qsizetype mark(qsizetype i);
    // A code written with its section letter `letter` at `i` (A 01.11, A01.11), the word being
    // `i` to `end`: the position after it, or -1 when there is none.
    qsizetype letteredCode(qsizetype i, qsizetype end, QChar letter);

    void settle(qsizetype position, Context context)
    {
        m_settled = position;
        m_settledContext = context;
    }
    Context walkBack(qsizetype position) const;
    Context contextAt(qsizetype position);

    void look(Lookup&& lookup);
    void flush();

    const CodeReferenceFinder& m_finder;
    const QStringView m_text;
    const Sink& m_found;
    const Convention& m_conv;
    const WordTable& m_words;
    const bool m_letters; // codes may be written with their section letter

    qsizetype m_settled = 0;
    Context m_settledContext = Context::None;
    qsizetype m_asked = 0; // where the last walk started (a word's start), and what it found
    Context m_askedContext = Context::None;
    QVarLengthArray<Lookup, 16> m_pending;
};

Context CodeReferenceFinder::Scan::walkBack(qsizetype position) const
{
    // The context before `m_asked` is known when no mark settled anything since.
    const bool known = m_asked > m_settled && m_asked <= position;
    const qsizetype floor = known ? m_asked : m_settled;
    const Context below = known ? m_askedContext : m_settledContext;
    qsizetype p = position;
    for (;;) {
        while (p > floor && keepsContext(m_text[p - 1]))
            --p;
        if (p <= floor)
            return below;
        const qsizetype end = p;
        while (p > floor && isWordChar(m_text[p - 1]))
            --p;
        switch (m_words.kindOf(m_text.sliced(p, end - p))) {
        case WordKind::Connector:
            continue;
        case WordKind::Opens:
            return Context::Open;
        case WordKind::Foreign:
            return Context::Foreign;
        case WordKind::Other:
            return Context::None;
        }
    }
}

Context CodeReferenceFinder::Scan::contextAt(qsizetype position)
{
    const Context context = walkBack(position);
    // Only a word's start is a place to stop at later: a walk never cuts a word in two.
    if (position > m_settled && !isWordChar(m_text[position - 1])) {
        m_asked = position;
        m_askedContext = context;
    }
    return context;
}

void CodeReferenceFinder::Scan::look(Lookup&& lookup)
{
    lookup.table->prefetch(lookup.key.isNull() ? m_text.sliced(lookup.position, lookup.length)
                                               : QStringView(lookup.key));
    m_pending.append(std::move(lookup));
    if (m_pending.size() == 16)
        flush();
}

void CodeReferenceFinder::Scan::flush()
{
    for (const Lookup& lookup : m_pending)
        m_found(lookup.position, lookup.length, m_finder.resolve(m_text, lookup));
    m_pending.clear();
}

qsizetype CodeReferenceFinder::Scan::number(qsizetype i)
{
    const Run run = readRun(m_text, i, m_conv);
    const bool shaped = m_conv.accepts(run.signature, false) && endsCleanly(m_text, run.end);
    Context context = contextAt(i);
    if (context == Context::Foreign) {
        // "ОКВЭД 64.1 и 64.9", "№ 2395-1": the other document's numbers go on.
    } else if (shaped && (context == Context::Open || m_conv.isFree(run.signature))) {
        look(m_finder.numberLookup(m_text, i, run.end - i));
        context = Context::Open;
    } else {
        context = Context::None;
    }
    settle(run.end, context);
    return run.end;
}

qsizetype CodeReferenceFinder::Scan::word(qsizetype i)
{
    const qsizetype n = m_text.size();
    qsizetype end = i + 1;
    while (end < n && isWordChar(m_text[end]))
        ++end;
    bool cyrillic = false;
    const QChar letter = m_letters && (end - i == 1 || isDigit(m_text[i + 1]))
                             ? sectionLetter(m_text[i], cyrillic)
                             : QChar();
    if (letter.isNull())
        return end;
    const Context context = contextAt(i);
    if (context == Context::Foreign)
        return end;
    // A code with its section letter: A 01.11, A01.11. A Cyrillic look-alike or a letter that is
    // also a word of its own (N, the number sign) counts only in a list.
    const bool trusted =
        context == Context::Open ||
        (!cyrillic && m_words.kindOf(m_text.sliced(i, end - i)) == WordKind::Other);
    if (m_conv.letteredCodes && trusted) {
        if (const qsizetype after = letteredCode(i, end, letter); after >= 0)
            return after;
    }
    // A section alone: "в разделе F", "см. секцию F".
    if (m_conv.sectionLetters && end - i == 1 && context == Context::Open) {
        look({i, 1, &m_finder.m_index, QString(letter)});
        settle(end, Context::Open);
    }
    return end;
}

qsizetype CodeReferenceFinder::Scan::letteredCode(qsizetype i, qsizetype end, QChar letter)
{
    const qsizetype n = m_text.size();
    qsizetype digits = -1;
    if (end - i > 1)
        digits = i + 1;
    else if (end + 1 < n && isBlank(m_text[end]) && isDigit(m_text[end + 1]))
        digits = end + 1;
    if (digits < 0)
        return -1;
    const Run run = readRun(m_text, digits, m_conv);
    if (!m_conv.accepts(run.signature, false) || !endsCleanly(m_text, run.end))
        return -1;
    // "A01.11" -> "A 01.11", as the code search takes a typed code.
    QString key = QString(letter) + m_text.sliced(i + 1, run.end - i - 1).toString();
    key.replace(QChar(u'\u00a0'), QLatin1Char(' '));
    look({i, run.end - i, &m_finder.m_index, NormalizeCodeInput(key, m_finder.m_classifier)});
    settle(run.end, Context::Open);
    return run.end;
}

qsizetype CodeReferenceFinder::Scan::mark(qsizetype i)
{
    const QChar c = m_text[i];
    if (c == QLatin1Char('.') && isSee(m_text, i, m_settled))
        settle(i + 1, Context::Open);  // "см." (see); "см" alone is a centimetre
    else if (c.unicode() == u'\u2116') // №
        settle(i + 1, Context::Foreign);
    else if (!keepsContext(c))
        settle(i + 1, Context::None);
    return i + 1;
}

void CodeReferenceFinder::scan(QStringView text, const Sink& found) const
{
    if (m_classifier < 0 || m_codes.isEmpty())
        return;
    Scan(*this, text, found).run();
}

} // namespace ravk
