// The library's application object. It keeps the library's diagnostic log open from the first
// time the library needs it until the process ends; the cube writes to it when it opens.
//
// The log lives in the home folder, never at a fixed path: "zvxllogfile.log", or, while another
// process (two servers at once) holds that one, the first free of "zvxllogfile-1.log" to
// "zvxllogfile-15.log". Each file is created anew by the process that takes it and held locked
// while it is written, so no process empties or interleaves another's log.
#pragma once

#include <string>

#include "common/black_box.h"
#include "win/home.h"

class CZVXNodesApp {
public:
  static constexpr int kLogFiles = 16;

  // Takes the first free log file, empties it and writes the start line. Without a free file or a
  // usable home folder the library logs nothing (CBlackBox drops messages while closed).
  CZVXNodesApp();
  CZVXNodesApp(const CZVXNodesApp&) = delete;
  CZVXNodesApp& operator=(const CZVXNodesApp&) = delete;

  CBlackBox& Log() { return log_; }
  // The log's name in the home folder; empty when no log is open.
  const std::string& LogName() const { return log_name_; }

private:
  // Declared first, so the lock outlives the log that it guards.
  win::UniqueFd lock_;
  std::string log_name_;
  CBlackBox log_;
};

// The library's one application object, made on its first use. A library's objects are made
// before its host's main runs, when the host has not yet chosen its home folder, so the log is
// not opened at load time.
CZVXNodesApp& NodesApp();
