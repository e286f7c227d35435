// Cube files store UTF-8; every text crosses the calls in Windows-1252. The conversion happens
// here, at the data server's boundary.
#pragma once

#include <string>
#include <string_view>

namespace zvds {

// Characters that Windows-1252 lacks, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);

// The five bytes Windows-1252 leaves undefined become U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace zvds
