#include "addin/line_reader.h"

namespace addin {

bool ReadLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf& input = *in.rdbuf();
  for (int c = input.sbumpc(); c != '\n'; c = input.sbumpc()) {
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return !line.empty();
    }
    if (line.size() <= kMaxLineLength) line += static_cast<char>(c);
  }
  return true;
}

}  // namespace addin
