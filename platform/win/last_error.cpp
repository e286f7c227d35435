/*
 * Keeps one error code per thread, ERROR_SUCCESS until that thread first calls SetLastError.
 */
#include "win/last_error.h"

namespace win {

namespace {
thread_local std::uint32_t last_error = ERROR_SUCCESS;
}

std::uint32_t GetLastError() { return last_error; }
void SetLastError(std::uint32_t code) { last_error = code; }

}  // namespace win
