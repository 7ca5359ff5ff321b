#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace ravk
{

// The environment of a copy that the program starts itself (the restart for another
// classifier): the copy skips the splash, which the user has seen already.
QProcessEnvironment ownCopyEnvironment();

// Starts the program again with `arguments`, detached, in that environment; false when it
// could not be started.
bool startOwnCopy(const QStringList& arguments);

} // namespace ravk
