#pragma once

#include "benchsupport.h"

#include <QString>
#include <QTextStream>

namespace ravk::bench
{

// The import of ОКПД from the table its publisher gives out against the import of the same data
// from the project's own CSV, in the same run: the real ОКПД when the shared data folder holds it,
// else a generated one of the same size. The publisher's table is a CSV file (codes, names and the
// two text columns, "," separated, UTF-8 with a byte order mark); the .xlsx line joins it with
// the workbook reader.
void runImportBenchmark(int runs, const QString& tempPath, Report& report, QTextStream& log);

} // namespace ravk::bench
