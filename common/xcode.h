// A short category code: at most three characters, as the cube's code map and the
// cube-properties document hold it.
#pragma once

#include <array>
#include <string_view>

class CXCode {
public:
  // Three blanks.
  CXCode();
  // The first three characters of the text (all of a shorter one); a null text gives "".
  explicit CXCode(const char* text);

  const char* Text() const { return code_.data(); }

  // Equal texts; bytes after a short code's terminator play no part.
  bool operator==(const CXCode& other) const {
    return std::string_view(Text()) == std::string_view(other.Text());
  }

private:
  static constexpr std::size_t kMaxLength = 3;
  // Always terminated; every byte after the terminator is zero.
  std::array<char, kMaxLength + 1> code_{};
};
