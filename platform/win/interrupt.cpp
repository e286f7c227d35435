#include "win/interrupt.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace win {

namespace {

// Only lock-free atomics may be touched by a signal handler.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
// ...and the count is a futex word.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

std::atomic<std::uint32_t> requests{0};
std::atomic<std::uint32_t> cleared_at{0};
std::atomic<bool> taken{false};

// The count of requests is the word a wait sleeps on: the kernel compares it before the sleep, so
// a request made after the caller looked cannot be missed. A futex call is safe in a handler.
long Futex(int operation, std::uint32_t value, const timespec* timeout) {
  return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&requests), operation, value,
                   timeout, nullptr, 0);
}

}  // namespace

void RequestInterrupt() noexcept {
  requests.fetch_add(1, std::memory_order_relaxed);
  Futex(FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr);
}

bool InterruptRequested() noexcept {
  if (!InterruptPending()) return false;
  taken.store(true, std::memory_order_relaxed);
  return true;
}

bool InterruptPending() noexcept {
  return requests.load(std::memory_order_relaxed) != cleared_at.load(std::memory_order_relaxed);
}

bool InterruptTaken() noexcept { return taken.load(std::memory_order_relaxed); }

void ClearInterrupt() noexcept {
  cleared_at.store(requests.load(std::memory_order_relaxed), std::memory_order_relaxed);
  taken.store(false, std::memory_order_relaxed);
}

std::uint32_t InterruptCount() noexcept { return requests.load(std::memory_order_relaxed); }

bool WaitForInterrupt(std::uint32_t seen, std::chrono::milliseconds most) noexcept {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(most);
  const timespec timeout{static_cast<std::time_t>(seconds.count()),
                         static_cast<long>((most - seconds).count() * 1000000)};
  // A signal handled on this thread cuts the sleep short, and its handler's wake ends it.
  Futex(FUTEX_WAIT_PRIVATE, seen, &timeout);
  return InterruptCount() != seen;
}

}  // namespace win
