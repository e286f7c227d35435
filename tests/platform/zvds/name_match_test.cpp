// Name conditions of subset programs, case by case: the place rules, case folding over
// Windows-1252, and wildcard patterns that need backtracking.
#include "zvds/name_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameMatch, PlaceCaseAndWildcardRules) {
  const struct {
    std::string text;
    bool wildcards;
    std::uint8_t rule;
    std::string label;
    bool matches;
  } cases[] = {
      {"ber", false, 2, "Bergen office", true},
      {"ber", false, 3, "Bergen office", false},
      {"ber", false, 0, "Hubert", true},  // no place bits: contains
      {"ber", false, 4, "Hubert", false},
      {"ice", false, 8, "Bergen office", true},
      {"office", false, 12, "office", true},
      {"office", false, 12, "offices", false},
      {"\x9Atefan", false, 4, "\x8ATEFAN", true},  // S caron
      {"\x9C", false, 2, "\x8C\x75vre", true},     // OE ligature
      {"\xFF", false, 2, "\x9F", true},            // Y diaeresis
      {"\xF7", false, 2, "\xD7", false},           // division and multiplication signs
      {"\xDF", false, 2, "STRASSE", false},        // sharp s has no capital
      {"a*b*c", true, 12, "aXbYbZc", true},
      {"a*b*c", true, 12, "aXbYbZcd", false},
      {"a*b?c", true, 12, "abbbxc", true},
      {"*", true, 12, "", true},
      {"?", true, 2, "", false},
      {"*", false, 2, "no star", false},
      {"", false, 12, "", true},
      {"", false, 12, "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.label);
    std::uint64_t work = 0;
    EXPECT_EQ(zvds::NameMatch(c.text, c.wildcards, c.rule).Matches(c.label, work), c.matches);
  }
}

}  // namespace
