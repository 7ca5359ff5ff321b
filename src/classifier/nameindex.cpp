/*
 * Builds and queries an in-memory index of a classifier's codes, levels and names for code-prefix
 * and word searches. loadNameIndex reads the rows ordered by code into a Builder, which stores the
 * codes and names, and each name's folded search words as interned word ids. finish() puts the
 * rows in code order and numbers them by level, then code; these numbers are the ids every query
 * returns. It also sorts the word vocabulary and builds a word list per code and a posting list
 * per word. Code searches binary-search each level in blank-free key order, and word searches
 * intersect postings starting from the rarest term.
 */
#include "nameindex.h"

#include "classifier/searchfold.h"
#include "classifier/typedcode.h"
#include "platform/db/database.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace ravk
{

namespace
{

bool isBlank(QChar c)
{
    // Space, no-break space and tab count as blanks. compareKeyPrefix skips them, so "01 1111" and
    // the key "011111" compare as equal.
    return c.unicode() == u' ' || c.unicode() == u'\u00a0' || c.unicode() == u'\t';
}

// Compares the start of a code, read without blanks (from after its first blank when `rest`), with
// `key`: negative when the code sorts before every code beginning with `key`, zero when it begins
// with it, positive when it sorts after.
int compareKeyPrefix(QStringView code, QStringView key, bool rest)
{
    qsizetype i = 0;
    if (rest) {
        // With `rest`, the first run of non-blanks (the section letter) is skipped. A code without
        // a blank has no rest and sorts before every key.
        while (i < code.size() && !isBlank(code[i]))
            ++i;
        if (i == code.size())
            return -1; // no rest: sorts first
    }
    qsizetype k = 0;
    // i walks the code and k moves only over matched key characters, so the code's blanks are
    // skipped. Code "01 1111" against key "011" matches 0 and 1, skips the blank, matches 1 and
    // returns 0.
    for (; k < key.size(); ++i) {
        // The code ran out before the key did: the shorter code sorts before every code that
        // begins with the key.
        if (i >= code.size())
            return -1;
        if (isBlank(code[i]))
            continue;
        const char16_t a = code[i].unicode();
        const char16_t b = key[k].unicode();
        if (a != b)
            return a < b ? -1 : 1;
        ++k;
    }
    // A full key match returns 0, so in key order the codes beginning with the key form one
    // contiguous block that keyRange can bound.
    return 0;
}

// Whether `a` sorts before `b` when both are read without blanks (from after the first blank).
bool keyLess(QStringView a, QStringView b, bool rest)
{
    const auto start = [rest](QStringView s) {
        if (!rest)
            return qsizetype(0);
        const qsizetype blank = s.indexOf(QLatin1Char(' '));
        return blank < 0 ? s.size() : blank;
    };
    qsizetype i = start(a);
    qsizetype j = start(b);
    for (;;) {
        while (i < a.size() && isBlank(a[i]))
            ++i;
        while (j < b.size() && isBlank(b[j]))
            ++j;
        // Once either side is used up, a sorts first only if a ended while b still has characters.
        // Equal keys give false, as a strict ordering for the sorts requires.
        if (i >= a.size() || j >= b.size())
            return i >= a.size() && j < b.size();
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
}

// The code part of a typed text: upper case, without blanks; a leading Cyrillic capital that looks
// like a Latin section letter stands for it when a digit follows or it stands alone.
QString typedKey(QStringView typed)
{
    QString key;
    key.reserve(typed.size());
    for (QChar c : typed) {
        if (!c.isSpace() && c.unicode() != u'\u00a0')
            key += c.toUpper();
    }
    // The letter is swapped only in a one-character key or before a digit, so a typed "а01"
    // becomes Latin "A01" while a run of Cyrillic letters is left as typed.
    if (!key.isEmpty() && (key.size() == 1 || key.at(1).isDigit())) {
        // The two strings are aligned by index: each Cyrillic capital maps to the Latin letter at
        // the same position.
        static const QStringView cyr = u"АВСЕНКМОРТХ";
        static const QStringView lat = u"ABCEHKMOPTX";
        const qsizetype at = cyr.indexOf(key.at(0));
        if (at >= 0)
            key[0] = lat[at];
    }
    return key;
}

} // namespace

// ---------------------------------------------------------------- building

NameIndex::Builder::Builder(int classifier) : m_classifier(classifier) {}

void NameIndex::Builder::reserve(qsizetype codes, qsizetype nameChars)
{
    m_names.reserve(nameChars);
    // About one word in seven characters.
    m_tokens.reserve(static_cast<size_t>(nameChars / 7));
    m_codes.reserve(codes);
    m_levels.reserve(static_cast<size_t>(codes));
    // Room for one entry past the rows, because finish() reads row r's span as start[r] to start[r
    // + 1].
    m_nameStart.reserve(static_cast<size_t>(codes) + 1);
    m_tokenStart.reserve(static_cast<size_t>(codes) + 1);
}

void NameIndex::Builder::add(QStringView code, int level, QStringView name)
{
    m_codes.append(code.toString());
    // Levels are clamped into a byte. finish() sizes its level table from the largest level, so
    // out-of-range levels land on 0 or 255.
    m_levels.push_back(static_cast<quint8>(std::clamp(level, 0, 255)));
    m_names.append(name);
    m_nameStart.push_back(static_cast<quint32>(m_names.size()));

    // The name is folded into a reused buffer one UTF-16 unit at a time, so word splitting and the
    // word table see the search form. m_names keeps the text as given.
    m_folded.resize(name.size());
    char16_t* f = reinterpret_cast<char16_t*>(m_folded.data());
    for (qsizetype i = 0; i < name.size(); ++i)
        f[i] = foldForSearch(name[i].unicode());
    const QStringView folded(m_folded);
    forEachSearchWord(folded, [&](qsizetype position, qsizetype length) {
        const QStringView w = folded.sliced(position, length);
        int id = m_wordTable.value(w);
        // A negative id means the word is new. Its id becomes the number of words stored so far,
        // and its text is appended once to m_wordTexts.
        if (id < 0) {
            id = static_cast<int>(m_wordTextStart.size()) - 1;
            m_wordTable.insert(w, id);
            m_wordTexts.append(w);
            m_wordTextStart.push_back(static_cast<quint32>(m_wordTexts.size()));
        }
        // Every occurrence is pushed, repeats included; finish() removes repeats within each name.
        m_tokens.push_back(static_cast<quint32>(id));
    });
    m_tokenStart.push_back(static_cast<quint32>(m_tokens.size()));
}

NameIndex NameIndex::Builder::finish()
{
    NameIndex x;
    x.m_classifier = m_classifier;
    const size_t n = m_levels.size();

    // Code order. Rows usually come in it; otherwise they are put in it.
    std::vector<quint32> byCode(n);
    std::iota(byCode.begin(), byCode.end(), 0U);
    const auto codeLess = [this](quint32 a, quint32 b) { return m_codes[a] < m_codes[b]; };
    // is_sorted keeps the usual case, rows read ORDER BY K_O_D, to one pass with no copying.
    // stable_sort keeps equal codes in their arrival order.
    if (!std::is_sorted(byCode.begin(), byCode.end(), codeLess)) {
        std::stable_sort(byCode.begin(), byCode.end(), codeLess);
        QStringList codes;
        std::vector<quint8> levels;
        QString names;
        std::vector<quint32> nameStart{0};
        std::vector<quint32> tokens;
        std::vector<quint32> tokenStart{0};
        codes.reserve(m_codes.size());
        levels.reserve(n);
        names.reserve(m_names.size());
        tokens.reserve(m_tokens.size());
        // Every per-row array is rebuilt in the new order, with names and tokens copied by their
        // old spans, so all arrays stay aligned to the same row index.
        for (quint32 r : byCode) {
            codes.append(m_codes[r]);
            levels.push_back(m_levels[r]);
            names.append(
                QStringView(m_names).sliced(m_nameStart[r], m_nameStart[r + 1] - m_nameStart[r]));
            nameStart.push_back(static_cast<quint32>(names.size()));
            tokens.insert(tokens.end(), m_tokens.begin() + m_tokenStart[r],
                          m_tokens.begin() + m_tokenStart[r + 1]);
            tokenStart.push_back(static_cast<quint32>(tokens.size()));
        }
        m_codes.swap(codes);
        m_levels.swap(levels);
        m_names.swap(names);
        m_nameStart.swap(nameStart);
        m_tokens.swap(tokens);
        m_tokenStart.swap(tokenStart);
    }

    // Numbers: level, then code (a counting sort by level keeps the code order).
    int maxLevel = 0;
    for (quint8 l : m_levels)
        maxLevel = std::max<int>(maxLevel, l);
    // Counting sort: entry l + 1 counts level l, and the prefix sum turns the counts into starts.
    // Levels {1,2,1} give counts {0,0,2,1}, then starts {0,0,2,3}. After the erase below, each
    // entry is the end of a level, from level 0 on.
    x.m_levelStart.assign(static_cast<size_t>(maxLevel) + 2, 0);
    for (quint8 l : m_levels)
        ++x.m_levelStart[static_cast<size_t>(l) + 1];
    std::partial_sum(x.m_levelStart.begin(), x.m_levelStart.end(), x.m_levelStart.begin());
    x.m_codeIndex.resize(n);
    x.m_idOfIndex.resize(n);
    x.m_levels.resize(n);
    {
        std::vector<quint32> next(x.m_levelStart.begin(), x.m_levelStart.end() - 1);
        for (size_t c = 0; c < n; ++c) {
            // Rows are visited in code order and take ids from their level's running start, so
            // code order holds within each level. For {1,2,1} rows 0 and 2 get ids 0 and 1, and
            // row 1 gets id 2. m_codeIndex and m_idOfIndex are inverse maps.
            const quint32 id = next[m_levels[c]]++;
            x.m_codeIndex[id] = static_cast<quint32>(c);
            x.m_idOfIndex[c] = id;
            x.m_levels[id] = m_levels[c];
        }
    }
    // Levels are numbered from 1; the starts are kept from level 1 on.
    x.m_levelStart.erase(x.m_levelStart.begin());

    // The words, sorted; numbers in that order.
    const size_t words = m_wordTextStart.size() - 1;
    const auto wordText = [this](quint32 w) {
        return QStringView(m_wordTexts)
            .sliced(m_wordTextStart[w], m_wordTextStart[w + 1] - m_wordTextStart[w]);
    };
    std::vector<quint32> order(words);
    std::iota(order.begin(), order.end(), 0U);
    // Word ids are renumbered into text order, so all words beginning with a typed prefix form one
    // id range that namesWithWordsBeginning finds by binary search.
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return wordText(a) < wordText(b); });
    std::vector<quint32> renumber(words);
    x.m_wordTexts.reserve(m_wordTexts.size());
    x.m_wordStart.reserve(words + 1);
    x.m_wordStart.push_back(0);
    for (size_t i = 0; i < words; ++i) {
        renumber[order[i]] = static_cast<quint32>(i);
        x.m_wordTexts.append(wordText(order[i]));
        x.m_wordStart.push_back(static_cast<quint32>(x.m_wordTexts.size()));
    }
    // The builder's word texts and table are released once copied in sorted order; later steps use
    // only `renumber`.
    m_wordTexts.clear();
    m_wordTexts.squeeze();
    m_wordTable = TextTable();

    // The words of each name, by code number.
    x.m_nameWords.reserve(m_tokens.size());
    x.m_nameWordStart.reserve(n + 1);
    x.m_nameWordStart.push_back(0);
    for (size_t id = 0; id < n; ++id) {
        const quint32 c = x.m_codeIndex[id];
        const size_t begin = x.m_nameWords.size();
        for (quint32 t = m_tokenStart[c]; t < m_tokenStart[c + 1]; ++t)
            x.m_nameWords.push_back(renumber[m_tokens[t]]);
        const auto first = x.m_nameWords.begin() + static_cast<std::ptrdiff_t>(begin);
        // Sorting and deduplicating each name's word ids lets matching test each word once per
        // name, and puts a code at most once in each posting list.
        std::sort(first, x.m_nameWords.end());
        x.m_nameWords.erase(std::unique(first, x.m_nameWords.end()), x.m_nameWords.end());
        x.m_nameWordStart.push_back(static_cast<quint32>(x.m_nameWords.size()));
    }
    x.m_nameWords.shrink_to_fit();
    m_tokens = {};
    m_tokenStart = {};

    // The codes of each word, ascending (the codes are visited in order).
    x.m_postingStart.assign(words + 1, 0);
    // A second counting sort, of postings by word. Ids are visited in ascending order, so every
    // posting list comes out ascending, which both paths of matching read as they are.
    for (quint32 w : x.m_nameWords)
        ++x.m_postingStart[w + 1];
    std::partial_sum(x.m_postingStart.begin(), x.m_postingStart.end(), x.m_postingStart.begin());
    x.m_postings.resize(x.m_nameWords.size());
    {
        std::vector<quint32> next(x.m_postingStart.begin(), x.m_postingStart.end() - 1);
        for (size_t id = 0; id < n; ++id) {
            for (quint32 t = x.m_nameWordStart[id]; t < x.m_nameWordStart[id + 1]; ++t)
                x.m_postings[next[x.m_nameWords[t]]++] = static_cast<quint32>(id);
        }
    }

    // Codes with a section letter: "A 01.11".
    x.m_lettered = std::any_of(m_codes.cbegin(), m_codes.cend(), [](const QString& c) {
        // A code counts as lettered when an upper-case first character is followed by a blank and
        // more text, as in "A 01.11". One such code turns on the search by the code's rest.
        return c.size() > 2 && c.at(1) == QLatin1Char(' ') && c.at(0).isUpper();
    });

    m_names.squeeze();
    x.m_names = std::move(m_names);
    x.m_nameStart = std::move(m_nameStart);
    // m_codes is moved into the finder, which keeps the index's only list of codes; memoryBytes
    // counts them there.
    x.m_finder = CodeReferenceFinder(m_classifier, std::move(m_codes));

    // The orders of the code keys within each level, where they differ from the code order.
    const auto keyOrder = [&x](bool rest) {
        std::vector<quint32> ids(x.m_levels.size());
        std::iota(ids.begin(), ids.end(), 0U);
        bool identity = true;
        quint32 begin = 0;
        // Each level is sorted on its own, because keyRange searches one level at a time. An empty
        // result stands for key order equal to id order in every level.
        for (quint32 end : x.m_levelStart) {
            const auto less = [&x, rest](quint32 a, quint32 b) {
                return keyLess(x.code(static_cast<int>(a)), x.code(static_cast<int>(b)), rest);
            };
            if (!std::is_sorted(ids.begin() + begin, ids.begin() + end, less)) {
                // Orders differ where blanks fall differently: "01 9" sorts before "011" as text,
                // since a blank is below '1', but after it when read without blanks.
                std::stable_sort(ids.begin() + begin, ids.begin() + end, less);
                identity = false;
            }
            begin = end;
        }
        return identity ? std::vector<quint32>() : ids;
    };
    x.m_byKey = keyOrder(false);
    if (x.m_lettered)
        x.m_byRest = keyOrder(true);
    return x;
}

// ---------------------------------------------------------------- single codes

QStringView NameIndex::name(int id) const
{
    // Ids are level-then-code numbers; m_codeIndex turns one back into the row whose span in
    // m_names is its name.
    const quint32 c = m_codeIndex[sz(id)];
    return QStringView(m_names).sliced(m_nameStart[c], m_nameStart[c + 1] - m_nameStart[c]);
}

int NameIndex::idOf(QStringView code) const
{
    const int c = m_finder.indexOf(code);
    // Both code lookups get a row index from the finder and turn it into the level-ordered id.
    return c < 0 ? -1 : static_cast<int>(m_idOfIndex[sz(c)]);
}

int NameIndex::idOfTypedCode(QStringView typed) const
{
    const int c = typedCodeIndex(m_finder, typed);
    return c < 0 ? -1 : static_cast<int>(m_idOfIndex[sz(c)]);
}

QStringView NameIndex::word(quint32 w) const
{
    return QStringView(m_wordTexts).sliced(m_wordStart[w], m_wordStart[w + 1] - m_wordStart[w]);
}

// ---------------------------------------------------------------- code prefixes

namespace
{

// The first index of [lo, hi) where `holds` stops holding; it holds on a prefix of the range.
template <typename Pred> quint32 partitionPoint(quint32 lo, quint32 hi, Pred holds)
{
    // Binary search for the first index where `holds` turns false; writing mid as lo + (hi - lo) /
    // 2 keeps the sum within quint32.
    while (lo < hi) {
        const quint32 mid = lo + (hi - lo) / 2;
        if (holds(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

void NameIndex::keyRange(QStringView key, bool rest, std::vector<int>& out) const
{
    // An empty order vector means key order is id order, so positions are ids.
    const std::vector<quint32>& order = rest ? m_byRest : m_byKey;
    const auto idAt = [&order](quint32 i) { return order.empty() ? i : order[i]; };
    quint32 begin = 0;
    for (quint32 end : m_levelStart) {
        // [begin, end) holds one level in key order.
        const auto compared = [&](quint32 i) {
            return compareKeyPrefix(code(static_cast<int>(idAt(i))), key, rest);
        };
        // Two binary searches per level bound the block of codes beginning with the key: lo is the
        // first that does not sort before it, last the first that sorts after it.
        const quint32 lo = partitionPoint(begin, end, [&](quint32 i) { return compared(i) < 0; });
        const quint32 last = partitionPoint(lo, end, [&](quint32 i) { return compared(i) <= 0; });
        const size_t from = out.size();
        for (quint32 i = lo; i < last; ++i)
            out.push_back(static_cast<int>(idAt(i)));
        // Ids taken through a permutation are sorted back. Levels are appended in ascending order,
        // so the whole output stays ascending by id.
        if (!order.empty())
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
        begin = end;
    }
}

std::vector<int> NameIndex::codesBeginningWith(QStringView typed) const
{
    std::vector<int> ids;
    const QString key = typedKey(typed);
    // The empty key would be a prefix of every code, so it gives no result.
    if (key.isEmpty() || isEmpty())
        return ids;
    keyRange(key, false, ids);
    // A key starting with a digit can also match the part after a section letter: "01.1" finds "A
    // 01.11". Both passes may return the same id, hence the sort and unique.
    if (m_lettered && key.at(0).isDigit()) {
        keyRange(key, true, ids);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    return ids;
}

std::pair<int, int> NameIndex::codeMark(int id, QStringView typed) const
{
    const QString& c = code(id);
    // A typed text that resolves to exactly this code marks the whole code.
    if (idOfTypedCode(typed) == id)
        return {0, static_cast<int>(c.size())};
    const QString key = typedKey(typed);
    if (key.isEmpty())
        return {0, 0};
    // The characters of the code that the key covers, blanks between them included.
    const auto covered = [&](qsizetype from) {
        // covered walks the code from `from`, counting only non-blanks until the key is used up.
        // Key "011" over "01 1111" covers 4 characters, the blank included.
        qsizetype i = from;
        for (qsizetype k = 0; k < key.size() && i < c.size(); ++i) {
            if (!isBlank(c[i]))
                ++k;
        }
        return std::pair<int, int>(static_cast<int>(from), static_cast<int>(i - from));
    };
    if (compareKeyPrefix(c, key, false) == 0)
        return covered(0);
    if (m_lettered && compareKeyPrefix(c, key, true) == 0) {
        // The mark starts after the section letter and the blanks that follow it: at index 2 for
        // "A 01.11".
        qsizetype from = c.indexOf(QLatin1Char(' '));
        while (from < c.size() && isBlank(c[from]))
            ++from;
        return covered(from);
    }
    // {0, 0} marks nothing.
    return {0, 0};
}

// ---------------------------------------------------------------- words

// The words that one typed word matches: a range of the sorted words (those that begin with it)
// or a set of them (those that contain it), and how many codes hold them at most.
struct NameIndex::Term {
    // lo and hi bound a range of sorted word ids; they are used only when inSet is empty.
    quint32 lo = 0;
    quint32 hi = 0;
    std::vector<quint32> words; // the set, when not a range
    std::vector<bool> inSet;    // by word, for the set
    // The sum of the posting lengths of the matched words. It is an upper bound on the codes,
    // because one code may hold several of the words.
    size_t postings = 0;

    bool isRange() const { return inSet.empty(); }
    bool holds(quint32 w) const { return isRange() ? (w >= lo && w < hi) : inSet[w]; }
};

std::vector<int> NameIndex::matching(std::vector<Term>& terms) const
{
    std::vector<int> ids;
    if (terms.empty())
        return ids;
    // A term that no code holds makes the conjunction empty, so the search stops before any
    // posting is read.
    for (const Term& t : terms) {
        if (t.postings == 0)
            return ids;
    }
    // The term held by the fewest codes gives the candidates; the others are checked against the
    // words of each candidate's name.
    std::sort(terms.begin(), terms.end(),
              [](const Term& a, const Term& b) { return a.postings < b.postings; });
    const Term& driver = terms.front();
    // accept checks terms 1 onward against the candidate's deduplicated word list; term 0 is
    // satisfied by how candidates are chosen. A candidate is kept only if every term finds one of
    // its words.
    const auto accept = [&](quint32 id) {
        for (size_t k = 1; k < terms.size(); ++k) {
            bool found = false;
            for (quint32 t = m_nameWordStart[id]; t < m_nameWordStart[id + 1] && !found; ++t)
                found = terms[k].holds(m_nameWords[t]);
            if (!found)
                return;
        }
        ids.push_back(static_cast<int>(id));
    };
    std::vector<quint32> single;
    // A single word's postings are already ascending and free of repeats, so they are read
    // directly without a bitmap.
    if (driver.isRange() && driver.hi - driver.lo == 1) {
        for (quint32 p = m_postingStart[driver.lo]; p < m_postingStart[driver.hi]; ++p)
            accept(m_postings[p]);
        return ids;
    }
    // Several words: their codes are gathered in a bitmap, which yields them in order.
    std::vector<quint64> bits((m_levels.size() + 63) / 64, 0);
    const auto mark = [&](quint32 w) {
        for (quint32 p = m_postingStart[w]; p < m_postingStart[w + 1]; ++p)
            bits[m_postings[p] >> 6] |= quint64(1) << (m_postings[p] & 63);
    };
    if (driver.isRange()) {
        for (quint32 w = driver.lo; w < driver.hi; ++w)
            mark(w);
    } else {
        for (quint32 w : driver.words)
            mark(w);
    }
    for (size_t b = 0; b < bits.size(); ++b) {
        quint64 word = bits[b];
        while (word) {
            // countr_zero finds the lowest set bit and word &= word - 1 clears it; bit 5 of block
            // 2 is id 133.
            const int bit = std::countr_zero(word);
            word &= word - 1;
            accept(static_cast<quint32>(b * 64 + static_cast<size_t>(bit)));
        }
    }
    return ids;
}

std::vector<int> NameIndex::namesWithWordsBeginning(const QStringList& words) const
{
    std::vector<Term> terms;
    const quint32 count = static_cast<quint32>(wordCount());
    for (const QString& typed : words) {
        // Empty typed words are skipped; when every word is empty, matching gets no terms and
        // returns nothing.
        if (typed.isEmpty())
            continue;
        Term t;
        // The sorted words that begin with `typed` stand together.
        const quint32 lo =
            partitionPoint(0, count, [&](quint32 w) { return word(w) < QStringView(typed); });
        const quint32 end =
            partitionPoint(lo, count, [&](quint32 w) { return word(w).startsWith(typed); });
        t.lo = lo;
        t.hi = end;
        // m_postingStart is indexed by word, so the postings of the whole range take one
        // subtraction.
        t.postings = m_postingStart[end] - m_postingStart[lo];
        terms.push_back(std::move(t));
    }
    return matching(terms);
}

std::vector<int> NameIndex::namesWithWordsContaining(const QStringList& words) const
{
    std::vector<Term> terms;
    const quint32 count = static_cast<quint32>(wordCount());
    for (const QString& typed : words) {
        if (typed.isEmpty())
            continue;
        Term t;
        // Containment gives no sorted range, so every word is scanned; the per-word flag makes
        // holds() a single lookup.
        t.inSet.assign(count, false);
        for (quint32 w = 0; w < count; ++w) {
            if (word(w).contains(typed)) {
                t.words.push_back(w);
                t.inSet[w] = true;
                t.postings += m_postingStart[w + 1] - m_postingStart[w];
            }
        }
        terms.push_back(std::move(t));
    }
    return matching(terms);
}

size_t NameIndex::memoryBytes() const
{
    // Capacities rather than sizes, so room that is reserved but unused is counted too.
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    size_t codes = 0;
    // Each code is estimated as the QString object, a 16-byte header and two bytes per UTF-16 unit
    // of capacity.
    for (const QString& c : m_finder.codes())
        codes += sizeof(QString) + 16 + static_cast<size_t>(c.capacity()) * 2;
    return codes + bytes(m_codeIndex) + bytes(m_idOfIndex) + bytes(m_levels) + bytes(m_levelStart) +
           static_cast<size_t>(m_names.capacity()) * 2 + bytes(m_nameStart) +
           static_cast<size_t>(m_wordTexts.capacity()) * 2 + bytes(m_wordStart) +
           bytes(m_nameWords) + bytes(m_nameWordStart) + bytes(m_postings) + bytes(m_postingStart) +
           bytes(m_byKey) + bytes(m_byRest);
}

// ---------------------------------------------------------------- loading

NameIndex loadNameIndex(const Database& db, int classifier, const QString& table,
                        const std::function<bool(qsizetype, qsizetype)>& progress)
{
    // The number of codes (for the progress) and the length of all names (for the buffers).
    qsizetype total = 0;
    qsizetype chars = 0;
    {
        // sum(length(INTERPRET)) sizes the name buffers. On an empty table count is 0 and the NULL
        // sum converts to 0.
        Statement sizes(db,
                        QStringLiteral("SELECT count(*), sum(length(INTERPRET)) FROM ") + table);
        if (sizes.step()) {
            total = sizes.value(0).toLongLong();
            chars = sizes.value(1).toLongLong();
        }
    }
    // A progress callback that returns false cancels the load and yields an empty NameIndex.
    if (progress && !progress(0, total))
        return NameIndex();
    NameIndex::Builder builder(classifier);
    builder.reserve(total, chars);
    // ORDER BY K_O_D usually lets finish() skip its re-sort.
    Statement st(db, QStringLiteral("SELECT K_O_D, NUM_UR, INTERPRET FROM ") + table +
                         QStringLiteral(" ORDER BY K_O_D"));
    while (st.step()) {
        const QVariant code = st.value(0);
        const QVariant name = st.value(2);
        builder.add(code.toString(), st.value(1).toInt(), name.toString());
        // Progress is reported, and cancelling is checked, only every 4096 rows.
        if (progress && builder.size() % 4096 == 0 && !progress(builder.size(), total))
            return NameIndex();
    }
    NameIndex index = builder.finish();
    // The final report comes after finish(); its answer is not checked, so the built index is
    // returned whatever the callback returns.
    if (progress)
        progress(total, total);
    return index;
}

} // namespace ravk
