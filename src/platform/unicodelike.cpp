/*
 * Provides a case-insensitive LIKE that folds any Unicode letter, not only ASCII, as an SQLite
 * function and as a plain Qt call. Text is decoded to code points and the pattern compiled into
 * folded characters and two wildcard tokens, which matchCompiled matches with one-star
 * backtracking. Inside SQLite the compiled pattern is cached while the pattern argument stays the
 * same.
 */
#include "unicodelike.h"

#include <QChar>
#include <QList>
#include <QString>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace ravk
{

namespace
{

// Both tokens lie above any code point the decoder can produce, so they never equal a text
// character.
constexpr char32_t kAnySequence = 0xFFFFFFFFu; // "%"
constexpr char32_t kAnyOne = 0xFFFFFFFEu;      // "_"

inline char32_t fold(char32_t c)
{
    // ASCII letters are lowered directly, skipping the Unicode table lookup for the common case.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8, replacing malformed bytes by U+FFFD; `fold` applies case folding on the way.
template <bool Fold> void decodeUtf8(const unsigned char* s, int n, std::vector<char32_t>& out)
{
    out.clear();
    out.reserve(static_cast<size_t>(n));
    int i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t c;
        int len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
            c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
            c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if ((b & 0xF8) == 0xF0 && i + 3 < n) {
            c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                (s[i + 3] & 0x3Fu);
            len = 4;
        } else {
            // A stray byte, an unknown lead byte or a sequence cut off by the end of input each
            // give one U+FFFD and advance by a single byte.
            c = 0xFFFD;
            len = 1;
        }
        out.push_back(Fold ? fold(c) : c);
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
        if (hasEscape && c == escape) {
            // An escape at the very end of the pattern stands for itself.
            if (i + 1 < raw.size())
                out.push_back(fold(raw[++i]));
            else
                out.push_back(fold(c));
        } else if (c == U'%') {
            // Runs of % collapse into one token, since they match the same texts.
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

bool matchCompiled(const std::vector<char32_t>& pat, const std::vector<char32_t>& txt)
{
    const size_t m = pat.size();
    const size_t n = txt.size();
    size_t p = 0;
    size_t t = 0;
    size_t starP = SIZE_MAX;
    size_t starT = 0;
    // Example: pattern a%c against abc. a matches; % records starP=1, starT=1; b fails against c,
    // so p returns to 2 and t to 2; c matches, and p reaches the end: a match.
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
    while (p < m && pat[p] == kAnySequence)
        ++p;
    return p == m;
}

struct CompiledPattern {
    std::vector<char32_t> tokens;
};

void destroyPattern(void* p)
{
    delete static_cast<CompiledPattern*>(p);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // One buffer per thread is reused for the escape, the pattern and the text in turn; each is
    // copied out before the next decode overwrites it.
    thread_local std::vector<char32_t> scratch;
    char32_t escape = 0;
    bool hasEscape = false;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
            return;
        const auto* e = sqlite3_value_text(argv[2]);
        decodeUtf8<false>(e, sqlite3_value_bytes(argv[2]), scratch);
        if (scratch.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = scratch[0];
        hasEscape = true;
    }
    // Returning without setting a result gives NULL, as for a NULL escape above.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;

    auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<CompiledPattern> owned;
    // Slot 0 holds the pattern compiled for argument 0; with an escape argument the pattern is
    // compiled on every call and never cached.
    if (!compiled || argc == 3) {
        const auto* p = sqlite3_value_text(argv[0]);
        decodeUtf8<false>(p, sqlite3_value_bytes(argv[0]), scratch);
        owned = std::make_unique<CompiledPattern>(
            CompiledPattern{compilePattern(scratch, escape, hasEscape)});
        compiled = owned.get();
    }
    const auto* t = sqlite3_value_text(argv[1]);
    decodeUtf8<true>(t, sqlite3_value_bytes(argv[1]), scratch);
    sqlite3_result_int(ctx, matchCompiled(compiled->tokens, scratch) ? 1 : 0);
    // SQLite takes ownership here and frees the pattern with destroyPattern once it no longer
    // keeps it.
    if (owned && argc == 2)
        sqlite3_set_auxdata(ctx, 0, owned.release(), destroyPattern);
}

} // namespace

bool registerUnicodeLike(sqlite3* db)
{
    // Registering like for two and three arguments replaces SQLite's built-in LIKE on this
    // connection, both with and without ESCAPE.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr) ==
               SQLITE_OK;
}

bool unicodeLike(const QString& pattern, const QString& text, QChar escape)
{
    std::vector<char32_t> raw;
    for (const char32_t c : pattern.toUcs4())
        raw.push_back(c);
    // A null QChar means no escape, so U+0000 cannot serve as an escape character.
    const auto tokens = compilePattern(raw, escape.unicode(), !escape.isNull());
    std::vector<char32_t> folded;
    for (const char32_t c : text.toUcs4())
        folded.push_back(fold(c));
    return matchCompiled(tokens, folded);
}

} // namespace ravk
