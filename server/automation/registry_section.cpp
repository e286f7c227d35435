/*
 * Reads, writes and deletes the text values of one settings section below HKEY_CURRENT_USER. The
 * typed methods convert to and from text and go through ReadRaw and WriteRaw, and the forms taking
 * a string id look up the name and call the form taking text. Reads, writes and deletions open
 * root_ and key_ themselves as needed and close them before returning, so no handle stays open
 * between them. A read that fails leaves the caller's value alone, which lets that value serve as
 * the default to write back.
 */
#include "server/automation/registry_section.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace {

std::string Name(SERVER_STRING_ID id) { return ServerString(id); }

// The decimal number at the start of the text, after blanks, as "%d" reads it. A number outside
// the 32-bit range is no number: it would wrap into another setting.
bool ParseLong(const std::string& text, std::int32_t& value) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first; what
  // follows the digits is ignored, as in " +12px", which gives 12.
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  const char* end = text.data() + text.size();
  std::int32_t number = 0;
  const auto [stop, error] = std::from_chars(text.data() + at, end, number);
  if (error != std::errc()) return false;
  value = number;
  return true;
}

}  // namespace

CRegistrySection::CRegistrySection(SERVER_STRING_ID section)
    : section_(Name(section)), base_key_(std::string(kProductKey) + std::string(kVersion)) {}

CRegistrySection::~CRegistrySection() { Close(); }

void CRegistrySection::SetSection(SERVER_STRING_ID section) { section_ = Name(section); }

void CRegistrySection::Close() {
  if (key_) win::RegCloseKey(key_);
  if (root_) win::RegCloseKey(root_);
  // Nulling the handles lets Close run again, as each open begins with it and the destructor calls
  // it too.
  key_ = root_ = nullptr;
}

bool CRegistrySection::OpenForRead() {
  Close();
  const bool opened =
      win::RegConnectRegistry(nullptr, win::HKEY_CURRENT_USER, &root_) == win::ERROR_SUCCESS &&
      win::RegOpenKeyEx(root_, KeyPath().c_str(), 0, win::KEY_READ, &key_) == win::ERROR_SUCCESS;
  // The connection may have succeeded and the key not; Close then releases root_.
  if (!opened) Close();
  return opened;
}

bool CRegistrySection::OpenForWrite() {
  Close();
  std::uint32_t disposition = 0;
  const bool opened =
      win::RegConnectRegistry(nullptr, win::HKEY_CURRENT_USER, &root_) == win::ERROR_SUCCESS &&
      win::RegCreateKeyEx(root_, KeyPath().c_str(), 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                          win::KEY_ALL_ACCESS, nullptr, &key_, &disposition) == win::ERROR_SUCCESS;
  if (!opened) Close();
  return opened;
}

bool CRegistrySection::ReadRaw(std::string_view name, std::uint32_t capacity, std::string& text) {
  if (!OpenForRead()) return false;
  // The capacity includes the terminating zero; a longer text fails to read and is not cut.
  std::vector<std::uint8_t> buffer(capacity);
  std::uint32_t type = win::REG_NONE;
  std::uint32_t size = capacity;
  const std::string value_name(name);
  const bool read = win::RegQueryValueEx(key_, value_name.c_str(), nullptr, &type, buffer.data(),
                                         &size) == win::ERROR_SUCCESS &&
                    type == win::REG_SZ;
  Close();
  if (read) text.assign(reinterpret_cast<const char*>(buffer.data()), size > 0 ? size - 1 : 0);
  return read;
}

bool CRegistrySection::WriteRaw(std::string_view name, std::string_view text) {
  if (!OpenForWrite()) return false;
  const std::string value_name(name);
  const std::string data(text);
  // The terminating zero is stored too: "12" is written as 3 bytes.
  const bool written =
      win::RegSetValueEx(key_, value_name.c_str(), 0, win::REG_SZ,
                         reinterpret_cast<const std::uint8_t*>(data.c_str()),
                         static_cast<std::uint32_t>(data.size() + 1)) == win::ERROR_SUCCESS;
  Close();
  return written;
}

bool CRegistrySection::ReadBool(std::string_view name, bool& value, bool write_default) {
  std::string text;
  if (ReadRaw(name, kBoolBytes, text)) {
    // Any other text leaves the value as it was and still answers true, because the entry exists.
    if (text == "0") value = false;
    if (text == "1") value = true;
    return true;
  }
  return write_default && WriteBool(name, value);
}

bool CRegistrySection::ReadLong(std::string_view name, std::int32_t& value, bool write_default) {
  std::string text;
  if (ReadRaw(name, kLongBytes, text)) {
    ParseLong(text, value);
    return true;
  }
  // ReadRaw also fails on an entry of another type or one too long, so with write_default such an
  // entry is replaced by the value passed in.
  return write_default && WriteLong(name, value);
}

bool CRegistrySection::ReadText(std::string_view name, std::string& value, bool write_default) {
  if (ReadRaw(name, kTextBytes, value)) return true;
  return write_default && WriteText(name, value);
}

bool CRegistrySection::ReadBool(SERVER_STRING_ID name, bool& value, bool write_default) {
  // The temporary name lives until the call returns, so the string_view made from it stays valid.
  return ReadBool(Name(name), value, write_default);
}

bool CRegistrySection::ReadLong(SERVER_STRING_ID name, std::int32_t& value, bool write_default) {
  return ReadLong(Name(name), value, write_default);
}

bool CRegistrySection::ReadText(SERVER_STRING_ID name, std::string& value, bool write_default) {
  return ReadText(Name(name), value, write_default);
}

bool CRegistrySection::WriteBool(std::string_view name, bool value) {
  return WriteRaw(name, value ? "1" : "0");
}

bool CRegistrySection::WriteLong(std::string_view name, std::int32_t value) {
  return WriteRaw(name, std::to_string(value));
}

bool CRegistrySection::WriteText(std::string_view name, std::string_view value) {
  return WriteRaw(name, value);
}

bool CRegistrySection::WriteBool(SERVER_STRING_ID name, bool value) {
  return WriteBool(Name(name), value);
}

bool CRegistrySection::WriteLong(SERVER_STRING_ID name, std::int32_t value) {
  return WriteLong(Name(name), value);
}

bool CRegistrySection::WriteText(SERVER_STRING_ID name, std::string_view value) {
  return WriteText(Name(name), value);
}

bool CRegistrySection::DeleteValue(std::string_view name) {
  // Opened without creating: deleting from a section that is not there changes nothing.
  if (name.empty() || !OpenForRead()) return false;
  // key_ was opened for reading only, which does not permit deletion; a null subkey opens the same
  // key a second time with full access.
  win::HKEY writable = nullptr;
  bool deleted = false;
  if (win::RegOpenKeyEx(key_, nullptr, 0, win::KEY_ALL_ACCESS, &writable) == win::ERROR_SUCCESS) {
    deleted = win::RegDeleteValue(writable, std::string(name).c_str()) == win::ERROR_SUCCESS;
    win::RegCloseKey(writable);
  }
  Close();
  return deleted;
}

bool CRegistrySection::DeleteValue(SERVER_STRING_ID name) { return DeleteValue(Name(name)); }

bool CRegistrySection::DeleteSection(std::string_view subkey) {
  Close();
  if (win::RegConnectRegistry(nullptr, win::HKEY_CURRENT_USER, &root_) != win::ERROR_SUCCESS)
    return false;
  const bool deleted =
      win::RegDeleteKey(root_, (KeyPath() + std::string(subkey)).c_str()) == win::ERROR_SUCCESS;
  // The registry refuses to delete a key that still has subkeys, so the product's key goes only
  // once nothing is left below it; its result does not affect the answer.
  if (subkey.empty()) win::RegDeleteKey(root_, std::string(kProductKey).c_str());
  Close();
  return deleted;
}
