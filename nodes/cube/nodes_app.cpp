/*
 * Opens the process's log under the first name not locked elsewhere. The constructor claims a file
 * by lock before the log opens it, since opening empties it; a busy name leads to the next, any
 * other failure ends the search.
 */
#include "nodes/cube/nodes_app.h"

#include <sys/file.h>

#include <cerrno>
#include <string>

namespace {

std::string LogFileName(int index) {
  return index == 0 ? "zvxllogfile.log" : "zvxllogfile-" + std::to_string(index) + ".log";
}

enum class Claim { kTaken, kBusy, kFailed };

// Opens the file without emptying it and locks it; another process's log stays as it is.
Claim ClaimLogFile(const std::string& name, win::UniqueFd& lock) {
  win::UniqueFd file;
  if (win::OpenHomeFile(name, win::HomeFileMode::kAppend, file) != win::ERROR_SUCCESS) {
    return Claim::kFailed;
  }
  // LOCK_NB answers at once instead of waiting for the other process to end.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? Claim::kBusy : Claim::kFailed;
  }
  lock = std::move(file);
  return Claim::kTaken;
}

}  // namespace

CZVXNodesApp::CZVXNodesApp() {
  for (int index = 0; index < kLogFiles; ++index) {
    const std::string name = LogFileName(index);
    const Claim claim = ClaimLogFile(name, lock_);
    if (claim == Claim::kBusy) continue;
    if (claim == Claim::kTaken && log_.OpenLogFile(name)) {
      log_name_ = name;
      log_.LogMessage("ZVXNodes - Start Logging\n");
    } else {
      lock_ = win::UniqueFd();
    }
    return;
  }
}

CZVXNodesApp& NodesApp() {
  static CZVXNodesApp app;
  return app;
}
