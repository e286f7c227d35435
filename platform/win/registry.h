// The platform's registry: the hives HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE,
// kept in one text file in the home folder (docs/registry-format.md) that two server processes
// may share. Calls answer the platform's status codes; names of keys and values compare without
// regard to ASCII case and keep the case they were created with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/error_codes.h"
#include "win/home.h"
#include "win/last_error.h"

namespace win {

// An open key. Handles are opaque: an unknown, closed or null handle answers ERROR_INVALID_HANDLE.
struct HKEY__;
using HKEY = HKEY__*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

using REGSAM = std::uint32_t;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr std::uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

// Only the local computer's registry exists: a machine name answers ERROR_BAD_NETPATH.
std::int32_t RegConnectRegistry(const char* machine, HKEY hive, HKEY* result);

// `subkey` may name several levels ("Software\Valtrane\"); null or empty opens `key` again. The
// new handle may do what `access` allows (KEY_QUERY_VALUE to read values, KEY_SET_VALUE to change
// them, KEY_CREATE_SUB_KEY to create subkeys below it, KEY_ENUMERATE_SUB_KEYS to list them).
std::int32_t RegOpenKeyEx(HKEY key, const char* subkey, std::uint32_t options, REGSAM access,
                          HKEY* result);
std::int32_t RegCreateKeyEx(HKEY key, const char* subkey, std::uint32_t reserved, char* key_class,
                            std::uint32_t options, REGSAM access, const void* security,
                            HKEY* result, std::uint32_t* disposition);
std::int32_t RegCloseKey(HKEY key);

// A null or empty name is the key's default value. A text's size counts its terminating NUL. A
// null buffer with a size answers the size; a buffer too small answers ERROR_MORE_DATA and the
// size needed, leaving the buffer alone.
std::int32_t RegQueryValueEx(HKEY key, const char* name, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data, std::uint32_t* size);
// REG_SZ (text up to its first NUL within `size`) or REG_DWORD (`size` 4) only.
std::int32_t RegSetValueEx(HKEY key, const char* name, std::uint32_t reserved, std::uint32_t type,
                           const std::uint8_t* data, std::uint32_t size);
std::int32_t RegDeleteValue(HKEY key, const char* name);

// A key that still has subkeys is not deleted (ERROR_ACCESS_DENIED); handles open on a deleted
// key answer ERROR_KEY_DELETED.
std::int32_t RegDeleteKey(HKEY key, const char* subkey);

// By index from 0, subkeys in the order of their names and values in the order of creation;
// ERROR_NO_MORE_ITEMS past the end, ERROR_MORE_DATA when the name (with its NUL) does not fit in
// `*name_size` characters. On success `*name_size` is the name's length without the NUL. Keys
// have no class and no time of last change: `key_class` answers empty, `last_write` is ignored.
std::int32_t RegEnumKeyEx(HKEY key, std::uint32_t index, char* name, std::uint32_t* name_size,
                          std::uint32_t* reserved, char* key_class, std::uint32_t* class_size,
                          void* last_write);
std::int32_t RegEnumValue(HKEY key, std::uint32_t index, char* name, std::uint32_t* name_size,
                          std::uint32_t* reserved, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* data_size);
// Counts and longest lengths (names without their NUL, data in bytes); null answers are skipped.
std::int32_t RegQueryInfoKey(HKEY key, char* key_class, std::uint32_t* class_size,
                             std::uint32_t* reserved, std::uint32_t* subkeys,
                             std::uint32_t* max_subkey_name, std::uint32_t* max_class_name,
                             std::uint32_t* values, std::uint32_t* max_value_name,
                             std::uint32_t* max_value_data, std::uint32_t* security_size,
                             void* last_write);

// The older calls on the default value of a subkey ("ProgID\CLSID"). RegQueryValue answers an
// empty text when the key exists without a default value; RegSetValue creates the subkey.
std::int32_t RegQueryValue(HKEY key, const char* subkey, char* data, std::int32_t* size);
std::int32_t RegSetValue(HKEY key, const char* subkey, std::uint32_t type, const char* data,
                         std::uint32_t size);

// Conveniences for the settings store. The text value `name` (empty: the default value) of the
// key `subkey` below `key`, or `fallback` when the key or the value is missing or is not text.
std::string ReadRegistryText(HKEY key, std::string_view subkey, std::string_view name,
                             std::string_view fallback);
// Sets a text value, creating the key as needed.
std::int32_t WriteRegistryText(HKEY key, std::string_view subkey, std::string_view name,
                               std::string_view text);

// Changes made from BeginRegistryBatch to EndRegistryBatch are saved to the file once, at the end,
// and other processes wait for them: for an installation's many values. EndRegistryBatch answers
// ERROR_CANTWRITE when that save fails; the batch's changes are then lost.
std::int32_t BeginRegistryBatch();
std::int32_t EndRegistryBatch();

}  // namespace win
