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

}  // namespace
