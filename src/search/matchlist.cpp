#include "matchlist.h"

#include "platform/waitguard.h"
#include "worklist/codeset.h"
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
    WorkingList& list = host.session().list;
    WaitGuard wait(host.statusSink());
    list.CaptureCodeSets();
    host.SaveUndoSnapshot(QString::fromUtf8("Строка поиска, найдено: %1").arg(matches.size()));
    list.setCodeSets(found.take(), QString());
    host.RebuildList();
    host.RestoreMarks();
    host.ShowCurrentCode();
    host.RefreshNamesPanel();
    return true;
}

} // namespace ravk
