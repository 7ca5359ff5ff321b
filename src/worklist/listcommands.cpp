#include "listcommands.h"

#include "cardview.h"
#include "codeset.h"
#include "listhost.h"
#include "platform/config/errorlog.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/db/snapshot.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "session.h"

#include <QFile>

namespace ravk
{

namespace
{

QString allCodesMessage()
{
    return u("Все коды из списка удалить нельзя");
}

QString nothingToDeleteMessage()
{
    return u("Нет кодов для удаления");
}

} // namespace

QString undoCopyFailedMessage()
{
    return u("Список не изменен: не удалось записать копию списка для отмены.");
}

ListCommands::ListCommands(Session& session, ListHost& host) : m_s(session), m_host(host)
{
    QObject::connect(&m_s.list, &WorkingList::listReopened, [this] { RangeAnchor = -1; });
}

QString ListCommands::refusedListMessage()
{
    return u("Операции с таким большим списком невозможны...");
}

QString ListCommands::refusedMarksMessage()
{
    return u("Операции с таким большим числом отмеченных кодов невозможны...");
}

bool ListCommands::RebuildList()
{
    try {
        m_s.list.RebuildList();
        return true;
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        m_host.prompter().error(refusedListMessage());
        if (m_inRollback) {
            // The rollback's own rebuild was refused: show the top level instead, never retry.
            // The sets then describe that list, so the marks restored afterwards stay empty.
            m_s.list.setCodeSets(QString(), QString());
            m_s.list.ShowTopLevel();
        } else {
            MUndoClick();
        }
        return false;
    }
}

void ListCommands::SaveUndoSnapshot()
{
    m_s.list.SaveUndoSnapshot(m_s.undoSnapshotPath());
}

void ListCommands::SaveUndoSnapshotIfEnabled()
{
    if (m_s.UndoEnabled)
        SaveUndoSnapshot();
}

void ListCommands::MUndoClick()
{
    if (m_inRollback)
        return;
    m_inRollback = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inRollback};

    WorkingList& list = m_s.list;
    list.restoreUndoCopies();
    {
        WaitGuard wait(m_host.statusSink(), u("Откат списка. Ждите..."));
        const QString path = m_s.undoSnapshotPath();
        bool restored = false;
        if (QFile::exists(path)) {
            try {
                list.loadSnapshot(path);
                restored = true;
            } catch (const SnapshotError& e) {
                appendErrorLog(e.message());
            }
            QFile::remove(path);
        }
        if (!restored)
            RebuildList();
        list.RestoreMarks();
        m_host.cardView().ShowCurrentCode();
        m_host.cardView().RefreshNamesPanel();
    }
    list.setUndoAvailable(false);
    m_host.focusListGrid();
}

void ListCommands::ToggleMark(bool moveOn)
{
    WorkingList& list = m_s.list;
    const int row = list.currentRow();
    if (row < 0)
        return;
    list.toggleMark(row);
    if (moveOn) {
        list.setCurrentRow(row + 1);
        m_host.cardView().FollowCurrentRow();
        m_host.cardView().ShowCurrentCode();
    }
}

void ListCommands::TBSelectClick()
{
    m_s.list.markAllRows();
    RangeAnchor = -1;
}

void ListCommands::TBUnselectClick()
{
    m_s.list.unmarkAllRows();
    RangeAnchor = -1;
}

void ListCommands::TBReverseClick()
{
    m_s.list.invertAllMarks();
    RangeAnchor = -1;
}

void ListCommands::RangeMark(int row)
{
    WorkingList& list = m_s.list;
    if (row < 0 || row >= list.count())
        return;
    // Rows are counted from 1 in the anchor, as the user sees them.
    const int r = row + 1;
    list.setCurrentRow(row);
    if (r == RangeAnchor) {
        RangeAnchor = -1;
        ToggleMark(false);
        return;
    }
    if (RangeAnchor == -1) {
        ToggleMark(false);
        RangeAnchor = r;
        return;
    }
    const int a = RangeAnchor;
    WaitGuard wait(m_host.statusSink());
    // Every row strictly between the anchor and the clicked row, and the clicked row itself, is
    // toggled once.
    list.toggleRange(a - 1, row);
    RangeAnchor = -1;
    list.setCurrentRow(std::min(std::max(a, r), list.count()) - 1);
}

ListChange ListCommands::combineWith(ListOperation operation, const QString& listUnmarked,
                                     const QString& listMarked)
{
    WaitGuard wait(m_host.statusSink());
    // The list is changed only when it can be brought back.
    try {
        SaveUndoSnapshot();
    } catch (const Error& e) {
        appendErrorLog(e.message());
        return ListChange::UndoCopyFailed;
    }
    WorkingList& list = m_s.list;
    QString unmarked = list.unmarkedSet();
    QString marked = list.markedSet();
    // On an empty result both texts stay as they were, and the list is rebuilt as it was.
    const bool notEmpty = combineCodeSets(operation, listUnmarked, listMarked, unmarked, marked);
    list.setCodeSets(unmarked, marked);
    rebuildAndShow();
    return notEmpty ? ListChange::Combined : ListChange::EmptyResult;
}

void ListCommands::rebuildAndShow()
{
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    m_s.list.RestoreMarks();
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
}

void ListCommands::DeleteCurrentCode()
{
    if (!m_host.listGridHasFocus())
        return;
    WorkingList& list = m_s.list;
    if (list.count() < 2) {
        m_host.prompter().message(allCodesMessage());
        return;
    }
    const bool wasLast = list.isLastRow();
    const int position = list.currentRow();
    const QString code = list.currentCode();
    list.CaptureCodeSets();
    SaveUndoSnapshot();
    list.removeCodeFromSets(code);
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    list.RestoreMarks();
    if (wasLast)
        list.setCurrentRow(list.count() - 1);
    else
        list.setCurrentRow(position);
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RemoveNamesOfCode(code);
}

void ListCommands::DeleteMarkedCodes()
{
    WorkingList& list = m_s.list;
    if (list.markCount() == 0) {
        m_host.prompter().message(nothingToDeleteMessage());
        return;
    }
    if (list.markCount() == list.count()) {
        m_host.prompter().message(allCodesMessage());
        return;
    }
    list.CaptureCodeSets();
    SaveUndoSnapshot();
    list.setCodeSets(list.unmarkedSet(), QString());
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
    list.RestoreMarks();
}

void ListCommands::DeleteUnmarkedCodes()
{
    WorkingList& list = m_s.list;
    if (list.markCount() == list.count()) {
        m_host.prompter().message(nothingToDeleteMessage());
        return;
    }
    if (list.count() > 1 && list.markCount() != 0) {
        list.CaptureCodeSets();
        SaveUndoSnapshot();
        list.setCodeSets(QString(), list.markedSet());
        WaitGuard wait(m_host.statusSink());
        RebuildList();
        m_host.cardView().ShowCurrentCode();
        m_host.cardView().RefreshNamesPanel();
        list.RestoreMarks();
        return;
    }
    m_host.prompter().message(allCodesMessage());
}

} // namespace ravk
