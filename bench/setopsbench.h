#pragma once

#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// Union, intersection and exclusion of saved lists with the working list on large code set texts,
// the step-by-step removal beside them on smaller ones, and the list file round trip. Needs no
// installation.
void listOperations(Report& report, int runs, QTextStream& log);

} // namespace ravk::bench
