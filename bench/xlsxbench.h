#pragma once

#include "benchsupport.h"

#include <QString>
#include <QTextStream>

namespace ravk::bench
{

// Reading a classifier table from a workbook against reading the same table from CSV: the real
// ОКПД from the shared data folder when it is there (else a generated table of its size and
// shape), written as a spreadsheet program writes a workbook (texts shared). The whole table
// read at once must take at most 1.5 times the CSV reader's time; reading it row by row is
// shown beside it, with the memory each form takes at its peak.
void runXlsxBenchmark(int runs, const QString& tempPath, Report& report, QTextStream& log);

} // namespace ravk::bench
