#pragma once

#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// The row of the other classifier of the pair ОКПД2 - ОКВЭД2 in the description grid, with the
// real ОКПД2 and ОКВЭД2 installed: its first use (the other classifier opened and read) and its
// cost per cursor move, the lookup and the grid's row together, on every code that has the row.
// Left out when the shared data folder does not hold both classifiers.
void runPairBenchmark(int runs, Report& report, QTextStream& log);

} // namespace ravk::bench
