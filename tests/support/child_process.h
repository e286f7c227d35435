// Runs a piece of a test in a child process with a time limit, for calls that would otherwise hang
// the whole test binary when they block.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zvtest {

// The child's exit status (what `body` answers), or -1 when it did not end by itself within
// `seconds` or could not be started.
inline int ExitStatusInChild(const std::function<int()>& body, unsigned seconds = 10) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::alarm(seconds);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zvtest
