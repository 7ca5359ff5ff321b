#pragma once

#include <QWidget>

namespace ravk
{

// The splash window: borderless, on top, centred; closes and frees itself when its 4000 ms timer
// fires, which needs the event loop, so it stays at least until the start-up has finished.
class SplashScreen : public QWidget
{
    Q_OBJECT

  public:
    explicit SplashScreen(QWidget* parent = nullptr);
    // Shows the window and paints it at once: the start-up holds the event loop.
    void showNow();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ravk
