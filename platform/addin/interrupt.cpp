#include "addin/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>

#include "win/interrupt.h"

namespace addin {

namespace {

// Scopes begun and not yet ended; they begin and end on the main thread.
int open_scopes = 0;

// SIGPIPE comes when a reader of zvxl's output leaves: the work ends as for SIGTERM, at a safe
// point, rather than with a save's temporary left half written.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<int> ending_signal{0};

// The pipe that wakes a wait for input: the handler writes a byte into it after each request.
// Made with the first scope and kept for the process's life, so the handler never sees it closed.
int wake_read = -1;
std::atomic<int> wake_write{-1};

void AskToStop(int signal) {
  const int saved = errno;
  if (signal != SIGINT) ending_signal.store(signal);
  win::RequestInterrupt();
  const int fd = wake_write.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const ssize_t written = ::write(fd, "", 1);  // a full pipe has woken the wait already
    static_cast<void>(written);
  }
  errno = saved;
}

void MakeWakePipe() {
  int ends[2];
  if (wake_read >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_read = ends[0];
  wake_write.store(ends[1], std::memory_order_relaxed);
}

void EmptyWakePipe() {
  char bytes[64];
  while (wake_read >= 0 && ::read(wake_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

InterruptScope::InterruptScope() {
  if (open_scopes++ == 0) win::ClearInterrupt();
  MakeWakePipe();
  struct sigaction action {};
  action.sa_handler = AskToStop;
  sigemptyset(&action.sa_mask);
  // Calls under way (the data server's reads, a file being written) go on; the work stops at its
  // next point where stopping is safe.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &former_[i]);
    if (former_[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

InterruptScope::~InterruptScope() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &former_[i], nullptr);
  // A request belongs to the work of the scope: none is left for what comes after it.
  if (--open_scopes == 0) win::ClearInterrupt();
}

bool InterruptScope::Interrupted() const { return win::InterruptRequested(); }

int EndingSignal() { return ending_signal.load(); }

bool WaitForInput(int fd) {
  // A request counted after this look has its byte in the pipe, or about to be.
  const std::uint32_t seen = win::InterruptCount();
  // The handler notes the signal before it counts the request: one counted after this look
  // ends the wait below.
  if (EndingSignal()) return false;
  EmptyWakePipe();
  pollfd waits[2] = {{fd, POLLIN, 0}, {wake_read, POLLIN, 0}};
  while (win::InterruptCount() == seen) {
    const int ready = ::poll(waits, wake_read >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) return true;  // the read that follows tells what is wrong
    if (ready > 0 && waits[0].revents != 0) return win::InterruptCount() == seen;
    EmptyWakePipe();
  }
  return false;
}

bool WaitForOutput(int fd) {
  pollfd waits[2] = {{fd, POLLOUT, 0}, {wake_read, POLLIN, 0}};
  for (;;) {
    // Emptied before the look, so that a request made after the look wakes the poll.
    EmptyWakePipe();
    const bool stopping = EndingSignal() != 0 || win::InterruptPending();
    const int ready = ::poll(waits, wake_read >= 0 ? 2 : 1, stopping ? 0 : -1);
    if (ready < 0 && errno != EINTR) return true;  // the write that follows tells what is wrong
    if (ready > 0 && waits[0].revents != 0) return true;
    if (stopping) return false;
  }
}

}  // namespace addin
