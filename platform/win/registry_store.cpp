#include "win/registry_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "win/file_status.h"
#include "win/process_lock.h"
#include "win/registry.h"
#include "win/registry_file.h"
#include "win/registry_testing.h"
#include "win/terminal_text.h"

namespace win {

namespace {

constexpr std::string_view kFileName = "registry.txt";
constexpr std::string_view kLockName = "registry.lock";
constexpr std::string_view kCorruptName = "registry.txt.corrupt";

// A home file's path as a message names it.
std::string HomePath(std::string_view name) { return HomeFolder() + "/" + std::string(name); }

// The line that says what could not be done with a home file ("use the registry's lock file"),
// naming it, and why.
std::string FileFault(std::string_view failed, std::string_view name, std::uint32_t status) {
  const std::string path = HomePath(name);
  return "zvxl: cannot " + std::string(failed) + " '" + path + "': " + FileStatusText(path, status);
}

}  // namespace

bool RegistryStore::FileStamp::operator==(const FileStamp& other) const {
  return home == other.home && exists == other.exists && device == other.device &&
         inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

// Held by a process while it reloads, changes and saves the registry file, so that no process
// saves over a change it has not seen. The lock lasts as long as `file` stays open.
std::int32_t RegistryStore::LockFile(UniqueFd& file) {
  if (const std::uint32_t status = OpenHomeFile(kLockName, HomeFileMode::kAppend, file)) {
    Report(FileFault("use the registry's lock file", kLockName, status));
    return ERROR_CANTOPEN;
  }
  int error = 0;
  const std::int32_t status = WaitForExclusiveLock(
      file.get(), "Waiting for the registry, which another process holds (Ctrl-C stops the wait)",
      error);
  if (status == ERROR_CANTOPEN) {
    Report("zvxl: cannot lock the registry's lock file '" + HomePath(kLockName) +
           "': " + std::strerror(error));
  }
  return status;
}

// Every call meets the same fault, and a start makes hundreds: it is said once, until the
// registry works again.
void RegistryStore::Report(const std::string& line) {
  if (line == reported_) return;
  reported_ = line;
  WriteDiagnosticUtf8Line(line);
}

RegistryStore& RegistryStore::Instance() {
  static RegistryStore store;
  return store;
}

std::int32_t RegistryStore::Read(const std::function<std::int32_t(const RegistryTree&)>& read) {
  // In a batch the lock keeps every other process from saving: the tree is the file's and the
  // batch's changes, and reading the file again would lose those.
  if (!batch_lock_) {
    if (const std::int32_t status = CatchUp(false)) return status;
  }
  return read(tree_);
}

std::int32_t RegistryStore::Change(const std::function<std::int32_t(RegistryTree&)>& change) {
  // A batch changes the tree in place (a failing change leaves it as it was) and is compared with
  // the tree it started from once, at its end: copying the whole tree for each of an
  // installation's hundreds of values was most of the batch's time.
  if (batch_lock_) return change(tree_);
  UniqueFd lock;
  if (const std::int32_t status = LockFile(lock)) return status;
  if (const std::int32_t status = CatchUp(true)) return status;
  RegistryTree changed = tree_;
  if (const std::int32_t status = change(changed)) return status;
  if (changed == tree_) return ERROR_SUCCESS;
  if (const std::int32_t status = Save(changed)) return status;
  tree_ = std::move(changed);
  return ERROR_SUCCESS;
}

std::int32_t RegistryStore::BeginBatch() {
  if (batch_lock_) return ERROR_SUCCESS;
  UniqueFd lock;
  if (const std::int32_t status = LockFile(lock)) return status;
  if (const std::int32_t status = CatchUp(true)) return status;
  batch_lock_ = std::move(lock);
  before_batch_ = tree_;
  return ERROR_SUCCESS;
}

std::int32_t RegistryStore::EndBatch() {
  if (!batch_lock_) return ERROR_SUCCESS;
  const std::int32_t status = tree_ != before_batch_ ? Save(tree_) : ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) {
    // The file is what holds: read it again, now under the lock or else on the next call.
    stamp_.reset();
    Reload();
  }
  batch_lock_.reset();
  before_batch_ = {};
  return status;
}

void RegistryStore::Reset() {
  reported_.clear();
  batch_lock_.reset();
  before_batch_ = {};
  tree_ = {};
  stamp_.reset();
  loaded_ = {};
  handles_.CloseAll();
  faults_.Clear();
}

std::int32_t RegistryStore::OpenFile(UniqueFd& file, FileStamp& stamp) {
  stamp = {};
  stamp.home = HomeFolder();
  if (stamp.home.empty()) return ERROR_CANTOPEN;
  const std::uint32_t status = OpenHomeFile(kFileName, HomeFileMode::kRead, file);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) {
    Report(FileFault("read the registry file", kFileName, status));
    return ERROR_CANTOPEN;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return ERROR_CANTREAD;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified = info.st_mtim;
  return ERROR_SUCCESS;
}

std::int32_t RegistryStore::CatchUp(bool locked) {
  UniqueFd file;
  FileStamp now;
  if (const std::int32_t status = OpenFile(file, now)) return status;
  if (stamp_ && *stamp_ == now) return ERROR_SUCCESS;
  if (locked || batch_lock_) return Reload();
  UniqueFd lock;
  if (const std::int32_t status = LockFile(lock)) return status;
  return Reload();
}

std::int32_t RegistryStore::Reload() {
  UniqueFd file;
  FileStamp now;
  if (const std::int32_t status = OpenFile(file, now)) return status;
  RegistryTree tree;
  if (now.exists) {
    std::string text;
    const std::uint32_t read = ReadWholeFile(file.get(), kMaxRegistryFileBytes, text);
    if (read == ERROR_FILE_TOO_LARGE) {
      return SetAside(now, "larger than " + std::to_string(kMaxRegistryFileBytes) + " bytes");
    }
    if (read != ERROR_SUCCESS) {
      Report(FileFault("read the registry file", kFileName, read));
      return ERROR_CANTREAD;
    }
    std::string problem;
    if (!ParseRegistryFile(text, tree, problem)) return SetAside(now, problem);
  }
  tree_ = std::move(tree);
  stamp_ = std::move(now);
  loaded_ = std::move(file);
  reported_.clear();
  return ERROR_SUCCESS;
}

std::int32_t RegistryStore::SetAside(const FileStamp& corrupt, const std::string& problem) {
  const std::string file = corrupt.home + "/" + std::string(kFileName);
  if (RenameHomeFile(kFileName, kCorruptName) != ERROR_SUCCESS) {
    // Left in place and refused on every call, so that no save replaces it unseen.
    Report("zvxl: the registry file '" + file + "' is corrupt (" + problem +
           ") and cannot be set aside");
    stamp_.reset();
    return ERROR_REGISTRY_CORRUPT;
  }
  // Said each time: the file is out of the way, and another that is corrupt is another fault.
  WriteDiagnosticUtf8Line("zvxl: the registry file '" + file + "' is corrupt (" + problem +
                          "); it was kept as " + std::string(kCorruptName) +
                          " and the registry starts empty");
  tree_ = {};
  stamp_ = FileStamp{corrupt.home};
  loaded_ = {};
  return ERROR_REGISTRY_CORRUPT;
}

std::int32_t RegistryStore::Save(const RegistryTree& tree) {
  if (const std::int32_t status = faults_.SaveFault()) return status;
  const std::optional<std::string> text = FormatRegistryFile(tree);
  if (!text) return ERROR_CANTWRITE;
  if (const std::uint32_t status = WriteHomeFileAtomically(kFileName, *text)) {
    Report(FileFault("save the registry file", kFileName, status));
    return ERROR_CANTWRITE;
  }
  reported_.clear();
  UniqueFd file;
  FileStamp now;
  if (OpenFile(file, now) == ERROR_SUCCESS) {
    stamp_ = std::move(now);
    loaded_ = std::move(file);
  } else {
    stamp_.reset();
  }
  return ERROR_SUCCESS;
}

namespace testing {

void FailNextRegistryCalls(int count, std::int32_t status) {
  RegistryStore::Instance().faults().FailNextCalls(count, status);
}

bool FailRegistryCallsOn(std::string_view key_path, std::int32_t status) {
  std::optional<RegistryPath> path = ParseRegistryPath(key_path);
  if (!path) return false;
  RegistryStore::Instance().faults().FailCallsOn(std::move(*path), status);
  return true;
}

bool DenyRegistryWritesOn(std::string_view key_path) {
  std::optional<RegistryPath> path = ParseRegistryPath(key_path);
  if (!path) return false;
  RegistryStore::Instance().faults().DenyWritesOn(std::move(*path));
  return true;
}

void FailNextRegistrySaves(int count, std::int32_t status) {
  RegistryStore::Instance().faults().FailNextSaves(count, status);
}

void ResetRegistry() { RegistryStore::Instance().Reset(); }

}  // namespace testing

}  // namespace win
