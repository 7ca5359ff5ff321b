/*
 * Turns the search line's matches into the working list: their codes, in match order, become one
 * code set text that replaces the list through the list commands, with a note giving the count of
 * matches.
 */
#include "matchlist.h"

#include "platform/prompter.h"
#include "platform/waitguard.h"
#include "worklist/codeset.h"
#include "worklist/listcommands.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

namespace ravk
{

bool makeListOfMatches(WindowHost& host, const NameIndex& index,
                       const std::vector<SearchMatch>& matches)
{
    if (matches.empty())
        return false;
    CodeSetBuilder found;
    found.reserve(static_cast<qsizetype>(matches.size()) * 16);
    for (const SearchMatch& m : matches)
        found.append(index.code(m.id));
    // The wait guard lasts to the end of the function, over both the capture and the replace.
    WaitGuard wait(host.statusSink());
    host.session().list.CaptureCodeSets();
    host.listCommands().combineWith(
        ListOperation::Replace, found.take(), QString(),
        QString::fromUtf8("Строка поиска, найдено: %1").arg(matches.size()));
    return true;
}

} // namespace ravk
