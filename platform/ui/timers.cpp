/*
 * Keeps all timers in one list beside a clock that stands still until AdvanceClock moves it.
 * AdvanceClock jumps from one due time to the next, sending a message at each, and then settles on
 * the end time. Handlers may set or kill timers meanwhile, since all functions work on the same
 * Clock.
 */
#include "ui/timers.h"

#include <algorithm>
#include <vector>

#include "ui/message_queue.h"
#include "ui/window_table.h"

namespace ui {

namespace {

struct Timer {
  HWND window;
  UINT id;
  std::uint64_t interval;
  std::uint64_t due;
  std::uint64_t order;  // among timers due at once, the one set first fires first
};

struct Clock {
  std::uint64_t now = 0;
  std::uint64_t next_order = 0;
  std::vector<Timer> timers;
};

Clock& TheClock() {
  static Clock clock;
  return clock;
}

}  // namespace

UINT SetTimer(HWND window, UINT id, UINT elapse_ms) {
  if (!IsWindow(window)) return 0;
  KillTimer(window, id);
  Clock& clock = TheClock();
  // An interval of 0 would never move the due time on, and AdvanceClock would loop forever.
  const std::uint64_t interval = std::max<UINT>(elapse_ms, 1);
  clock.timers.push_back({window, id, interval, clock.now + interval, clock.next_order++});
  return id;
}

bool KillTimer(HWND window, UINT id) {
  return std::erase_if(TheClock().timers, [&](const Timer& timer) {
           return timer.window == window && timer.id == id;
         }) > 0;
}

void KillWindowTimers(HWND window) {
  std::erase_if(TheClock().timers, [&](const Timer& timer) { return timer.window == window; });
}

std::uint64_t CurrentTime() { return TheClock().now; }

void AdvanceClock(std::uint64_t ms) {
  Clock& clock = TheClock();
  const std::uint64_t end = clock.now + ms;
  for (;;) {
    // Timers of 10 and 15 ms advanced by 30 from zero fire at 10, 15, 20, 30 and 30.
    auto next = std::min_element(clock.timers.begin(), clock.timers.end(),
                                 [](const Timer& a, const Timer& b) {
                                   return a.due != b.due ? a.due < b.due : a.order < b.order;
                                 });
    if (next == clock.timers.end() || next->due > end) break;
    clock.now = next->due;
    // Rearmed before the message goes out, as a handler's change to the vector can invalidate
    // `next`.
    next->due += next->interval;
    // The handler may set or kill timers; the vector is searched afresh each round.
    const HWND window = next->window;
    const UINT id = next->id;
    SendMessage(window, WM_TIMER, id, 0);
  }
  clock.now = end;
}

}  // namespace ui
