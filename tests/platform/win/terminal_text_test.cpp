#include "win/terminal_text.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(TerminalText, Windows1252BecomesOneLineOfUtf8) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", "Rows: 5, 100%s", "Rows: 5, 100%s"},
      {"path", "C:\\Temp\\x.tmp", "C:\\Temp\\x.tmp"},
      {"breaks", "a\r\nb\tc", "a\\r\\nb\\tc"},
      {"control bytes", std::string_view("\x1B[2J\0\x7F", 6), "\\x1B[2J\\x00\\x7F"},
      {"latin letters", "Caf\xE9 \xDC", "Caf\xC3\xA9 \xC3\x9C"},
      {"1252 punctuation", "\x80 \x85 \x99", "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x84\xA2"},
      {"undefined in 1252", "\x81\x9D", "\\x81\\x9D"},
      {"top of the range", "\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalText(c.text), c.expected);
  }
}

}  // namespace
}  // namespace win
