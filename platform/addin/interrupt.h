// Ctrl-C while zvxl works: SIGINT only asks the work under way to stop (win/interrupt.h), so that
// it ends at its next point where stopping is safe and the session goes on with every workbook it
// has open.
#pragma once

#include <signal.h>

namespace addin {

// SIGTERM, SIGHUP and SIGPIPE are taken as Ctrl-C is, so that a save under way finishes or stops
// with its temporaries gone; then zvxl ends (EndingSignal) instead of going on.
class InterruptScope {
public:
  // Takes SIGINT, SIGTERM, SIGHUP and SIGPIPE over until the scope ends, when the former
  // handling comes back (a signal that was ignored, as SIGINT in a job started in the background,
  // stays ignored). The outermost scope starts and ends with no request pending; one begun inside
  // it keeps a request already made. zvxl holds one for its whole run, so that a stop asked between
  // two pieces of work ends it too.
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Whether a stop is asked (since the outermost scope began, or its owner last cleared it).
  bool Interrupted() const;

private:
  struct sigaction former_[4]{};  // SIGINT's, SIGTERM's, SIGHUP's and SIGPIPE's
};

// SIGTERM, SIGHUP or SIGPIPE once one came while a scope was open, for the rest of the process's
// life; 0 before.
int EndingSignal();

// Waits until the descriptor has input; false when Ctrl-C came first, after the wait began, or
// once SIGTERM or SIGHUP came: nobody is to answer any more. The handler lets other calls go on
// (SA_RESTART) and may run on any thread, so it also wakes this wait through a pipe of its own.
bool WaitForInput(int fd);

// Waits until the descriptor takes output; false once a stop is asked (Ctrl-C, SIGTERM, SIGHUP)
// and it takes none at once: what waits for a reader that never comes is not to hold zvxl.
bool WaitForOutput(int fd);

}  // namespace addin
