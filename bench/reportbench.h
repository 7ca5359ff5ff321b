#pragma once

#include "benchsupport.h"

#include <QString>
#include <QTextStream>

namespace ravk::bench
{

// Report generation on a generated OKVED classifier of `codes` codes (four report columns):
// 65,534 rows and 300,000 rows (or all codes, when fewer) written as a workbook, with the peak
// memory the larger one adds, and the report statement over a marked third of the codes against
// the same statement run on the database directly. The database and the work folder go into
// `folder`.
void runReportBenchmarks(int codes, int runs, const QString& folder, Report& report,
                         QTextStream& log);

} // namespace ravk::bench
