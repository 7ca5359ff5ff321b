#pragma once

#include "worklist/historyfolder.h"
#include "worklist/workinglist.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ravk
{

// The history of the working list of one classifier: the states the list went through, oldest
// first, with the step the list stands on. Undo goes one step back, redo one step forward; a new
// change after some undos drops the steps ahead.
//
// A step is recorded lazily: before a change, the list as it stands becomes a step when it is not
// already the step the list stands on, and the change's name waits for the next step, which is
// the list the change left (taken at the next change, undo, or exit). A change that changes
// nothing thus records nothing.
//
// The newest steps keep their rows in memory (shared with the list, never copied), so that going
// to them costs no statement. Every step is also kept on disk in the history folder, as its codes,
// marks, sets and statement, compressed: one file per step and an index naming them, each
// replaced whole, so that a run killed at any moment leaves the history as it was before the
// write or after it (HistoryFolder). The files are written by a worker, in order, so a step costs
// the list a capture and no disk time. Bounded by a number of steps and a size on disk; the
// oldest go first.
//
// What the window tells, each once: what opening found (a history read back from its step files,
// steps lost, links left alone: takeOpenNotice), and a streak of failed writes (a full disk:
// takeWriteFailure, with a handler that says when there is one). A failed write is kept and
// tried again at the next step.
class ListHistory
{
  public:
    using Bounds = HistoryBounds;
    // The newest steps whose rows stay in memory.
    static constexpr int kMemorySteps = 5;

    struct Step : HistoryStepInfo {
        std::shared_ptr<const ListState> memory;
    };

    ListHistory();
    ~ListHistory();
    ListHistory(const ListHistory&) = delete;
    ListHistory& operator=(const ListHistory&) = delete;

    // Opens the history kept in `folder` (created when missing). A missing or damaged index is
    // rebuilt from the step files' headers; nothing is removed that the history cannot account
    // for (see HistoryFolder::open). What it found is returned, and kept for the window.
    HistoryOpening open(const QString& folder, Bounds bounds = Bounds());
    // Tries the writes that failed once more, waits for the files and forgets the history.
    void close();
    bool isOpen() const { return !m_files.path().isEmpty(); }
    const QString& folder() const { return m_files.path(); }
    Bounds bounds() const { return m_bounds; }
    // Waits until every file asked for is written.
    void flush() const { m_files.flush(); }

    // --- what to tell
    // What the last open() found.
    const HistoryOpening& opening() const { return m_opening; }
    // The notice of the last open(), once: empty after the first call, and when there was
    // nothing to tell.
    QString takeOpenNotice() { return std::exchange(m_opening.notice, QString()); }
    // A streak of failed writes not told yet, with its reason; see HistoryFolder.
    QString takeWriteFailure() { return m_files.takeWriteFailure(); }
    bool writeFailing() const { return m_files.writeFailing(); }
    // Steps not on disk yet (their writes failed and wait for the next step, or for close()).
    int unwrittenSteps() const { return m_files.unwrittenSteps(); }
    // `handler` runs on `context`'s thread when a streak of failed writes begins.
    void setWriteFailureHandler(QObject* context, std::function<void()> handler)
    {
        m_files.setWriteFailureHandler(context, std::move(handler));
    }

    // --- recording
    // The list before a change named `label`.
    void beforeChange(const ListState& state, const QString& label);
    // The list as it stands becomes a step when it differs from the step it stands on; it is
    // named after the change that made it, else `label`. Returns whether a step was added.
    bool settle(const ListState& state, const QString& label);
    // The change announced last was rolled back: it names no step.
    void dropPending() { m_pending.reset(); }
    bool hasPending() const { return m_pending.has_value(); }

    // --- moving
    bool canUndo() const;
    bool canRedo() const;
    // One step back or forward: `current` is settled first (undo only), then the list shows the
    // step. False (and the list untouched) when there is none or the step cannot be read; a
    // statement the engine refuses throws DatabaseError.
    bool back(WorkingList& list);
    bool forward(WorkingList& list);
    // Shows step `index` and records it as a new step, after settling the list as it stands.
    bool returnTo(int index, WorkingList& list, const QString& label);
    // Shows the step the list stands on again (a refused change is rolled back).
    bool restoreCurrent(WorkingList& list);

    // --- reading
    const std::vector<Step>& steps() const { return m_steps; }
    int position() const { return m_pos; }
    qint64 diskBytes() const;
    // The code sets that describe step `index` (its unmarked and its marked codes); false when
    // its file cannot be read.
    bool codeSetsOf(int index, QString& unmarked, QString& marked) const;

    // The fingerprint of a state: equal for equal codes and marks.
    static QByteArray fingerprintOf(const ListState& state);
    // The folder of a classifier's history in the work folder.
    static QString folderFor(const QString& workFolder, const QString& tableName);

  private:
    struct Pending {
        QString label;
        QDateTime time;
    };

    void push(const ListState& state, const QByteArray& fingerprint, const QString& label,
              const QDateTime& time);
    // Drops the oldest steps beyond the bounds; their numbers go to `dropped`.
    void trim(std::vector<quint64>& dropped);
    void writeIndex();
    bool show(int index, WorkingList& list);
    std::optional<HistoryStepContent> readStep(int index) const;

    HistoryFolder m_files;
    HistoryOpening m_opening;
    Bounds m_bounds;
    std::vector<Step> m_steps;
    int m_pos = -1;
    quint64 m_nextId = 1;
    std::optional<Pending> m_pending;
    // After open the list on screen was not compared with the step the history stands on yet.
    bool m_unsettled = false;
    // Whether this run has compared a list with the history yet: the first unnamed step of a run
    // is the list the run started with.
    bool m_settledThisRun = false;
};

} // namespace ravk
