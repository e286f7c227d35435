// Status codes the node library answers; other non-zero values are the data server's own,
// passed through.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kStatusOk = 0;
// A failure, or nothing found.
inline constexpr std::uint16_t kStatusFailure = 3;
