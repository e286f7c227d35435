// The registry's contents in memory: three hives, each a tree of keys holding named values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class RegistryHive { kClassesRoot, kCurrentUser, kLocalMachine };
inline constexpr std::size_t kRegistryHiveCount = 3;

const char* RegistryHiveName(RegistryHive hive);
std::optional<RegistryHive> RegistryHiveNamed(std::string_view name);

// A key named from its hive down; names keep the case the caller gave.
struct RegistryPath {
  RegistryHive hive = RegistryHive::kCurrentUser;
  std::vector<std::string> names;

  // "HKEY_CURRENT_USER\Software\Valtrane"
  std::string Text() const;
  bool IsAtOrBelow(const RegistryPath& ancestor) const;
};

// Splits "a\b\c" (a trailing backslash tolerated) into its key names and appends them; false for
// a leading backslash or an empty name in between.
bool AppendKeyNames(std::string_view path, std::vector<std::string>& names);

// Parses "HKEY_CURRENT_USER\Software\Valtrane".
std::optional<RegistryPath> ParseRegistryPath(std::string_view text);

struct RegistryValue {
  std::string name;
  std::uint32_t type = 0;
  std::string data;  // text without its terminating NUL, or the 4 bytes of a number

  bool operator==(const RegistryValue&) const = default;
};

class RegistryKey {
public:
  explicit RegistryKey(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  const RegistryKey* FindSubkey(std::string_view name) const;
  RegistryKey* FindSubkey(std::string_view name);
  const RegistryKey* FindPath(const std::vector<std::string>& names) const;
  RegistryKey* FindPath(const std::vector<std::string>& names);
  // The subkey of that name, created (with the caller's case) when missing.
  RegistryKey& ProvideSubkey(std::string_view name);
  void RemoveSubkey(std::string_view name);
  std::size_t SubkeyCount() const { return subkeys_.size(); }
  // Subkeys in the order of their names; null past the end.
  const RegistryKey* SubkeyAt(std::size_t index) const;
  const std::map<std::string, RegistryKey>& subkeys() const { return subkeys_; }

  const RegistryValue* FindValue(std::string_view name) const;
  // Sets a value; an existing value keeps the case of its name.
  void SetValue(std::string_view name, std::uint32_t type, std::string data);
  bool RemoveValue(std::string_view name);
  // Values in the order they were created.
  const std::vector<RegistryValue>& values() const { return values_; }

  bool operator==(const RegistryKey&) const = default;

private:
  std::string name_;
  std::map<std::string, RegistryKey> subkeys_;  // by folded name
  std::vector<RegistryValue> values_;
};

class RegistryTree {
public:
  RegistryKey& Root(RegistryHive hive) { return roots_[static_cast<std::size_t>(hive)]; }
  const RegistryKey& Root(RegistryHive hive) const {
    return roots_[static_cast<std::size_t>(hive)];
  }
  const RegistryKey* Find(const RegistryPath& path) const {
    return Root(path.hive).FindPath(path.names);
  }
  RegistryKey* Find(const RegistryPath& path) { return Root(path.hive).FindPath(path.names); }

  bool operator==(const RegistryTree&) const = default;

private:
  std::array<RegistryKey, kRegistryHiveCount> roots_;
};

}  // namespace win
