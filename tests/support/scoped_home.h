// A fresh, private ZVXL_HOME for the life of one object: tests never touch the real home folder
// or each other's files.
#pragma once

#include <filesystem>

namespace zvtest {

class ScopedHome {
public:
  ScopedHome();
  ~ScopedHome();
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
  std::string previous_;
  bool had_previous_ = false;
};

}  // namespace zvtest
