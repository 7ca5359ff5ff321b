/*
 * Builds the main window's status bar from left to right: the three fixed-width text panels, the
 * progress bar, a notice panel and a clock ticking each second. NoticePanel keeps the whole notice
 * and shows it cut in the middle to its current width, recomputing on every resize. A single-shot
 * timer hides the notice again after kNoticeMs.
 */
#include "mainstatusbar.h"

#include "platform/utf8.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

namespace ravk
{

// A panel whose text is cut in the middle ("…") to the width it is given, so that a long path
// never widens the window; the whole text is its tooltip.
class NoticePanel : public QLabel
{
  public:
    explicit NoticePanel(QWidget* parent) : QLabel(parent)
    {
        // The Ignored horizontal policy lets the layout give the panel less width than its text
        // would ask for.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }
    void setNotice(const QString& text)
    {
        m_text = text;
        setToolTip(text);
        fit();
    }
    const QString& notice() const { return m_text; }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

  private:
    void fit()
    {
        // The room left for text, clamped at zero: a contents width of 300 with margin 0 leaves
        // 296.
        const int room = std::max(0, contentsRect().width() - 2 * margin() - 4);
        setText(fontMetrics().elidedText(m_text, Qt::ElideMiddle, room));
    }
    QString m_text;
};

MainStatusBar::MainStatusBar(QStatusBar* bar) : QObject(bar)
{
    bar->setSizeGripEnabled(false);
    const int widths[] = {80, 100, 200};
    for (size_t i = 0; i < m_panels.size(); ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        label->setFixedWidth(widths[i]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label);
        m_panels[i] = label;
    }
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    // Stretch 1 here against 2 for the notice splits the spare width one third to two; while the
    // notice is hidden the progress bar takes all of it.
    bar->addWidget(m_progress, 1);
    // Beside the progress bar, shown only while a notice stands; the bar keeps a third.
    m_notice = new NoticePanel(bar);
    m_notice->setObjectName(QStringLiteral("StatusNotice"));
    m_notice->setFrameShape(QFrame::Panel);
    m_notice->setFrameShadow(QFrame::Sunken);
    bar->addWidget(m_notice, 2);
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    // Clearing the text as well as hiding keeps notice() empty once the time is up.
    connect(m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice->setNotice(QString());
        m_notice->hide();
    });
    m_clock = new QLabel(bar);
    m_clock->setObjectName(QStringLiteral("Clock"));
    m_clock->setFixedWidth(70);
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setFrameShape(QFrame::Panel);
    m_clock->setFrameShadow(QFrame::Sunken);
    bar->addWidget(m_clock);
    auto* timer = new QTimer(this);
    const auto tick = [this] {
        m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    };
    connect(timer, &QTimer::timeout, this, tick);
    // One tick at once, so the clock is not blank for the first second.
    tick();
    timer->start(1000);
    // The mark panel reads "Выделено: 0" from the start; the code panel stays empty until
    // setCodeCount is called.
    setMarkCount(0);
}

QString MainStatusBar::text(int panel) const
{
    return m_panels[static_cast<size_t>(panel)]->text();
}

void MainStatusBar::setCodeCount(int count)
{
    m_panels[0]->setText(u("Кодов: ") + QString::number(count));
}

void MainStatusBar::setMarkCount(int count)
{
    m_panels[1]->setText(u("Выделено: ") + QString::number(count));
}

void MainStatusBar::setNote(const QString& text)
{
    m_panels[2]->setText(text);
}

void MainStatusBar::setWaitText(const QString& text)
{
    m_panels[2]->setText(text);
    // repaint paints the panel now rather than at the next turn of the event loop, so the text is
    // seen before work that blocks it.
    m_panels[2]->repaint();
}

void MainStatusBar::setProgress(int percent)
{
    m_progress->setValue(percent);
}

void MainStatusBar::showNotice(const QString& text)
{
    // Not QStatusBar::showMessage: that hides the panels, the progress bar and the clock.
    m_notice->show();
    m_notice->setNotice(text);
    // Painted at once, like the waiting text.
    m_notice->repaint();
    // Starting the timer again restarts its countdown, so each new notice stands for the full
    // kNoticeMs.
    m_noticeTimer->start(kNoticeMs);
}

QString MainStatusBar::notice() const
{
    return m_notice->notice();
}

} // namespace ravk
