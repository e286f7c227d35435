/*
 * Finds a regular file by name and copies its path into the caller's buffer. SearchPath turns away
 * an empty name; Find then tests an absolute name alone, or tries the name in the folders that
 * Folders lists. The first match wins, so folder order decides between files of the same name.
 */
#include "win/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace win {
namespace {

bool IsFile(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts, while a folder or a device
  // does not.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> Folders(const char* path) {
  std::vector<std::string> folders;
  std::string list;
  if (path) {
    list = path;
  } else {
    std::vector<char> current(4096);
    if (::getcwd(current.data(), current.size())) folders.emplace_back(current.data());
    if (const char* variable = std::getenv("PATH")) list = variable;
  }
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find(':', pos);
    if (end == std::string::npos) end = list.size();
    // Empty entries are dropped: ":/bin:" gives just "/bin", and folder.back() in Find has a
    // character to read.
    if (end > pos) folders.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return folders;
}

std::string Find(const char* path, const std::string& file) {
  if (!file.empty() && file[0] == '/') return IsFile(file) ? file : std::string();
  for (const std::string& folder : Folders(path)) {
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + file;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

std::uint32_t SearchPath(const char* path, const char* file, std::uint32_t size, char* buffer,
                         char** file_part) {
  if (!file || !*file) return 0;
  const std::string found = Find(path, file);
  if (found.empty()) return 0;
  // The path and its NUL must both fit: for "/a/b.txt", 8 characters, size 8 answers 9 and copies
  // nothing, size 9 copies and answers 8.
  if (!buffer || found.size() >= size) return static_cast<std::uint32_t>(found.size() + 1);
  std::memcpy(buffer, found.c_str(), found.size() + 1);
  if (file_part) *file_part = buffer + found.rfind('/') + 1;
  return static_cast<std::uint32_t>(found.size());
}

}  // namespace win
