/*
 * Builds SQL statements as lists of lines by concatenating fixed fragments, table names and quoted
 * literals; nothing here runs a statement. Codes and search texts go through quote(). Table names,
 * side-table suffixes and key columns, and the markedSet text of levelList are inserted as given.
 * The classifier-specific choices (handbookKey, sideTables, subtreeCase, subtreePrefix,
 * nameSearchChildrenOnly, LevelPrefix) are made by helpers outside this file.
 */
#include "statements.h"

#include "classifiers.h"

namespace ravk::sql
{

namespace
{

// Converts a UTF-8 literal to QString; every fixed fragment goes through it, so the Cyrillic and
// ASCII parts are built the same way.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QString selectByCode(const char* columns, const QString& table, const QString& code)
{
    // Example: columns "*", table T and code 01 give SELECT * FROM T WHERE K_O_D = '01', on a
    // single line.
    return s("SELECT ") + s(columns) + s(" FROM ") + table + s(" WHERE K_O_D = ") + quote(code);
}

QString sideTableRow(const QString& table, const SideTable& side, const QString& key)
{
    // The side table's name is the main table with the suffix appended, so table T with suffix
    // _OKZ reads FROM T_OKZ; the key column is the side table's own.
    return s("SELECT * FROM ") + table + side.suffix + s(" WHERE ") + side.keyColumn + s(" = ") +
           quote(key);
}

const SideTable& sideTableAt(int classifier, int position)
{
    // Static, so the reference returned stays valid; a position past the end of
    // sideTables(classifier) gets this default SideTable instead of an out-of-range read.
    static const SideTable none;
    const std::vector<SideTable>& sides = sideTables(classifier);
    return position < static_cast<int>(sides.size()) ? sides[static_cast<size_t>(position)] : none;
}

} // namespace

QString quote(const QString& text)
{
    QString doubled = text;
    // Example: ab'c becomes 'ab''c'; text without a quote is only wrapped in quotes.
    doubled.replace(QLatin1Char('\''), s("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QStringList rowByCode(const QString& table, const QString& code)
{
    return {selectByCode("*", table, code)};
}

QStringList codeAndNameByCode(const QString& table, const QString& code)
{
    return {selectByCode("K_O_D,INTERPRET", table, code)};
}

QStringList pathStepByCode(const QString& table, const QString& code)
{
    return {selectByCode("K_O_D,INTERPRET,REL_KOD,NUM_UR", table, code)};
}

QStringList childCodes(const QString& table, const QString& code)
{
    return {s("SELECT K_O_D FROM ") + table + s(" WHERE REL_KOD = ") + quote(code)};
}

QStringList topLevelCodes(const QString& table)
{
    return {s("SELECT K_O_D FROM ") + table + s(" WHERE NUM_UR = 1 ORDER BY K_O_D")};
}

QStringList maxLevel(const QString& table)
{
    return {s("SELECT max(NUM_UR) FROM ") + table};
}

QStringList treeChildren(const QString& table, const QString& code)
{
    return {s("SELECT K_O_D, NUM_UR FROM ") + table + s(" WHERE REL_KOD = ") + quote(code) +
            s(" ORDER BY K_O_D")};
}

QStringList parentsAtTopLevel(const QString& table)
{
    return {s("SELECT DISTINCT REL_KOD FROM ") + table +
            s(" WHERE REL_KOD IN (SELECT K_O_D FROM ") + table + s(" WHERE NUM_UR = 1)")};
}

QStringList parentsAmongChildren(const QString& table, const QString& code, int maxLevel)
{
    return {s("SELECT DISTINCT REL_KOD FROM ") + table +
            s(" WHERE REL_KOD IN (SELECT K_O_D FROM ") + table + s(" WHERE REL_KOD = ") +
            quote(code) + s(" AND NUM_UR <> ") + QString::number(maxLevel) + s(")")};
}

QStringList extraUnits(const QString& table, const QString& code)
{
    // The first line ends in a space and the second begins without one; after the lines are joined
    // with a break, this reads SELECT * FROM T_UNIT followed by WHERE K_O_D = 'code'.
    return {s("SELECT * FROM ") + table + s("_UNIT "), s("WHERE K_O_D = ") + quote(code)};
}

QStringList issueRow(int classifier, const QString& table, const QString& code)
{
    const int keyLength = classifier == OK_D ? 1 : 2;
    // issueRow reads position 0 of the classifier's side tables and occupationRow reads position
    // 1.
    return {sideTableRow(table, sideTableAt(classifier, 0), handbookKey(code, keyLength))};
}

QStringList occupationRow(int classifier, const QString& table, const QString& code)
{
    return {sideTableRow(table, sideTableAt(classifier, 1), code)};
}

QStringList childrenProbe(const QString& table, const QString& code)
{
    // Unlike childCodes, this selects whole rows and puts ORDER BY on a second line.
    return {s("SELECT * FROM ") + table + s(" WHERE REL_KOD = ") + quote(code),
            s(" ORDER BY K_O_D")};
}

QStringList parentLookup(const QString& table, const QString& code)
{
    return {s("SELECT REL_KOD FROM ") + table + s(" WHERE K_O_D = ") + quote(code)};
}

QStringList levelList(const QString& table, const QString& parent, const QString& markedSet)
{
    QStringList lines{s("SELECT * FROM ") + table + s(" WHERE REL_KOD = ") + quote(parent)};
    // With a marked set such as ('a','b'), an or K_O_D IN ('a','b') line goes between the WHERE
    // and ORDER BY lines, so the marked codes are listed together with the children of parent.
    if (!markedSet.isEmpty())
        lines << s(" or K_O_D IN ") + markedSet;
    lines << s(" ORDER BY K_O_D");
    return lines;
}

QStringList subtreeCondition(SubtreeCase which, const QString& prefix)
{
    // CodeAndChildren and the two ENAO cases each return two lines: the direct children, then the
    // code itself. BeginsWith leaves the switch and reaches the prefix match below, as does any
    // value the switch does not handle.
    switch (which) {
    case SubtreeCase::CodeAndChildren:
        return {s(" WHERE REL_KOD = ") + quote(prefix), s(" or K_O_D = ") + quote(prefix)};
    case SubtreeCase::EnaoSection1:
        return {s(" WHERE REL_KOD IN ('1', '100','101')"), s(" or K_O_D = '1'")};
    case SubtreeCase::EnaoSection10:
        return {s(" WHERE REL_KOD IN ('10', '1000')"), s(" or K_O_D = '10'")};
    case SubtreeCase::BeginsWith:
        break;
    }
    // Example: prefix 01.1 gives WHERE K_O_D LIKE '01.1%'; a % or _ inside the prefix still acts
    // as a wildcard.
    return {s(" WHERE K_O_D LIKE ") + quote(prefix + QLatin1Char('%'))};
}

QStringList listAllBelow(const QString& table, int classifier, int level, const QString& code)
{
    QStringList lines{s("SELECT * FROM ") + table};
    // The case and the prefix both come from the level rules for this classifier, level and code.
    // The statement is one SELECT line, one or two condition lines and the ORDER BY line.
    lines << subtreeCondition(subtreeCase(classifier, level, code),
                              subtreePrefix(classifier, level, code));
    lines << s(" ORDER BY K_O_D");
    return lines;
}

QStringList probeCode(const QString& table, const QString& text, CodeMatch match)
{
    QStringList lines{s("SELECT K_O_D"), s(" FROM ") + table};
    // Exact compares the whole code. Part wraps the text in % on both sides, so 12 matches 0123
    // and 120, and the text's own wildcards stay active.
    if (match == CodeMatch::Exact) {
        lines << s(" WHERE K_O_D = ") + quote(text);
    } else {
        // Find next adds the matches one by one in this order: code order, as in the list, not
        // the order of whichever index the engine walks (level and parent).
        lines << s(" WHERE K_O_D LIKE ") + quote(QLatin1Char('%') + text + QLatin1Char('%'))
              << s(" ORDER BY K_O_D");
    }
    return lines;
}

QStringList probeNames(const QString& table, const QString& text)
{
    // There is no ORDER BY, which lets probeNamesBelow append and-conditions to the WHERE line;
    // the order of the rows is left to the engine.
    return {s("SELECT K_O_D, INTERPRET"), s(" FROM ") + table,
            s(" WHERE INTERPRET LIKE ") + quote(QLatin1Char('%') + text + QLatin1Char('%'))};
}

QStringList probeNamesBelow(const QString& table, const QString& text, int classifier,
                            const QString& code, int level, int maxLevel)
{
    QStringList lines = probeNames(table, text);
    // The children-only case keeps only the rows whose parent is code. Otherwise every code
    // beginning with the level prefix is taken, and the level test below drops rows above level
    // that share the prefix.
    if (nameSearchChildrenOnly(classifier, level, maxLevel)) {
        lines << s(" and REL_KOD = ") + quote(code);
    } else {
        lines << s(" and K_O_D LIKE ") +
                     quote(LevelPrefix(code, level, classifier) + QLatin1Char('%'));
        lines << s(" and NUM_UR >= ") + QString::number(level);
    }
    return lines;
}

} // namespace ravk::sql
