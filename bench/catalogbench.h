#pragma once

#include "benchdata.h"
#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// The catalogue of saved lists on the installed classifier: loading a saved list of the list
// codes (half of them marked) by "Заменить" through the catalogue window against the floor of
// the statement that rebuilds it, viewing its codes, and opening the window on 10,000 rows.
// `form` is the started main window.
void runCatalogueBenchmarks(BenchForm& form, const BenchClassifier& classifier, int runs,
                            Report& report, QTextStream& log);

} // namespace ravk::bench
