/*
 * Checks the plain text helpers: replacing, splitting, finding symbols, choosing a free name and
 * filling placeholders. The tables concentrate on edge cases such as empty texts, zero bytes and
 * lists that already hold something.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(Text, Replace) {
  struct Case {
    const char* text;
    const char* old_text;
    const char* new_text;
    const char* result;
    std::int32_t count;
  };
  // Matches do not overlap: "aaaa" holds "aa" twice, not three times. An empty old text matches
  // nothing.
  const Case cases[] = {
      {"a,b,,c", ",", ";", "a;b;;c", 3},
      {"aaa", "a", "aa", "aaaaaa", 3},  // inserted text is not scanned again
      {"aaaa", "aa", "b", "bb", 2},
      {"abc", "", "x", "abc", 0},
      {"abc", "d", "x", "abc", 0},
      {"abcabc", "abc", "", "", 2},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(Replace(text, c.old_text, c.new_text), c.count) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

TEST(Text, ChopIntoStrings) {
  struct Case {
    std::string text;
    std::int32_t length;
    Strings pieces;
  };
  // A leading or doubled separator gives an empty piece, but a closing one does not. The length
  // limits the characters read, so 5 of "abc\tdef" give "abc" and "d", and a zero byte ends the
  // text sooner.
  const Case cases[] = {
      {"a\t\tb", 1024, {"a", "", "b"}},
      {"a\tb\t", 1024, {"a", "b"}},
      {"\ta", 1024, {"", "a"}},
      {"", 1024, {}},
      {"abc\tdef", 5, {"abc", "d"}},
      {std::string("ab\0c\td", 6), 6, {"ab"}},
      {"ab", 0, {}},
      {std::string(2000, 'x'), 4096, {std::string(2000, 'x')}},
  };
  for (const Case& c : cases) {
    Strings pieces = {"old"};
    EXPECT_EQ(ChopIntoStrings(c.text.c_str(), c.length, '\t', pieces),
              static_cast<std::int32_t>(c.pieces.size()));
    EXPECT_EQ(pieces, c.pieces);
  }
  Strings pieces = {"old"};
  // A null text counts as empty, and the old pieces are still cleared.
  EXPECT_EQ(ChopIntoStrings(nullptr, 10, '\t', pieces), 0);
  EXPECT_TRUE(pieces.empty());
}

TEST(Text, GetSymbolPositionsAppends) {
  std::vector<std::int32_t> positions = {99};
  GetSymbolPositions("a;b;;c", ";", positions);
  EXPECT_EQ(positions, (std::vector<std::int32_t>{99, 1, 3, 4}));
  // Only a symbol of one character is searched for: ";b" does occur in "a;b", yet no position is
  // added.
  GetSymbolPositions("a;b", ";b", positions);
  GetSymbolPositions("a;b", "", positions);
  EXPECT_EQ(positions.size(), 4u);
  positions.clear();
  GetSymbolPositions("\xE9x\xE9", "\xE9", positions);
  EXPECT_EQ(positions, (std::vector<std::int32_t>{0, 2}));
}

TEST(Text, GenerateUniqueString) {
  struct Case {
    Strings names;
    const char* base;
    const char* unique;
  };
  // The base itself is tried first, then the base with 1, 2 and so on: "Set", "Set1" and "Set2"
  // are taken, which leaves "Set3". A null or empty base stands for "Str".
  const Case cases[] = {
      {{"Str", "Str1"}, nullptr, "Str2"},
      {{}, nullptr, "Str"},
      {{"Str"}, "", "Str1"},
      {{"Set2", "Set", "Set1"}, "Set", "Set3"},
      {{"set"}, "Set", "Set"},  // names compare with case
      {{"Set1"}, "Set", "Set"},
  };
  for (const Case& c : cases) EXPECT_EQ(GenerateUniqueString(c.names, c.base), c.unique);
}

TEST(Text, FormatLiteralFillsPlaceholdersWithTextTakenLiterally) {
  EXPECT_EQ(FormatLiteral("%s of %d by %ld", {"a", "2", "3"}), "a of 2 by 3");
  EXPECT_EQ(FormatLiteral("Updating %d%%", {"50"}), "Updating 50%");
  EXPECT_EQ(FormatLiteral("%s and %s", {"%d%s"}), "%d%s and %s");  // arguments are never formats
  // Unknown placeholders and a lone percent sign stay as written, and a surplus argument is
  // ignored.
  EXPECT_EQ(FormatLiteral("%x %", {"unused"}), "%x %");
}

}  // namespace
