#pragma once

#include "benchsupport.h"

#include <QString>
#include <QTextStream>

namespace ravk::bench
{

// Reading a classifier table from a workbook against reading the same table from CSV: the real
// ОКПД from the shared data folder when it is there (else a generated table of its size and
// shape), written as a spreadsheet program writes a workbook (texts shared). The whole table
// read at once is shown with its ratio to the CSV reader's time, and reading it row by row
// beside it, with the memory each form takes at its peak. Both are information: the bound on
// speed is set for the whole import of a table (read, checked and written to the encrypted
// database), where reading is a small part, and is measured with the import.
void runXlsxBenchmark(int runs, const QString& tempPath, Report& report, QTextStream& log);

} // namespace ravk::bench
