// Ctrl-C while zvxl works: SIGINT only asks the work under way to stop (win/interrupt.h), so that
// it ends at its next point where stopping is safe and the session goes on with every workbook it
// has open.
#pragma once

#include <signal.h>

namespace addin {

class InterruptScope {
public:
  // Takes SIGINT over until the scope ends, when the former handling comes back (SIGINT that was
  // ignored, as in a job started in the background, stays ignored). The outermost scope starts
  // and ends with no request pending; one begun inside it keeps a request already made.
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Whether a stop is asked (since the outermost scope began, or its owner last cleared it).
  bool Interrupted() const;

private:
  struct sigaction former_ {};
};

// Waits until the descriptor has input; false when Ctrl-C came first, after the wait began. The
// handler lets other calls go on (SA_RESTART) and may run on any thread, so it also wakes this
// wait through a pipe of its own.
bool WaitForInput(int fd);

}  // namespace addin
