#pragma once

#include "platform/waitguard.h"

#include <QObject>
#include <array>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

namespace ravk
{

class NoticePanel;

// The main window's status bar: three text panels 80, 100 and 200 pixels wide ("Кодов: ",
// "Выделено: ", the waiting text or a note), the progress bar filling the middle and a clock.
// A notice (where a written file went) shows for a while in a panel of its own beside the
// progress bar, so that the counts and the clock stay in view while the user goes on.
class MainStatusBar : public QObject, public StatusSink
{
    Q_OBJECT

  public:
    explicit MainStatusBar(QStatusBar* bar);

    QString text(int panel) const;
    void setCodeCount(int count);
    void setMarkCount(int count);
    // The third panel without repainting at once (a note, such as the additional unit).
    void setNote(const QString& text);

    // --- StatusSink: the waiting text is painted at once, before the long work starts.
    void setWaitText(const QString& text) override;
    void setProgress(int percent) override;
    // In the notice panel for kNoticeMs; a long path is cut in its middle there and shown whole
    // as the panel's tooltip.
    void showNotice(const QString& text) override;
    // The notice shown, whole; empty when none is.
    QString notice() const;

    static constexpr int kNoticeMs = 30000;

  private:
    std::array<QLabel*, 3> m_panels{};
    QProgressBar* m_progress = nullptr;
    NoticePanel* m_notice = nullptr;
    QTimer* m_noticeTimer = nullptr;
    QLabel* m_clock = nullptr;
};

} // namespace ravk
