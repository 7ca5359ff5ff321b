#pragma once

#include "benchsupport.h"

#include <QString>
#include <QTextStream>

namespace ravk::bench
{

// The context search window on a generated OKVED of `codes` codes (names, descriptions and
// exclusions): a search in three columns against the same statement with the engine's own ASCII
// LIKE, a result of 100,000 codes put on screen, and the search among the found codes of a
// working list of 100,000 codes against its floor. Builds its own data in `folder`.
void runContextSearchBenchmarks(int codes, int runs, const QString& folder, Report& report,
                                QTextStream& log);

} // namespace ravk::bench
