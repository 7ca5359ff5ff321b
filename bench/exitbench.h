#pragma once

#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// The exit with "Да" on a classifier of real size: the real ОКПД when the shared data folder
// holds it, else a generated one of the same size. The window has been shown and browsed, the
// working list holds 51 codes; measured from the close to the window's destruction, as the
// program ends.
void runExitBenchmark(int runs, Report& report, QTextStream& log);

} // namespace ravk::bench
