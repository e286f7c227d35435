#include "win/work_meter.h"

#include <atomic>

namespace win {

namespace {

std::atomic<std::uint64_t> counted{0};

}  // namespace

void CountWork(std::uint64_t amount) noexcept {
  counted.fetch_add(amount, std::memory_order_relaxed);
}

std::uint64_t WorkCounted() noexcept { return counted.load(std::memory_order_relaxed); }

}  // namespace win
