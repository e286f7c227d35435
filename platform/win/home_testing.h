// Fault injection for the home folder's file helpers. Tests only.
#pragma once

#include <cstdint>

namespace win::testing {

// The next `count` atomic replacements fail with `status` once their temporary file is written,
// before it replaces the old file; 0 ends the injection.
void FailAtomicWrites(int count, std::uint32_t status);

}  // namespace win::testing
