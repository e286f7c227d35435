/*
 * Picks the injected status for a call: a running countdown is used up first, and only then are
 * the failing paths searched, in the order they were added, where a path also covers the keys
 * below it.
 */
#include "win/registry_faults.h"

#include "win/last_error.h"
#include "win/registry.h"

namespace win {

std::int32_t RegistryFaults::Countdown::Take() {
  if (remaining <= 0) return ERROR_SUCCESS;
  --remaining;
  return status;
}

void RegistryFaults::FailCallsOn(RegistryPath path, std::int32_t status) {
  paths_.emplace_back(std::move(path), status);
}

std::int32_t RegistryFaults::CallFault(const RegistryPath& target) {
  if (const std::int32_t status = calls_.Take()) return status;
  for (const auto& [path, status] : paths_) {
    if (target.IsAtOrBelow(path)) return status;
  }
  return ERROR_SUCCESS;
}

std::int32_t RegistryFaults::AccessFault(const RegistryPath& target, std::uint32_t access) const {
  // Masks off the bits of KEY_READ, so a request within them passes even on a read-only key.
  if ((access & ~KEY_READ) == 0) return ERROR_SUCCESS;
  for (const RegistryPath& path : read_only_) {
    if (target.IsAtOrBelow(path)) return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

}  // namespace win
