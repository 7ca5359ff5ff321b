#pragma once

#include "install/classifierdata.h"

namespace ravk::admin
{

// The default size of a demonstration classifier.
inline constexpr int kDefaultDemoCodes = 600;

// Deterministic demonstration data for the classifier at `index` (0 to 13), following that
// classifier's code conventions: every parent exists and stands above its child, levels run
// from 1 to the classifier's deepest level, codes below a code share its prefix where the
// convention has one, no code holds a quote. Names and texts are Russian and marked as
// demonstration data. `codes` is the number of codes to aim for; it is met exactly unless the
// code format of the classifier has no room for that many (OKZ, for instance, has at most
// 9 + 81 + 729 + 6561 codes). From 20,000 codes on, TNVD and TNVDR also get one parent with
// at least 10,000 children, for benchmarks that go down into a very wide level.
ClassifierData generateDemoClassifier(int index, int codes = kDefaultDemoCodes);

// The text column names used for a classifier's demonstration table: the names the program
// reads, and a chosen name where the program reads the column by position only.
QStringList demoTextColumnNames(int index);

// The name of the demonstration code on `row` (counted over the whole classifier) at `level`, and
// the text of one of its text columns (empty for some rows); deterministic.
QString demoName(int index, int row, int level);
QString demoText(int row, int column);

} // namespace ravk::admin
