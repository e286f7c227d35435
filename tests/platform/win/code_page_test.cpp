#include "win/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, Windows1252AndUtf8RoundTripEveryDefinedByte) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte)
    if (win::Windows1252CodePoint(static_cast<std::uint8_t>(byte)) != win::kReplacementCharacter)
      all += static_cast<char>(byte);
  EXPECT_EQ(all.size(), 251u);  // five bytes of 0x80-0x9F are undefined
  EXPECT_EQ(win::Utf8ToWindows1252(win::Windows1252ToUtf8(all)), all);
}

TEST(CodePage, ConvertsTheCharactersAboveAscii) {
  EXPECT_EQ(win::Windows1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(win::Windows1252ToUtf8("\x81"), "\xEF\xBF\xBD");  // undefined: U+FFFD
  EXPECT_EQ(win::Utf8ToWindows1252("\xE2\x82\xAC 5"), "\x80 5");
  // A character Windows-1252 lacks, a truncated sequence, a stray continuation byte.
  EXPECT_EQ(win::Utf8ToWindows1252("\xE4\xB8\xAD|\xC3|\x80"), "?|?|?");
}

TEST(CodePage, RefusesMalformedUtf8AndLosesNothingWhenAskedToBeExact) {
  const struct {
    const char* name;
    std::string utf8;
  } malformed[] = {
      {"overlong NUL", std::string("a\xC0\x80", 3)},
      {"overlong slash", "..\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"cut sequence", "\xE2\x82"},
      {"stray continuation", "\x80"},
  };
  for (const auto& c : malformed) {
    EXPECT_FALSE(win::IsValidUtf8(c.utf8)) << c.name;
    EXPECT_EQ(win::Utf8ToWindows1252(c.utf8).find_first_of(std::string("/\0", 2)),
              std::string::npos)
        << c.name;
    EXPECT_FALSE(win::ExactWindows1252(c.utf8)) << c.name;
  }
  EXPECT_TRUE(win::IsValidUtf8("Z\xC3\xBCrich \xD0\xBE\xF0\x9F\x98\x80"));
  EXPECT_EQ(win::ExactWindows1252("Z\xC3\xBCrich \xE2\x82\xAC"), "Z\xFCrich \x80");
  EXPECT_FALSE(win::ExactWindows1252("\xD0\xBE"));  // Cyrillic: not in Windows-1252
}

// Letters of every script Windows-1252 holds fold to lower case; the signs among them do not.
TEST(CodePage, ComparesTextsWithoutRegardToTheCaseOfAnyLetter) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"\xD6sterreich", "\xF6sterreich", true},        // Ö, ö
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},  // Š Œ Ž Ÿ
      {"CAF\xC9", "caf\xE9", true},
      {"\xD7", "\xF7", false},  // the multiplication and division signs
      {"\xDF", "ss", false},    // ß stays one letter
      {"Europe", "Europa", false},
      {"Euro", "Europe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(win::SameTextIgnoringCase(c.a, c.b), c.same) << c.a;
}

}  // namespace
