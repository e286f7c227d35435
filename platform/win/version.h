// The platform's version as GetVersion answers it: the major version in the low byte, the minor
// in the next, the build in the high word. One fixed version, above 3, so code that picks its way
// by version takes the current platform's way.
#pragma once

#include <cstdint>

namespace win {

inline constexpr std::uint32_t kPlatformVersion = (2195u << 16) | (0u << 8) | 5u;

inline std::uint32_t GetVersion() { return kPlatformVersion; }

}  // namespace win
