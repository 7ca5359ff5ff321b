#pragma once

#include "search/rankedsearch.h"

#include <vector>

namespace ravk
{

class WindowHost;

// The working list becomes every code the search line found, unmarked, by the road every change
// of the list takes: the list is captured, goes to the undo snapshot, is replaced by the found
// codes, rebuilt, its marks restored, the card and the names panel shown for it. When the undo
// snapshot cannot be written the list stays as it was and an error box says so. False, and the
// list untouched, when there is nothing to list.
bool makeListOfMatches(WindowHost& host, const NameIndex& index,
                       const std::vector<SearchMatch>& matches);

} // namespace ravk
