#pragma once

#include "classifier/codereferences.h"

#include <QString>
#include <QStringView>

namespace ravk
{

// Whether a text, as a whole, is one code of the classifier: the one place that decides it for
// text typed into a search field or taken from another program. Every spelling the finder knows
// in a description counts, and the text is read as if a reference word ("код") stood before it,
// so that bare numbers count too:
//   ТН ВЭД  "0302 11 000 0", "0302110000", "030211" (a short subheading names the ten-digit code
//           it stands for when that is not subdivided), "0302";
//   ОКВЭД   "A 01.11", "A01.11", "а 01.11" (a Cyrillic letter that looks like the Latin one),
//           "01.11" (the code without its section letter);
//   ОКП     "01 1111", "011111"; ОКПД "01.11.11", "01.11.11.110", "A"; and so on.
// Case does not matter; blanks, quotes, brackets and a full stop or comma around the code are
// ignored. A code stored in a form no reference takes ("DA") counts when typed as stored.
//
// The index of the code in `finder.codes()`, or -1 when the text is not one existing code.
int typedCodeIndex(const CodeReferenceFinder& finder, QStringView text);

// The code itself, as stored; empty when the text is not one existing code.
QString typedCode(const CodeReferenceFinder& finder, QStringView text);

// Whether a text, as a whole and read the same way, is written like a code of the classifier,
// whether or not that code exists: what a list of codes taken from another program holds in a
// line that names nothing here ("0302 11 000 9" where no such subheading is).
bool typedCodeShaped(const CodeReferenceFinder& finder, QStringView text);

} // namespace ravk
