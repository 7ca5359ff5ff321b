#pragma once

#include "search/rankedsearch.h"

#include <vector>

namespace ravk
{

class WindowHost;

// The working list becomes every code the search line found, unmarked, by the road every change
// of the list takes: the list as it was goes to the undo snapshot, then the list is rebuilt from
// the new set, its marks restored, the card and the names panel shown for it. False, and the list
// untouched, when there is nothing to list.
bool makeListOfMatches(WindowHost& host, const NameIndex& index,
                       const std::vector<SearchMatch>& matches);

} // namespace ravk
