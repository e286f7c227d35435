/*
 * Turns each registry call into a lookup by path in the shared store and answers with a status
 * code. A call first goes through Resolve, which checks the handle and its rights and splits the
 * work into the handle's own path and the names below it. The tree is then touched only inside a
 * callback given to the store's Read or Change, where FindKey or ProvideKey walks to the key.
 * Handles hold paths and rights rather than pointers into the tree, so the key is looked up again
 * on every use and may be found gone. Text is stored without its NUL, and the copying helpers add
 * the NUL and count it when data goes back to the caller.
 */
#include "win/registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "win/registry_file.h"
#include "win/registry_store.h"

namespace win {

namespace {

// The single store behind these calls; it holds the handle table, the fault checks and the tree.
RegistryStore& Store() { return RegistryStore::Instance(); }

// Null and "" count alike as not given.
bool Given(const char* text) { return text && *text; }

// The key a call works on: the key open behind a handle and a path below it.
struct Target {
  RegistryPath base;
  // Empty when the call works on the handle's own key.
  std::vector<std::string> below;
  // The rights the handle was opened with, kept so that ProvideKey can test them after Resolve has
  // returned.
  REGSAM access = 0;

  RegistryPath Full() const {
    RegistryPath full = base;
    full.names.insert(full.names.end(), below.begin(), below.end());
    return full;
  }
};

// The depth limit covers the whole path, while only the names below the handle are measured. A
// base of 3 names with 2 below counts as depth 5.
bool NamesFit(const Target& target) {
  return target.base.names.size() + target.below.size() <= kMaxRegistryDepth &&
         std::ranges::all_of(
             target.below, [](const std::string& name) { return name.size() <= kMaxKeyNameBytes; });
}

// Fills `target` without looking at the tree, so a success here does not mean that the key exists.
// A `needed` of 0 asks for no right; callers pass it when the handle's rights don't decide the
// call or are tested later.
std::int32_t Resolve(HKEY key, const char* subkey, REGSAM needed, Target& target) {
  const OpenRegistryKey* open = Store().handles().Find(key);
  if (!open) return ERROR_INVALID_HANDLE;
  // The mark stays with the handle, so a key created again under the same path does not bring an
  // old handle back to life.
  if (open->deleted) return ERROR_KEY_DELETED;
  // Every needed bit must be present: a handle opened with KEY_READ (0x20019) lacks KEY_SET_VALUE
  // (0x0002), so the masked result is 0 and the call is denied.
  if ((open->access & needed) != needed) return ERROR_ACCESS_DENIED;
  target.base = open->path;
  target.access = open->access;
  if (subkey && !AppendKeyNames(subkey, target.below)) return ERROR_BAD_PATHNAME;
  if (!NamesFit(target)) return ERROR_BAD_PATHNAME;
  // Comes last because it takes the full path. A nonzero status ends the call before the tree is
  // read or changed.
  return Store().faults().CallFault(target.Full());
}

// The target key in `tree`: ERROR_KEY_DELETED when the handle's own key is gone (deleted by
// another process), ERROR_FILE_NOT_FOUND when the key below it is missing.
template <typename Tree>
auto FindKey(Tree& tree, const Target& target, std::int32_t& status) {
  auto* base = tree.Find(target.base);
  if (!base) {
    status = ERROR_KEY_DELETED;
    return base;
  }
  auto* key = base->FindPath(target.below);
  if (!key) status = ERROR_FILE_NOT_FOUND;
  return key;
}

// The target key, created when missing if the handle may create subkeys.
std::int32_t ProvideKey(RegistryTree& tree, const Target& target, RegistryKey*& key,
                        bool& created) {
  RegistryKey* base = tree.Find(target.base);
  if (!base) return ERROR_KEY_DELETED;
  key = base->FindPath(target.below);
  // Set before the right is tested, so it is also true when creation is then denied; callers look
  // at the status first.
  created = key == nullptr;
  if (key) return ERROR_SUCCESS;
  if (!(target.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  key = base;
  // Walks down from the base one name at a time, so missing levels in between are created too. For
  // "A\B" below the base, A is provided first and B inside it.
  for (const std::string& name : target.below) key = &key->ProvideSubkey(name);
  return ERROR_SUCCESS;
}

// The shared path of the reading calls. `read` runs only when the key was found, and its status
// becomes the call's status.
std::int32_t ReadKey(HKEY key, const char* subkey, REGSAM needed,
                     const std::function<std::int32_t(const RegistryKey&)>& read) {
  Target target;
  if (const std::int32_t status = Resolve(key, subkey, needed, target)) return status;
  return Store().Read([&](const RegistryTree& tree) -> std::int32_t {
    std::int32_t status = ERROR_SUCCESS;
    const RegistryKey* found = FindKey(tree, target, status);
    return found ? read(*found) : status;
  });
}

// The changing counterpart of ReadKey, working on the handle's own key only. It never creates a
// key; SetTextBelow and RegCreateKeyEx use ProvideKey for that.
std::int32_t ChangeKey(HKEY key, REGSAM needed,
                       const std::function<std::int32_t(RegistryKey&)>& change) {
  Target target;
  if (const std::int32_t status = Resolve(key, nullptr, needed, target)) return status;
  return Store().Change([&](RegistryTree& tree) -> std::int32_t {
    std::int32_t status = ERROR_SUCCESS;
    RegistryKey* found = FindKey(tree, target, status);
    return found ? change(*found) : status;
  });
}

// Sets a text value of a subkey, creating the subkey as RegSetValue does.
std::int32_t SetTextBelow(HKEY key, const char* subkey, std::string_view name,
                          std::string_view text) {
  // Sizes are tested before the key is provided, so text that is too long does not leave a new
  // empty key behind.
  if (name.size() > kMaxValueNameBytes || text.size() > kMaxValueDataBytes) {
    return ERROR_INVALID_PARAMETER;
  }
  Target target;
  if (const std::int32_t status = Resolve(key, subkey, 0, target)) return status;
  return Store().Change([&](RegistryTree& tree) -> std::int32_t {
    RegistryKey* found = nullptr;
    bool created = false;
    if (const std::int32_t status = ProvideKey(tree, target, found, created)) return status;
    found->SetValue(name, REG_SZ, std::string(text));
    return ERROR_SUCCESS;
  });
}

// The size as callers see it: "abc" is stored as 3 bytes and counts as 4 with its NUL, while a
// REG_DWORD counts its 4 stored bytes.
std::uint32_t DataSize(const RegistryValue& value) {
  return static_cast<std::uint32_t>(value.data.size() + (value.type == REG_SZ ? 1 : 0));
}

// Answers a value's data under the platform's buffer rules.
std::int32_t CopyValueData(const RegistryValue& value, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t* size) {
  // Written before the buffer is looked at, so the type is answered even with ERROR_MORE_DATA.
  if (type) *type = value.type;
  // Without a size the buffer's capacity is unknown, so a buffer alone is refused. With neither,
  // the call only tests that the value exists and answers its type.
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const std::uint32_t needed = DataSize(value);
  if (!data) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  // For "abc" a `*size` of 3 fails and answers 4, while a `*size` of 4 is just enough.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, value.data.data(), value.data.size());
  // The stored text has no NUL of its own; DataSize reserved this last byte.
  if (value.type == REG_SZ) data[value.data.size()] = 0;
  *size = needed;
  return ERROR_SUCCESS;
}

// Copies a name with its NUL; `*size` counts characters, and answers the length without the NUL.
std::int32_t CopyName(const std::string& name, char* buffer, std::uint32_t* size) {
  // The name "Run" needs a `*size` of 4 and answers 3. When it does not fit, `*size` stays as it
  // was, so the caller is not told the length needed; RegQueryInfoKey gives the longest.
  if (*size < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<std::uint32_t>(name.size());
  return ERROR_SUCCESS;
}

// Keys have no class: an empty one is answered.
void AnswerNoClass(char* key_class, std::uint32_t* class_size) {
  // Without a size the capacity of `key_class` is unknown, so the buffer is left alone.
  if (!class_size) return;
  if (key_class && *class_size > 0) key_class[0] = 0;
  *class_size = 0;
}

void Answer(std::uint32_t* out, std::size_t value) {
  if (out) *out = static_cast<std::uint32_t>(value);
}

// Checks the caller's data and converts it to the stored form. `data` may be null only with a
// `size` of 0, which gives an empty text for REG_SZ and is refused for REG_DWORD.
std::int32_t ValueData(std::uint32_t type, const std::uint8_t* data, std::uint32_t size,
                       std::string& out) {
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (type == REG_SZ) {
    // Stops at the first NUL or at `size`, so text without a NUL is never read past its end.
    // "ab\0cd" with a `size` of 5 is stored as "ab".
    out.assign(bytes, bytes ? ::strnlen(bytes, size) : 0);
    return out.size() <= kMaxValueDataBytes ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  }
  // The four bytes are kept as they lie in memory, with no conversion of byte order.
  if (type == REG_DWORD && size == sizeof(std::uint32_t)) {
    out.assign(bytes, size);
    return ERROR_SUCCESS;
  }
  return ERROR_INVALID_PARAMETER;
}

}  // namespace

std::int32_t RegConnectRegistry(const char* machine, HKEY hive, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (Given(machine)) return ERROR_BAD_NETPATH;
  // Only the predefined hive handles are accepted; a handle from an earlier open is refused even
  // when it stands for a hive.
  if (hive != HKEY_CLASSES_ROOT && hive != HKEY_CURRENT_USER && hive != HKEY_LOCAL_MACHINE) {
    return ERROR_INVALID_HANDLE;
  }
  Target target;
  if (const std::int32_t status = Resolve(hive, nullptr, 0, target)) return status;
  *result = Store().handles().Open(target.base, KEY_ALL_ACCESS);
  return ERROR_SUCCESS;
}

std::int32_t RegOpenKeyEx(HKEY key, const char* subkey, std::uint32_t /*options*/, REGSAM access,
                          HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Target target;
  // No right is needed on `key` itself; the rights asked for are judged by AccessFault for the
  // full path and then stored with the new handle.
  if (const std::int32_t status = Resolve(key, subkey, 0, target)) return status;
  if (const std::int32_t status = Store().faults().AccessFault(target.Full(), access))
    return status;
  const std::int32_t status = Store().Read([&](const RegistryTree& tree) -> std::int32_t {
    std::int32_t found = ERROR_SUCCESS;
    // Only the status matters here. The new handle keeps the path, so the pointer found is
    // dropped.
    FindKey(tree, target, found);
    return found;
  });
  if (status == ERROR_SUCCESS) *result = Store().handles().Open(target.Full(), access);
  return status;
}

std::int32_t RegCreateKeyEx(HKEY key, const char* subkey, std::uint32_t /*reserved*/,
                            char* /*key_class*/, std::uint32_t /*options*/, REGSAM access,
                            const void* /*security*/, HKEY* result, std::uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Target target;
  if (const std::int32_t status = Resolve(key, subkey, 0, target)) return status;
  if (const std::int32_t status = Store().faults().AccessFault(target.Full(), access))
    return status;
  bool created = false;
  // Looking the key up and creating it happen in one Change callback, so `created` describes the
  // same tree that was changed.
  const std::int32_t status = Store().Change([&](RegistryTree& tree) -> std::int32_t {
    RegistryKey* found = nullptr;
    return ProvideKey(tree, target, found, created);
  });
  // Returns before a handle is opened, so `*result` stays null when the change fails.
  if (status != ERROR_SUCCESS) return status;
  *result = Store().handles().Open(target.Full(), access);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

std::int32_t RegCloseKey(HKEY key) {
  return Store().handles().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::int32_t RegQueryValueEx(HKEY key, const char* name, std::uint32_t* /*reserved*/,
                             std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  return ReadKey(key, nullptr, KEY_QUERY_VALUE, [&](const RegistryKey& found) -> std::int32_t {
    // The default value is stored under the empty name, so a null name is turned into "".
    const RegistryValue* value = found.FindValue(name ? name : "");
    return value ? CopyValueData(*value, type, data, size) : ERROR_FILE_NOT_FOUND;
  });
}

std::int32_t RegSetValueEx(HKEY key, const char* name, std::uint32_t /*reserved*/,
                           std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
  const std::string_view value_name = name ? name : "";
  std::string bytes;
  if (value_name.size() > kMaxValueNameBytes) return ERROR_INVALID_PARAMETER;
  // The data is checked and copied before ChangeKey, so bad arguments are answered without looking
  // at the handle or the tree.
  if (const std::int32_t status = ValueData(type, data, size, bytes)) return status;
  return ChangeKey(key, KEY_SET_VALUE, [&](RegistryKey& found) -> std::int32_t {
    found.SetValue(value_name, type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

std::int32_t RegDeleteValue(HKEY key, const char* name) {
  return ChangeKey(key, KEY_SET_VALUE, [&](RegistryKey& found) -> std::int32_t {
    return found.RemoveValue(name ? name : "") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

// A null or empty `subkey` deletes the key the handle stands for.
std::int32_t RegDeleteKey(HKEY key, const char* subkey) {
  Target target;
  if (const std::int32_t status = Resolve(key, subkey, 0, target)) return status;
  const RegistryPath full = target.Full();
  const std::int32_t status = Store().Change([&](RegistryTree& tree) -> std::int32_t {
    std::int32_t found_status = ERROR_SUCCESS;
    const RegistryKey* found = FindKey(tree, target, found_status);
    if (!found) return found_status;
    // A hive itself has no names in its path and cannot be deleted. The test also protects the
    // lines below, which take the last name and would be invalid on an empty list.
    if (full.names.empty() || found->SubkeyCount() > 0) {
      return ERROR_ACCESS_DENIED;
    }
    const std::vector<std::string> parent(full.names.begin(), full.names.end() - 1);
    // The parent is certain to exist, because the key below it was just found in the same tree.
    // For the names A, B the parent is A and the subkey removed is B.
    tree.Root(full.hive).FindPath(parent)->RemoveSubkey(full.names.back());
    return ERROR_SUCCESS;
  });
  // Done only after the change succeeded, so a failed deletion leaves the open handles usable.
  if (status == ERROR_SUCCESS) Store().handles().MarkDeleted(full);
  return status;
}

std::int32_t RegEnumKeyEx(HKEY key, std::uint32_t index, char* name, std::uint32_t* name_size,
                          std::uint32_t* /*reserved*/, char* key_class, std::uint32_t* class_size,
                          void* /*last_write*/) {
  if (!name || !name_size) return ERROR_INVALID_PARAMETER;
  auto answer = [&](const RegistryKey& found) -> std::int32_t {
    // The index is applied to the tree as it is at this call. Deleting keys while counting upwards
    // therefore shifts the later ones and skips some.
    const RegistryKey* subkey = found.SubkeyAt(index);
    if (!subkey) return ERROR_NO_MORE_ITEMS;
    const std::int32_t status = CopyName(subkey->name(), name, name_size);
    if (status == ERROR_SUCCESS) AnswerNoClass(key_class, class_size);
    return status;
  };
  return ReadKey(key, nullptr, KEY_ENUMERATE_SUB_KEYS, answer);
}

std::int32_t RegEnumValue(HKEY key, std::uint32_t index, char* name, std::uint32_t* name_size,
                          std::uint32_t* /*reserved*/, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* data_size) {
  if (!name || !name_size) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, nullptr, KEY_QUERY_VALUE, [&](const RegistryKey& found) -> std::int32_t {
    if (index >= found.values().size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = found.values()[index];
    // The name goes first: when it does not fit, type and data are left untouched. The default
    // value has an empty name, which needs a `*name_size` of 1 and answers 0.
    if (const std::int32_t status = CopyName(value.name, name, name_size)) return status;
    return CopyValueData(value, type, data, data_size);
  });
}

std::int32_t RegQueryInfoKey(HKEY key, char* key_class, std::uint32_t* class_size,
                             std::uint32_t* /*reserved*/, std::uint32_t* subkeys,
                             std::uint32_t* max_subkey_name, std::uint32_t* max_class_name,
                             std::uint32_t* values, std::uint32_t* max_value_name,
                             std::uint32_t* max_value_data, std::uint32_t* security_size,
                             void* /*last_write*/) {
  return ReadKey(key, nullptr, KEY_QUERY_VALUE, [&](const RegistryKey& found) -> std::int32_t {
    std::size_t longest_subkey = 0, longest_name = 0, longest_data = 0;
    // The map's key is the folded name; the length is taken from the name that RegEnumKeyEx
    // copies.
    for (const auto& [folded, subkey] : found.subkeys()) {
      longest_subkey = std::max(longest_subkey, subkey.name().size());
    }
    for (const RegistryValue& value : found.values()) {
      longest_name = std::max(longest_name, value.name.size());
      // Uses DataSize, so the NUL of a text is included here but not in the name lengths. A caller
      // adds 1 for a name buffer and nothing for a data buffer.
      longest_data = std::max<std::size_t>(longest_data, DataSize(value));
    }
    AnswerNoClass(key_class, class_size);
    Answer(subkeys, found.SubkeyCount());
    Answer(max_subkey_name, longest_subkey);
    Answer(max_class_name, 0);
    Answer(values, found.values().size());
    Answer(max_value_name, longest_name);
    Answer(max_value_data, longest_data);
    Answer(security_size, 0);
    return ERROR_SUCCESS;
  });
}

std::int32_t RegQueryValue(HKEY key, const char* subkey, char* data, std::int32_t* size) {
  // The right to read values is asked of the handle only when its own key is read.
  const REGSAM needed = Given(subkey) ? 0 : KEY_QUERY_VALUE;
  return ReadKey(key, subkey, needed, [&](const RegistryKey& found) -> std::int32_t {
    // Stands in for a missing default value, so the copy below follows the same buffer rules: a
    // size of 1 and a lone NUL.
    static const RegistryValue kUnset{"", REG_SZ, ""};
    const RegistryValue* value = found.FindValue("");
    if (!value) value = &kUnset;
    if (value->type != REG_SZ) return ERROR_INVALID_DATA;
    // A negative size counts as 0 rather than turning into a huge unsigned capacity.
    std::uint32_t capacity = size ? static_cast<std::uint32_t>(std::max(*size, 0)) : 0;
    const std::int32_t status = CopyValueData(
        *value, nullptr, reinterpret_cast<std::uint8_t*>(data), size ? &capacity : nullptr);
    // Also written on ERROR_MORE_DATA, so the caller learns the size to allocate.
    if (size) *size = static_cast<std::int32_t>(capacity);
    return status;
  });
}

std::int32_t RegSetValue(HKEY key, const char* subkey, std::uint32_t type, const char* data,
                         std::uint32_t /*size*/) {
  // `size` is ignored: the text runs to its NUL, so `data` must be terminated.
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  return SetTextBelow(key, subkey, "", data);
}

std::string ReadRegistryText(HKEY key, std::string_view subkey, std::string_view name,
                             std::string_view fallback) {
  std::string text(fallback);
  // The status is dropped on purpose: on a failure `text` still holds the fallback. The string
  // copy supplies the NUL that a view may lack and lives until ReadKey returns.
  ReadKey(key, std::string(subkey).c_str(), 0, [&](const RegistryKey& found) -> std::int32_t {
    const RegistryValue* value = found.FindValue(name);
    if (value && value->type == REG_SZ) text = value->data;
    return ERROR_SUCCESS;
  });
  return text;
}

std::int32_t WriteRegistryText(HKEY key, std::string_view subkey, std::string_view name,
                               std::string_view text) {
  // Cuts the text at its first NUL, as RegSetValueEx does; without one, find answers npos and the
  // whole text is kept.
  return SetTextBelow(key, std::string(subkey).c_str(), name, text.substr(0, text.find('\0')));
}

std::int32_t BeginRegistryBatch() { return Store().BeginBatch(); }

// Each begun batch must reach this call, on error paths too, since other processes wait until
// then. Its status matters even when every write inside the batch succeeded.
std::int32_t EndRegistryBatch() { return Store().EndBatch(); }

}  // namespace win
