/*
 * Points ZVXL_HOME at a newly made temporary folder and, on destruction, deletes the folder and
 * restores the variable, unsetting it if it was unset before.
 */
#include "support/scoped_home.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zvtest {

ScopedHome::ScopedHome() {
  if (const char* old = std::getenv("ZVXL_HOME")) {
    previous_ = old;
    had_previous_ = true;
  }
  // mkdtemp replaces the six X's in place, so the pattern must be writable.
  std::string pattern = (std::filesystem::temp_directory_path() / "zvxl-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a test home folder");
  path_ = pattern;
  setenv("ZVXL_HOME", path_.c_str(), 1);
}

ScopedHome::~ScopedHome() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  if (had_previous_)
    setenv("ZVXL_HOME", previous_.c_str(), 1);
  else
    unsetenv("ZVXL_HOME");
}

}  // namespace zvtest
