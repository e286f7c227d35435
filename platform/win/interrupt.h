// Ctrl-C as a request to stop. The signal handler only asks; long work (loading a cube's facts,
// the update cycle, a macro run, printing a worksheet) looks at the request at points where
// stopping leaves everything consistent, and ends there. One request serves the whole process, so
// that the lowest layer can look at it without knowing who asked.
#pragma once

#include <cstdint>

namespace win {

// Asks the work under way to stop. Safe in a signal handler and from any thread.
void RequestInterrupt() noexcept;

// Whether a stop was asked since the last ClearInterrupt. Safe from any thread.
bool InterruptRequested() noexcept;

// Forgets the requests so far: the next piece of work starts unasked.
void ClearInterrupt() noexcept;

// How many stops were asked in all: a wait that notes it first tells whether one came while it
// waited, whether or not an earlier one is still pending.
std::uint32_t InterruptCount() noexcept;

}  // namespace win
