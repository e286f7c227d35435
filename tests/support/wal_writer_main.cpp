// The writer program behind zvtest::WalWriter: opens the cube file named by its argument in
// SQLite's WAL mode, then runs each statement list that comes on standard input (ended by a zero
// byte) and answers '1' when it ran and '0' when it failed on standard output, until the input
// ends. The first answer says whether the file was opened and switched to WAL mode.
#include <sqlite3.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  ::alarm(120);  // a test that hangs must not leave its writer behind
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(argv[1], &db) == SQLITE_OK &&
                  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
  std::string sql;
  for (char c = ok ? '1' : '0'; ::write(STDOUT_FILENO, &c, 1) == 1 && ok;) {
    sql.clear();
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\0') sql += c;
    if (c != '\0') break;
    c = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? '1' : '0';
  }
  sqlite3_close(db);
  return 0;
}
