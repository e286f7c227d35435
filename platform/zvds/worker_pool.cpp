#include "zvds/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zvds {
namespace {

constexpr std::size_t kRangesPerThread = 4;

}  // namespace

WorkerPool::WorkerPool(std::size_t threads) : threads_(std::max<std::size_t>(threads, 1)) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Start() {
  workers_.reserve(threads_ - 1);
  while (workers_.size() < threads_ - 1) workers_.emplace_back([this] { Work(); });
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count <= 1 || threads_ == 1) {
    for (std::size_t i = 0; i < count; ++i) task(i);
    return;
  }
  const std::lock_guard run_lock(run_mutex_);
  if (workers_.empty()) Start();
  bool asleep = false;
  {
    const std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    failure_ = nullptr;
    open_ = true;
    ++run_;
    asleep = sleeping_ != 0;
  }
  if (asleep) wake_.notify_all();
  TakeTasks();
  // Every task has been taken: workers that have not joined yet stay out, and the call waits only
  // for those still running one (a worker slow to wake held up every run).
  std::unique_lock lock(mutex_);
  open_ = false;
  done_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

std::size_t WorkerPool::RangesOf(std::size_t count, std::size_t least) const {
  return std::clamp<std::size_t>(count / least, 1, kRangesPerThread * threads_);
}

void WorkerPool::Work() {
  std::uint64_t seen = 0;
  // A worker sleeps between runs: one that looked out for the next run by yielding kept a
  // processor busy while the caller did anything else, a navigator's page after page.
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      ++sleeping_;
      wake_.wait(lock, [&] { return stopping_ || run_ != seen; });
      --sleeping_;
      if (stopping_) return;
      seen = run_;
      if (!open_) continue;
      ++busy_;
    }
    TakeTasks();
    const std::lock_guard lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}

void WorkerPool::TakeTasks() {
  for (std::size_t i = next_++; i < count_; i = next_++) {
    try {
      (*task_)(i);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      next_ = count_;  // the tasks not yet taken are not started
    }
  }
}

bool AwaitedTasks::WaitFor(std::size_t number) const {
  // Sleeps rather than spins: the awaited task may wait for a processor itself.
  ended_[number].wait(kRunning, std::memory_order_acquire);
  return ended_[number].load(std::memory_order_acquire) == kEnded;
}

void AwaitedTasks::Fail() {
  // Every task not yet ended releases its waiters; one that ends later still says so.
  for (auto& state : ended_) {
    std::uint8_t running = kRunning;
    if (state.compare_exchange_strong(running, kReleased)) state.notify_all();
  }
}

std::size_t ConfiguredThreads() {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const char* setting = std::getenv("ZVDS_THREADS");
  if (!setting) return processors;
  char* end = nullptr;
  const unsigned long limit = std::strtoul(setting, &end, 10);
  if (end == setting || *end != '\0' || limit == 0) return processors;
  return std::min<std::size_t>(processors, limit);
}

}  // namespace zvds
