// Fault injection and state reset for the registry. Tests only.
#pragma once

#include <cstdint>
#include <string_view>

namespace win::testing {

// The next `count` registry calls (RegCloseKey aside) answer `status` and do nothing.
void FailNextRegistryCalls(int count, std::int32_t status);

// Every call on the key `key_path` ("HKEY_CURRENT_USER\Software\Valtrane") or a key below it
// answers `status` and does nothing, until the registry is reset. False for a path below no hive.
bool FailRegistryCallsOn(std::string_view key_path, std::int32_t status);

// As for a user without administrator rights: opening or creating the key `key_path` or a key
// below it asking for more than KEY_READ answers ERROR_ACCESS_DENIED, until the registry is
// reset. False for a path below no hive.
bool DenyRegistryWritesOn(std::string_view key_path);

// The next `count` saves of the registry file fail with `status`; the change is then not made.
void FailNextRegistrySaves(int count, std::int32_t status);

// Forgets this process's registry: handles (the hives aside) are closed, injected failures end,
// and the next call reads the registry file again, as a new process would.
void ResetRegistry();

}  // namespace win::testing
