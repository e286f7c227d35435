#include "win/home.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "win/home_testing.h"
#include "win/last_error.h"
#include "win/terminal_text.h"

namespace win {

namespace {

struct AtomicWriteFaults {
  int remaining = 0;
  std::uint32_t status = ERROR_SUCCESS;
};
AtomicWriteFaults atomic_write_faults;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The folder the environment asks for, without trailing slashes (so that a link is not followed
// through one); empty when the environment names none.
std::string ChosenHome() {
  std::string folder = Environment("ZVXL_HOME");
  if (folder.empty()) {
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    const std::string state = Environment("XDG_STATE_HOME");
    if (!state.empty() && state.front() == '/') {
      folder = state + "/zvxl";
    } else if (const std::string home = Environment("HOME"); !home.empty()) {
      folder = home + "/.local/state/zvxl";
    }
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool CreateFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::string RefuseHome(const std::string& folder, std::uint32_t status, const char* reason) {
  SetLastError(status);
  WriteDiagnosticUtf8Line("zvxl: cannot use the home folder '" + folder + "': " + reason);
  return "";
}

// The same for a file call that failed, with the system's words for its errno.
std::string RefuseHomeWithErrno(const std::string& folder, int error, const char* reason) {
  const std::string why = std::string(reason) + " (" + std::strerror(error) + ")";
  return RefuseHome(folder, StatusFromErrno(error), why.c_str());
}

// Splits a home file name into its parts; false when it is not a plain relative name.
bool SplitName(std::string_view name, std::vector<std::string>& parts) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    parts.emplace_back(part);
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool IsLink(int parent, const std::string& name) {
  struct stat info {};
  return ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

std::uint32_t OpenFolderAt(int parent, const std::string& name, bool create, UniqueFd& folder) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd opened(::openat(parent, name.c_str(), kFlags));
  if (!opened && errno == ENOENT && create) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
      return StatusFromErrno(errno);
    }
    opened = UniqueFd(::openat(parent, name.c_str(), kFlags));
  }
  if (!opened) {
    return errno == ENOTDIR && IsLink(parent, name) ? ERROR_ACCESS_DENIED : StatusFromErrno(errno);
  }
  folder = std::move(opened);
  return ERROR_SUCCESS;
}

// Opens the folder that holds the home file `name` (creating subfolders when asked) and answers
// the file's last name part.
std::uint32_t OpenHomeParent(std::string_view name, bool create, UniqueFd& folder,
                             std::string& leaf) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return ERROR_INVALID_NAME;
  const std::string home = HomeFolder();
  if (home.empty()) return GetLastError();
  UniqueFd current;
  if (const std::uint32_t status = OpenFolderAt(AT_FDCWD, home, false, current)) return status;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    UniqueFd next;
    if (const std::uint32_t status = OpenFolderAt(current.get(), parts[i], create, next)) {
      return status;
    }
    current = std::move(next);
  }
  folder = std::move(current);
  leaf = parts.back();
  return ERROR_SUCCESS;
}

// A fresh name part for each try; the counter still varies it should the random source fail.
std::string RandomHex() {
  static std::uint64_t counter = 0;
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) value = 0;
  value += ++counter;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::uint32_t InjectedAtomicWriteFault() {
  if (atomic_write_faults.remaining <= 0) return ERROR_SUCCESS;
  --atomic_write_faults.remaining;
  return atomic_write_faults.status;
}

// Writes the temporary file, gives it its final mode, flushes and closes it; the file is closed
// in every case.
std::uint32_t FillTemporary(UniqueFd file, std::string_view content, unsigned mode) {
  std::uint32_t status = WriteAll(file.get(), content);
  if (status == ERROR_SUCCESS && ::fchmod(file.get(), mode) != 0) status = StatusFromErrno(errno);
  if (status == ERROR_SUCCESS && ::fsync(file.get()) != 0) status = StatusFromErrno(errno);
  if (status == ERROR_SUCCESS) status = InjectedAtomicWriteFault();
  if (::close(file.release()) != 0 && status == ERROR_SUCCESS) status = StatusFromErrno(errno);
  return status;
}

// ".zvxl-<16 hex digits>.tmp", the name of a temporary that replaces a file. It does not carry
// the file's name: a file's valid name of up to NAME_MAX bytes leaves no room for more.
constexpr std::string_view kTemporaryPrefix = ".zvxl-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

std::string TemporaryName() {
  return std::string(kTemporaryPrefix) + RandomHex() + std::string(kTemporarySuffix);
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
    return false;
  const std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A temporary of `name` in `folder` that a killed writer left: a file of this user, unchanged
// for a minute and locked by no writer (a writer holds its temporary locked while it fills it).
bool IsStale(int folder, const char* name, std::time_t now) {
  constexpr std::time_t kQuietSeconds = 60;
  UniqueFd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  return file && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == ::geteuid() && now - info.st_mtime >= kQuietSeconds &&
         ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
}

// Removes the temporaries that killed writers left in the folder, so that they do not pile up (a
// killed unpack leaves a whole cube each time).
void RemoveStaleTemporaries(int folder) {
  UniqueFd opened(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* listing = opened ? ::fdopendir(opened.get()) : nullptr;
  if (!listing) return;
  opened.release();  // the listing owns it now
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryName(entry->d_name) && IsStale(folder, entry->d_name, now))
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(listing);
}

// What the umask leaves of 0666, read without changing the umask: setting it to learn it would
// widen the files other threads create meanwhile. 0600 when it cannot be read.
unsigned NewSharedFileMode() {
  unsigned umask = 0;
  bool found = false;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &umask) == 1;
    std::fclose(status);
  }
  return found ? 0666 & ~umask : 0600;
}

// Refuses to replace what is there unless it is a regular file, not reached through a link: a
// FIFO or a device would be swapped for a plain file. A shared file (a person's workbook, report
// or sub-cube) that nobody may write is read-only to the system too, whoever runs it; the mode
// its replacement gets is the replaced file's.
std::uint32_t CheckTarget(int folder, const std::string& leaf, unsigned& mode) {
  struct stat info {};
  if (::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return StatusFromErrno(errno);
    if (mode == kSharedFileMode) mode = NewSharedFileMode();
    return ERROR_SUCCESS;
  }
  if (!S_ISREG(info.st_mode)) return ERROR_BAD_FILE_TYPE;
  if (mode != kSharedFileMode) return ERROR_SUCCESS;
  if ((info.st_mode & 0222) == 0) return ERROR_FILE_READ_ONLY;
  mode = info.st_mode & 0777;
  return ERROR_SUCCESS;
}

std::uint32_t ReplaceAt(int folder, const std::string& leaf, std::string_view content,
                        unsigned mode) {
  if (const std::uint32_t status = CheckTarget(folder, leaf, mode)) return status;
  RemoveStaleTemporaries(folder);
  // Private until it is written: whoever opened it meanwhile would keep reading or writing it.
  std::string temporary;
  UniqueFd file;
  for (int attempt = 0; attempt < 8 && !file; ++attempt) {
    temporary = TemporaryName();
    file = UniqueFd(::openat(folder, temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file && errno != EEXIST) break;
  }
  if (!file) return StatusFromErrno(errno);
  ::flock(file.get(), LOCK_EX);
  std::uint32_t status = FillTemporary(std::move(file), content, mode);
  if (status == ERROR_SUCCESS && ::renameat(folder, temporary.c_str(), folder, leaf.c_str()) != 0) {
    status = StatusFromErrno(errno);
  }
  if (status != ERROR_SUCCESS) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return status;
  }
  // The rename is only durable once the folder itself reaches the disk.
  ::fsync(folder);
  return ERROR_SUCCESS;
}

// Opens without blocking, so that a FIFO or a device put in place of the file cannot stall the
// caller (a FIFO without a reader fails to open for writing), accepts a regular file only, and
// then lets reads and writes block as usual.
std::uint32_t OpenRegularAt(int folder, const std::string& name, int flags, UniqueFd& file) {
  UniqueFd opened(::openat(folder, name.c_str(), flags | O_NONBLOCK, 0600));
  // ENXIO: a FIFO without a reader, refused as anything else that is no regular file.
  if (!opened) return errno == ENXIO ? ERROR_ACCESS_DENIED : StatusFromErrno(errno);
  struct stat info {};
  if (::fstat(opened.get(), &info) != 0) return StatusFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return ERROR_ACCESS_DENIED;
  if (::fcntl(opened.get(), F_SETFL, ::fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    return StatusFromErrno(errno);
  file = std::move(opened);
  return ERROR_SUCCESS;
}

}  // namespace

std::uint32_t StatusFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EISDIR: return ERROR_DIRECTORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

std::string HomeFolder() {
  const std::string folder = ChosenHome();
  if (folder.empty()) {
    return RefuseHome(folder, ERROR_PATH_NOT_FOUND, "neither ZVXL_HOME nor HOME is set");
  }
  struct stat info {};
  // Every file service asks for the folder, so the usual case (it is there) costs one lstat and
  // one access.
  if (::lstat(folder.c_str(), &info) != 0 &&
      (errno != ENOENT || !CreateFolders(folder) || ::lstat(folder.c_str(), &info) != 0)) {
    return RefuseHomeWithErrno(folder, errno, "it cannot be reached or created");
  }
  if (S_ISLNK(info.st_mode)) {
    return RefuseHome(folder, ERROR_ACCESS_DENIED, "it is a symbolic link");
  }
  if (!S_ISDIR(info.st_mode)) return RefuseHome(folder, ERROR_DIRECTORY, "it is not a folder");
  if (info.st_uid != ::geteuid()) {
    return RefuseHome(folder, ERROR_ACCESS_DENIED, "it belongs to another user");
  }
  // Another user who may write here could swap the registry or a log under the owner's feet.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return RefuseHome(folder, ERROR_ACCESS_DENIED, "it is writable by group or others");
  }
  // Nothing the system keeps could be written: said here once, rather than by each file's failure.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return RefuseHomeWithErrno(folder, errno, "it is not writable");
  }
  return folder;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::uint32_t OpenHomeFile(std::string_view name, HomeFileMode mode, UniqueFd& file) {
  UniqueFd folder;
  std::string leaf;
  if (const std::uint32_t status =
          OpenHomeParent(name, mode != HomeFileMode::kRead, folder, leaf)) {
    return status;
  }
  int flags = O_NOFOLLOW | O_CLOEXEC;
  switch (mode) {
    case HomeFileMode::kRead: flags |= O_RDONLY; break;
    case HomeFileMode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case HomeFileMode::kTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case HomeFileMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  return OpenRegularAt(folder.get(), leaf, flags, file);
}

std::uint32_t OpenRegularFile(const std::string& path, UniqueFd& file) {
  return OpenRegularAt(AT_FDCWD, path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, file);
}

std::uint32_t WriteHomeFileAtomically(std::string_view name, std::string_view content) {
  UniqueFd folder;
  std::string leaf;
  if (const std::uint32_t status = OpenHomeParent(name, true, folder, leaf)) return status;
  return ReplaceAt(folder.get(), leaf, content, 0600);
}

std::uint32_t DeleteHomeFile(std::string_view name) {
  UniqueFd folder;
  std::string leaf;
  if (const std::uint32_t status = OpenHomeParent(name, false, folder, leaf)) return status;
  if (::unlinkat(folder.get(), leaf.c_str(), 0) != 0) return StatusFromErrno(errno);
  return ERROR_SUCCESS;
}

std::uint32_t RenameHomeFile(std::string_view from, std::string_view to) {
  UniqueFd from_folder, to_folder;
  std::string from_leaf, to_leaf;
  if (const std::uint32_t status = OpenHomeParent(from, false, from_folder, from_leaf)) {
    return status;
  }
  if (const std::uint32_t status = OpenHomeParent(to, true, to_folder, to_leaf)) return status;
  if (::renameat(from_folder.get(), from_leaf.c_str(), to_folder.get(), to_leaf.c_str()) != 0) {
    return StatusFromErrno(errno);
  }
  return ERROR_SUCCESS;
}

std::uint32_t WriteFileAtomically(const std::string& path, std::string_view content,
                                  unsigned mode) {
  const std::size_t slash = path.rfind('/');
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return ERROR_INVALID_NAME;
  const std::string folder_path =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  UniqueFd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : StatusFromErrno(errno);
  return ReplaceAt(folder.get(), leaf, content, mode);
}

std::uint32_t WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return ERROR_SUCCESS;
}

std::uint32_t ReadWholeFile(int fd, std::size_t max_bytes, std::string& content) {
  std::string text;
  char chunk[65536];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) return ERROR_FILE_TOO_LARGE;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  content = std::move(text);
  return ERROR_SUCCESS;
}

namespace testing {

void FailAtomicWrites(int count, std::uint32_t status) { atomic_write_faults = {count, status}; }

}  // namespace testing

}  // namespace win
