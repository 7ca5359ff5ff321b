#pragma once

#include "benchdata.h"
#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// The search line on the installed classifier and, when its data is there, on the real ОКПД:
// building the name index in memory (time and memory), every keystroke of a set of typed queries
// to the first screen of ranked matches against the name search of the list commands (the LIKE
// scan) in the same run, the same keystrokes through the engine's full-text index built into a
// copy of the classifier file for comparison, and the working list made from 10,000 matches
// against the floor of rebuilding a 10,000-code list. `form` is the started main window.
void runSearchLineBenchmarks(BenchForm& form, const BenchClassifier& classifier, int runs,
                             const QString& tempPath, Report& report, QTextStream& log);

} // namespace ravk::bench
