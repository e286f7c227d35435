/*
 * Implements key paths and the tree of keys they lead through. A path is split at its backslashes
 * into names, and a lookup follows them one subkey at a time. Subkeys are stored under their
 * folded name while each key object keeps the spelling it was created with; values sit in a plain
 * list and are found by a linear search with SameName.
 */
#include "win/registry_key.h"

#include <algorithm>
#include <iterator>

#include "win/ascii_case.h"

namespace win {

namespace {

// Indexed by RegistryHive, so the order must match the enum's.
constexpr std::array<const char*, kRegistryHiveCount> kHiveNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// One body for the const and non-const FindPath. An empty list of names gives `root` itself.
template <typename Key>
Key* FindPathIn(Key& root, const std::vector<std::string>& names) {
  Key* key = &root;
  for (const std::string& name : names) {
    key = key->FindSubkey(name);
    if (!key) return nullptr;
  }
  return key;
}

template <typename Values>
auto FindValueIn(Values& values, std::string_view name) {
  return std::ranges::find_if(
      values, [name](const RegistryValue& value) { return SameName(value.name, name); });
}

}  // namespace

const char* RegistryHiveName(RegistryHive hive) {
  return kHiveNames[static_cast<std::size_t>(hive)];
}

std::optional<RegistryHive> RegistryHiveNamed(std::string_view name) {
  for (std::size_t i = 0; i < kHiveNames.size(); ++i) {
    if (SameName(name, kHiveNames[i])) return static_cast<RegistryHive>(i);
  }
  return std::nullopt;
}

std::string RegistryPath::Text() const {
  std::string text = RegistryHiveName(hive);
  for (const std::string& name : names) text += "\\" + name;
  return text;
}

bool RegistryPath::IsAtOrBelow(const RegistryPath& ancestor) const {
  // Whole names are compared, so "Software\Valtrane" lies below "Software" but "SoftwareX" does
  // not. The size test must come first: it keeps std::equal from running past the end of the
  // shorter `names`.
  return hive == ancestor.hive && names.size() >= ancestor.names.size() &&
         std::equal(ancestor.names.begin(), ancestor.names.end(), names.begin(), SameName);
}

bool AppendKeyNames(std::string_view path, std::vector<std::string>& names) {
  // Drops one trailing backslash only: "a\b\" gives a and b, but a second one leaves an empty name
  // and fails.
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('\\', start);
    // Without a further backslash the count is huge, and substr cuts it to the rest of the path.
    const std::string_view name = path.substr(start, slash - start);
    // Names before the empty one have already been appended, so on false the caller should discard
    // `names`.
    if (name.empty()) return false;
    names.emplace_back(name);
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<RegistryPath> ParseRegistryPath(std::string_view text) {
  const std::size_t slash = text.find('\\');
  const std::optional<RegistryHive> hive = RegistryHiveNamed(text.substr(0, slash));
  if (!hive) return std::nullopt;
  RegistryPath path{*hive, {}};
  if (slash != std::string_view::npos && !AppendKeyNames(text.substr(slash + 1), path.names)) {
    return std::nullopt;
  }
  return path;
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view name) const {
  const auto found = subkeys_.find(FoldName(name));
  return found == subkeys_.end() ? nullptr : &found->second;
}

RegistryKey* RegistryKey::FindSubkey(std::string_view name) {
  const auto found = subkeys_.find(FoldName(name));
  return found == subkeys_.end() ? nullptr : &found->second;
}

const RegistryKey* RegistryKey::FindPath(const std::vector<std::string>& names) const {
  return FindPathIn(*this, names);
}

RegistryKey* RegistryKey::FindPath(const std::vector<std::string>& names) {
  return FindPathIn(*this, names);
}

RegistryKey& RegistryKey::ProvideSubkey(std::string_view name) {
  // try_emplace leaves an existing subkey alone, so its contents and the case of its name survive.
  return subkeys_.try_emplace(FoldName(name), std::string(name)).first->second;
}

// Takes the whole subtree with it, so pointers to the key or to anything below it dangle
// afterwards.
void RegistryKey::RemoveSubkey(std::string_view name) { subkeys_.erase(FoldName(name)); }

const RegistryKey* RegistryKey::SubkeyAt(std::size_t index) const {
  if (index >= subkeys_.size()) return nullptr;
  // Steps through the map from its start, so the cost grows with the index. Adding or removing a
  // subkey shifts the indexes of those sorted after it.
  return &std::next(subkeys_.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
  const auto found = FindValueIn(values_, name);
  return found == values_.end() ? nullptr : &*found;
}

void RegistryKey::SetValue(std::string_view name, std::uint32_t type, std::string data) {
  const auto found = FindValueIn(values_, name);
  if (found == values_.end()) {
    // May move the whole list, so pointers from an earlier FindValue must not be used after this.
    values_.push_back({std::string(name), type, std::move(data)});
    return;
  }
  found->type = type;
  found->data = std::move(data);
}

bool RegistryKey::RemoveValue(std::string_view name) {
  return std::erase_if(values_, [name](const RegistryValue& value) {
           return SameName(value.name, name);
         }) > 0;
}

}  // namespace win
