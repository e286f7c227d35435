// Temporary files: the platform's temporary folder and new files with names nobody can guess.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

// The platform's longest path, which callers size their name buffers by.
inline constexpr std::uint32_t MAX_PATH = 260;

// Copies TMPDIR (or /tmp when it is not set) with a trailing slash and answers its length without
// the NUL; when `size` is too small, copies nothing and answers the size needed with the NUL.
std::uint32_t GetTempPath(std::uint32_t size, char* buffer);

// Forms "<folder>/<first three characters of prefix><hex digits>.tmp" into `path` (MAX_PATH
// bytes). With `unique` 0 the hex digits are random and the file is created empty (mode 0600,
// never over an existing file), answering the number the digits spell; otherwise the four hex
// digits of `unique` are used, nothing is created and `unique` is answered. Failure answers 0 and
// sets GetLastError.
std::uint32_t GetTempFileName(const char* folder, const char* prefix, std::uint32_t unique,
                              char* path);

// The temporary folder, with its trailing slash.
std::string TempFolder();
// Creates a new empty temporary file as GetTempFileName does and answers its path; empty on
// failure, with GetLastError set.
std::string CreateTempFile(std::string_view folder, std::string_view prefix);

}  // namespace win
