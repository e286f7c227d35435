// One section of the user's preferences under HKEY_CURRENT_USER. Every operation connects, opens
// what it needs and closes it again before it returns, so no handle outlives a call. Every value
// is a text, whatever its type in the program: "1"/"0", a decimal number, or the text itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/automation/server_module.h"
#include "win/registry.h"

class CRegistrySection {
public:
  // The product key, and the version key below it that holds the sections.
  static constexpr std::string_view kProductKey = "Software\\Valtrane\\Zorvane for Excel\\";
  static constexpr std::string_view kVersion = "6.6\\";

  explicit CRegistrySection(SERVER_STRING_ID section);
  CRegistrySection(const CRegistrySection&) = delete;
  CRegistrySection& operator=(const CRegistrySection&) = delete;
  ~CRegistrySection();

  // An empty section is the version key itself.
  void SetSection(SERVER_STRING_ID section);
  void SetSection(std::string section) { section_ = std::move(section); }
  std::string KeyPath() const { return base_key_ + section_; }

  // Both close again what they opened; they are for callers that only ask whether the key is
  // there (reading) or can be made (writing).
  bool OpenForRead();
  bool OpenForWrite();

  // A read that fails (no such value, too long for its buffer, not a text) with write_default set
  // writes the current value instead. True when the value was read or written.
  bool ReadBool(std::string_view name, bool& value, bool write_default);
  bool ReadLong(std::string_view name, std::int32_t& value, bool write_default);
  bool ReadText(std::string_view name, std::string& value, bool write_default);
  bool ReadBool(SERVER_STRING_ID name, bool& value, bool write_default);
  bool ReadLong(SERVER_STRING_ID name, std::int32_t& value, bool write_default);
  bool ReadText(SERVER_STRING_ID name, std::string& value, bool write_default);

  bool WriteBool(std::string_view name, bool value);
  bool WriteLong(std::string_view name, std::int32_t value);
  bool WriteText(std::string_view name, std::string_view value);
  bool WriteBool(SERVER_STRING_ID name, bool value);
  bool WriteLong(SERVER_STRING_ID name, std::int32_t value);
  bool WriteText(SERVER_STRING_ID name, std::string_view value);

  // An empty name deletes nothing.
  bool DeleteValue(std::string_view name);
  bool DeleteValue(SERVER_STRING_ID name);
  // Deletes the key "key path + subkey"; with an empty subkey the section's key and then the
  // product key. A key that still holds subkeys stays (the registry's delete is not recursive).
  bool DeleteSection(std::string_view subkey);

  // Buffers of the reads, with their terminating NUL: a longer value is not read.
  static constexpr std::uint32_t kBoolBytes = 2;
  static constexpr std::uint32_t kLongBytes = 100;
  static constexpr std::uint32_t kTextBytes = 512;

private:
  // Reads the value into a buffer of `capacity` bytes; false when it is missing, longer or not a
  // text.
  bool ReadRaw(std::string_view name, std::uint32_t capacity, std::string& text);
  bool WriteRaw(std::string_view name, std::string_view text);
  void Close();

  win::HKEY root_ = nullptr;
  win::HKEY key_ = nullptr;
  std::string section_;
  std::string base_key_;
};
