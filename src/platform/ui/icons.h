#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ravk
{

// The picture of a command, looked up by the object name of its toolbar button ("TBNext") or
// of its menu item ("MGDown", "MUndo", "MOptions"): both names of one command give the same
// picture. The pictures are SVG files built into the program, so they stay sharp at any size.
// An unknown name gives a null icon.
QIcon commandIcon(const QString& name);

// Every name that commandIcon knows.
QStringList commandIconNames();

// The program's own picture, for the window, the splash and the about box.
QIcon programIcon();

} // namespace ravk
