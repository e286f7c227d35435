/*
 * Turns a status number into a phrase that can follow a file's name in a message. Most statuses
 * map straight to fixed words, but two refusals cover several causes, so for them the path is
 * examined on disk. That happens after the failed call, so the words describe the path as it is by
 * then.
 */
#include "win/file_status.h"

#include <sys/stat.h>

#include "win/error_codes.h"

namespace win {

namespace {

// What a status refusing a path that is there says of it: the file services open no link and
// nothing but a regular file.
std::string RefusedPathText(const std::string& path) {
  struct stat info {};
  // lstat is needed because stat would follow a link and never report one. A regular file, or a
  // path that cannot be examined, leaves permission as the remaining explanation.
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "permission is denied";
  if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link, which is not followed";
  return "it is not a regular file (a FIFO, a socket or a device)";
}

}  // namespace

std::string FileStatusText(const std::string& path, std::uint32_t status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND: return "there is no such file";
    case ERROR_PATH_NOT_FOUND: return "its folder does not exist";
    case ERROR_TOO_MANY_OPEN_FILES: return "too many files are open";
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_FILE_TYPE: return RefusedPathText(path);
    case ERROR_FILE_READ_ONLY: return "it is read-only";
    case ERROR_NOT_ENOUGH_MEMORY: return "there is not enough memory";
    case ERROR_FILE_EXISTS: return "the file exists";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_INVALID_NAME: return "the name is not a file name";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    case ERROR_FILE_TOO_LARGE: return "the file is too large";
    case ERROR_DIRECTORY: return "it is a folder, not a file";
    // The number is kept in the text so that an unmapped status can still be looked up.
    default: return "the system refused it (error " + std::to_string(status) + ")";
  }
}

}  // namespace win
