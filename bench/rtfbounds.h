#pragma once

#include "benchsupport.h"

#include <QTextStream>

namespace ravk::bench
{

// The report view on documents far beyond its bounds, generated here and each shown in a
// program of its own (a child process of the benchmark, so that its memory is its own):
//   rtf_bounds_2000000_paragraphs      2,000,000 paragraphs, 12 MB
//   rtf_bounds_40_pictures_5600px      40 pictures of 5,600 x 5,600 pixels
//   rtf_bounds_colour_table_1e8        a colour table of 100,000,000 entries
//   rtf_bounds_3000000_cells_one_row   3,000,000 cells and no row end
//   rtf_bounds_return_while_reading    "Возврат" (a right click) 300 ms into the first one
// A click waits no longer than 200 ms at any time while the document is read and laid out (the
// longest wait of clicks posted every 20 ms; with --cpu-time, the processor time the interface
// thread spent before it took the click), and the program's peak memory stays under 1 GB. The
// note tells how long the document took to show whole and what the view said about it.
void rtfBoundsBenchmark(Report& report, QTextStream& log);

// In the child process: shows the document the environment names, prints what it measured and
// gives true; false when this is no such child.
bool runRtfBoundsChild(QTextStream& out);

} // namespace ravk::bench
