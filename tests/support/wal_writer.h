// A program that writes a cube file in SQLite's WAL mode and keeps it open between its changes:
// what it commits stays in the "-wal" file beside the cube, and the cube file itself keeps its
// size, time and change counter. It runs in a process of its own, as another program would, so
// that the descriptors the test's own code opens and closes on the files drop none of its locks.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace zvtest {

class WalWriter {
public:
  // Switches the file to WAL mode; the writer copies nothing back into it by itself.
  explicit WalWriter(const std::string& path) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0) return;
    if (::pipe(from_child) != 0) {
      ::close(to_child[0]);
      ::close(to_child[1]);
      return;
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      ::alarm(120);
      ::_exit(Serve(path, to_child[0], from_child[1]));
    }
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
  // The child: each statement list as it comes (ended by a zero byte), answered by '1' when it
  // ran and '0' when it failed, until the test closes its end.
  static int Serve(const std::string& path, int in, int out) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string sql;
    for (char c = ok ? '1' : '0'; ::write(out, &c, 1) == 1 && ok;) {
      sql.clear();
      while (::read(in, &c, 1) == 1 && c != '\0') sql += c;
      if (c != '\0') break;
      c = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? '1' : '0';
    }
    sqlite3_close(db);
    return 0;
  }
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
