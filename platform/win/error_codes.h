// Status codes the system services leave in the thread's last error (win/last_error.h) when a
// call fails, with the platform's public values.
#pragma once

#include <cstdint>

namespace win {

inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t ERROR_NOT_LOCKED = 158;
inline constexpr std::uint32_t ERROR_INVALID_FLAGS = 1004;
inline constexpr std::uint32_t ERROR_CLIPBOARD_NOT_OPEN = 1418;
inline constexpr std::uint32_t ERROR_INVALID_MSGBOX_STYLE = 1438;
inline constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

}  // namespace win
