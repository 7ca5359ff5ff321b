/*
 * Keeps the undo history of the working list. settle() compares the list with the step it stands
 * on, first by shared rows and then by fingerprint. push() records a new step, drops the steps
 * ahead, trims to the bounds and writes the index. Moving between steps goes through show(), which
 * restores a step from memory or rebuilds it with a statement on its stored codes. All disk work
 * is handed to m_files, and m_pos is an index into m_steps, or -1 when there are none.
 */
#include "history.h"

#include "codeset.h"
#include "platform/db/database.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace ravk
{

ListHistory::ListHistory() = default;

ListHistory::~ListHistory()
{
    // Queued step and index writes finish before the object goes.
    flush();
}

QString ListHistory::folderFor(const QString& workFolder, const QString& tableName)
{
    // An empty table name gives the folder "History.list"; a table T gives "History.T".
    return QDir(workFolder)
        .filePath(QStringLiteral("History.") +
                  (tableName.isEmpty() ? QStringLiteral("list") : tableName));
}

QByteArray ListHistory::fingerprintOf(const ListState& state)
{
    // A missing K_O_D column (index -1) falls back to column 0.
    const int column = std::max(0, state.rows.columnIndex(QStringLiteral("K_O_D")));
    return listFingerprint(
        state.rows.recordCount(), [&](int r) { return state.rows.textView(r, column); },
        state.marks);
}

HistoryOpening ListHistory::open(const QString& folder, Bounds bounds)
{
    // Closing first lets the previous folder's failed writes be retried and every queued write
    // finish before the new folder is read.
    close();
    m_bounds = bounds;
    HistoryFolder::Loaded loaded = m_files.open(folder, bounds);
    m_opening = std::move(loaded.opening);
    m_steps.reserve(loaded.steps.size());
    for (HistoryStepInfo& info : loaded.steps) {
        Step step;
        // Fills only the HistoryStepInfo part; memory stays null, so a loaded step is always shown
        // by reading its file.
        static_cast<HistoryStepInfo&>(step) = std::move(info);
        m_steps.push_back(std::move(step));
    }
    m_pos = loaded.position;
    m_nextId = loaded.nextId;
    m_unsettled = !m_steps.empty();
    // The first unnamed step after each open is named as the list the run started with.
    m_settledThisRun = false;
    return m_opening;
}

void ListHistory::close()
{
    m_files.close();
    m_steps.clear();
    m_pos = -1;
    m_nextId = 1;
    m_pending.reset();
    m_unsettled = false;
}

qint64 ListHistory::diskBytes() const
{
    // Waits for the writer so that steps queued just now are counted; a step whose write failed
    // counts 0.
    flush();
    qint64 total = 0;
    for (const Step& s : m_steps)
        total += m_files.fileBytes(s.id);
    return total;
}

void ListHistory::beforeChange(const ListState& state, const QString& label)
{
    if (!isOpen())
        return;
    // The list before the change is recorded first, named by an earlier pending change if one
    // waits. label then waits to name the step this change leaves.
    settle(state, QString());
    m_pending = Pending{label, QDateTime::currentDateTime()};
}

bool ListHistory::settle(const ListState& state, const QString& label)
{
    if (!isOpen())
        return false;
    m_unsettled = false;
    // Only the first settle after open sees firstOfRun; it marks the run settled even when no step
    // is added.
    const bool firstOfRun = !std::exchange(m_settledThisRun, true);
    // The pending name is used up even when no step is added, so a change that changed nothing
    // leaves no name behind.
    std::optional<Pending> pending = std::exchange(m_pending, std::nullopt);
    if (m_pos >= 0) {
        const Step& here = m_steps[static_cast<size_t>(m_pos)];
        // The same rows, shared, with the same marks: nothing to compare further.
        if (here.memory && here.memory->rows.identity() == state.rows.identity() &&
            here.memory->marks == state.marks)
            return false;
    }
    const QByteArray fingerprint = fingerprintOf(state);
    if (m_pos >= 0 && m_steps[static_cast<size_t>(m_pos)].fingerprint == fingerprint)
        return false;
    QString name = pending ? pending->label : label;
    if (name.isEmpty())
        name = QString::fromUtf8(firstOfRun ? "Список при запуске" : "Изменение отметок");
    // The step carries the time the change was announced, not the time it is recorded.
    push(state, fingerprint, name, pending ? pending->time : QDateTime::currentDateTime());
    return true;
}

void ListHistory::push(const ListState& state, const QByteArray& fingerprint, const QString& label,
                       const QDateTime& time)
{
    // The writes that failed before are tried again first.
    m_files.retry();
    // The steps ahead of the one the list stood on are gone. Their files go after the index that
    // no longer names them is written: a run cut short in between leaves files the next open
    // knows to be dropped, never an index that names a file that is gone.
    std::vector<quint64> dropped;
    // With 5 steps and m_pos 2, the steps at indexes 4 and 3 go to dropped, leaving 3 steps.
    while (static_cast<int>(m_steps.size()) > m_pos + 1) {
        dropped.push_back(m_steps.back().id);
        m_steps.pop_back();
    }
    // A number whose file's name something else took (a link put there) is skipped: that is not
    // the history's to replace.
    while (!m_files.nameFree(m_nextId))
        ++m_nextId;
    Step step;
    step.id = m_nextId++;
    step.label = label;
    step.time = time;
    step.codes = state.rows.recordCount();
    step.marked = state.markCount;
    step.fingerprint = fingerprint;
    // One shared ListState is held both by the step and by the queued write, which encodes it on
    // the writer's thread.
    auto kept = std::make_shared<const ListState>(state);
    step.memory = kept;
    m_files.writeStep(step, std::move(kept));
    m_steps.push_back(std::move(step));
    m_pos = static_cast<int>(m_steps.size()) - 1;
    // Only the newest keep their rows.
    const int oldInMemory = static_cast<int>(m_steps.size()) - 1 - kMemorySteps;
    if (oldInMemory >= 0)
        m_steps[static_cast<size_t>(oldInMemory)].memory.reset();
    // trim adds the oldest steps it removes to dropped, so their files are also removed only after
    // writeIndex.
    trim(dropped);
    writeIndex();
    for (const quint64 id : dropped)
        m_files.removeStep(id);
}

void ListHistory::trim(std::vector<quint64>& dropped)
{
    const auto sizeOf = [this](const Step& s) {
        // The larger of the step's own byte count and the size the writer recorded.
        return std::max(s.bytes, m_files.fileBytes(s.id));
    };
    qint64 bytes = 0;
    for (const Step& s : m_steps)
        bytes += sizeOf(s);
    // Never removes the only step or the one the list stands on. A steps bound below 1 counts as
    // 1. With a bound of 3, 5 steps and m_pos 4, two steps go and m_pos ends at 2.
    while (m_steps.size() > 1 &&
           (static_cast<int>(m_steps.size()) > std::max(1, m_bounds.steps) ||
            bytes > m_bounds.bytes) &&
           m_pos > 0) {
        bytes -= sizeOf(m_steps.front());
        dropped.push_back(m_steps.front().id);
        m_steps.erase(m_steps.begin());
        --m_pos;
    }
}

void ListHistory::writeIndex()
{
    std::vector<HistoryStepInfo> infos(m_steps.begin(), m_steps.end());
    m_files.writeIndex(infos, m_nextId, m_pos);
}

bool ListHistory::canUndo() const
{
    if (!isOpen())
        return false;
    // After open, or while a change waits, undo is offered even at step 0: back() settles first,
    // which can add the list on screen as a new step to go back from.
    return m_pos > 0 || ((m_pending || m_unsettled) && m_pos >= 0);
}

bool ListHistory::canRedo() const
{
    return isOpen() && !m_pending && m_pos + 1 < static_cast<int>(m_steps.size());
}

std::optional<HistoryStepContent> ListHistory::readStep(int index) const
{
    // index must be within m_steps; it is not checked here.
    return m_files.readStep(m_steps[static_cast<size_t>(index)].id);
}

bool ListHistory::show(int index, WorkingList& list)
{
    const Step& step = m_steps[static_cast<size_t>(index)];
    // A step holding its rows in memory is restored without any statement.
    if (step.memory) {
        list.restoreState(*step.memory);
        return true;
    }
    std::optional<HistoryStepContent> d = readStep(index);
    if (!d)
        return false;
    // The rows come back through one statement on the codes; the marks follow the codes.
    CodeSetBuilder all;
    for (const QString& c : d->codes)
        all.append(c);
    // A step with no codes opens an empty result through WHERE 0 instead of an empty IN list.
    if (all.isEmpty()) {
        list.open(
            {QStringLiteral("SELECT * FROM ") + list.tableName() + QStringLiteral(" WHERE 0")});
    } else {
        list.open({QStringLiteral("SELECT * FROM ") + list.tableName() + QStringLiteral(" WHERE"),
                   QStringLiteral(" K_O_D IN ") + all.take(), QStringLiteral(" ORDER BY K_O_D")});
    }
    ListState state;
    state.rows = list.records();
    const int column = std::max(0, state.rows.columnIndex(QStringLiteral("K_O_D")));
    const int n = state.rows.recordCount();
    state.marks.assign(static_cast<size_t>(n), 0);
    // Marks go by position only when the rows come back as the same codes in the same order.
    // Otherwise they go by code, so a code missing from the table simply loses its mark.
    bool sameOrder = n == d->codes.size();
    for (int r = 0; sameOrder && r < n; ++r)
        sameOrder = state.rows.textView(r, column) == d->codes[r];
    if (sameOrder) {
        for (int r = 0; r < n; ++r)
            state.marks[size_t(r)] = stepMarkAt(d->marks, r) ? 1 : 0;
    } else {
        QSet<QString> markedCodes;
        for (qsizetype i = 0; i < d->codes.size(); ++i) {
            if (stepMarkAt(d->marks, i))
                markedCodes.insert(d->codes[i]);
        }
        for (int r = 0; r < n; ++r)
            state.marks[size_t(r)] =
                markedCodes.contains(state.rows.textView(r, column).toString()) ? 1 : 0;
    }
    state.markCount = static_cast<int>(std::count(state.marks.begin(), state.marks.end(), 1));
    QString unmarked;
    QString marked;
    // Sets flagged as derived are rebuilt from the restored rows and marks; the others are taken
    // as the file stored them.
    if (d->unmarkedDerived || d->markedDerived)
        derivedCodeSets(state, unmarked, marked);
    state.unmarkedSet = d->unmarkedDerived ? unmarked : d->unmarked;
    state.markedSet = d->markedDerived ? marked : d->marked;
    state.statement = statementWithSets(d->statement, state.unmarkedSet, state.markedSet);
    list.restoreState(state);
    return true;
}

bool ListHistory::back(WorkingList& list)
{
    if (!isOpen())
        return false;
    // Settling may push the list on screen as a new step and move m_pos forward. Undo then lands
    // on the step that was current before.
    settle(list.state(), QString());
    if (m_pos <= 0)
        return false;
    if (!show(m_pos - 1, list))
        return false;
    // m_pos and the index change only after show succeeded, so a failed read leaves the history
    // where it was.
    --m_pos;
    writeIndex();
    return true;
}

bool ListHistory::forward(WorkingList& list)
{
    if (!canRedo())
        return false;
    if (!show(m_pos + 1, list))
        return false;
    ++m_pos;
    writeIndex();
    return true;
}

bool ListHistory::returnTo(int index, WorkingList& list, const QString& label)
{
    if (!isOpen() || index < 0 || index >= static_cast<int>(m_steps.size()))
        return false;
    settle(list.state(), QString());
    if (index == m_pos)
        return true;
    if (!show(index, list))
        return false;
    // The state is taken from the list after show, so the fingerprint matches what the list
    // actually holds.
    const ListState state = list.state();
    // A new step, the newest: the steps after the one left stay as they are.
    m_pos = static_cast<int>(m_steps.size()) - 1;
    push(state, fingerprintOf(state), label, QDateTime::currentDateTime());
    return true;
}

bool ListHistory::restoreCurrent(WorkingList& list)
{
    // The pending name goes even when nothing can be shown, since the change it named is being
    // rolled back.
    m_pending.reset();
    if (!isOpen() || m_pos < 0)
        return false;
    return show(m_pos, list);
}

bool ListHistory::codeSetsOf(int index, QString& unmarked, QString& marked) const
{
    if (index < 0 || index >= static_cast<int>(m_steps.size()))
        return false;
    const Step& step = m_steps[static_cast<size_t>(index)];
    if (step.memory) {
        // A step in memory has its sets derived from its rows. A step on disk is split by its
        // stored marks, in its stored code order.
        derivedCodeSets(*step.memory, unmarked, marked);
        return true;
    }
    std::optional<HistoryStepContent> d = readStep(index);
    if (!d)
        return false;
    CodeSetBuilder u;
    CodeSetBuilder m;
    for (qsizetype i = 0; i < d->codes.size(); ++i)
        (stepMarkAt(d->marks, i) ? m : u).append(d->codes[i]);
    unmarked = u.take();
    marked = m.take();
    return true;
}

} // namespace ravk
