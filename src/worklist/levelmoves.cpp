#include "levelmoves.h"

#include "classifier/statements.h"
#include "codeset.h"
#include "classifier/levelrules.h"
#include "listcommands.h"
#include "listhost.h"
#include "platform/errorlog.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "session.h"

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
    : m_s(session), m_host(host), m_commands(commands)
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
        m_s.list.open(lines);
        return true;
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        m_host.prompter().error(ListCommands::refusedMarksMessage());
        m_commands.MUndoClick();
        return false;
    }
}

void LevelMoves::GoDown()
{
    if (!m_s.LevelMoveIdle)
        return;
    MoveGuard guard(m_s.LevelMoveIdle);
    WorkingList& list = m_s.list;
    if (list.currentRow() < 0)
        return;
    if (list.currentLevel() == m_s.MaxLevel) {
        noLevel(true);
        return;
    }
    const QString code = list.currentCode();
    // Only whether there are children, and the first of them, is needed here: one step of the
    // probe, not its whole result (the new list reads the children anyway).
    QString first;
    {
        Statement probe(m_s.classifierDb,
                        sql::childrenProbe(m_s.TableName, code).join(QLatin1Char('\n')));
        if (!probe.step()) {
            noLevel(true);
            return;
        }
        first = probe.value(0).toString();
    }
    WaitGuard wait(m_host.statusSink());
    list.CaptureMarkedSet();
    m_commands.SaveUndoSnapshotIfEnabled();
    list.UnmarkedSet.clear();
    openLevel(sql::levelList(m_s.TableName, code, list.MarkedSet));
    list.setCurrentRow(list.findCodePrefix(first));
    m_host.ShowCurrentCode();
    m_host.RefreshNamesPanel();
    list.RestoreMarks();
    list.setCurrentRow(list.findCodePrefix(first));
}

void LevelMoves::GoUp()
{
    if (!m_s.LevelMoveIdle)
        return;
    MoveGuard guard(m_s.LevelMoveIdle);
    WorkingList& list = m_s.list;
    if (list.currentRow() < 0)
        return;
    if (list.currentLevel() == 1) {
        noLevel(false);
        return;
    }
    WaitGuard wait(m_host.statusSink());
    const QString parent = list.currentParent();
    const RecordSet lookup = m_s.classifierDb.query(sql::parentLookup(m_s.TableName, parent));
    const QString grandParent = lookup.textAt(0, 0);
    list.CaptureMarkedSet();
    m_commands.SaveUndoSnapshotIfEnabled();
    list.UnmarkedSet.clear();
    openLevel(sql::levelList(m_s.TableName, grandParent, list.MarkedSet));
    list.setCurrentRow(list.findCodePrefix(parent));
    m_host.ShowCurrentCode();
    m_host.RefreshNamesPanel();
    list.RestoreMarks();
    list.setCurrentRow(list.findCodePrefix(parent));
}

void LevelMoves::MGTopClick()
{
    WaitGuard wait(m_host.statusSink());
    WorkingList& list = m_s.list;
    list.CaptureMarkedSet();
    m_commands.SaveUndoSnapshot();
    list.MarkedSet.clear();
    list.ShowTopLevel();
    m_host.ShowCurrentCode();
    m_host.RefreshNamesPanel();
}

void LevelMoves::ListAllBelow(Target target, bool marking)
{
    WorkingList& list = m_s.list;
    if (list.currentRow() < 0)
        return;
    const QString code = list.currentCode();
    const int level = list.currentLevel();
    const int classifier = m_s.ClassifierIndex;
    if (!subtreeAllowed(classifier, level)) {
        m_host.prompter().error(subtreeRefusalMessage());
        return;
    }
    if (level >= m_s.MaxLevel) {
        noLevel(true);
        return;
    }
    m_commands.SaveUndoSnapshot();
    if (marking) {
        list.CaptureCodeSets();
    } else {
        list.MarkedSet.clear();
        list.UnmarkedSet.clear();
    }
    QString* t = target == Target::Marked ? &list.MarkedSet : &list.UnmarkedSet;
    // The source set is picked by comparing texts: equal texts pick the marked set.
    QString* s = *t == list.UnmarkedSet ? &list.MarkedSet : &list.UnmarkedSet;

    const int position = list.currentRow();
    {
        WaitGuard wait(m_host.statusSink(), u("Формируется список. Ждите..."));
        struct Finally {
            ListHost& host;
            ~Finally() { host.ShowExtraUnits(); }
        } finally{m_host};

        const RecordSet subtree =
            m_s.classifierDb.query(sql::listAllBelow(m_s.TableName, classifier, level, code));
        if (subtree.recordCount() == 1) {
            noLevel(true);
            return;
        }
        if (marking) {
            // One pass with indexed sets gives the text the step-by-step edits would give.
            CodeSetEditor source(*s);
            CodeSetEditor targetEditor(*t);
            CodeSetEditor& tgt = s == t ? source : targetEditor;
            for (int r = 0; r < subtree.recordCount(); ++r) {
                const QString d = subtree.textAt(r, 0);
                if (target == Target::Marked) {
                    source.remove(d);
                    tgt.add(d);
                } else if (source.remove(d)) {
                    tgt.add(d);
                }
            }
            *s = source.text();
            if (s != t)
                *t = tgt.text();
            m_commands.RebuildList();
        } else {
            list.takeOver(subtree);
        }
        list.RestoreMarks();
        m_host.RefreshNamesPanel();
    }
    if (marking) {
        list.setCurrentRow(std::min(position, list.count() - 1));
        m_host.ScrollNamesToCode(list.currentCode());
    }
    m_host.ShowCurrentCode();
}

void LevelMoves::MAllDownCodesClick()
{
    ListAllBelow(Target::Unmarked, false);
    if (m_s.list.count() > 0) {
        m_s.list.setCurrentRow(0);
        m_host.FollowCurrentRow();
        m_host.ShowCurrentCode();
    }
}

} // namespace ravk
