#pragma once

#include <QByteArray>

namespace ravk::bench
{

// Rich-text documents far beyond what the report view can show whole, to see that it stays
// responsive and within its memory on them.

// `count` paragraphs of one letter each ("a\par", 6 bytes a paragraph).
QByteArray rtfManyParagraphs(int count);
// `count` PNG pictures of `side` x `side` pixels, each shown 15 cm wide, one paragraph each.
QByteArray rtfLargePictures(int count, int side);
// A colour table of `entries` empty entries, then a line of text.
QByteArray rtfLongColourTable(qint64 entries);
// One table row of `cells` cells that no row end closes.
QByteArray rtfCellsWithoutRowEnd(int cells);

} // namespace ravk::bench
