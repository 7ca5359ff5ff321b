#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ravk
{

// Text as the search line compares it: without regard to case (Cyrillic and Latin alike), with
// "ё" the same letter as "е". Folding keeps the length of a text (one UTF-16 unit for one), so a
// position in the folded text is the same position in the original, and a match found in the
// folded text can be shown in the original.
char16_t foldForSearch(char16_t c);
QString foldForSearch(QStringView text);

// Whether a character belongs to a word: letters and digits. Anything else (blanks, punctuation,
// quotes, dashes) separates words, so "слесарь-ремонтник" is two words and a stray quote none.
bool isSearchWordChar(char16_t c);

// Calls `word(position, length)` for each word of `text`, in order.
template <typename F> void forEachSearchWord(QStringView text, F&& word)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !isSearchWordChar(text[i].unicode()))
            ++i;
        const qsizetype start = i;
        while (i < n && isSearchWordChar(text[i].unicode()))
            ++i;
        if (i > start)
            word(start, i - start);
    }
}

// The folded words of a typed text, in the order typed, each once.
QStringList searchWords(QStringView text);

} // namespace ravk
