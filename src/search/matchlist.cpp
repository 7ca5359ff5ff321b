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
    ListChange change = ListChange::Combined;
    {
        WaitGuard wait(host.statusSink());
        host.session().list.CaptureCodeSets();
        change = host.listCommands().combineWith(ListOperation::Replace, found.take(), QString());
    }
    if (change == ListChange::UndoCopyFailed)
        host.prompter().error(undoCopyFailedMessage());
    return true;
}

} // namespace ravk
