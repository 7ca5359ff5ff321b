#pragma once

#include <QString>
#include <memory>

class QFont;
class QPagedPaintDevice;
class QTextDocument;

namespace ravk
{

class NamesModel;

// The names panel's lines as plain text, separated by CR LF (no line break after the last);
// empty for an empty panel.
QString namesPlainText(const NamesModel& names);

// The names panel's lines as a document to print: one paragraph per line, code lines red, name
// lines in the text colour, in `font` (a size in pixels is taken as the screen's pixels and
// given in points, so that the print shows the panel's size on paper).
std::unique_ptr<QTextDocument> namesDocument(const NamesModel& names, const QFont& font);

// Lays `document` out on the pages of `device` and paints it page by page. False when painting
// cannot start on the device, a new page cannot be begun or the device does not finish.
bool printDocument(QTextDocument& document, QPagedPaintDevice& device);

} // namespace ravk
