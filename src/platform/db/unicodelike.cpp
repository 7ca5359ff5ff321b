/*
 * Supplies a LIKE for SQLite and for Qt code that compares text after Unicode case folding. A
 * pattern is compiled once per pattern argument. One with no "_" and no escape character becomes
 * folded UTF-8 literal runs split at "%", matched by substring search over folded text. Any other
 * becomes a list of folded characters and wildcard tokens, matched by a backtracking scan over
 * decoded, folded text. likeFunction keeps the compiled pattern as SQLite auxiliary data, and
 * decodeOne underlies both text readers, so malformed bytes are treated alike on either path.
 */
#include "platform/db/unicodelike.h"

#include <QChar>
#include <QList>
#include <QString>
#include <array>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace ravk
{

namespace
{

// Wildcard tokens lie above any value decodeOne or fold can produce, so no text character can
// equal them.
constexpr char32_t kAnySequence = 0xFFFFFFFFu; // "%"
constexpr char32_t kAnyOne = 0xFFFFFFFEu;      // "_"

// ASCII folds by hand without a Qt call, which is the common case; anything else goes through Qt's
// full case folding, so a capital and a small Cyrillic letter compare equal.
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// One character of UTF-8 at s[i]: malformed bytes read as U+FFFD, one byte at a time. Both the
// general and the fast matcher read text through this, so they agree on every input.
inline char32_t decodeOne(const unsigned char* s, int i, int n, int& len)
{
    const unsigned char b = s[i];
    if (b < 0x80) {
        len = 1;
        return b;
    }
    // A multi-byte form is taken only when enough bytes remain; otherwise the lead byte becomes
    // U+FFFD with len 1 and the caller moves on one byte, so "\xD0" as the last byte gives U+FFFD.
    if ((b & 0xE0) == 0xC0 && i + 1 < n) {
        len = 2;
        return ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n) {
        len = 3;
        return ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
    }
    if ((b & 0xF8) == 0xF0 && i + 3 < n) {
        len = 4;
        return ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
               (s[i + 3] & 0x3Fu);
    }
    len = 1;
    return 0xFFFD;
}

// Decodes UTF-8; `Fold` applies case folding on the way.
template <bool Fold> void decodeUtf8(const unsigned char* s, int n, std::vector<char32_t>& out)
{
    // Clears first because callers pass reused thread-local buffers; reserving n is enough since
    // every character takes at least one byte.
    out.clear();
    out.reserve(static_cast<size_t>(n));
    int i = 0;
    while (i < n) {
        int len = 1;
        const char32_t c = decodeOne(s, i, n, len);
        out.push_back(Fold ? fold(c) : c);
        i += len;
    }
}

// Picks 1 to 4 bytes by range: 0x41 gives one byte, and U+0416 gives 0xD0 0x96.
void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The folded UTF-8 of every code point below U+0800, which covers Latin and Cyrillic: the text of
// nearly every name folds by table lookups alone.
struct FoldTable {
    struct Entry {
        std::array<char, 3> bytes;
        unsigned char length;
    };
    // Indexed directly by code point; length counts the valid bytes in bytes.
    std::array<Entry, 0x800> entries;

    // Built once, on the first call to foldTable(); the function-local static makes that first
    // construction thread-safe.
    FoldTable()
    {
        std::string buffer;
        for (char32_t c = 0; c < 0x800; ++c) {
            buffer.clear();
            appendUtf8(fold(c), buffer);
            Entry& e = entries[c];
            e.length = static_cast<unsigned char>(buffer.size());
            std::memcpy(e.bytes.data(), buffer.data(), buffer.size());
        }
    }
};

const FoldTable& foldTable()
{
    static const FoldTable table;
    return table;
}

// The case-folded UTF-8 of `s`, each character re-encoded in its shortest form.
void foldUtf8(const unsigned char* s, int n, std::string& out)
{
    const FoldTable& table = foldTable();
    out.clear();
    out.reserve(static_cast<size_t>(n) + 8);
    int i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        // ASCII folds inline without decoding, which is the hot case for Latin text.
        if (b < 0x80) {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        int len = 1;
        const char32_t c = decodeOne(s, i, n, len);
        // Below U+0800 the table gives the bytes, and above it the character is folded and encoded
        // on the spot. Either way the output equals appendUtf8(fold(c)), which is how compile()
        // builds the literal runs, so pattern and text compare byte for byte.
        if (c < 0x800) {
            const FoldTable::Entry& e = table.entries[c];
            out.append(e.bytes.data(), e.length);
        } else {
            appendUtf8(fold(c), out);
        }
        i += len;
    }
}

// Turns a pattern into folded characters and wildcard tokens.
std::vector<char32_t> compilePattern(const std::vector<char32_t>& raw, char32_t escape,
                                     bool hasEscape)
{
    std::vector<char32_t> out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char32_t c = raw[i];
        // An escape makes the next character literal, even "%", "_" or the escape itself; a
        // trailing escape with nothing after it stands for itself.
        if (hasEscape && c == escape) {
            if (i + 1 < raw.size())
                out.push_back(fold(raw[++i]));
            else
                out.push_back(fold(c));
        } else if (c == U'%') {
            // Runs of "%" collapse into one token, so "a%%b" compiles exactly like "a%b".
            if (out.empty() || out.back() != kAnySequence)
                out.push_back(kAnySequence);
        } else if (c == U'_') {
            out.push_back(kAnyOne);
        } else {
            out.push_back(fold(c));
        }
    }
    return out;
}

// Greedy scan that remembers only the last "%": on a mismatch that "%" takes one more text
// character and the pattern resumes after it. Example: pattern a%c against "abcc": a matches, %
// records t=1, b fails so retry at t=2, c matches, then text is left with the pattern done, so
// retry at t=3, c matches, true.
bool matchCompiled(const std::vector<char32_t>& pat, const std::vector<char32_t>& txt)
{
    const size_t m = pat.size();
    const size_t n = txt.size();
    size_t p = 0;
    size_t t = 0;
    size_t starP = SIZE_MAX;
    size_t starT = 0;
    while (t < n) {
        if (p < m && pat[p] == kAnySequence) {
            starP = p++;
            starT = t;
        } else if (p < m && (pat[p] == kAnyOne || pat[p] == txt[t])) {
            ++p;
            ++t;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing "%" tokens match the empty rest, so "abc%" accepts "abc".
    while (p < m && pat[p] == kAnySequence)
        ++p;
    return p == m;
}

// A pattern made of "%" and literal text only (the usual search "%words%"), kept as the folded
// UTF-8 of its literal runs: matching it is a few substring searches in the folded text.
struct Segments {
    std::vector<std::string> parts; // the literal runs between the "%"s, in order
    bool anchoredStart = true;      // no "%" at the start
    bool anchoredEnd = true;        // no "%" at the end
};

// The anchored ends are checked first as prefix and suffix, then the middle runs are found left to
// right by memmem; taking the earliest hit of each run leaves the most room for the runs after it.
bool matchSegments(const Segments& p, std::string_view text)
{
    const size_t count = p.parts.size();
    if (count == 0)
        return !p.anchoredStart || text.empty(); // "%" matches everything, "" only ""
    if (count == 1 && p.anchoredStart && p.anchoredEnd)
        return text == p.parts[0];
    size_t from = 0;
    size_t to = text.size();
    size_t first = 0;
    size_t last = count;
    if (p.anchoredStart) {
        if (!text.starts_with(p.parts[0]))
            return false;
        from = p.parts[0].size();
        first = 1;
    }
    if (p.anchoredEnd) {
        const std::string& tail = p.parts[count - 1];
        // The size check keeps the suffix from overlapping the prefix: "abc%bcd" on "abcd" has
        // from 3, leaving 1 byte, too few for "bcd", so it fails even though the text ends with
        // "bcd".
        if (tail.size() > to - from || !text.ends_with(tail))
            return false;
        to -= tail.size();
        last = count - 1;
    }
    for (size_t k = first; k < last; ++k) {
        const std::string& part = p.parts[k];
        if (part.size() > to - from)
            return false;
        const void* hit = memmem(text.data() + from, to - from, part.data(), part.size());
        if (!hit)
            return false;
        // from moves past the hit, so the next run must come after this one without overlap.
        from = static_cast<size_t>(static_cast<const char*>(hit) - text.data()) + part.size();
    }
    return true;
}

// hasEscape and escape are stored so that likeFunction can tell whether a cached compilation was
// made for the same ESCAPE argument.
struct CompiledPattern {
    bool hasEscape = false;
    char32_t escape = 0;
    bool fast = false;
    Segments segments;            // when fast
    std::vector<char32_t> tokens; // otherwise
};

std::unique_ptr<CompiledPattern> compile(const unsigned char* pattern, int bytes, bool hasEscape,
                                         char32_t escape)
{
    auto compiled = std::make_unique<CompiledPattern>();
    compiled->hasEscape = hasEscape;
    compiled->escape = escape;
    std::vector<char32_t> raw;
    decodeUtf8<false>(pattern, bytes, raw);
    // Any "_" or escape character needs the token matcher; "%" alone keeps the fast path.
    bool plain = true;
    for (const char32_t c : raw) {
        if (c == U'_' || (hasEscape && c == escape)) {
            plain = false;
            break;
        }
    }
    if (!plain) {
        compiled->tokens = compilePattern(raw, escape, hasEscape);
        return compiled;
    }
    compiled->fast = true;
    Segments& s = compiled->segments;
    // An empty pattern is anchored at both ends and has no parts, so it matches only empty text.
    s.anchoredStart = raw.empty() || raw.front() != U'%';
    s.anchoredEnd = raw.empty() || raw.back() != U'%';
    std::string part;
    for (const char32_t c : raw) {
        if (c == U'%') {
            if (!part.empty())
                s.parts.push_back(std::move(part));
            part.clear();
        } else {
            appendUtf8(fold(c), part);
        }
    }
    if (!part.empty())
        s.parts.push_back(std::move(part));
    return compiled;
}

void destroyPattern(void* p)
{
    delete static_cast<CompiledPattern*>(p);
}

// SQLite passes the pattern first and the text second. Returning without setting a result gives
// NULL, which is what a NULL pattern, text or escape yields.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    char32_t escape = 0;
    bool hasEscape = false;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
            return;
        const auto* e = sqlite3_value_text(argv[2]);
        const int bytes = sqlite3_value_bytes(argv[2]);
        int len = 0;
        if (bytes > 0)
            escape = decodeOne(e, 0, bytes, len);
        // The escape must decode to exactly one character: "#" is accepted, while "ab" decodes 1
        // of its 2 bytes and is refused, as is an empty string.
        if (bytes == 0 || len != bytes) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;

    // The compiled pattern lives as long as the engine keeps the pattern argument unchanged.
    auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<CompiledPattern> owned;
    // A cached compilation is reused only if it was made for the same escape; otherwise the
    // pattern is compiled afresh and handed to SQLite once the result is set.
    if (!compiled || compiled->hasEscape != hasEscape || compiled->escape != escape) {
        owned =
            compile(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), hasEscape, escape);
        compiled = owned.get();
    }
    const auto* t = sqlite3_value_text(argv[1]);
    const int bytes = sqlite3_value_bytes(argv[1]);
    bool match = false;
    if (compiled->fast) {
        // Thread-local buffers keep their capacity from row to row, so scanning a table allocates
        // little per thread.
        thread_local std::string folded;
        foldUtf8(t, bytes, folded);
        match = matchSegments(compiled->segments, folded);
    } else {
        thread_local std::vector<char32_t> scratch;
        decodeUtf8<true>(t, bytes, scratch);
        match = matchCompiled(compiled->tokens, scratch);
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
    // Ownership passes to SQLite, which frees the pattern through destroyPattern when it discards
    // the data.
    if (owned)
        sqlite3_set_auxdata(ctx, 0, owned.release(), destroyPattern);
}

} // namespace

// Both arities are registered because LIKE with and without ESCAPE calls different argument
// counts. SQLITE_DETERMINISTIC declares that the result depends only on the arguments. Returns
// false if either registration fails.
bool registerUnicodeLike(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr) ==
               SQLITE_OK;
}

// Always uses the token matcher, folding each character with the same fold(); a null QChar means
// no escape.
bool unicodeLike(const QString& pattern, const QString& text, QChar escape)
{
    std::vector<char32_t> raw;
    for (const char32_t c : pattern.toUcs4())
        raw.push_back(c);
    const auto tokens = compilePattern(raw, escape.unicode(), !escape.isNull());
    std::vector<char32_t> folded;
    for (const char32_t c : text.toUcs4())
        folded.push_back(fold(c));
    return matchCompiled(tokens, folded);
}

} // namespace ravk
