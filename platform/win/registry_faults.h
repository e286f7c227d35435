// Failures that tests inject into the registry (through win/registry_testing.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "win/registry_key.h"

namespace win {

class RegistryFaults {
public:
  void FailNextCalls(int count, std::int32_t status) { calls_ = {count, status}; }
  void FailCallsOn(RegistryPath path, std::int32_t status);
  void FailNextSaves(int count, std::int32_t status) { saves_ = {count, status}; }
  void DenyWritesOn(RegistryPath path) { read_only_.push_back(std::move(path)); }
  void Clear() { *this = {}; }

  // The status an injected failure gives a call on the key `target`, or ERROR_SUCCESS.
  std::int32_t CallFault(const RegistryPath& target);
  std::int32_t SaveFault() { return saves_.Take(); }
  // ERROR_ACCESS_DENIED when `access` asks for more than reading a key that is read-only to
  // this user; else ERROR_SUCCESS.
  std::int32_t AccessFault(const RegistryPath& target, std::uint32_t access) const;

private:
  struct Countdown {
    int remaining = 0;
    std::int32_t status = 0;
    std::int32_t Take();
  };

  Countdown calls_;
  Countdown saves_;
  std::vector<std::pair<RegistryPath, std::int32_t>> paths_;
  std::vector<RegistryPath> read_only_;
};

}  // namespace win
