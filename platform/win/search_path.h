// The platform's search for a file along the system search path.
#pragma once

#include <cstdint>

namespace win {

// Looks for `file` in the folders of `path` (folders separated by ":"), or with a null `path` in
// the current folder and then the folders of the PATH variable; an absolute `file` is only tested
// itself. Copies the full path found into `buffer` and answers its length without the NUL; when
// `size` is too small, answers the size needed with the NUL and copies nothing; answers 0 when
// the file is not found. `file_part`, when given, points at the file name inside `buffer`.
std::uint32_t SearchPath(const char* path, const char* file, std::uint32_t size, char* buffer,
                         char** file_part);

}  // namespace win
