/*
 * Measures how the report view copes with oversized rich-text documents by showing each one in a
 * child copy of this same program, so each child's memory is its own. The parent writes each
 * generated document to a temporary folder and starts the child with an environment variable
 * holding a mode and a path. It then parses the child's "rtf-bounds:" line into key/value measures
 * for a report line. In the child, a Clicker thread posts a ClickEvent every 20 ms to a ClickTaker
 * on the interface thread, which keeps the longest delay by wall clock and by interface-thread
 * processor time while the view opens and reads the file. In "return" mode, a posted right click
 * instead measures how fast the view answers and whether reading stops.
 */
#include "rtfbounds.h"

#include "benchhost.h"
#include "report/reportview.h"
#include "rtfdocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <time.h>

namespace ravk::bench
{

namespace
{

// Its value is "mode:path"; the variable being set at all is what marks a process as the child.
const char* const kChildVariable = "RAVK_BENCH_RTF_CHILD";
// Pass threshold in ms, used both for the longest click wait and for the answer to the right
// click.
constexpr double kWaitLimitMs = 200;
// Pass threshold for the peak resident memory that peakMemoryMb reports.
constexpr long kMemoryLimitMb = 1024;

// Monotonic wall time in ms; only differences between two readings are used, so the epoch does not
// matter.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Reads any POSIX clock in ms. It is used with the calling thread's CPU clock and with the
// interface thread's clock id taken by Clicker, so both ends of a wait read the same thread's
// time.
double clockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A click as another thread posts it: when it was posted, by the wall clock and by the
// processor time of the interface thread.
class ClickEvent : public QEvent
{
  public:
    // The type is registered once, on first use, through the function-local static, so every
    // ClickEvent and the taker's test compare the same id.
    static QEvent::Type kind()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    ClickEvent(double wall, double cpu) : QEvent(kind()), postedWall(wall), postedCpu(cpu) {}
    double postedWall;
    double postedCpu;
};

// Takes the clicks on the interface thread and keeps the longest wait.
class ClickTaker : public QObject
{
  public:
    // Events of any other type get QObject's own handling; clicks are consumed here. A click
    // posted at 1000 ms and taken at 1150 ms gives a 150 ms wall wait.
    bool event(QEvent* e) override
    {
        if (e->type() != ClickEvent::kind())
            return QObject::event(e);
        const auto* click = static_cast<ClickEvent*>(e);
        longestWall = std::max(longestWall, nowMs() - click->postedWall);
        // event() runs on the interface thread, so this is the same clock the clicker sampled from
        // its own thread. The difference is processor time the interface thread spent busy before
        // it got to the click, as opposed to time spent idle.
        longestCpu = std::max(longestCpu, clockMs(CLOCK_THREAD_CPUTIME_ID) - click->postedCpu);
        ++taken;
        return true;
    }
    // The three fields are only read after the clicker is gone; they start at zero for each child
    // run.
    double longestWall = 0;
    double longestCpu = 0;
    int taken = 0;
};

// Posts a click to the taker every 20 ms from a thread of its own, as a user clicking away.
class Clicker
{
  public:
    // Must be constructed on the interface thread, because pthread_self() here names the thread
    // whose CPU clock the clicks carry.
    explicit Clicker(ClickTaker& taker) : m_taker(taker)
    {
        pthread_getcpuclockid(pthread_self(), &m_interfaceClock);
        // The stop flag is checked once per 20 ms sleep, so the destructor may wait up to one
        // sleep for the thread to end.
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // postEvent may be called from another thread; the event queue takes ownership of
                // each ClickEvent.
                QCoreApplication::postEvent(&m_taker,
                                            new ClickEvent(nowMs(), clockMs(m_interfaceClock)));
            }
        });
    }
    // The flag is set before join so that the loop can leave; the taker must outlive this object,
    // because clicks keep being posted until the join.
    ~Clicker()
    {
        m_stop = true;
        m_thread.join();
    }
    Clicker(const Clicker&) = delete;
    Clicker& operator=(const Clicker&) = delete;
    clockid_t interfaceClock() const { return m_interfaceClock; }

  private:
    ClickTaker& m_taker;
    clockid_t m_interfaceClock{};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// VmHWM in /proc/self/status is the peak resident size in kB, so dividing by 1024 gives MB (for
// example, 2097152 kB gives 2048). It returns -1 when the file cannot be read or has no such line.
long peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Runs the event loop until `done` or `ms` have passed.
void runUntil(const std::function<bool()>& done, int ms)
{
    // Each processEvents pass is capped at 20 ms so that done() and the deadline are checked
    // often. A condition that is already true returns before any events are handled.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

using Measures = std::map<QString, QString>;

// Runs this program as the child that shows `path`; the measures it printed, none when it did not
// finish in time.
Measures runChild(const QString& mode, const QString& path, QTextStream& log)
{
    // The child is this same executable, started with "--only rtf" and, when the parent measures
    // processor time, "--cpu-time". It learns its mode and document only from kChildVariable.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), mode + QLatin1Char(':') + path);
    child.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--only"), QStringLiteral("rtf")};
    if (usesCpuTime())
        arguments << QStringLiteral("--cpu-time");
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A 300 s cap. On timeout the child is killed and reaped, and the empty result tells callers
    // that it did not finish.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        log << "# rtf bounds: the child for " << path << " did not finish in 300 s" << Qt::endl;
        return {};
    }
    Measures measures;
    // Only lines that begin with "rtf-bounds:" (11 characters) count. Everything after "notice="
    // is kept whole, because the view's notice may contain spaces. For example, "rtf-bounds:
    // clicks=3 notice=too big" gives clicks "3" and notice "too big".
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("rtf-bounds:"))
            continue;
        QString rest = QString::fromUtf8(line.mid(11)).trimmed();
        const qsizetype notice = rest.indexOf(QStringLiteral("notice="));
        if (notice >= 0) {
            measures[QStringLiteral("notice")] = rest.mid(notice + 7);
            rest.truncate(notice);
        }
        for (const QString& pair : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            // Tokens without '=', or with an empty key, are skipped; a key repeated on a later
            // line overwrites the earlier value.
            if (eq > 0)
                measures[pair.left(eq)] = pair.mid(eq + 1);
        }
    }
    return measures;
}

} // namespace

// Returns false at once when the variable is absent, which lets the caller carry on as the parent.
bool runRtfBoundsChild(QTextStream& out)
{
    const QByteArray request = qgetenv(kChildVariable);
    if (request.isEmpty())
        return false;
    // A fault that made the view unbounded again must not take the whole shared machine.
    const rlim_t limit = rlim_t(6) << 30;
    // rlim_t(6) << 30 is 6 GiB, set as both the soft and the hard address-space limit, so
    // allocations beyond it fail inside the child only.
    const rlimit address{limit, limit};
    setrlimit(RLIMIT_AS, &address);

    const qsizetype colon = request.indexOf(':');
    // Any mode other than "return" is treated as showing the document.
    const bool pressReturn = request.left(colon) == "return";
    const QString path = QString::fromLocal8Bit(request.mid(colon + 1));

    BenchWindowHost host;
    ReportView view(host);
    // The fixed size gives every child the same layout width, and settle() lets the window finish
    // appearing before any timing starts.
    view.resize(1280, 760);
    view.show();
    settle();
    // These stay at -1 until the view emits returnRequested, which is what runUntil watches for
    // below.
    double answeredWall = -1;
    double answeredCpu = -1;
    // Qt calls slots in connection order, so clearDocument runs before the times are taken, and
    // the answer includes the clearing.
    QObject::connect(&view, &ReportView::returnRequested, &view, &ReportView::clearDocument);
    QObject::connect(&view, &ReportView::returnRequested, &view, [&] {
        answeredWall = nowMs();
        answeredCpu = clockMs(CLOCK_THREAD_CPUTIME_ID);
    });

    // Declared outside the clicker's block, so the taker outlives the Clicker and its last posted
    // clicks.
    ClickTaker taker;
    double pressedWall = -1;
    double pressedCpu = -1;
    QElapsedTimer clock;
    {
        const Clicker clicker(taker);
        clock.start();
        view.open(path);
        // The time that open() blocks before returning, reported as "first page after" in the
        // parent's note.
        const qint64 openMs = clock.elapsed();
        if (pressReturn) {
            // A right click 300 ms after the start, posted as the window system would.
            std::thread presser([&] {
                // The press lands 300 ms after the start of open(). If open() itself took longer,
                // the duration is negative and sleep_for returns at once. The CPU reading is taken
                // before posting, so the answer's processor time covers everything after the
                // press.
                std::this_thread::sleep_for(std::chrono::milliseconds(300) -
                                            std::chrono::milliseconds(openMs));
                pressedCpu = clockMs(clicker.interfaceClock());
                pressedWall = nowMs();
                const QPointF at(20, 20);
                QCoreApplication::postEvent(view.viewport(),
                                            new QMouseEvent(QEvent::MouseButtonPress, at, at, at,
                                                            Qt::RightButton, Qt::RightButton,
                                                            Qt::NoModifier));
            });
            // Waits up to 10 s for the answer. Without one, the printed differences stay negative,
            // because answeredWall is still -1.
            runUntil([&] { return answeredWall >= 0; }, 10000);
            presser.join();
            // This count is compared with the one taken 500 ms later; the parent accepts the view
            // as having stopped only if the two are equal.
            const int blocksAfter = view.document()->blockCount();
            // Nothing more is written once the view has returned.
            runUntil([] { return false; }, 500);
            out << "rtf-bounds: answer_wall_ms=" << (answeredWall - pressedWall)
                << " answer_cpu_ms=" << (answeredCpu - pressedCpu)
                << " reading=" << (view.isReading() ? "yes" : "no")
                << " blocks_after=" << blocksAfter
                << " blocks_later=" << view.document()->blockCount()
                << " peak_mb=" << peakMemoryMb() << Qt::endl;
            return true;
        }
        // A 240 s cap. If reading is still going on, whole_ms is printed as -1, which the parent
        // treats as not shown.
        runUntil([&] { return !view.isReading(); }, 240000);
        const qint64 wholeMs = clock.elapsed();
        // What follows the last slice: the layout's own steps, and painting.
        runUntil([] { return false; }, 500);
        // Forces a paint of the viewport while the clicker still runs, so a long paint shows up as
        // a click wait.
        view.viewport()->grab();
        out << "rtf-bounds: wait_wall_ms=" << taker.longestWall
            << " wait_cpu_ms=" << taker.longestCpu << " clicks=" << taker.taken
            << " open_ms=" << openMs << " whole_ms=" << (view.isReading() ? -1 : wholeMs)
            << " blocks=" << view.document()->blockCount() << " peak_mb=" << peakMemoryMb()
            << " notice=" << view.notice() << Qt::endl;
    }
    return true;
}

// Generates each document, writes it to a temporary folder, shows it in a child in "show" mode and
// records one target line. It then runs a "return" child on the first document.
void rtfBoundsBenchmark(Report& report, QTextStream& log)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    struct Document {
        QString name;
        QString what;
        std::function<QByteArray()> make;
    };
    // Each document is built only when its turn comes, in the block below, so its bytes are freed
    // before its child starts.
    const std::vector<Document> documents = {
        {QStringLiteral("rtf_bounds_2000000_paragraphs"), QStringLiteral("2,000,000 paragraphs"),
         [] { return rtfManyParagraphs(2000000); }},
        {QStringLiteral("rtf_bounds_40_pictures_5600px"),
         QStringLiteral("40 pictures of 5600x5600 px"), [] { return rtfLargePictures(40, 5600); }},
        {QStringLiteral("rtf_bounds_colour_table_1e8"),
         QStringLiteral("a colour table of 10^8 entries"),
         [] { return rtfLongColourTable(100000000); }},
        {QStringLiteral("rtf_bounds_3000000_cells_one_row"),
         QStringLiteral("3,000,000 cells without a row end"),
         [] { return rtfCellsWithoutRowEnd(3000000); }},
    };
    // With --cpu-time, pass or fail is decided on wait_cpu_ms; otherwise on wait_wall_ms. The note
    // shows both.
    const bool cpu = usesCpuTime();
    const QString waitKey = cpu ? QStringLiteral("wait_cpu_ms") : QStringLiteral("wait_wall_ms");
    // For example, "<200 ms wait, <1024 MB".
    const QString target =
        QStringLiteral("<%1 ms wait, <%2 MB").arg(kWaitLimitMs).arg(kMemoryLimitMb);
    QString firstPath;
    for (const Document& d : documents) {
        const QString path = dir.filePath(d.name + QStringLiteral(".rtf"));
        qint64 size = 0;
        {
            const QByteArray data = d.make();
            size = data.size();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
                throw std::runtime_error("cannot write a document for the rtf bounds");
        }
        // The first document, 2,000,000 paragraphs, is kept for the right-click run at the end.
        if (firstPath.isEmpty())
            firstPath = path;
        log << "# rtf bounds: " << d.what << ", " << size / 1024 << " KB" << Qt::endl;
        const Measures m = runChild(QStringLiteral("show"), path, log);
        // A child that printed nothing, or that was still reading when its cap ran out (whole_ms
        // "-1"), counts as not shown and reports -1.
        const bool finished = !m.empty() && m.at(QStringLiteral("whole_ms")) != u"-1";
        const double wait = finished ? m.at(waitKey).toDouble() : -1;
        const long peak = finished ? m.at(QStringLiteral("peak_mb")).toLong() : -1;
        const QString note =
            finished ? QStringLiteral("%1, %2 MB; first page after %3 ms, whole after %4 ms; "
                                      "%5 blocks; peak %6 MB; %7 clicks, longest wait %8 ms wall, "
                                      "%9 ms interface thread; line: %10")
                           .arg(d.what)
                           .arg(size / 1048576.0, 0, 'f', 1)
                           .arg(m.at(QStringLiteral("open_ms")), m.at(QStringLiteral("whole_ms")),
                                m.at(QStringLiteral("blocks")))
                           .arg(peak)
                           .arg(m.at(QStringLiteral("clicks")))
                           .arg(m.at(QStringLiteral("wait_wall_ms")).toDouble(), 0, 'f', 0)
                           .arg(m.at(QStringLiteral("wait_cpu_ms")).toDouble(), 0, 'f', 0)
                           .arg(m.count(QStringLiteral("notice")) ? m.at(QStringLiteral("notice"))
                                                                  : QString())
                     : d.what + QStringLiteral(": NOT SHOWN within the time allowed");
        // Passes only when the document was shown whole, the chosen wait is under 200 ms, and a
        // known peak is under 1024 MB.
        report.targetLine(d.name, wait, target,
                          finished && wait < kWaitLimitMs && peak >= 0 && peak < kMemoryLimitMb,
                          note);
    }

    // "Возврат" while the first document is being read.
    const Measures m = runChild(QStringLiteral("return"), firstPath, log);
    const bool answered = !m.empty();
    const double answer =
        answered ? m.at(cpu ? QStringLiteral("answer_cpu_ms") : QStringLiteral("answer_wall_ms"))
                       .toDouble()
                 : -1;
    // Reading counts as stopped only if the view says it is no longer reading and no blocks were
    // added in the 500 ms after the answer.
    const bool stopped =
        answered && m.at(QStringLiteral("reading")) == u"no" &&
        m.at(QStringLiteral("blocks_after")) == m.at(QStringLiteral("blocks_later"));
    report.targetLine(
        QStringLiteral("rtf_bounds_return_while_reading"), answer,
        QStringLiteral("<%1 ms, reading stopped").arg(kWaitLimitMs),
        answered && stopped && answer < kWaitLimitMs,
        answered ? QStringLiteral("right click 300 ms into 2,000,000 paragraphs: answered in %1 ms "
                                  "wall, %2 ms interface thread; reading stopped: %3; peak %4 MB")
                       .arg(m.at(QStringLiteral("answer_wall_ms")).toDouble(), 0, 'f', 0)
                       .arg(m.at(QStringLiteral("answer_cpu_ms")).toDouble(), 0, 'f', 0)
                       .arg(stopped ? QStringLiteral("yes") : QStringLiteral("NO"))
                       .arg(m.at(QStringLiteral("peak_mb")))
                 : QStringLiteral("the child did not answer"));
}

} // namespace ravk::bench
