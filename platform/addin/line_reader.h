// Lines a person or a script gives the shell, read with bounded memory.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace addin {

// The longest line the shell takes; a longer one is refused whole.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// Reads the next line without its line feed, keeping at most one byte more than a line may hold
// (enough to refuse it) and dropping the rest, so that no line takes more memory than that.
// Answers false at the end of the input.
bool ReadLine(std::istream& in, std::string& line);

}  // namespace addin
