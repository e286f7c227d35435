/*
 * Reads unnamed registry values, connects to a hive and checks for program files, closing each key
 * it opened.
 */
#include "drillthrough/registry_value.h"

#include <sys/stat.h>

#include "win/code_page.h"

namespace {

constexpr std::uint32_t kValueBufferSize = 1024;

}  // namespace

RegistryRead ReadUnnamedValue(win::HKEY root, const std::string& subkey, std::string& value) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(root, subkey.c_str(), 0, win::KEY_QUERY_VALUE, &key) != win::ERROR_SUCCESS)
    return RegistryRead::kNoKey;
  char buffer[kValueBufferSize] = {};
  std::uint32_t size = kValueBufferSize;
  const std::int32_t status = win::RegQueryValueEx(key, nullptr, nullptr, nullptr,
                                                   reinterpret_cast<std::uint8_t*>(buffer), &size);
  // Closed before the status is tested, so the failure return leaves no key open.
  win::RegCloseKey(key);
  if (status != win::ERROR_SUCCESS) return RegistryRead::kNoValue;
  // A value that fills the buffer may lack a terminator, and the assignment below reads up to the
  // first zero.
  buffer[kValueBufferSize - 1] = '\0';
  value = buffer;
  return RegistryRead::kRead;
}

HiveConnection::HiveConnection(win::HKEY hive) {
  // Null marks a failed connection, which the destructor must not close.
  if (win::RegConnectRegistry(nullptr, hive, &key_) != win::ERROR_SUCCESS) key_ = nullptr;
}

HiveConnection::~HiveConnection() {
  if (key_) win::RegCloseKey(key_);
}

bool ProgramFileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(win::Windows1252ToUtf8(path).c_str(), &info) == 0;
}
