#pragma once

#include "levelrules.h"

#include <QString>
#include <QStringList>

// The statements the program runs against a classifier's main table and its side tables. Each
// builder returns the statement as its list of lines, in the exact form the program's rules
// prescribe; continuation lines begin with a space. Run one with Database::query(lines), which
// joins the lines with line breaks.
//
// Every code and search text goes into a single-quoted literal through quote(), which doubles
// quotes; for text without a quote the statement is exactly the plain concatenation. Search texts
// inside LIKE keep their % and _ wildcards: the user may type them on purpose.
namespace ravk::sql
{

// 'text' with every ' doubled.
QString quote(const QString& text);

// --- one row by code ("... WHERE K_O_D = 'code'")
// SELECT * (the whole row).
QStringList rowByCode(const QString& table, const QString& code);
// SELECT K_O_D,INTERPRET: the top of the hierarchy path.
QStringList codeAndNameByCode(const QString& table, const QString& code);
// SELECT K_O_D,INTERPRET,REL_KOD,NUM_UR: one step of the hierarchy path.
QStringList pathStepByCode(const QString& table, const QString& code);

// SELECT K_O_D FROM table WHERE REL_KOD = 'code' (the code tree's children).
QStringList childCodes(const QString& table, const QString& code);
// SELECT K_O_D FROM table WHERE NUM_UR = 1 ORDER BY K_O_D
QStringList topLevelCodes(const QString& table);
// SELECT max(NUM_UR) FROM table
QStringList maxLevel(const QString& table);

// --- the code tree
// The children of a node, with their levels: SELECT K_O_D, NUM_UR FROM table WHERE REL_KOD =
// 'code' ORDER BY K_O_D.
QStringList treeChildren(const QString& table, const QString& code);
// Which level-1 codes have children, in one statement: the distinct REL_KOD values that are
// level-1 codes.
QStringList parentsAtTopLevel(const QString& table);
// Which children of `code` have children, in one statement. Children at `maxLevel` cannot have
// any and are left out of the test.
QStringList parentsAmongChildren(const QString& table, const QString& code, int maxLevel);

// The additional unit of measure of a commodity code, on two lines:
// "SELECT * FROM table_UNIT " and "WHERE K_O_D = 'code'".
QStringList extraUnits(const QString& table, const QString& code);

// Side tables of OK_P and OK_D. `classifier` picks the suffixes and key column (OK_P: _ETKC and
// _OKZ keyed by OK_P; OK_D: _KT and _OKZ keyed by OK_D).
// The handbook issue (OK_P) or category (OK_D) row, keyed by handbookKey() of the full code.
QStringList issueRow(int classifier, const QString& table, const QString& code);
// The occupation classifier row, keyed by the full code.
QStringList occupationRow(int classifier, const QString& table, const QString& code);

// --- level moves
// Going down, the probe for children: SELECT * ... WHERE REL_KOD = 'code' / ORDER BY K_O_D.
QStringList childrenProbe(const QString& table, const QString& code);
// Going up, the parent of the parent: SELECT REL_KOD FROM table WHERE K_O_D = 'code'.
QStringList parentLookup(const QString& table, const QString& code);
// The new list after a move: the codes under `parent`, plus the marked set (a code set text,
// inserted as it stands) when it is not empty, ordered by code.
QStringList levelList(const QString& table, const QString& parent, const QString& markedSet);

// --- subtree commands
// The condition lines of one case; `prefix` is the subtree prefix (unused by the ENAO cases).
QStringList subtreeCondition(SubtreeCase which, const QString& prefix);
// The whole statement for the current code of classifier `classifier` at `level`.
QStringList listAllBelow(const QString& table, int classifier, int level, const QString& code);

// --- code search
enum class CodeMatch { Exact, Part };
// SELECT K_O_D / FROM table / WHERE K_O_D = 'text' (Exact) or LIKE '%text%' / ORDER BY K_O_D
// (Part).
QStringList probeCode(const QString& table, const QString& text, CodeMatch match);
// SELECT K_O_D, INTERPRET / FROM table / WHERE INTERPRET LIKE '%text%' over the whole table.
QStringList probeNames(const QString& table, const QString& text);
// The same, below the current code `code` at `level`: its children alone when
// nameSearchChildrenOnly(), otherwise the codes that begin with its LevelPrefix and stand on its
// level or deeper.
QStringList probeNamesBelow(const QString& table, const QString& text, int classifier,
                            const QString& code, int level, int maxLevel);

} // namespace ravk::sql
