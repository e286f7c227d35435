// Fuzz target of the profile reader and writer: any bytes as a profile file list sections and
// keys that read, and a value written under a listed section reads back as written while every
// other key keeps its value.
#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "win/ascii_case.h"
#include "win/profile.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The one file each input is written to: in the test's home folder when there is one, else in a
// folder of the target's own, made once.
const std::string& FilePath() {
  static const std::string path = [] {
    if (const char* home = std::getenv("ZVXL_HOME")) return std::string(home) + "/fuzz.ini";
    char folder[] = "/tmp/zvxl-profile-fuzz-XXXXXX";
    Check(::mkdtemp(folder) != nullptr);
    return std::string(folder) + "/fuzz.ini";
  }();
  return path;
}

std::string Value(const std::string& section, const std::string& key) {
  return win::ReadProfileText(FilePath(), section, key, "\x01missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = FilePath();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::vector<std::string> sections = win::ProfileSectionNames(file);
  if (sections.empty()) return 0;
  const std::string& section = sections[size % sections.size()];
  if (section.find('\0') != std::string::npos) return 0;  // a C call cannot name it
  const std::vector<std::string> keys = win::ProfileKeyNames(file, section);
  std::vector<std::string> before;
  for (const std::string& key : keys) before.push_back(Value(section, key));
  if (!win::WritePrivateProfileString(section.c_str(), "FuzzKey", "fuzz value", file.c_str()))
    return 0;
  Check(Value(section, "FuzzKey") == "fuzz value");
  for (std::size_t i = 0; i < keys.size(); ++i)
    Check(win::SameName(keys[i], "FuzzKey") || Value(section, keys[i]) == before[i]);
  return 0;
}
