// The calling thread's last error code, as the system services leave it after a failed call.
#pragma once

#include <cstdint>

#include "win/error_codes.h"

namespace win {

std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

}  // namespace win
