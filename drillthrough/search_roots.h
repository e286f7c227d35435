// The folders that stand for "every local and network drive" in the search for a target file:
// only the roots the user listed in the drill-through settings, so a failed search stays fast and
// touches nothing the user did not name.
#pragma once

#include <string>
#include <vector>

// The drill-through settings key and the value that lists the roots, separated by ";".
inline constexpr const char* kDrillThroughSettingsKey =
    "Software\\Valtrane\\Zorvane for Excel\\6.6\\Drill Through";
inline constexpr const char* kSearchRootsValue = "Search Roots";

// The listed roots, in order, each without a trailing separator; none by default.
std::vector<std::string> DrillThroughSearchRoots();
