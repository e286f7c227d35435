/*
 * Splits a path from the left, cutting off drive and directory before the name is examined, and
 * joins folders with a matching separator.
 */
#include "drillthrough/path_parts.h"

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

CPathParts::CPathParts(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    directory = path.substr(0, slash + 1);
    path.remove_prefix(slash + 1);
  }
  const std::size_t point = path.rfind('.');
  // Without a point the name takes all that remains; "a.b.txt" gives "a.b" and ".txt".
  name = path.substr(0, point);
  if (point != std::string_view::npos) extension = path.substr(point);
}

std::string WithSeparator(const std::string& folder) {
  if (!folder.empty() && IsPathSeparator(folder.back())) return folder;
  const bool backslashes =
      folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
  return folder + (backslashes ? "\\" : "/");
}
