// Ctrl-C as a request to stop. The signal handler only asks; long work (loading a cube's facts,
// the update cycle, a macro run, printing a worksheet) looks at the request at points where
// stopping leaves everything consistent, and ends there. One request serves the whole process, so
// that the lowest layer can look at it without knowing who asked.
#pragma once

#include <chrono>
#include <cstdint>

namespace win {

// Asks the work under way to stop. Safe in a signal handler and from any thread.
void RequestInterrupt() noexcept;

// Whether a stop was asked since the last ClearInterrupt. Safe from any thread. Work that asks
// stops when answered yes, so the answer notes that work stopped (InterruptTaken).
bool InterruptRequested() noexcept;

// The same, for whoever reports on the work: the answer stops nothing and notes nothing.
bool InterruptPending() noexcept;

// Whether work stopped at a request since the last ClearInterrupt, rather than finishing before
// it looked: only then is it reported interrupted.
bool InterruptTaken() noexcept;

// Forgets the requests so far: the next piece of work starts unasked.
void ClearInterrupt() noexcept;

// How many stops were asked in all: a wait that notes it first tells whether one came while it
// waited, whether or not an earlier one is still pending.
std::uint32_t InterruptCount() noexcept;

// Waits until a stop is asked after InterruptCount answered `seen`, or `most` has passed; true
// when one was. For a wait that has no descriptor to poll (another process's lock), whichever
// thread the request's signal reaches.
bool WaitForInterrupt(std::uint32_t seen, std::chrono::milliseconds most) noexcept;

}  // namespace win
