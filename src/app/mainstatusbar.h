#pragma once

#include "platform/waitguard.h"

#include <QObject>
#include <array>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace ravk
{

// The main window's status bar: three text panels 80, 100 and 200 pixels wide ("Кодов: ",
// "Выделено: ", the waiting text or a note), the progress bar filling the middle and a clock.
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
    // Across the whole bar for a while, so that a long path is read whole.
    void showNotice(const QString& text) override;

  private:
    QStatusBar* m_bar = nullptr;
    std::array<QLabel*, 3> m_panels{};
    QProgressBar* m_progress = nullptr;
    QLabel* m_clock = nullptr;
};

} // namespace ravk
