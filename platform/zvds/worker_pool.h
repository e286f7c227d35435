// Threads that share the work of one call. The call splits its work into numbered tasks; the
// calling thread and the workers take them in turn until none is left, and the call goes on when
// every task has ended. The workers start with the first call that has more than one task and
// wait between calls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zvds {

class WorkerPool {
public:
  // `threads` counts the calling thread: 1 runs every task on the caller.
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t threads() const { return threads_; }

  // Runs task(0) ... task(count - 1), each once and on any thread, started in the order of their
  // numbers. The first exception a task throws is thrown here, once every task that started has
  // ended.
  void Run(std::size_t count, const std::function<void(std::size_t)>& task);

  // How RunByRanges cuts `count` items: ranges of at least `least` items (fewer are done sooner
  // on the calling thread than the others take to wake), a few a thread, so that the calling
  // thread goes on with them while the others wake.
  std::size_t RangesOf(std::size_t count, std::size_t least) const;
  // Runs range(r, begin, end) for each range r of [0, count) that RangesOf cuts.
  template <typename Range>
  void RunByRanges(std::size_t count, std::size_t least, Range&& range) {
    const std::size_t ranges = RangesOf(count, least);
    Run(ranges, [&](std::size_t r) { range(r, count * r / ranges, count * (r + 1) / ranges); });
  }

private:
  void Start();
  void Work();
  void TakeTasks();

  const std::size_t threads_;
  std::mutex run_mutex_;  // one run at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t busy_ = 0;  // workers that joined the current run and are still in it
  bool open_ = false;     // workers may join the current run
  std::size_t sleeping_ = 0;
  std::atomic<std::uint64_t> run_{0};  // changed under mutex_, looked out for without it
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// Tasks of a run that later tasks of the same run wait for, so that one run does the work of two
// without waking the threads again: once a waiting task starts, every awaited one has started.
class AwaitedTasks {
public:
  explicit AwaitedTasks(std::size_t count) : ended_(count) {}

  // Runs awaited task `number`.
  template <typename Task>
  void Run(std::size_t number, Task&& task) {
    try {
      task();
    } catch (...) {
      Fail();  // the tasks waiting for it wait no longer
      throw;
    }
    ended_[number].store(kEnded, std::memory_order_release);
    ended_[number].notify_all();
  }

  // Waits until awaited task `number` has ended: false when one failed first.
  bool WaitFor(std::size_t number) const;
  // Whether awaited task `number` has ended, without waiting.
  bool Ended(std::size_t number) const {
    return ended_[number].load(std::memory_order_acquire) == kEnded;
  }

private:
  static constexpr std::uint8_t kRunning = 0, kEnded = 1, kReleased = 2;
  void Fail();

  std::vector<std::atomic<std::uint8_t>> ended_;  // each kRunning, kEnded or kReleased
};

// The threads of the data server's pool: the processors of the machine, at most the number in the
// environment variable ZVDS_THREADS when it holds a positive number.
std::size_t ConfiguredThreads();

}  // namespace zvds
