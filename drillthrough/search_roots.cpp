/*
 * Turns the user's registry text into a list of search folders.
 */
#include "drillthrough/search_roots.h"

#include "drillthrough/path_parts.h"
#include "win/registry.h"

std::vector<std::string> DrillThroughSearchRoots() {
  const std::string text = win::ReadRegistryText(win::HKEY_CURRENT_USER, kDrillThroughSettingsKey,
                                                 kSearchRootsValue, "");
  std::vector<std::string> roots;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    // Empty pieces are dropped and a lone separator is kept: "/data/;;/" gives "/data" and "/".
    std::string root = text.substr(pos, end - pos);
    while (root.size() > 1 && IsPathSeparator(root.back())) root.pop_back();
    if (!root.empty()) roots.push_back(root);
    pos = end + 1;
  }
  return roots;
}
