#include "zvds/sqlite_db.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace zvds {

std::string_view Statement::Text(int column) {
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  if (!text) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column))};
}

void Statement::BindText(int index, std::string_view text) {
  sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

namespace {

// The file a connection opened on this thread is to read, whatever its path names by then.
// SQLite's unix layer opens and looks up a database file by its path, more than once while a
// connection opens; its system calls, which it lets a program replace, answer this file for its
// path on this thread and go to the file system otherwise.
struct HeldFile {
  const std::string* path;
  int descriptor;
};
thread_local const HeldFile* held = nullptr;

bool IsHeld(const char* path) { return held && *held->path == path; }

int OpenHeld(const char* path, int flags, int mode) {
  // SQLite keeps descriptors 0 to 2 (standard input, output and error) free of database files.
  return IsHeld(path) ? ::fcntl(held->descriptor, F_DUPFD_CLOEXEC, 3) : ::open(path, flags, mode);
}

int StatHeld(const char* path, struct stat* info) {
  return IsHeld(path) ? ::fstat(held->descriptor, info) : ::stat(path, info);
}

int LstatHeld(const char* path, struct stat* info) {
  return IsHeld(path) ? ::fstat(held->descriptor, info) : ::lstat(path, info);
}

// SQLite counts the memory it takes under one lock for every allocation, on which threads that
// read facts side by side would queue; nothing here reads the count. The setting holds only when
// it comes before SQLite starts in the process, so it is made before the first connection. A
// layer without the replaceable calls opens no held file (ReadsHeldFile then refuses it).
void StartSqlite() {
  [[maybe_unused]] static const int started = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    const int rc = sqlite3_initialize();
    if (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs && vfs->iVersion >= 3) {
      vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenHeld));
      vfs->xSetSystemCall(vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&StatHeld));
      vfs->xSetSystemCall(vfs, "lstat", reinterpret_cast<sqlite3_syscall_ptr>(&LstatHeld));
    }
    return rc;
  }();
}

}  // namespace

std::string WithResolvedFolders(const std::string& path) {
  const std::filesystem::path file(path);
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::canonical(file.has_parent_path() ? file.parent_path() : ".", error);
  return error || !file.has_filename() ? path : (folder / file.filename()).string();
}

bool Database::Open(const std::string& path, int flags, std::string& error) {
  StartSqlite();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  db_.reset(db);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    db_.reset();
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  return true;
}

// A file from outside runs nothing of its own: no extensions, no functions with side effects
// from its schema, no writes to the schema, and SQLite's limits well below its defaults.
void Database::Restrict() {
  sqlite3* db = db_.get();
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  constexpr struct {
    int limit;
    int value;
  } kLimits[] = {
      {SQLITE_LIMIT_LENGTH, 1'000'000},   {SQLITE_LIMIT_SQL_LENGTH, 100'000},
      {SQLITE_LIMIT_EXPR_DEPTH, 100},      {SQLITE_LIMIT_COMPOUND_SELECT, 8},
      {SQLITE_LIMIT_FUNCTION_ARG, 8},      {SQLITE_LIMIT_ATTACHED, 0},
      {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50}, {SQLITE_LIMIT_TRIGGER_DEPTH, 10},
  };
  for (const auto& [limit, value] : kLimits) sqlite3_limit(db, limit, value);
}

bool Database::OpenReadOnly(const std::string& path, std::string& error) {
  return OpenOutside(WithResolvedFolders(path), error);
}

bool Database::OpenReadOnly(const std::string& path, int file, std::string& error) {
  const std::string resolved = WithResolvedFolders(path);
  const HeldFile pin{&resolved, file};
  held = &pin;
  const bool opened = OpenOutside(resolved, error) && ReadsHeldFile(error);
  held = nullptr;
  return opened;
}

// While the file is held: SQLite took it by the path held (not another spelling of it), and the
// file it opened is the one held, as it finds it by that path.
bool Database::ReadsHeldFile(std::string& error) {
  const char* name = sqlite3_db_filename(db_.get(), "main");
  int moved = 1;
  if (name && *held->path == name &&
      sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
      !moved)
    return true;
  error = "it was replaced while it was opened";
  db_.reset();
  return false;
}

// No shared cache, no links followed in the file's own name, no writes: opening never changes
// the file. A connection is used by one thread at a time, so SQLite's own locking of each call is
// left out.
bool Database::OpenOutside(const std::string& resolved, std::string& error) {
  if (!Open(resolved,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_PRIVATECACHE |
                SQLITE_OPEN_NOMUTEX,
            error))
    return false;
  Restrict();
  return true;
}

bool Database::OpenForWriting(const std::string& path, std::string& error) {
  return Open(WithResolvedFolders(path),
              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, error);
}

bool Database::OpenBytes(const std::string& bytes, std::string& error) {
  if (!OpenInMemory(error)) return false;
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) {
    error = "out of memory";
    return false;
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db_.get(), "main", copy, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    error = LastError();
    return false;
  }
  Restrict();
  return true;
}

bool Database::OpenInMemory(std::string& error) {
  return Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, error);
}

bool Database::Serialize(std::string& bytes, std::string& error) {
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db_.get(), "main", &size, 0);
  if (!data) {
    error = "the database could not be serialised";
    return false;
  }
  bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  return true;
}

Statement Database::Prepare(std::string_view sql, std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    error = sqlite3_errmsg(db_.get());
    sqlite3_finalize(stmt);
    return Statement();
  }
  return Statement(stmt);
}

bool Database::Execute(const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db_.get());
    sqlite3_free(message);
    return false;
  }
  return true;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace zvds
