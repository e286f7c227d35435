// A fresh registry and program folder for each test of the server's start-up: the home folder
// (which holds the registry file) is the test's own, and the program file stands in a folder
// below it, where start-up looks for its profile and the data pump's file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "server/automation/zvxlsrv_app_testing.h"
#include "support/scoped_home.h"
#include "win/launcher_testing.h"
#include "win/modal_testing.h"
#include "win/registry.h"
#include "win/registry_testing.h"

namespace server_test {

class ServerFixture : public ::testing::Test {
protected:
  ServerFixture() {
    win::testing::ResetRegistry();
    std::filesystem::create_directory(ProgramFolder());
    win::ClearAskedModals();
    win::ClearLaunchRequests();
  }
  ~ServerFixture() override { win::testing::ResetRegistry(); }

  std::filesystem::path ProgramFolder() const { return home_.path() / "bin"; }

  void WriteProgramFile(const std::string& name, const std::string& content) const {
    std::ofstream(ProgramFolder() / name) << content;
  }

  // The values of a key, name and text, in the order they were made; empty when it is missing.
  static std::vector<std::pair<std::string, std::string>> Values(win::HKEY hive,
                                                                 const std::string& key) {
    std::vector<std::pair<std::string, std::string>> values;
    win::HKEY opened = nullptr;
    if (win::RegOpenKeyEx(hive, key.c_str(), 0, win::KEY_READ, &opened) != win::ERROR_SUCCESS)
      return values;
    for (std::uint32_t i = 0;; ++i) {
      char name[256];
      std::uint8_t data[1024];
      std::uint32_t name_size = sizeof name, data_size = sizeof data, type = 0;
      if (win::RegEnumValue(opened, i, name, &name_size, nullptr, &type, data, &data_size) !=
          win::ERROR_SUCCESS)
        break;
      values.emplace_back(name, reinterpret_cast<const char*>(data));
    }
    win::RegCloseKey(opened);
    return values;
  }

  static bool KeyExists(win::HKEY hive, const std::string& key) {
    win::HKEY opened = nullptr;
    if (win::RegOpenKeyEx(hive, key.c_str(), 0, win::KEY_READ, &opened) != win::ERROR_SUCCESS)
      return false;
    win::RegCloseKey(opened);
    return true;
  }

  static std::string Text(win::HKEY hive, const std::string& key, const std::string& name = "") {
    return win::ReadRegistryText(hive, key, name, "<missing>");
  }

  static void SetText(win::HKEY hive, const std::string& key, const std::string& name,
                      const std::string& text) {
    ASSERT_EQ(win::WriteRegistryText(hive, key, name, text), 0);
  }

  zvtest::ScopedHome home_;
  ScopedProgramPath program_{(ProgramFolder() / "ZVXLSrv").string()};
};

}  // namespace server_test
