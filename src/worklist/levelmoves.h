#pragma once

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
    bool GoDown();
    bool GoUp();
    void MGTopClick();

    enum class Target { Marked, Unmarked };
    // The subtree commands: mark all below (Marked, true), unmark all below (Unmarked, true),
    // list all below (Unmarked, false).
    void ListAllBelow(Target target, bool marking);
    void MAllDownSelClick() { ListAllBelow(Target::Marked, true); }
    void MAllDownUnClick() { ListAllBelow(Target::Unmarked, true); }
    void MAllDownCodesClick();

  private:
    // Opens the list of a level move; on refusal reports it and rolls back. False when refused.
    bool openLevel(const QStringList& lines);
    void noLevel(bool below);

    Session& m_s;
    ListHost& m_host;
    ListCommands& m_commands;
};

} // namespace ravk
