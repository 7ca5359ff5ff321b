// The history of the working list on the 100,000-code list of the generated classifier.
#include "app/mainwindow.h"
#include "scenarios.h"
#include "worklist/history.h"
#include "worklist/historywindow.h"
#include "worklist/listcommands.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("history benchmark: ") + what);
}

} // namespace

void Scenarios::history(const QString& tempPath)
{
    Session& s = m_form->session();
    WorkingList& list = s.list;
    ListCommands& commands = m_form->commands();
    const int n = static_cast<int>(m_c.listCodes.size());
    s.setUndoEnabled(true);

    // The floor: the engine reading the list's rows by its two sets, as a rebuild does.
    resetLargeList();
    const QStringList rebuild = list.rebuildStatement();
    const Timing rebuildTime =
        measureWithFloor([this] { resetLargeList(); }, [&] { commands.RebuildList(); }, rebuild);
    const double floor = rebuildTime.floor;
    m_log << "# history: rebuild " << rebuildTime.ms << " ms, floor " << floor << " ms" << Qt::endl;

    const QString folder = QDir(tempPath).filePath(QStringLiteral("history-bench"));
    QDir(folder).removeRecursively();
    s.history.open(folder, HistoryBounds{100, 50LL * 1024 * 1024});
    resetLargeList();

    // A hundred steps of the large list, each with one mark more: every step differs from the
    // one before, and each is recorded as a change would record it.
    std::vector<double> record;
    std::vector<double> written;
    for (int i = 0; i < 100; ++i) {
        list.toggleMark(i * 2 + 1);
        record.push_back(timeMs([&] { commands.SaveUndoSnapshot(QStringLiteral("bench")); }));
        written.push_back(timeMs([&] { s.history.flush(); }));
    }
    commands.RecordListStep(QStringLiteral("bench"));
    s.history.flush();
    const int steps = static_cast<int>(s.history.steps().size());
    check(steps >= 90, "the steps were not recorded");
    const QString rowsNote = QStringLiteral("rows=%1, steps=%2").arg(n).arg(steps);
    m_report.limitLine(QStringLiteral("history_record_step"), median(record), -1, 50,
                       rowsNote + QStringLiteral(", the list's own time"));
    m_report.infoLine(QStringLiteral("history_write_step"), median(written),
                      QStringLiteral("the writer's time, after the list goes on"));
    const qint64 perStep = s.history.diskBytes() / std::max(1, steps);
    m_report.targetLine(QStringLiteral("history_disk_per_step"), 0,
                        QStringLiteral("<= 2097152 bytes"), perStep <= 2 * 1024 * 1024,
                        QStringLiteral("bytes=%1, rows=%2").arg(perStep).arg(n));

    // The newest steps: back and forward from memory.
    const double backRecent = measure([&] { commands.redo(); }, [&] { commands.undo(); });
    check(list.count() == n, "undo did not bring the list back");
    m_report.ratioLine(QStringLiteral("history_back_recent"), backRecent, floor, 0.7, rowsNote);
    const double forwardRecent = measure([&] { commands.undo(); }, [&] { commands.redo(); });
    m_report.ratioLine(QStringLiteral("history_forward_recent"), forwardRecent, floor, 0.7,
                       rowsNote);

    // Older steps: back past the newest five, then forward over the same steps, from disk.
    while (s.history.position() > steps - 1 - ListHistory::kMemorySteps - 1)
        commands.undo();
    std::vector<double> back;
    for (int i = 0; i < m_runs; ++i)
        back.push_back(timeMs([&] { commands.undo(); }));
    check(list.count() == n, "undo from disk did not bring the list back");
    m_report.ratioLine(QStringLiteral("history_back_older"), median(back), floor, 1.5, rowsNote);
    std::vector<double> forward;
    for (int i = 0; i < m_runs; ++i)
        forward.push_back(timeMs([&] { commands.redo(); }));
    m_report.ratioLine(QStringLiteral("history_forward_older"), median(forward), floor, 1.5,
                       rowsNote);

    // The window with every step.
    const double window = measure(nullptr, [&] {
        HistoryWindow w(*m_form, m_form.get());
        w.show();
        QApplication::processEvents();
        check(w.table()->model()->rowCount() == steps, "the window lacks steps");
    });
    m_report.limitLine(QStringLiteral("history_window_open"), window, -1, 50, rowsNote);
    reportPrompts(QStringLiteral("history"));
    s.history.close();
    QDir(folder).removeRecursively();
    resetLargeList();
}

} // namespace ravk::bench
