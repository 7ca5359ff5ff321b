#include "listcommands.h"

#include "codeset.h"
#include "listhost.h"
#include "platform/errorlog.h"
#include "platform/prompter.h"
#include "platform/snapshot.h"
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
            m_s.list.MarkedSet.clear();
            m_s.list.UnmarkedSet.clear();
            m_s.list.ShowTopLevel();
        } else {
            MUndoClick();
        }
        return false;
    }
}

void ListCommands::SaveUndoSnapshot()
{
    m_s.list.saveSnapshot(m_s.undoSnapshotPath(), SnapshotSync::Fast);
    m_s.list.UndoMarkedSet = m_s.list.MarkedSet;
    if (m_s.UndoEnabled)
        m_host.setUndoCommandEnabled(true);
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
    list.UnmarkedSet = list.UndoUnmarkedSet;
    list.MarkedSet = list.UndoMarkedSet;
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
        m_host.ShowCurrentCode();
        m_host.RefreshNamesPanel();
    }
    m_host.setUndoCommandEnabled(false);
    m_host.focusListGrid();
}

void ListCommands::ToggleMark(bool moveOn)
{
    WorkingList& list = m_s.list;
    const int row = list.currentRow();
    if (row < 0)
        return;
    const bool marked = !list.isMarked(row);
    list.setMarked(row, marked);
    const QString code = list.codeAt(row);
    if (marked) {
        AddCodeToSet(list.MarkedSet, code);
        list.setMarkCount(list.markCount() + 1);
    } else {
        RemoveCodeFromSet(list.MarkedSet, code);
        list.setMarkCount(list.markCount() - 1);
    }
    if (moveOn) {
        list.setCurrentRow(row + 1);
        m_host.FollowCurrentRow();
        m_host.ShowCurrentCode();
    }
}

void ListCommands::InvertAllRows()
{
    m_s.list.invertMarks();
}

void ListCommands::TBSelectClick()
{
    WorkingList& list = m_s.list;
    list.markAll();
    CodeSetBuilder all;
    for (int r = 0; r < list.count(); ++r)
        all.append(list.codeAt(r));
    list.MarkedSet = all.take();
    RangeAnchor = -1;
    list.setMarkCount(list.count());
}

void ListCommands::TBUnselectClick()
{
    WorkingList& list = m_s.list;
    list.clearMarks();
    list.MarkedSet.clear();
    RangeAnchor = -1;
    list.setMarkCount(0);
}

void ListCommands::TBReverseClick()
{
    WorkingList& list = m_s.list;
    InvertAllRows();
    list.CaptureMarkedSet();
    RangeAnchor = -1;
    list.setMarkCount(list.count() - list.markCount());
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
    // toggled once; the set is edited through an index so that a long range stays linear.
    CodeSetEditor marked(list.MarkedSet);
    int count = list.markCount();
    auto toggle = [&](int oneBased) {
        const int i = oneBased - 1;
        if (i < 0 || i >= list.count())
            return;
        const bool on = !list.isMarked(i);
        list.setMarked(i, on);
        const QString code = list.codeAt(i);
        if (on) {
            marked.add(code);
            ++count;
        } else {
            marked.remove(code);
            --count;
        }
    };
    toggle(r);
    if (a < r) {
        for (int i = a + 1; i <= r - 1; ++i)
            toggle(i);
    } else {
        for (int i = r + 1; i <= a - 1; ++i)
            toggle(i);
    }
    list.MarkedSet = marked.text();
    list.setMarkCount(count);
    RangeAnchor = -1;
    list.setCurrentRow(std::min(std::max(a, r), list.count()) - 1);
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
    if (RemoveCodeFromSet(list.MarkedSet, code))
        list.setMarkCount(list.markCount() - 1);
    else
        RemoveCodeFromSet(list.UnmarkedSet, code);
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    list.RestoreMarks();
    if (wasLast)
        list.setCurrentRow(list.count() - 1);
    else
        list.setCurrentRow(position);
    m_host.ShowCurrentCode();
    m_host.RemoveNamesOfCode(code);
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
    list.MarkedSet.clear();
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    m_host.ShowCurrentCode();
    m_host.RefreshNamesPanel();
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
        list.UnmarkedSet.clear();
        WaitGuard wait(m_host.statusSink());
        RebuildList();
        m_host.ShowCurrentCode();
        m_host.RefreshNamesPanel();
        list.RestoreMarks();
        return;
    }
    m_host.prompter().message(allCodesMessage());
}

} // namespace ravk
