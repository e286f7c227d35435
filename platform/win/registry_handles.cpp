/*
 * Maps opaque handle numbers to open keys. The predefined hives enter the table at construction
 * under their own handle values and outlast both Close and CloseAll, while other handles are
 * numbered by a rising counter. Handles on a deleted key stay in the table with a mark, so Find
 * still returns them until they are closed.
 */
#include "win/registry_handles.h"

namespace win {

namespace {

std::uintptr_t Number(HKEY key) { return reinterpret_cast<std::uintptr_t>(key); }

// Relies on the hives' handle values being consecutive from HKEY_CLASSES_ROOT, in the order of
// RegistryHive.
bool IsHive(std::uintptr_t number) {
  const std::uintptr_t first = Number(HKEY_CLASSES_ROOT);
  return number >= first && number < first + kRegistryHiveCount;
}

}  // namespace

RegistryHandles::RegistryHandles() {
  const std::uintptr_t first = Number(HKEY_CLASSES_ROOT);
  for (std::size_t hive = 0; hive < kRegistryHiveCount; ++hive) {
    open_[first + hive] = {{static_cast<RegistryHive>(hive), {}}, KEY_ALL_ACCESS, false};
  }
}

HKEY RegistryHandles::Open(RegistryPath path, REGSAM access) {
  const std::uintptr_t number = next_++;
  open_[number] = {std::move(path), access, false};
  return reinterpret_cast<HKEY>(number);
}

OpenRegistryKey* RegistryHandles::Find(HKEY key) {
  const auto found = open_.find(Number(key));
  return found == open_.end() ? nullptr : &found->second;
}

bool RegistryHandles::Close(HKEY key) {
  const std::uintptr_t number = Number(key);
  if (IsHive(number)) return true;
  return open_.erase(number) > 0;
}

void RegistryHandles::MarkDeleted(const RegistryPath& path) {
  for (auto& [number, open] : open_) {
    if (open.path.IsAtOrBelow(path)) open.deleted = true;
  }
}

void RegistryHandles::CloseAll() {
  std::erase_if(open_, [](const auto& entry) { return !IsHive(entry.first); });
}

}  // namespace win
