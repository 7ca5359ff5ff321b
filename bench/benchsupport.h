#pragma once

#include "app/mainwindow.h"
#include "card/codecard.h"
#include "platform/prompter.h"
#include "recordingprompter.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ravk::bench
{

// Answers every question with Yes and keeps what the program said, so that a scenario that
// ran into a message can say so in the report.
using BenchPrompter = test::RecordingPrompter;

// The main window with the search dialog answered from a script, so that the searches run as
// the user starts them.
class BenchForm : public MainWindow
{
  public:
    std::optional<QString> askSearchText(const QString&, const QString&) override
    {
        if (searchTexts.empty())
            return std::nullopt;
        const QString t = searchTexts.front();
        searchTexts.pop_front();
        return t;
    }
    std::deque<QString> searchTexts;
};

// Milliseconds of one call: wall time, or the process's CPU time after useCpuTime(true) (on a
// machine shared with other work, where waiting for a processor would count as work).
double timeMs(const std::function<void()>& work);
void useCpuTime(bool on);
bool usesCpuTime();
double median(std::vector<double> values);

// Shows the window and processes events until it is active (or two seconds have passed).
bool showAndActivate(QWidget& window);
// Lets pending layout and paint events run.
void settle();

// Resident memory of this process, in kilobytes: the peak (VmHWM) and the current (VmRSS).
struct Memory {
    long peakKb = 0;
    long currentKb = 0;
};
Memory memoryUsage();
// Sets the peak back to the current resident size (Linux: clear_refs 5); false when refused.
bool resetPeakMemory();

// The report: a header, then one line per scenario.
class Report
{
  public:
    explicit Report(QTextStream& out);

    // A scenario with a floor: target is a ratio limit (ratio <= maxRatio). The plain floor is
    // the engine on an unencrypted copy of the data with default settings (< 0: not measured);
    // maxPlainRatio > 0 makes its ratio a target too.
    void ratioLine(const QString& name, double ms, double floorMs, double maxRatio,
                   const QString& note = QString(), double plainFloorMs = -1,
                   double maxPlainRatio = 0);
    // A scenario with an absolute limit in milliseconds (ms < limit); floorMs < 0 prints "-".
    void limitLine(const QString& name, double ms, double floorMs, double limitMs,
                   const QString& note = QString());
    // A scenario with a target of its own, said in words, and whether it was met.
    void targetLine(const QString& name, double ms, const QString& target, bool met,
                    const QString& note = QString());
    // A scenario without a target, shown for comparison; it never fails.
    void infoLine(const QString& name, double ms, const QString& note = QString());

    int failures() const { return m_failures; }
    int lines() const { return m_lines; }

  private:
    void line(const QString& name, double ms, double floorMs, double plainFloorMs,
              const QString& target, const QString& result, const QString& note);

    QTextStream& m_out;
    int m_failures = 0;
    int m_lines = 0;
};

} // namespace ravk::bench
