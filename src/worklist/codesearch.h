#pragma once

#include "platform/db/recordset.h"

#include <QHash>
#include <QString>
#include <vector>

namespace ravk
{

class ListCommands;
class ListHost;
struct Session;

// The code searches of the main window: find a code, find part of a code, find text in names
// (in the whole classifier or below the current code), find next and its reset. A code found in
// the list becomes the current row; one found only in the table is added to the list, unmarked.
class CodeSearch
{
  public:
    CodeSearch(Session& session, ListHost& host, ListCommands& commands);

    void findCodeFromDialog();
    // A code given on the command line (--code): what "Найти код" does with it typed, with undo
    // as for a search.
    void showTypedCode(const QString& typed);
    // A click on a code named in a description: what "Найти код" does when that code is typed.
    // The code is one the classifier holds, written as stored, so it is searched as it stands.
    void FollowCodeLink(const QString& code);
    // The same for a code chosen elsewhere (the search line); `label` names the step in the
    // list's history.
    void followCode(const QString& code, const QString& label);
    void findCodePart();
    void SearchNames(bool belowCurrent);
    void findNext();
    void ResetSearch();

    // Moves to the listed code equal to `code` (ignoring case); the card follows. False when the
    // code is not listed.
    bool LocateInList(const QString& code);
    bool ProbeCode(const QString& text, bool exact);
    bool ProbeNames(const QString& text, bool belowCurrent);
    void AddFoundCode(const QString& code);
    bool NextPartMatch(const QString& text);
    bool NextNameMatch(const QString& text);
    void NextFoundCode();

    int SearchMode = 0;
    QString SearchText;
    // The queue of listed codes find next has not visited, as a set text without its brackets.
    QString searchQueueText() const;

    // "Код не найден", and on a second line what was searched for when that is known.
    static QString codeNotFoundMessage(const QString& searched = QString());
    static QString contextNotFoundMessage();
    static QString lastLevelMessage();

  private:
    // The search of "Найти код" for a code as stored, after the undo snapshot: the listed code
    // becomes current, or the table's is added. False when the table does not hold it.
    bool findCode(const QString& code);
    // The search of "Найти код" for a typed text: as the typed code is normalised, then by the
    // other spellings of a code; says "Код не найден" when neither names a code.
    void findTypedCode(const QString& typed);
    bool startSearch(const QString& caption, const QString& label, QString& text);
    void fillQueueFromList();
    // Takes the next code off the queue; false when it is empty.
    bool takeQueued(QString& code);
    bool queueHasSubstring(const QString& text) const;

    Session& m_session;
    ListHost& m_host;
    ListCommands& m_commands;
    // Rows of the probe query by upper-cased code, built once per probe result. The indexed
    // result is held (it shares the probe's rows), so that a later result can never reuse its
    // address and pass for it.
    int probeRowOf(const QString& code);
    QHash<QString, int> m_probeRows;
    RecordSet m_probeIndexed;
    std::vector<QString> m_queue;
    size_t m_queueHead = 0;
};

} // namespace ravk
