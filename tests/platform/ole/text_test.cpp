/*
 * Checks case folding of single Windows-1252 characters, comparison built on the same rules, and
 * trimming of blanks at the ends.
 */
#include "ole/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, FoldsWindows1252Capitals) {
  struct Case {
    char upper;
    char lower;
  };
  // The distance between the cases varies: 32 for A and \xC0, 16 for \x8A, 96 for \x9F.
  const Case cases[] = {
      {'A', 'a'}, {'Z', 'z'}, {'\xC0', '\xE0'}, {'\xC4', '\xE4'}, {'\xDE', '\xFE'},
      {'\x8A', '\x9A'}, {'\x8C', '\x9C'}, {'\x8E', '\x9E'}, {'\x9F', '\xFF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ole::FoldCase(c.upper), c.lower) << static_cast<int>(c.upper);
    EXPECT_EQ(ole::FoldCase(c.lower), c.lower) << static_cast<int>(c.lower);
  }
  // Not letters: the multiplication sign among the capitals, the sharp s, digits.
  for (char c : {'\xD7', '\xDF', '1', '@', '['}) EXPECT_EQ(ole::FoldCase(c), c);
}

TEST(Text, ComparesWithoutCase) {
  EXPECT_TRUE(ole::EqualsNoCase("\xC4rger", "\xE4RGER"));
  EXPECT_FALSE(ole::EqualsNoCase("Count", "Counts"));
  // These two signs lie 32 apart like a pair of letters, but must stay different.
  EXPECT_FALSE(ole::EqualsNoCase("\xD7", "\xF7"));
}

TEST(Text, TrimsBlanks) {
  EXPECT_EQ(ole::TrimBlanks(" \t 1.5 \t"), "1.5");
  EXPECT_EQ(ole::TrimBlanks("a b"), "a b");
  EXPECT_EQ(ole::TrimBlanks("  "), "");
}

}  // namespace
