// Status codes the node library answers; other non-zero values are the data server's own,
// passed through.
#pragma once

#include <cstdint>

#include "zvds/zvds.h"

inline constexpr std::uint16_t kStatusOk = 0;
// A failure, or nothing found.
inline constexpr std::uint16_t kStatusFailure = 3;
// Stopped by Ctrl-C (win/interrupt.h) where stopping left everything consistent: the data
// server's own status for a call the user cancelled, so that one it answers reads alike.
inline constexpr std::uint16_t kStatusInterrupted = ZVDS_E_CANCELLED;
