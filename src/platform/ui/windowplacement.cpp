/*
 * Centres a window, frame included, on the available area of its parent's screen or of its own;
 * without a screen nothing moves.
 */
#include "platform/ui/windowplacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace ravk
{

void centreOnScreen(QWidget& window)
{
    QWidget* parent = window.parentWidget();
    QScreen* screen = parent ? parent->screen() : window.screen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace ravk
