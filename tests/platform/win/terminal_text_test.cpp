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

// A file's name reaches the terminal as it shows: nothing in it moves the cursor, starts a
// terminal command or reverses the text after it.
TEST(TerminalText, Utf8ShowsWithoutSteeringTheTerminal) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* expected;
  };
  const Case cases[] = {
      {"letters", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\x88",
       "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\x88"},
      {"C0 controls", "a\x1B[2J\tb", "a\\x1B[2J\\tb"},
      {"C1 CSI and OSC",
       "\xC2\x9B"
       "2J\xC2\x9D"
       "0;x\xC2\x9C",
       "\\xC2\\x9B2J\\xC2\\x9D0;x\\xC2\\x9C"},
      {"C1 edges", "\xC2\x80\xC2\x9F\xC2\xA0", "\\xC2\\x80\\xC2\\x9F\xC2\xA0"},
      {"right-to-left override",
       "cod\xE2\x80\xAE"
       "exe.zvw",
       "cod\\xE2\\x80\\xAEexe.zvw"},
      {"marks and isolates", "\xE2\x80\x8F\xE2\x81\xA6\xD8\x9C\xE2\x80\x90",
       "\\xE2\\x80\\x8F\\xE2\\x81\\xA6\\xD8\\x9C\xE2\x80\x90"},
      {"not well-formed", "a\xC3(", "a\\xC3("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalUtf8Text(c.text), c.expected);
  }
}

}  // namespace
}  // namespace win
