#pragma once

#include "benchdata.h"
#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// Lists from and to other programs on the installed classifier: the codes of a pasted text of
// the list codes (a third of the classifier, with a header and a name column) found and shown in
// the codes window; the found codes applied by "Заменить" and "Объединить" against the floor of
// the statement that rebuilds the resulting list; the codes of that list with their names put on
// the clipboard as text and as a table. `form` is the started main window.
void runExchangeBenchmarks(BenchForm& form, const BenchClassifier& classifier, int runs,
                           Report& report, QTextStream& log);

} // namespace ravk::bench
