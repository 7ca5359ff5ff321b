#pragma once

#include "benchsupport.h"

#include <QByteArray>
#include <QTextStream>

namespace ravk::bench
{

// A report document as a word processor writes it: a heading, then a bordered table of `rows`
// rows of codes and Cyrillic names of one to three words, each letter as \uN with its code page
// 1251 byte for older readers (about ten bytes a letter); about 5 MB at 20,000 rows.
QByteArray generateRtfReport(int rows);

// Reads the generated 20,000-row report into a document, then lays it out at a view's width;
// one report line for the reading and one for reading and layout together; then the report view
// on documents beyond its bounds (rtfbounds.h).
void rtfBenchmark(int runs, Report& report, QTextStream& log);

} // namespace ravk::bench
