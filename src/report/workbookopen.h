#pragma once

#include <QString>

namespace ravk
{

// The file type of a report workbook.
QString workbookMimeType(); // "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"

// The desktop's default program for files of `mimeType`, as `xdg-mime query default` names it
// (a desktop entry such as "calc.desktop"); empty when it names none (or something that is not a
// desktop entry), when xdg-mime is missing,
// fails or does not answer within `timeoutMs`. Asking beforehand matters: the desktop's opener
// reports success for a file that no program will show.
QString defaultApplicationFor(const QString& mimeType, int timeoutMs = 5000);

// Whether a written workbook will open in a program of the desktop.
bool desktopOpensWorkbooks();

} // namespace ravk
