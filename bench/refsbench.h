#pragma once

#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// The code links of the descriptions on a generated ОКПД-like classifier of `codes` codes, every
// one with long descriptions full of references, written as an encrypted classifier database:
//   refs: reverse index build      reading every code and text and indexing who names whom (<2 s)
//   refs: links in one description the finder and the rich text of one long description, what a
//                                  cursor move costs with the description grid shown (<5 ms)
//   refs: 50,000 one-letter words  the finder on a description of one-letter words, many of them
//                                  asking for their context (<20 ms; the line gives 5,000 words
//                                  beside it, a tenth of the time when the finder is linear)
//   refs: description grid move    a cursor move with the description grid shown: two rows of
//                                  long descriptions, their links found, laid out and painted
//                                  (<5 ms)
//   refs: description viewer move  the same text in an open viewer with the line of the codes
//                                  naming the code (for comparison)
//   refs: codes naming one code    the reverse lookup and its line for the most named code (<5 ms)
// Needs no installation.
void referenceScenarios(int codes, int runs, Report& report, QTextStream& log);

} // namespace ravk::bench
