#pragma once

#include "worklist/historyformat.h"
#include "worklist/workinglist.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QThreadPool;

namespace ravk
{

// How long a history grows: the oldest steps go first beyond either bound.
struct HistoryBounds {
    int steps = 100;
    qint64 bytes = 50LL * 1024 * 1024;
};

// What opening a history folder found, for the window to tell once.
struct HistoryOpening {
    // The steps the history holds.
    int steps = 0;
    // The index was damaged, missing or not a file of the history's own: the steps were read back
    // from their files' headers, in the order of their numbers, the newest one current.
    bool rebuilt = false;
    // Steps that could not be kept: named by the index but gone, or their files damaged (a damaged
    // file is set aside as "N.step-damaged", never deleted).
    int lost = 0;
    // Names in the folder that have the shape of the history's files but are links or not regular
    // files: never written through, never deleted.
    QStringList leftAlone;
    // What to tell the user, in Russian; empty when there is nothing to tell.
    QString notice;
};

// The history's files: one file per step and an index naming them, in a folder of their own
// (History.<TABLE> in the work folder). Every file is replaced whole (SafeFile), never written
// through a link (LinkPolicy::Refuse), by a worker thread in the order asked.
//
// The files' forms are in historyformat.h.
//
// A write that fails (a full disk) is kept with its bytes and tried again at the next step; the
// first failure of a streak is given once to the window (takeWriteFailure), and the error log
// says when it began and when writes worked again.
class HistoryFolder
{
  public:
    // What open() read: the steps, oldest first, with the position and the next free number.
    struct Loaded {
        std::vector<HistoryStepInfo> steps;
        int position = -1;
        quint64 nextId = 1;
        HistoryOpening opening;
    };

    HistoryFolder();
    // Waits for the writes.
    ~HistoryFolder();
    HistoryFolder(const HistoryFolder&) = delete;
    HistoryFolder& operator=(const HistoryFolder&) = delete;

    // Opens the history kept in `folder` (made when missing). Reads the index; when it is
    // damaged, missing or not a regular file, reads the steps back from their files' headers.
    // Removes only what it can account for: files of a write cut short, steps the history had
    // dropped (their removal cut short), steps older than `bounds` after a rebuild.
    Loaded open(const QString& folder, const HistoryBounds& bounds);
    // Tries the writes that failed once more, waits for them and forgets the folder.
    void close();
    const QString& path() const { return m_path; }

    // --- writing, in the order asked
    void writeStep(const HistoryStepInfo& info, std::shared_ptr<const ListState> state);
    void removeStep(quint64 id);
    void writeIndex(const std::vector<HistoryStepInfo>& steps, quint64 nextId, int position);
    // The writes that failed, once more (before a new step).
    void retry();
    // Waits until every write asked for is done.
    void flush() const;
    // Whether a new step may take number `id`: nothing at its file's name (a link or a file
    // put there by someone else is left alone, and the number skipped).
    bool nameFree(quint64 id) const;

    // --- reading
    // The step's list: from its file, or from the bytes of a write that failed. None when it
    // cannot be read or its file is not the step's.
    std::optional<HistoryStepContent> readStep(quint64 id) const;
    // The size of the step's file once written; 0 before.
    qint64 fileBytes(quint64 id) const;

    // --- failures to write
    // The message for a streak of failed writes the window has not been given yet, with the
    // reason ("История списка не записывается: на диске нет места. ..."); empty when there is
    // none. Each streak is given once; it ends when every kept write has been written.
    QString takeWriteFailure();
    // Whether writes are failing now (for a mark in the status bar).
    bool writeFailing() const;
    // Steps whose files are not written yet (a failed write waiting for the next try).
    int unwrittenSteps() const;
    // `handler` runs on the thread of `context` when a new streak of failures begins; it then
    // takes the message with takeWriteFailure. `context` must outlive the folder, or the handler
    // be set to none before it goes.
    void setWriteFailureHandler(QObject* context, std::function<void()> handler);

    QString stepPath(quint64 id) const;
    QString indexPath() const;

  private:
    struct Disk;
    void enqueue(std::function<void()> job) const;

    QString m_path;
    // The index's place holds a link or something else that is not the history's: it is left
    // alone and not written; the steps' headers stand in for it.
    bool m_indexBlocked = false;
    std::shared_ptr<Disk> m_disk;
    // Declared last: destroyed first, after its jobs ran.
    std::unique_ptr<QThreadPool> m_writer;
};

} // namespace ravk
