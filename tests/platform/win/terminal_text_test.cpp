/*
 * Checks the two-way conversion between Windows-1252 text and what a terminal shows, and the
 * display of UTF-8 text. TerminalText turns bytes into one line of UTF-8 with escapes for what
 * cannot be shown, and TypedText reads such a line back into bytes or refuses it with a reason.
 * The round-trip test feeds one into the other, so a change to the escapes of either must be
 * matched in the other. TerminalUtf8Text is checked separately, as its input is already UTF-8.
 */
#include "win/terminal_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace win {
namespace {

TEST(TerminalText, Windows1252BecomesOneLineOfUtf8) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* expected;
  };
  // The control-byte case states its length of 6, because a view made from the bare literal would
  // end at the embedded null. In the backslash case \x41 and \x7 stay as they are: the first names
  // a plain letter and the second lacks a digit, so neither would be read as an escape.
  const Case cases[] = {
      {"plain", "Rows: 5, 100%s", "Rows: 5, 100%s"},
      {"path", "C:\\Temp\\x.tmp", "C:\\Temp\\x.tmp"},
      {"breaks", "a\r\nb\tc", "a\\r\\nb\\tc"},
      {"control bytes", std::string_view("\x1B[2J\0\x7F", 6), "\\x1B[2J\\x00\\x7F"},
      {"latin letters", "Caf\xE9 \xDC", "Caf\xC3\xA9 \xC3\x9C"},
      {"1252 punctuation", "\x80 \x85 \x99", "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x84\xA2"},
      {"undefined in 1252", "\x81\x9D", "\\x81\\x9D"},
      // Only where it would type back as an escape is a backslash one.
      {"a backslash before an escape's text", "\\x81 \\x8d \\x5C \\x41 \\x7",
       "\\x5Cx81 \\x5Cx8d \\x5Cx5C \\x41 \\x7"},
      {"top of the range", "\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalText(c.text), c.expected);
  }
}

// What the terminal shows of a text types back as the same bytes, whatever it holds but the
// line breaks and control bytes no code or cached value holds.
TEST(TypedText, WhatTheTerminalShowsTypesBackAsTheSameBytes) {
  std::string every_byte;
  for (int byte = 0x20; byte <= 0xFF; ++byte) every_byte += static_cast<char>(byte);
  // These mix real bytes with text that looks like an escape. The four characters \x81 show as
  // \x5Cx81 while the single byte 0x81 shows as \x81, which keeps the two apart when typed back.
  const std::string texts[] = {
      every_byte, "\\x81", "\\\x81", "\\x5C\x81",       "\\\\x9d",
      "\\x8",     "5\\x",  "\\",     "C:\\Temp\\x.tmp", "1!\x8D 0!\x90\x8F \x7F",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(TerminalText(text));
    std::string why;
    EXPECT_EQ(TypedText(TerminalText(text), why), text) << why;
  }
}

TEST(TypedText, ACharacterWindows1252LacksIsRefusedNeverReplaced) {
  struct Case {
    const char* name;
    std::string_view typed;
    std::optional<std::string> text;
    const char* why;
  };
  const Case cases[] = {
      {"1252 letters", "Z\xC3\xBCrich \xE2\x82\xAC", "Z\xFCrich \x80", ""},
      {"escapes in either case", "\\x8d\\x8F\\x41\\x7f", "\x8D\x8F\\x41\x7F", ""},
      {"a letter 1252 lacks",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       std::nullopt, "it holds U+0141, which Windows-1252 lacks"},
      {"an undefined byte's code point", "1!\xC2\x81", std::nullopt,
       "it holds U+0081, which Windows-1252 lacks (the byte 0x81 is typed \\x81)"},
      {"after an escape", "\\x81\xE2\x82\xAC\xE2\x84\x96", std::nullopt, "U+2116"},
      {"not UTF-8", "a\xE9", std::nullopt, "it is not well-formed UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(TypedText(c.typed, why), c.text);
    // Only a part of the reason need match, and an empty expectation matches any reason.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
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
  // Escapes are written per byte of the character, so U+009B becomes \xC2\x9B. The edge cases mark
  // the limits: U+009F is escaped but U+00A0 passes, and U+200F is escaped but U+2010 passes.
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
