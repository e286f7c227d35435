// Paths of target files as drill targets name them: written where the target was defined, so
// either "\" or "/" separates folders, and a drive ("C:") may lead.
#pragma once

#include <string>
#include <string_view>

// A path split as the C run-time splits it: the drive (at most two characters), the directory
// with its leading and trailing separators, the file name, and the extension from the last point
// of the last component.
struct CPathParts {
  explicit CPathParts(std::string_view path);

  std::string DriveAndDirectory() const { return drive + directory; }
  std::string NameAndExtension() const { return name + extension; }

  std::string drive;
  std::string directory;
  std::string name;
  std::string extension;
};

bool IsPathSeparator(char c);

// The folder followed by a separator unless it ends with one: "\" for a folder written with "\"
// only, "/" otherwise.
std::string WithSeparator(const std::string& folder);
