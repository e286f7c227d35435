// Basic types shared by the system-service stand-ins.
#pragma once

#include <cstdint>

namespace win {

// Windows cross the automation boundary as 32-bit values (a main window handle is passed as a
// long), so a window handle is a 32-bit number; 0 is no window.
using HWND = std::uint32_t;
inline constexpr HWND kNoWindow = 0;

}  // namespace win
