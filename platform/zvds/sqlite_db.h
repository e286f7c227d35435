// An SQLite connection and its statements, closed and finalised by their owners.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zvds {

class Statement {
public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* get() const { return stmt_.get(); }

  explicit operator bool() const { return stmt_ != nullptr; }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(stmt_.get()); }
  bool IsNull(int column) { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }
  std::int64_t Int(int column) { return sqlite3_column_int64(stmt_.get(), column); }
  double Real(int column) { return sqlite3_column_double(stmt_.get(), column); }
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int Type(int column) { return sqlite3_column_type(stmt_.get(), column); }
  std::string_view Name(int column) {
    const char* name = sqlite3_column_name(stmt_.get(), column);
    return name ? name : "";
  }
  std::string_view Text(int column);
  void BindText(int index, std::string_view text);

private:
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

class Database {
public:
  // Opens an existing file read-only, restricted as a file from outside; false with the reason
  // in `error`.
  bool OpenReadOnly(const std::string& path, std::string& error);
  // The same for the file held open as `file`, found at `path` when it was opened: SQLite reads
  // that very file whatever `path` names by now (a file renamed into place), and finds the files
  // it keeps beside it ("-wal", "-shm") by `path`. Every connection of one load reads one file so.
  bool OpenReadOnly(const std::string& path, int file, std::string& error);
  // Creates (or opens) a file for writing.
  bool OpenForWriting(const std::string& path, std::string& error);
  // The bytes of a cube file, opened read-only in memory and restricted as a file from outside.
  bool OpenBytes(const std::string& bytes, std::string& error);
  // A new database in memory, written out whole by Serialize.
  bool OpenInMemory(std::string& error);
  // The bytes of the database as a file would hold them.
  bool Serialize(std::string& bytes, std::string& error);

  // A prepared statement, or an empty one with the reason in `error`.
  Statement Prepare(std::string_view sql, std::string& error);
  bool Execute(const std::string& sql, std::string& error);
  std::string LastError() const { return sqlite3_errmsg(db_.get()); }
  sqlite3* get() const { return db_.get(); }

private:
  bool Open(const std::string& path, int flags, std::string& error);
  bool OpenOutside(const std::string& resolved, std::string& error);
  bool ReadsHeldFile(std::string& error);
  void Restrict();

  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Close> db_;
};

// The path with its folders resolved as the file system finds them now and its own name as given:
// SQLite's no-follow flag refuses a link anywhere in a path, where only the file's own name is
// meant (a cube in a home folder reached through a link opens).
std::string WithResolvedFolders(const std::string& path);

// A name as a quoted SQL identifier, so that a column name read from a file is never SQL.
std::string QuoteIdentifier(std::string_view name);

}  // namespace zvds
