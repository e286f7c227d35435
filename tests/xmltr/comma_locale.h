// Runs a test under a process locale whose decimal separator is a comma, compiled into the
// test's private home folder (no root needed). Skips the test when the locale cannot be made.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace zvtest {

class CommaLocale {
public:
  CommaLocale() {
    const char* home = std::getenv("ZVXL_HOME");
    if (!home) return;
    std::string folder = std::string(home) + "/locales";
    std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    setenv("LOCPATH", folder.c_str(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

private:
  bool active_ = false;
};

}  // namespace zvtest
