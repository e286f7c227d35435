// The injected faults as the engine reads them (set through zvds_testing.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvds {

struct Fault {
  std::uint16_t status = 0;
  std::string explanation;
};

// Each answers the pending fault once (status 0 when none is pending); TakeCallFault throws
// std::bad_alloc when the call is to run out of memory.
Fault TakeCallFault();
Fault TakeUnpackFault();

std::uint16_t DBMSListRefusal();
// The status refusing the text of that kind of `id`, 0 when none.
std::uint16_t TextRefusal(std::uint32_t id, std::uint16_t kind);
bool StampOverride(const std::string& name, std::uint32_t& stamp);
std::uint32_t InstallType();
// Whether this write of leaf ordinals into a column image fails.
bool ImageWriteRefused();
// The cells a batch may ask for at most, as a test lowered it; 0 when it did not.
std::size_t CellLimitOverride();

}  // namespace zvds
