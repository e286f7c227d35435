#include "addin/interrupt.h"

#include <csignal>

namespace addin {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void MarkInterrupted(int) { interrupted = 1; }

}  // namespace

InterruptScope::InterruptScope() {
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = MarkInterrupted;
  sigemptyset(&action.sa_mask);
  // Calls the data server is making go on; the run stops when they are done.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &former_);
}

InterruptScope::~InterruptScope() { sigaction(SIGINT, &former_, nullptr); }

bool InterruptScope::Interrupted() const { return interrupted != 0; }

}  // namespace addin
