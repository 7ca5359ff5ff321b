/*
 * Shared helpers for the benchmarks. They time a call in wall time or process CPU time, take the
 * median of runs, bring a window up and flush its events, read resident memory from Linux /proc,
 * and write the report table. useCpuTime sets a flag that every later timeMs call reads. Report
 * counts its lines, and the FAIL lines among them, as it writes them.
 */
#include "benchsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <ctime>

namespace ravk::bench
{

namespace
{

// Read by timeMs; it stays false until useCpuTime(true) is called.
bool g_cpuTime = false;

// CPU time of all the process's threads, in milliseconds: 2 s and 500,000,000 ns give 2,500.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace

void useCpuTime(bool on)
{
    g_cpuTime = on;
}

bool usesCpuTime()
{
    return g_cpuTime;
}

double timeMs(const std::function<void()>& work)
{
    if (g_cpuTime) {
        const double start = cpuMs();
        work();
        return cpuMs() - start;
    }
    QElapsedTimer t;
    t.start();
    work();
    // Nanoseconds keep sub-millisecond detail: 1,250,000 ns give 1.25.
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The vector is taken by value, so sorting leaves the caller's order alone. Empty input gives 0,
// and an even count averages the middle pair: 1, 4, 2, 3 give 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

bool showAndActivate(QWidget& window)
{
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(2000);
    // Each pass handles events for at most 5 ms, so the deadline is checked often.
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return window.isActiveWindow();
}

void settle()
{
    // The first pass runs queued events, the posted ones they leave are then delivered, and the
    // last pass handles whatever those produced.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

Memory memoryUsage()
{
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // A line such as "VmHWM:   1234 kB" splits into the name, the number and the unit. If the
        // file cannot be opened, both fields stay 0.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmHWM:")
            m.peakKb = parts[1].toLong();
        else if (parts[0] == "VmRSS:")
            m.currentKb = parts[1].toLong();
    }
    return m;
}

bool resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Succeeds only when the single byte was written.
    return f.write("5") == 1;
}

Report::Report(QTextStream& out) : m_out(out)
{
    m_out << "scenario | median_ms | floor_ms | ratio | plain_floor_ms | plain_ratio | target | "
             "result | note"
          << Qt::endl;
}

void Report::ratioLine(const QString& name, double ms, double floorMs, double maxRatio,
                       const QString& note, double plainFloorMs, double maxPlainRatio)
{
    // A missing floor means FAIL. For example, 30 ms against a 20 ms floor gives 1.5, which passes
    // a limit of 2.0.
    bool pass = floorMs > 0 ? ms / floorMs <= maxRatio : false;
    QString target = QStringLiteral("<=%1x floor").arg(maxRatio, 0, 'f', 1);
    if (maxPlainRatio > 0) {
        // With a plain target both ratios must hold, and an unmeasured plain floor fails.
        pass = pass && plainFloorMs > 0 && ms / plainFloorMs <= maxPlainRatio;
        target += QStringLiteral(", <=%1x plain").arg(maxPlainRatio, 0, 'f', 1);
    }
    line(name, ms, floorMs, plainFloorMs, target,
         pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), note);
}

void Report::limitLine(const QString& name, double ms, double floorMs, double limitMs,
                       const QString& note)
{
    // The time must be strictly under the limit; the plain floor column shows "-".
    line(name, ms, floorMs, -1, QStringLiteral("<%1 ms").arg(limitMs, 0, 'f', 1),
         ms < limitMs ? QStringLiteral("PASS") : QStringLiteral("FAIL"), note);
}

void Report::targetLine(const QString& name, double ms, const QString& target, bool met,
                        const QString& note)
{
    line(name, ms, -1, -1, target, met ? QStringLiteral("PASS") : QStringLiteral("FAIL"), note);
}

void Report::infoLine(const QString& name, double ms, const QString& note)
{
    line(name, ms, -1, -1, QStringLiteral("-"), QStringLiteral("INFO"), note);
}

void Report::line(const QString& name, double ms, double floorMs, double plainFloorMs,
                  const QString& target, const QString& result, const QString& note)
{
    // Negative values mean not measured and print "-"; a ratio is shown only for a positive floor.
    const auto number = [](double v) {
        return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', 2);
    };
    const auto ratio = [ms](double floor) {
        return floor > 0 ? QString::number(ms / floor, 'f', 2) : QStringLiteral("-");
    };
    m_out << name << " | " << QString::number(ms, 'f', 2) << " | " << number(floorMs) << " | "
          << ratio(floorMs) << " | " << number(plainFloorMs) << " | " << ratio(plainFloorMs)
          << " | " << target << " | " << result << " | " << note << Qt::endl;
    ++m_lines;
    // Failures are counted by the result text, so only FAIL lines add to the count.
    if (result == QLatin1String("FAIL"))
        ++m_failures;
}

} // namespace ravk::bench
