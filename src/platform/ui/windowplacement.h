#pragma once

class QWidget;

namespace ravk
{

// Puts a dialog, frame included, in the middle of the screen its parent is on (its own screen
// when it has no parent).
void centreOnScreen(QWidget& window);

} // namespace ravk
