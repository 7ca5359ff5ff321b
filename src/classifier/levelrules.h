#pragma once

#include <QString>

namespace ravk
{

// Rules that cut codes to the prefix shared by the codes below them, normalise typed codes and
// pick the statement of the subtree commands. They depend only on the classifier's position
// (ClassifierId), the code's level and the code's text; no database is involved.
//
// Positions in the rules below count from 1, and deleting past the end of a code deletes to its
// end.

// The prefix used by the subtree commands ("show / mark / unmark all codes below"):
//   OKDP (1): level 1 deletes 7 characters from position 3, levels 2 to 4 keep the first
//             level + 2 characters, deeper levels keep the code;
//   OKP (2):  the first level + 2 characters;
//   OKOF (5): level 1 deletes 9 from position 2, level 2 deletes 7 from position 4, level 3
//             deletes 3 from position 8, deeper levels keep the code;
//   others:   the code unchanged.
QString subtreePrefix(int classifier, int level, const QString& code);

// The prefix used by the name search below the current code. It differs from subtreePrefix for
// OKDP: at level 1 only codes not starting with Latin "A" or "B" lose 7 characters from position
// 3; every other OKDP code keeps its first level + 2 characters, at any level.
QString LevelPrefix(const QString& code, int level, int classifier);

// A typed code without a space gets the space the classifier's codes carry: before the 2nd
// character for OKDP_VD, OKDP and OKVED ("A01" -> "A 01"), before the 3rd for OKP and OKOF
// ("011111" -> "01 1111"). A text too short for that gets the space at its end. Texts that
// already hold a space, and codes of other classifiers, are returned as typed.
QString NormalizeCodeInput(const QString& text, int classifier);

// Which condition the subtree statement uses.
enum class SubtreeCase {
    CodeAndChildren, // the code itself and its direct children
    BeginsWith,      // every code that begins with the prefix
    EnaoSection1,    // ENAO code "1": its children and those of "100" and "101"
    EnaoSection10,   // ENAO code "10": its children and those of "1000"
};

// The case for classifier K, level L and code C. The rows are tried in this order:
//   OKOF at level 4, OKONX at any level, OKDP at level 5, ENAO at level 2: CodeAndChildren;
//   ENAO code "1": EnaoSection1; ENAO code "10": EnaoSection10;
//   everything else: BeginsWith (for ENAO the prefix is the code itself).
SubtreeCase subtreeCase(int classifier, int level, const QString& code);

// OKPD builds subtree lists only from level 3 on: its upper levels are so wide that the list
// would be most of the classifier.
bool subtreeAllowed(int classifier, int level);
// The error text shown when subtreeAllowed() says no.
QString subtreeRefusalMessage();

// Whether a name search below a code looks at its children alone: for OKDP, OKP, OKONX and OKOF
// when the children stand on the deepest level. Otherwise the search uses LevelPrefix and the
// level.
bool nameSearchChildrenOnly(int classifier, int level, int maxLevel);

// The key into the OK_P / OK_D side tables: the code after its second space, cut to `length`
// characters (2 for the OK_P handbook issue, 1 for the OK_D category). A code with fewer than
// two spaces gives an empty key.
QString handbookKey(const QString& code, int length);

} // namespace ravk
