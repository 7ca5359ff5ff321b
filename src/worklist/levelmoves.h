#pragma once

#include "platform/db/recordset.h"

#include <QStringList>

namespace ravk
{

class ListCommands;
class ListHost;
struct Session;

// Moves through the hierarchy by replacing the working list: down to the children of the current
// code, up to its parent's level, back to the top level, or out to the whole subtree below it.
class LevelMoves
{
  public:
    LevelMoves(Session& session, ListHost& host, ListCommands& commands);

    // Both return whether the list moved; false when the move was refused or not possible.
    bool GoDown() { return moveLevel(Direction::Down); }
    bool GoUp() { return moveLevel(Direction::Up); }
    void goTop();

    enum class Target { Marked, Unmarked };
    // The subtree commands: mark all below (Marked, true), unmark all below (Unmarked, true),
    // list all below (Unmarked, false).
    void ListAllBelow(Target target, bool marking);
    void showAndMarkAllBelow() { ListAllBelow(Target::Marked, true); }
    void unmarkAllBelow() { ListAllBelow(Target::Unmarked, true); }
    void showAllBelow();

  private:
    enum class Direction { Down, Up };
    // The list before a level move, enough to put it back as it was.
    struct Rollback {
        RecordSet rows;
        QString unmarked;
        QString marked;
        int row = -1;
        bool snapshotWritten = false;
    };

    // Down to the children of the current code, or up to the level of its parent, carrying the
    // marked codes along. False when the move did not happen: not possible, or refused by the
    // engine, in which case the list is put back as it was, on the row that was current.
    bool moveLevel(Direction direction);
    // Opens the list of a level move; on refusal reports it. False when refused.
    bool openLevel(const QStringList& lines);
    void rollBack(const Rollback& before);
    void noLevel(bool below);

    Session& m_session;
    ListHost& m_host;
    ListCommands& m_commands;
};

} // namespace ravk
