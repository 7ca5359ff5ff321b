/*
 * Shows a frameless, always-on-top window of fixed size, centred on the screen and drawn entirely
 * in paintEvent. The drawing is a heading band, the program icon and the system's name. A
 * single-shot timer closes it after kLifetimeMs, and WA_DeleteOnClose then deletes it.
 */
#include "splashscreen.h"

#include "platform/ui/icons.h"
#include "platform/ui/windowplacement.h"

#include <QPainter>
#include <QTimer>

namespace ravk
{

namespace
{
constexpr int kLifetimeMs = 4000;
constexpr int kWidth = 420;
constexpr int kHeight = 240;
} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    centreOnScreen(*this);
    // The timer is bound to this widget, so it cannot fire after deletion. It fires only once the
    // event loop runs.
    QTimer::singleShot(kLifetimeMs, this, &QWidget::close);
}

void SplashScreen::showNow()
{
    show();
    raise();
    // repaint() paints at once instead of queuing an update, so the contents appear while the
    // start-up still blocks the loop.
    repaint();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF4, 0xF1, 0xE8));
    // Heading band.
    const QRect band(0, 0, width(), 56);
    p.fillRect(band, QColor(0x1F, 0x3A, 0x68));
    p.setPen(Qt::white);
    QFont heading = font();
    heading.setPointSize(18);
    heading.setBold(true);
    p.setFont(heading);
    p.drawText(band.adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("RAVK"));
    // The picture: the program's icon.
    p.drawPixmap(QRect(24, 80, 96, 96), programIcon().pixmap(96, 96));
    // The line with the system's name.
    p.setPen(QColor(0x20, 0x20, 0x20));
    QFont body = font();
    body.setPointSize(11);
    p.setFont(body);
    // The text starts 10 px right of the icon (24 + 96 = 120, plus 10 gives 130). With width 420
    // it is 270 px wide and ends 20 px from the edge.
    p.drawText(QRect(130, 80, width() - 150, 110),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QString::fromUtf8("Справочная система по общероссийским классификаторам "
                                 "технико-экономической информации"));
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by 1 so the right and bottom border lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ravk
