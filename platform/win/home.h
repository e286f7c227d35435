// The home folder, where every file the system writes by itself lives (the registry, logs,
// drill-through logs), and the one place that opens, replaces and renames files there: without
// following links, private to the user, replaced atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/error_codes.h"

namespace win {

// The status code for an errno value of a failed file call.
std::uint32_t StatusFromErrno(int error);

// Answers the home folder: ZVXL_HOME when set and not empty, else $XDG_STATE_HOME/zvxl, else
// $HOME/.local/state/zvxl; created with mode 0700 (parents too) when missing. Answers an empty
// string when the folder cannot be used (it is a symbolic link, not a folder, owned by another
// user, writable by group or others, not writable by its owner, or cannot be created): the reason
// goes to GetLastError and, as one line, to standard error.
std::string HomeFolder();

// Owns an open file descriptor and closes it.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();

private:
  int fd_ = -1;
};

enum class HomeFileMode {
  kRead,       // an existing file, read only
  kAppend,     // created when missing, written at its end
  kTruncate,   // created when missing, emptied
  kCreateNew,  // created, never over an existing file (ERROR_FILE_EXISTS then)
};

// Opens `name` inside the home folder. The name is relative and may name subfolders ("logs/x.log",
// created 0700 when missing); an absolute name, an empty one or one with a "." or ".." part is
// refused with ERROR_INVALID_NAME. No part of the name is followed when it is a symbolic link;
// new files get mode 0600. Only a regular file is opened (ERROR_ACCESS_DENIED for a FIFO, a
// device or a folder), and a FIFO does not make the call wait. Answers ERROR_SUCCESS and the open
// file, or a status.
std::uint32_t OpenHomeFile(std::string_view name, HomeFileMode mode, UniqueFd& file);

// Opens a file the person names by its path for reading, the same way: a link is not followed,
// only a regular file is opened, and a FIFO does not make the call wait.
std::uint32_t OpenRegularFile(const std::string& path, UniqueFd& file);

// Replaces the home file `name` by `content` as a whole: a temporary file beside it (of a short
// name, whatever the file's) is written, flushed and renamed over it, so that the old file stays
// intact on any failure. Stale temporaries killed writers left in the folder go first. Only a
// regular file is replaced: a link, a FIFO, a device or a folder answers ERROR_BAD_FILE_TYPE.
std::uint32_t WriteHomeFileAtomically(std::string_view name, std::string_view content);

// Renames a home file to another name in the home folder, replacing a file of that name.
std::uint32_t RenameHomeFile(std::string_view from, std::string_view to);

// The mode of a file a person keeps and may share (a workbook, a report, a sub-cube): the
// permission bits of the file it replaces, or for a new file what the umask leaves of 0666. Such
// a file that nobody may write is not replaced (ERROR_FILE_READ_ONLY).
inline constexpr unsigned kSharedFileMode = ~0u;

// The same atomic replacement for a file the caller names by its path (a profile file beside the
// program); the file's folder must exist. The new file gets `mode`; its temporary stays 0600
// until it is written.
std::uint32_t WriteFileAtomically(const std::string& path, std::string_view content,
                                  unsigned mode = 0600);

// Deletes the home file `name` (a link of that name is removed, never followed).
std::uint32_t DeleteHomeFile(std::string_view name);

// Writes all of `content` to an open file, going on after interrupted and partial writes.
std::uint32_t WriteAll(int fd, std::string_view content);

// Reads an open file from its current position to its end; ERROR_FILE_TOO_LARGE (and nothing
// read) when it holds more than `max_bytes`.
std::uint32_t ReadWholeFile(int fd, std::size_t max_bytes, std::string& content);

}  // namespace win
