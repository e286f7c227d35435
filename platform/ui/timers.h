// Window timers on a virtual clock: time moves only when the driver advances it, and the timers
// due meanwhile fire in the order of their due times, each as a WM_TIMER sent to its window.
#pragma once

#include <cstdint>

#include "ui/types.h"

namespace ui {

// Starts or restarts the window's timer `id`; answers the id, 0 for a window that is not live.
// An interval of 0 counts as 1 ms.
UINT SetTimer(HWND window, UINT id, UINT elapse_ms);
bool KillTimer(HWND window, UINT id);
// Stops every timer of the window (when it is destroyed).
void KillWindowTimers(HWND window);

// Milliseconds since the model started.
std::uint64_t CurrentTime();
// Moves the clock on by `ms`, firing every timer that falls due on the way.
void AdvanceClock(std::uint64_t ms);

}  // namespace ui
