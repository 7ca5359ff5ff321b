/*
 * Pure string rules for classifier codes: cutting a code to the prefix its descendants share,
 * inserting the missing blank into a typed code, choosing the statement shape of subtree commands,
 * and taking a handbook key out of a code. The rules count positions from 1, so deleteAt turns
 * them into QString's 0-based remove. Both prefix functions share the OKOF rule through
 * okofPrefix.
 */
#include "levelrules.h"

#include "classifier/classifiers.h"

#include <algorithm>

namespace ravk
{

namespace
{

// Deletes `count` characters from the 1-based `position`; past the end deletes to the end.
QString deleteAt(const QString& code, int position, int count)
{
    QString result = code;
    // QString::remove truncates when the span runs past the end, so the 9-character "A 0111010"
    // with (3, 7) loses indexes 2 to 8 and becomes "A ".
    result.remove(position - 1, count);
    return result;
}

QString firstChars(const QString& code, int count)
{
    // left() returns the whole string for a negative count, so counts of zero or below are mapped
    // to an empty string here.
    return count <= 0 ? QString() : code.left(count);
}

// The OKOF rule, shared by both prefix functions.
QString okofPrefix(int level, const QString& code)
{
    switch (level) {
    case 1:
        // Traced on "11 4521010": level 1 keeps "1", level 2 keeps "11 " (indexes 3 to 9 removed),
        // level 3 keeps "11 4521" (the last three digits removed).
        return deleteAt(code, 2, 9);
    case 2:
        return deleteAt(code, 4, 7);
    case 3:
        return deleteAt(code, 8, 3);
    default:
        return code;
    }
}

} // namespace

QString subtreePrefix(int classifier, int level, const QString& code)
{
    switch (classifier) {
    case OKDP:
        if (level == 1)
            return deleteAt(code, 3, 7);
        if (level >= 2 && level <= 4)
            return firstChars(code, level + 2);
        return code;
    case OKP:
        // Level 1 keeps 3 characters, so "01 1111" gives "01 ", the two-digit class with its
        // blank.
        return firstChars(code, level + 2);
    case OKOF:
        return okofPrefix(level, code);
    default:
        return code;
    }
}

QString LevelPrefix(const QString& code, int level, int classifier)
{
    switch (classifier) {
    case OKDP: {
        const bool sectionAorB =
            code.startsWith(QLatin1Char('A')) || code.startsWith(QLatin1Char('B'));
        // Sections A and B skip the level-1 cut and keep their first three characters, the same as
        // every other level.
        if (level == 1 && !sectionAorB)
            return deleteAt(code, 3, 7);
        return firstChars(code, level + 2);
    }
    case OKP:
        return firstChars(code, level + 2);
    case OKOF:
        return okofPrefix(level, code);
    default:
        return code;
    }
}

QString NormalizeCodeInput(const QString& text, int classifier)
{
    // A blank anywhere in the text means the user already split the code, so nothing is inserted.
    if (text.contains(QLatin1Char(' ')))
        return text;
    qsizetype before = 0; // index of the character the space goes in front of
    switch (classifier) {
    case OKDP_VD:
    case OKDP:
    case OKVED:
        before = 1;
        break;
    case OKP:
    case OKOF:
        before = 2;
        break;
    default:
        return text;
    }
    QString result = text;
    // std::min puts the blank at the end of a text shorter than its slot: "0" for OKP becomes "0
    // ", and an empty text becomes a single blank.
    result.insert(std::min(before, result.size()), QLatin1Char(' '));
    return result;
}

SubtreeCase subtreeCase(int classifier, int level, const QString& code)
{
    // These tests run before the ENAO code checks, so an ENAO code at level 2 is CodeAndChildren
    // even when it is "1" or "10".
    if ((classifier == OKOF && level == 4) || classifier == OKONX ||
        (classifier == OKDP && level == 5) || (classifier == ENAO && level == 2))
        return SubtreeCase::CodeAndChildren;
    if (classifier == ENAO && code == QLatin1String("1"))
        return SubtreeCase::EnaoSection1;
    if (classifier == ENAO && code == QLatin1String("10"))
        return SubtreeCase::EnaoSection10;
    return SubtreeCase::BeginsWith;
}

bool subtreeAllowed(int classifier, int level)
{
    return !(classifier == OKPD && level < 3);
}

QString subtreeRefusalMessage()
{
    return QString::fromUtf8("Построение списка возможно только с 3 уровня");
}

bool nameSearchChildrenOnly(int classifier, int level, int maxLevel)
{
    const bool childrenRule =
        classifier == OKDP || classifier == OKP || classifier == OKONX || classifier == OKOF;
    // maxLevel == level + 1 holds only when the code's children stand on the deepest level of the
    // table.
    return childrenRule && maxLevel == level + 1;
}

QString handbookKey(const QString& code, int length)
{
    const qsizetype first = code.indexOf(QLatin1Char(' '));
    if (first < 0)
        return QString();
    const qsizetype second = code.indexOf(QLatin1Char(' '), first + 1);
    if (second < 0)
        return QString();
    // For "a b cdef" with length 2 the key is "cd". A negative length is raised to 0 and gives an
    // empty key, because mid() with a negative length would return the whole rest.
    return code.mid(second + 1, std::max(length, 0));
}

} // namespace ravk
