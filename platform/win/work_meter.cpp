/*
 * Keeps a running total of work for the process and, apart from it, the latest amount noted for
 * each worksheet address. The total is a lone atomic, while the map is guarded by its own mutex.
 */
#include "win/work_meter.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace win {

namespace {

std::atomic<std::uint64_t> counted{0};
std::mutex reports_mutex;
std::unordered_map<const void*, std::uint64_t> reports;

}  // namespace

void CountWork(std::uint64_t amount) noexcept {
  // Relaxed order is enough: no addition is lost, and the total does not signal that other data is
  // ready.
  counted.fetch_add(amount, std::memory_order_relaxed);
}

std::uint64_t WorkCounted() noexcept { return counted.load(std::memory_order_relaxed); }

void NoteReportWork(const void* worksheet, std::uint64_t amount) {
  const std::lock_guard lock(reports_mutex);
  // Replaces the earlier amount instead of adding to it; the address is just a key and is not
  // followed.
  reports[worksheet] = amount;
}

std::uint64_t ReportWork(const void* worksheet) {
  const std::lock_guard lock(reports_mutex);
  const auto found = reports.find(worksheet);
  return found == reports.end() ? 0 : found->second;
}

}  // namespace win
