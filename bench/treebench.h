#pragma once

#include "benchsupport.h"

#include <QString>
#include <QTextStream>

namespace ravk::bench
{

// The code tree on a classifier of its own: 2,000 level-1 codes with children, one of which has
// 10,000 children, half of them with a child of their own. The tree is built and the wide code
// expanded in the code card, as the user shows the tree and opens the code; the expansion is
// measured against its statements run on the database directly. The database goes into
// `folder`.
void runTreeBenchmarks(int runs, const QString& folder, Report& report, QTextStream& log);

} // namespace ravk::bench
