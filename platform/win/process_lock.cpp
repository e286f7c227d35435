#include "win/process_lock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "win/error_codes.h"
#include "win/interrupt.h"
#include "win/status_line.h"

namespace win {

namespace {

// How long a wait for another process's lock sleeps before it tries again: short at first, as
// most holders only save a file; longer for a holder that keeps it.
constexpr auto kFirstLockPause = std::chrono::milliseconds(1);
constexpr auto kLongestLockPause = std::chrono::milliseconds(50);

// While a wait for another process's lock lasts, the status line says what zvxl waits for, so
// that a person at the terminal does not take the wait for a prompt; what it showed before comes
// back when the wait ends.
class LockWaitStatus {
public:
  explicit LockWaitStatus(std::string_view waiting) : waiting_(waiting) {}
  LockWaitStatus(const LockWaitStatus&) = delete;
  LockWaitStatus& operator=(const LockWaitStatus&) = delete;
  ~LockWaitStatus() {
    if (before_) SetStatusLine(*before_);
  }

  void Show() {
    if (before_) return;
    before_ = StatusLine();
    SetStatusLine(waiting_);
  }

private:
  std::string_view waiting_;
  std::optional<std::string> before_;
};

}  // namespace

std::int32_t WaitForExclusiveLock(int file, std::string_view waiting, int& error) {
  auto pause = kFirstLockPause;
  LockWaitStatus status(waiting);
  while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      error = errno;
      return ERROR_CANTOPEN;
    }
    if (pause == kLongestLockPause) status.Show();
    const std::uint32_t seen = InterruptCount();
    if (InterruptRequested()) return ERROR_CANCELLED;
    WaitForInterrupt(seen, pause);
    pause = std::min(pause * 2, kLongestLockPause);
  }
  return ERROR_SUCCESS;
}

}  // namespace win
