#include "win/interrupt.h"

#include <atomic>

namespace win {

namespace {

// Only lock-free atomics may be touched by a signal handler.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

std::atomic<std::uint32_t> requests{0};
std::atomic<std::uint32_t> cleared_at{0};
std::atomic<bool> taken{false};

}  // namespace

void RequestInterrupt() noexcept { requests.fetch_add(1, std::memory_order_relaxed); }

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

}  // namespace win
