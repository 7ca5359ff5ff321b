#include "levelmoves.h"

#include "cardview.h"
#include "classifier/levelrules.h"
#include "classifier/statements.h"
#include "codeset.h"
#include "listcommands.h"
#include "listhost.h"
#include "platform/config/errorlog.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "session.h"

#include <QFile>
#include <QScopeGuard>
#include <optional>

namespace ravk
{

namespace
{

// Holds LevelMoveIdle false while a move runs and sets it back however the move ends.
class MoveGuard
{
  public:
    explicit MoveGuard(bool& idle) : m_idle(idle) { m_idle = false; }
    ~MoveGuard() { m_idle = true; }
    MoveGuard(const MoveGuard&) = delete;
    MoveGuard& operator=(const MoveGuard&) = delete;

  private:
    bool& m_idle;
};

} // namespace

LevelMoves::LevelMoves(Session& session, ListHost& host, ListCommands& commands)
    : m_session(session), m_host(host), m_commands(commands)
{
}

void LevelMoves::noLevel(bool below)
{
    m_host.prompter().beep();
    m_host.prompter().message(below ? u("Ниже уровней нет") : u("Выше уровней нет"));
}

bool LevelMoves::openLevel(const QStringList& lines)
{
    try {
        m_session.list.open(lines);
        return true;
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        m_host.prompter().error(ListCommands::refusedMarksMessage());
        return false;
    }
}

void LevelMoves::rollBack(const Rollback& before)
{
    WorkingList& list = m_session.list;
    list.takeOver(before.rows);
    list.setCodeSets(before.unmarked, before.marked);
    list.RestoreMarks();
    list.setCurrentRow(before.row);
    // The snapshot this move wrote holds the very list now back on screen: the undo command is
    // left as a rollback leaves it, with nothing to undo.
    // What this move kept of the list is the very list now back on screen: undo is left as a
    // rollback leaves it.
    if (before.snapshotWritten)
        list.dropStateBefore();
    m_commands.RefreshUndoRedo();
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
    m_host.focusListGrid();
}

bool LevelMoves::moveLevel(Direction direction)
{
    if (!m_session.LevelMoveIdle)
        return false;
    MoveGuard guard(m_session.LevelMoveIdle);
    WorkingList& list = m_session.list;
    if (list.currentRow() < 0)
        return false;
    const bool down = direction == Direction::Down;
    if (list.currentLevel() == (down ? m_session.MaxLevel : 1)) {
        noLevel(down);
        return false;
    }
    // The new list is every code under `levelParent` (plus the marked codes); the move ends on
    // the row of `landing`: the first child going down, the parent going up.
    QString levelParent;
    QString landing;
    std::optional<WaitGuard> wait;
    if (down) {
        levelParent = list.currentCode();
        // Only whether there are children, and the first of them, is needed here: one step of the
        // probe, not its whole result (the new list reads the children anyway).
        Statement probe(
            m_session.classifierDb,
            sql::childrenProbe(m_session.classifier.table(), levelParent).join(QLatin1Char('\n')));
        if (!probe.step()) {
            noLevel(true);
            return false;
        }
        landing = probe.value(0).toString();
        wait.emplace(m_host.statusSink());
    } else {
        wait.emplace(m_host.statusSink());
        landing = list.currentParent();
        const RecordSet lookup =
            m_session.classifierDb.query(sql::parentLookup(m_session.classifier.table(), landing));
        levelParent = lookup.textAt(0, 0);
    }

    // What the list was, kept in memory whatever the undo option says: a refused statement
    // brings it back exactly, never an older undo snapshot.
    Rollback before;
    before.rows = list.records().clone();
    before.unmarked = list.unmarkedSet();
    before.row = list.currentRow();
    list.CaptureMarkedSet();
    before.marked = list.markedSet();
    before.snapshotWritten = m_session.UndoEnabled;
    m_commands.SaveUndoSnapshotIfEnabled(
        (down ? u("Переход на уровень ниже: %1") : u("Переход на уровень выше: %1"))
            .arg(down ? levelParent : landing));
    list.setCodeSets(QString(), list.markedSet());
    if (!openLevel(sql::levelList(m_session.classifier.table(), levelParent, list.markedSet()))) {
        rollBack(before);
        return false;
    }
    list.setCurrentRow(list.findCodePrefix(landing));
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
    list.RestoreMarks();
    list.setCurrentRow(list.findCodePrefix(landing));
    return true;
}

void LevelMoves::goTop()
{
    WaitGuard wait(m_host.statusSink());
    WorkingList& list = m_session.list;
    list.CaptureMarkedSet();
    m_commands.SaveUndoSnapshot(u("Переход на верхний уровень"));
    list.setCodeSets(list.unmarkedSet(), QString());
    list.ShowTopLevel();
    m_host.cardView().ShowCurrentCode();
    m_host.cardView().RefreshNamesPanel();
}

void LevelMoves::ListAllBelow(Target target, bool marking)
{
    WorkingList& list = m_session.list;
    if (list.currentRow() < 0)
        return;
    const QString code = list.currentCode();
    const int level = list.currentLevel();
    const int classifier = m_session.classifier.index();
    if (!subtreeAllowed(classifier, level)) {
        m_host.prompter().error(subtreeRefusalMessage());
        return;
    }
    if (level >= m_session.MaxLevel) {
        noLevel(true);
        return;
    }
    m_commands.SaveUndoSnapshot((!marking                   ? u("Все коды ниже %1")
                                 : target == Target::Marked ? u("Отметка кодов ниже %1")
                                                            : u("Снятие отметок ниже %1"))
                                    .arg(code));
    if (marking)
        list.CaptureCodeSets();
    else
        list.setCodeSets(QString(), QString());
    const bool targetMarked = target == Target::Marked;
    // The source set is picked by comparing texts: equal texts pick the marked set. The two
    // texts are equal only when the target is the unmarked set, or when both are empty.
    const QString& targetText = targetMarked ? list.markedSet() : list.unmarkedSet();
    const bool sourceMarked = targetText == list.unmarkedSet();
    const bool sameSet = sourceMarked == targetMarked;

    const int position = list.currentRow();
    {
        WaitGuard wait(m_host.statusSink(), u("Формируется список. Ждите..."));
        // The units panel is brought up to date however the command ends. Its statement may fail;
        // a destructor must not throw, so a failure there goes to the error log.
        const auto units = qScopeGuard([this] {
            try {
                m_host.cardView().ShowExtraUnits();
            } catch (const DatabaseError& e) {
                appendErrorLog(e.message());
            }
        });

        const RecordSet subtree = m_session.classifierDb.query(
            sql::listAllBelow(m_session.classifier.table(), classifier, level, code));
        if (subtree.recordCount() == 1) {
            noLevel(true);
            return;
        }
        if (marking) {
            // One pass with indexed sets gives the text the step-by-step edits would give.
            CodeSetEditor source(sourceMarked ? list.markedSet() : list.unmarkedSet());
            CodeSetEditor targetEditor(targetText);
            CodeSetEditor& tgt = sameSet ? source : targetEditor;
            for (int r = 0; r < subtree.recordCount(); ++r) {
                const QString d = subtree.textAt(r, 0);
                if (targetMarked) {
                    source.remove(d);
                    tgt.add(d);
                } else if (source.remove(d)) {
                    tgt.add(d);
                }
            }
            if (sameSet) // equal texts: the marked set is source and target at once
                list.setCodeSets(list.unmarkedSet(), source.text());
            else if (targetMarked)
                list.setCodeSets(source.text(), tgt.text());
            else
                list.setCodeSets(tgt.text(), source.text());
            m_commands.RebuildList();
        } else {
            list.takeOver(subtree);
        }
        list.RestoreMarks();
        m_host.cardView().RefreshNamesPanel();
    }
    if (marking) {
        list.setCurrentRow(std::min(position, list.count() - 1));
        m_host.cardView().ScrollNamesToCode(list.currentCode());
    }
    m_host.cardView().ShowCurrentCode();
}

void LevelMoves::showAllBelow()
{
    ListAllBelow(Target::Unmarked, false);
    if (m_session.list.count() > 0) {
        m_session.list.setCurrentRow(0);
        m_host.cardView().FollowCurrentRow();
        m_host.cardView().ShowCurrentCode();
    }
}

} // namespace ravk
