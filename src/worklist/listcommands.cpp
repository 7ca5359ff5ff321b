/*
 * Carries out the commands that change the working list or its marks, on the session's list,
 * reporting through the host's prompter, status sink and card view. Most changes follow one order:
 * capture the sets, save an undo snapshot naming the change, edit the unmarked and marked set
 * texts, rebuild, restore the marks, then refresh the card. A refused rebuild rolls the list back
 * through RollBackChange. The m_inRollback flag keeps rollback and undo from re-entering each
 * other. History moves go through stepThroughHistory, which always drops the kept before-state and
 * refreshes undo and redo.
 */
#include "listcommands.h"

#include "cardview.h"
#include "codeset.h"
#include "listhost.h"
#include "platform/config/errorlog.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "session.h"

#include <QDateTime>
#include <QFile>
#include <QScopedValueRollback>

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

// "12 кодов", "1 код", "3 кода".
QString codesCount(int n)
{
    // Plural by the last two digits: 21 gives "код", 3 gives "кода", while 12 and 113 give "кодов"
    // because endings 11 to 14 skip the singular and few forms.
    const int tens = n % 100;
    const int units = n % 10;
    const char* word = "кодов";
    if (tens < 11 || tens > 14) {
        if (units == 1)
            word = "код";
        else if (units >= 2 && units <= 4)
            word = "кода";
    }
    return QString::number(n) + QLatin1Char(' ') + u(word);
}

} // namespace

ListCommands::ListCommands(Session& session, ListHost& host) : m_session(session), m_host(host)
{
    // A reopened list renumbers its rows, so an anchor from the old list would point at the wrong
    // row.
    QObject::connect(&m_session.list, &WorkingList::listReopened, [this] { RangeAnchor = -1; });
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
        m_session.list.RebuildList();
        return true;
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        m_host.prompter().error(refusedListMessage());
        // Set for the whole of RollBackChange and undo, so a rebuild refused inside them never
        // starts a second rollback.
        if (m_inRollback) {
            // The rollback's own rebuild was refused: show the top level instead, never retry.
            // The sets then describe that list, so the marks restored afterwards stay empty.
            m_session.list.setCodeSets(QString(), QString());
            m_session.list.ShowTopLevel();
        } else {
            RollBackChange();
        }
        return false;
    }
}

void ListCommands::SaveUndoSnapshot(const QString& label)
{
    m_session.list.SaveUndoSnapshot(label);
}

void ListCommands::SaveUndoSnapshotIfEnabled(const QString& label)
{
    if (m_session.UndoEnabled)
        SaveUndoSnapshot(label);
}

void ListCommands::afterStep()
{
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
}

void ListCommands::RefreshUndoRedo()
{
    m_session.list.setUndoAvailable(m_session.UndoEnabled && m_session.history.canUndo());
    m_session.list.setRedoAvailable(m_session.UndoEnabled && m_session.history.canRedo());
}

void ListCommands::RollBackChange()
{
    if (m_inRollback)
        return;
    // Cleared again on return, even when an exception leaves the method.
    const QScopedValueRollback<bool> busy(m_inRollback, true);

    WorkingList& list = m_session.list;
    WaitGuard wait(m_host.statusSink(), u("Откат списка. Ждите..."));
    // A kept before-state is put back whole; without one, the undo copies of the sets are restored
    // and the list is rebuilt from them.
    if (const ListState* before = list.stateBefore()) {
        list.restoreState(*before);
    } else {
        list.restoreUndoCopies();
        RebuildList();
        list.RestoreMarks();
    }
    // The list is the one the history stands on: the refused change names no step.
    list.dropStateBefore();
    afterStep();
    RefreshUndoRedo();
    m_host.focusListGrid();
}

void ListCommands::stepThroughHistory(const QString& waitText, const std::function<bool()>& move,
                                      const std::function<void()>& otherwise)
{
    WorkingList& list = m_session.list;
    {
        WaitGuard wait(m_host.statusSink(), waitText);
        bool moved = false;
        try {
            moved = move();
        } catch (const DatabaseError& e) {
            appendErrorLog(e.message());
            m_host.prompter().error(refusedListMessage());
            // A refused step puts back the list the history stands on and counts as moved, so
            // `otherwise` does not run on top of it.
            m_session.history.restoreCurrent(list);
            moved = true;
        }
        if (!moved && otherwise)
            otherwise();
        // Dropped after every history move, whichever branch ran.
        list.dropStateBefore();
        afterStep();
    }
    RefreshUndoRedo();
    m_host.focusListGrid();
}

void ListCommands::undo()
{
    if (m_inRollback)
        return;
    // With the flag set, the RebuildList fallback below shows the top level on refusal instead of
    // starting RollBackChange.
    const QScopedValueRollback<bool> busy(m_inRollback, true);

    WorkingList& list = m_session.list;
    stepThroughHistory(
        u("Откат списка. Ждите..."),
        [&] {
            // False when undo is off, the history is closed, or back() finds no older step; the
            // in-memory fallback then runs.
            return m_session.UndoEnabled && m_session.history.isOpen() &&
                   m_session.history.back(list);
        },
        [&] {
            // No history to go by: the list before the last change, as kept in memory.
            list.restoreUndoCopies();
            if (const ListState* before = list.stateBefore()) {
                ListState state = *before;
                // The kept state is used with the sets restoreUndoCopies has just put back, not
                // the sets it was saved with.
                state.unmarkedSet = list.unmarkedSet();
                state.markedSet = list.markedSet();
                list.restoreState(state);
            } else {
                RebuildList();
                list.RestoreMarks();
            }
        });
}

void ListCommands::redo()
{
    // Nothing to redo, or undo switched off: no wait text and no refresh.
    if (!m_session.UndoEnabled || !m_session.history.canRedo())
        return;
    stepThroughHistory(u("Возврат списка. Ждите..."),
                       [this] { return m_session.history.forward(m_session.list); });
}

void ListCommands::ReturnToStep(int index)
{
    if (!m_session.history.isOpen())
        return;
    const auto& steps = m_session.history.steps();
    if (index < 0 || index >= static_cast<int>(steps.size()))
        return;
    // Named by the step's time, as the history window lists it (with its date when that is not
    // today), so that the name of a return to a return does not grow.
    const QDateTime time = steps[static_cast<size_t>(index)].time;
    const QString label = u("Возврат к шагу %1")
                              .arg(time.toString(time.date() == QDate::currentDate()
                                                     ? QStringLiteral("HH:mm:ss")
                                                     : QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    stepThroughHistory(
        u("Возврат списка. Ждите..."),
        [&] { return m_session.history.returnTo(index, m_session.list, label); },
        [this] { m_host.prompter().error(u("Этот шаг истории прочитать не удалось")); });
}

void ListCommands::RecordListStep(const QString& label)
{
    // Only while undo is on and the history is open is the list's state settled as a step.
    if (!m_session.UndoEnabled || !m_session.history.isOpen())
        return;
    m_session.history.settle(m_session.list.state(), label);
    RefreshUndoRedo();
}

void ListCommands::ToggleMark(bool moveOn)
{
    WorkingList& list = m_session.list;
    const int row = list.currentRow();
    if (row < 0)
        return;
    list.toggleMark(row);
    if (moveOn) {
        // Moving on to row + 1 lets repeated toggles walk down the list, with the card and names
        // panel following the new row.
        list.setCurrentRow(row + 1);
        m_host.cardView().FollowCurrentRow();
        m_host.cardView().ShowCurrentCode();
    }
}

void ListCommands::markAll()
{
    m_session.list.markAllRows();
    RangeAnchor = -1;
}

void ListCommands::unmarkAll()
{
    m_session.list.unmarkAllRows();
    RangeAnchor = -1;
}

void ListCommands::invertMarks()
{
    m_session.list.invertAllMarks();
    RangeAnchor = -1;
}

void ListCommands::RangeMark(int row)
{
    WorkingList& list = m_session.list;
    if (row < 0 || row >= list.count())
        return;
    // Rows are counted from 1 in the anchor, as the user sees them.
    const int r = row + 1;
    list.setCurrentRow(row);
    // A second click on the anchor row toggles it back and clears the anchor.
    if (r == RangeAnchor) {
        RangeAnchor = -1;
        ToggleMark(false);
        return;
    }
    // With no anchor, the row is toggled and becomes the anchor for the next click.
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
    // Ends on the further of the two rows, capped at the last one: anchor 3 (index 2) and clicked
    // index 6 give r = 7, min(7, count) - 1 = 6.
    list.setCurrentRow(std::min(std::max(a, r), list.count()) - 1);
}

ListChange ListCommands::combineWith(ListOperation operation, const QString& listUnmarked,
                                     const QString& listMarked, const QString& label)
{
    WaitGuard wait(m_host.statusSink());
    // The list as it stands is kept first, so that the change can be taken back.
    SaveUndoSnapshot(label);
    WorkingList& list = m_session.list;
    QString unmarked = list.unmarkedSet();
    QString marked = list.markedSet();
    // On an empty result both texts stay as they were, and the list is rebuilt as it was.
    const bool notEmpty = combineCodeSets(operation, listUnmarked, listMarked, unmarked, marked);
    list.setCodeSets(unmarked, marked);
    // A refused rebuild here rolls back to the snapshot just saved, and the result still counts as
    // Combined.
    rebuildAndShow();
    return notEmpty ? ListChange::Combined : ListChange::EmptyResult;
}

void ListCommands::rebuildAndShow()
{
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    m_session.list.RestoreMarks();
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
}

void ListCommands::DeleteCurrentCode()
{
    if (!m_host.listGridHasFocus())
        return;
    WorkingList& list = m_session.list;
    // At least one code must remain, so a list of one code, or none, is refused.
    if (list.count() < 2) {
        m_host.prompter().message(allCodesMessage());
        return;
    }
    // Read before the rebuild: when the deleted code sat on the last row, the old index would fall
    // past the end, so the new last row is chosen.
    const bool wasLast = list.isLastRow();
    const int position = list.currentRow();
    const QString code = list.currentCode();
    // The sets are brought up to date from the list before the snapshot and before the code is
    // taken out of them.
    list.CaptureCodeSets();
    SaveUndoSnapshot(u("Удаление кода %1").arg(code));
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
    WorkingList& list = m_session.list;
    if (list.markCount() == 0) {
        m_host.prompter().message(nothingToDeleteMessage());
        return;
    }
    // When every row is marked, deleting the marked codes would empty the list.
    if (list.markCount() == list.count()) {
        m_host.prompter().message(allCodesMessage());
        return;
    }
    list.CaptureCodeSets();
    SaveUndoSnapshot(u("Удаление отмеченных: %1").arg(codesCount(list.markCount())));
    // Keeping only the unmarked set drops the marked codes on rebuild: 10 rows with 3 marked leave
    // 7, and the label reads "3 кода".
    list.setCodeSets(list.unmarkedSet(), QString());
    WaitGuard wait(m_host.statusSink());
    RebuildList();
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
    list.RestoreMarks();
}

void ListCommands::DeleteUnmarkedCodes()
{
    WorkingList& list = m_session.list;
    if (list.markCount() == list.count()) {
        m_host.prompter().message(nothingToDeleteMessage());
        return;
    }
    // Deletes only when there is something to keep and something to delete: more than one row and
    // at least one mark. With no marks every code is unmarked, so the all-codes message is shown
    // instead.
    if (list.count() > 1 && list.markCount() != 0) {
        list.CaptureCodeSets();
        SaveUndoSnapshot(
            u("Удаление неотмеченных: %1").arg(codesCount(list.count() - list.markCount())));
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
