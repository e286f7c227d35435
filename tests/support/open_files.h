// What another process has open, read from /proc.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zvtest {

// Whether the process holds the file open (a wait for a lock on it, say).
inline bool HoldsOpen(int pid, const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(file, error);
  if (error) return false;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    if (std::filesystem::read_symlink(entry.path(), error) == wanted) return true;
  return false;
}

}  // namespace zvtest
