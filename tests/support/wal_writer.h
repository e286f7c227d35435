// A program that writes a cube file in SQLite's WAL mode and keeps it open between its changes:
// what it commits stays in the "-wal" file beside the cube, and the cube file itself keeps its
// size, time and change counter. It runs in a process of its own, as another program would, so
// that the descriptors the test's own code opens and closes on the files drop none of its locks.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace zvtest {

// The writer is a program of its own (tests/support/wal_writer_main.cpp), started with
// posix_spawn: a child forked from the test would run SQLite in a copy of a process whose other
// threads (the data server's loaders) may have held a lock at the fork, and hang on it.
class WalWriter {
public:
  // Switches the file to WAL mode; the writer copies nothing back into it by itself.
  explicit WalWriter(const std::string& path) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0) return;
    if (::pipe2(from_child, O_CLOEXEC) != 0) {
      ::close(to_child[0]);
      ::close(to_child[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    const std::string program = ZVXL_WAL_WRITER;
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                          nullptr};
    if (::posix_spawn(&child_, program.c_str(), &actions, nullptr, argv, environ) != 0) child_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    to_ = to_child[1];
    from_ = from_child[0];
    ready_ = child_ > 0 && Answer();
  }
  ~WalWriter() {
    if (to_ >= 0) ::close(to_);  // the writer closes the file and ends
    if (from_ >= 0) ::close(from_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  WalWriter(const WalWriter&) = delete;
  WalWriter& operator=(const WalWriter&) = delete;

  // Whether the file was opened and switched to WAL mode.
  bool Ready() const { return ready_; }
  // Runs the statements in the writer; true when they were committed.
  bool Run(const std::string& sql) {
    const std::string sent = sql + '\0';
    return ready_ && ::write(to_, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size()) &&
           Answer();
  }

private:
  bool Answer() {
    char answer = '0';
    return ::read(from_, &answer, 1) == 1 && answer == '1';
  }

  pid_t child_ = -1;
  int to_ = -1;
  int from_ = -1;
  bool ready_ = false;
};

}  // namespace zvtest
