// The table of open registry keys behind the opaque HKEY values.
#pragma once

#include <cstdint>
#include <map>

#include "win/registry.h"
#include "win/registry_key.h"

namespace win {

struct OpenRegistryKey {
  RegistryPath path;
  REGSAM access = 0;
  bool deleted = false;
};

class RegistryHandles {
public:
  RegistryHandles();

  HKEY Open(RegistryPath path, REGSAM access);
  // The open key behind a handle (the predefined hives included); null for an unknown or closed
  // handle.
  OpenRegistryKey* Find(HKEY key);
  // Closing a predefined hive does nothing and succeeds; false for an unknown handle.
  bool Close(HKEY key);
  // Marks every handle open on the key or below it as deleted.
  void MarkDeleted(const RegistryPath& path);
  // Closes every handle but the predefined hives.
  void CloseAll();

private:
  std::map<std::uintptr_t, OpenRegistryKey> open_;
  // Handle values are never reused, so that a closed handle stays invalid.
  std::uintptr_t next_ = 0x1000;
};

}  // namespace win
