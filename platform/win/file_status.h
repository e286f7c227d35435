// Words for the status a file service answered, for a message a person reads.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// Why the file at `path` could not be opened or written, in words ("there is no such file").
// The services answer ERROR_ACCESS_DENIED also for a folder, a link and anything else that is no
// regular file, so for that status the path is looked at (never followed) to say which.
std::string FileStatusText(const std::string& path, std::uint32_t status);

}  // namespace win
