#pragma once

#include <QString>

class QFont;
class QPagedPaintDevice;

namespace ravk
{

class NamesModel;
class RecordSet;

// Printing and copying take every code of the working list, laid out as the names panel lays
// them out when it shows every code, whatever part of the list the panel shows (in its quick
// mode only the codes that fit).
void fillWithWholeList(NamesModel& names, const RecordSet& workingList);
QString namesPlainText(const RecordSet& workingList);

// The names panel's lines as plain text, separated by CR LF (no line break after the last);
// empty for an empty panel.
QString namesPlainText(const NamesModel& names);

// Paints the names panel's lines on the pages of `device`, one after the other from the top of
// the first page: code lines red, name lines black, in `font` (a size in pixels is taken as the
// screen's pixels and given in points, so that paper shows the panel's size). A line longer
// than the page is wrapped; a new page begins where the next line does not fit. The work grows
// with the number of lines only. False when painting cannot start on the device, a new page
// cannot be begun or the device does not finish.
bool printNames(const NamesModel& names, const QFont& font, QPagedPaintDevice& device);

} // namespace ravk
