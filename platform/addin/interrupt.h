// Ctrl-C while the macros run: SIGINT only marks the run as interrupted, so that the run stops at
// its next statement and the session goes on with every workbook it has open.
#pragma once

#include <signal.h>

namespace addin {

class InterruptScope {
public:
  // Takes SIGINT over until the scope ends, when the former handling comes back.
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Whether SIGINT came since the scope began.
  bool Interrupted() const;

private:
  struct sigaction former_ {};
};

}  // namespace addin
