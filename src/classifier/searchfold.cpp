/*
 * Folds UTF-16 text one unit at a time for the search line and cuts it into words. ASCII and the
 * basic Cyrillic letters take fast paths, and other units fall back to QChar. Each unit folds to
 * exactly one unit, so searchWords folds the text first and then takes words from the folded copy
 * by position.
 */
#include "searchfold.h"

#include <QChar>

namespace ravk
{

char16_t foldForSearch(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    // Lower-case а..я is already folded; testing it before the capitals avoids the QChar call for
    // most Russian text.
    if (c >= u'\u0430' && c <= u'\u044f')
        return c;
    if (c >= u'\u0410' && c <= u'\u042f')
        return static_cast<char16_t>(c + 0x20);
    if (c == u'\u0451' || c == u'\u0401') // ё, Ё
        return u'\u0435';
    // Surrogates stay as they are: a character outside the basic plane is compared as written.
    if (QChar::isSurrogate(c))
        return c;
    // Other scripts use QChar's single-unit lowering, which keeps the length unchanged.
    return QChar::toLower(c);
}

QString foldForSearch(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = foldForSearch(text[i].unicode());
    return folded;
}

bool isSearchWordChar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    if (c >= u'\u0400' && c <= u'\u045f')
        return true;
    if (QChar::isSurrogate(c))
        return true;
    return QChar::isLetterOrNumber(c);
}

QStringList searchWords(QStringView text)
{
    const QString folded = foldForSearch(text);
    QStringList words;
    forEachSearchWord(folded, [&](qsizetype position, qsizetype length) {
        const QString w = folded.mid(position, length);
        // Each word is kept once, in the place where it first appears; the check is a linear scan
        // of the words so far.
        if (!words.contains(w))
            words << w;
    });
    return words;
}

} // namespace ravk
