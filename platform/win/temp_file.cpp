/*
 * Builds temporary file names and, for random ones, creates the file in the same step that claims
 * the name. CreateUnique does this for both GetTempFileName and CreateTempFile; the first also
 * holds the path to MAX_PATH, the second does not. The helpers that answer a status use 0 for
 * success, and these two callers turn any other status into the last error and a 0 or empty
 * result.
 */
#include "win/temp_file.h"

#include <fcntl.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win/home.h"
#include "win/last_error.h"

namespace win {

namespace {

std::string Hex(std::uint32_t number, int digits) {
  // Room for eight digits and the NUL, the most a 32-bit number needs in hex.
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(number));
  return text;
}

std::string TempName(std::string_view folder, std::string_view prefix, const std::string& digits) {
  std::string name(folder);
  // back() needs a character, so the folder must not be empty; GetTempFileName and CreateUnique
  // both check that first.
  if (name.back() != '/') name += '/';
  name += prefix.substr(0, 3);
  name += digits;
  name += ".tmp";
  return name;
}

constexpr int kRandomDigits = 8;

std::uint32_t CreateUnique(std::string_view folder, std::string_view prefix, std::string& path,
                           std::uint32_t& number) {
  if (folder.empty()) return ERROR_DIRECTORY;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number)) {
      return ERROR_GEN_FAILURE;
    }
    if (number == 0) continue;  // 0 answers failure
    path = TempName(folder, prefix, Hex(number, kRandomDigits));
    // O_EXCL makes the open fail when the name exists, even as a symbolic link, so no other
    // process can take the name between a test and the creation.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file) return ERROR_SUCCESS;
    if (errno == ENOENT || errno == ENOTDIR) return ERROR_DIRECTORY;
    // A name already taken leads to another attempt with a new number; other errors end the search
    // at once.
    if (errno != EEXIST) return StatusFromErrno(errno);
  }
  return ERROR_FILE_EXISTS;
}

std::uint32_t Fail(std::uint32_t status) {
  SetLastError(status);
  return 0;
}

std::uint32_t CopyPath(const std::string& name, char* path) {
  // A name of 259 characters still fits with its NUL; one of 260 does not.
  if (name.size() >= MAX_PATH) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(path, name.c_str(), name.size() + 1);
  return ERROR_SUCCESS;
}

}  // namespace

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so back() below has a character to read.
  std::string text = folder && *folder ? folder : "/tmp";
  if (text.back() != '/') text += '/';
  return text;
}

std::uint32_t GetTempPath(std::uint32_t size, char* buffer) {
  const std::string folder = TempFolder();
  const auto needed = static_cast<std::uint32_t>(folder.size() + 1);
  // "/tmp/" needs 6 bytes: size 5 answers 6 and copies nothing, size 6 copies and answers 5.
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, folder.c_str(), needed);
  return needed - 1;
}

std::uint32_t GetTempFileName(const char* folder, const char* prefix, std::uint32_t unique,
                              char* path) {
  if (!folder || !path) return Fail(ERROR_INVALID_PARAMETER);
  if (!*folder) return Fail(ERROR_DIRECTORY);
  const std::string_view start = prefix ? prefix : "";
  if (unique != 0) {
    // Just the low 16 bits reach the name: 0x12345 gives "2345", yet the whole number is answered.
    if (const std::uint32_t status =
            CopyPath(TempName(folder, start, Hex(unique & 0xFFFF, 4)), path)) {
      return Fail(status);
    }
    return unique;
  }
  // Checked before the file exists, so that a name too long leaves nothing behind.
  if (TempName(folder, start, std::string(kRandomDigits, '0')).size() >= MAX_PATH) {
    return Fail(ERROR_BUFFER_OVERFLOW);
  }
  std::string name;
  std::uint32_t number = 0;
  if (const std::uint32_t status = CreateUnique(folder, start, name, number)) return Fail(status);
  // The length cannot be too great here: Hex pads each random number to kRandomDigits, so the name
  // is as long as the one tested above.
  CopyPath(name, path);
  return number;
}

std::string CreateTempFile(std::string_view folder, std::string_view prefix) {
  std::string name;
  std::uint32_t number = 0;
  if (const std::uint32_t status = CreateUnique(folder, prefix, name, number)) {
    SetLastError(status);
    return {};
  }
  return name;
}

}  // namespace win
