// Name matching of subset programs: whether a category's label matches a search text, as plain
// text or as a wildcard pattern, anywhere or at a fixed place, with or without regard to case.
// Texts are Windows-1252; case is folded over the whole character set, not only over ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvds {

// The match byte of a program: bit 1 match case; the place bits 2 contains, 4 begins with,
// 8 ends with, 4 + 8 the whole label. No place bit at all also means contains.
inline constexpr std::uint8_t kMatchCase = 0x01;
inline constexpr std::uint8_t kMatchContains = 0x02;
inline constexpr std::uint8_t kMatchBegins = 0x04;
inline constexpr std::uint8_t kMatchEnds = 0x08;
inline constexpr std::uint8_t kMatchBits = 0x0F;

class NameMatch {
public:
  // `wildcards`: '*' stands for any run of characters and '?' for one character.
  NameMatch(std::string text, bool wildcards, std::uint8_t rule);

  // Whether the label matches; `work` grows by the comparisons made.
  bool Matches(std::string_view label, std::uint64_t& work) const;

private:
  bool Equal(char a, char b) const;
  bool PlainMatches(std::string_view label, std::uint64_t& work) const;
  bool PatternMatches(std::string_view label, std::uint64_t& work) const;

  std::string text_;
  bool wildcards_;
  bool case_sensitive_;
  bool anchored_begin_;
  bool anchored_end_;
};

}  // namespace zvds
