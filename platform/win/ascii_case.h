// Names the platform compares without regard to ASCII case (registry keys and values, profile
// sections and keys, clipboard formats); bytes above 127 compare as they are.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace win {

inline char FoldNameChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The form under which a name is looked up and ordered.
inline std::string FoldName(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldNameChar);
  return folded;
}

inline bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b,
                            [](char x, char y) { return FoldNameChar(x) == FoldNameChar(y); });
}

}  // namespace win
