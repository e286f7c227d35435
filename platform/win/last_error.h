// The calling thread's last error code, as the system services leave it after a failed call.
#pragma once

#include <cstdint>

namespace win {

inline constexpr std::uint32_t ERROR_SUCCESS = 0;

std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

}  // namespace win
