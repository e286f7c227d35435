/*
 * Checks the texts that cache a cell's result inside a formula, and the words shown for its
 * status. A cell with a value is written as base 129 digits, with +0.0 as the empty text, and
 * another status becomes "!" and its decimal number. Decoding is tested as the strict reverse of
 * encoding, while the shown words lose detail, so several statuses come back as one.
 */
#include "common/cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/base129.h"
#include "win/module_state.h"

namespace {

TEST(CellText, CachedArgumentOfAResult) {
  struct Case {
    std::uint8_t status;
    double value;
    std::string text;
  };
  const Case cases[] = {
      {CELL_VALUE, 1.0, DoubleToBase129(1.0)},
      {CELL_VALUE, 0.0, ""},
      {CELL_NO_VALUE, 5.0, "!0"},
      {CELL_NOT_AVAILABLE, 0.0, "!2"},
      {CELL_ERROR, 0.0, "!8"},
      {200, 0.0, "!200"},
  };
  for (const Case& c : cases) {
    CResult result;
    result.status = c.status;
    // The value counts only for CELL_VALUE: the CELL_NO_VALUE row carries 5.0 and still has to
    // give "!0".
    result.value = c.value;
    // Old content proves that the encoder replaces the text. In the 0.0 row it has to clear "old"
    // to reach the empty text.
    std::string out = "old";
    EXPECT_TRUE(EncodeCellResult(result, out));
    // Widened to int because a std::uint8_t would be streamed as a character.
    EXPECT_EQ(out, c.text) << int{c.status};
  }

  std::string out;
  // -0.0 compares equal to 0.0, so a plain test against zero would give it the empty text and lose
  // the sign.
  EXPECT_TRUE(EncodeCellValue(-0.0, out));
  EXPECT_EQ(out, DoubleToBase129(-0.0));
  // A label passes through as it is; its quotes are not doubled here.
  EXPECT_TRUE(EncodeLabel("North, \"East\"", out));
  EXPECT_EQ(out, "North, \"East\"");
}

// Only a text the encoder writes decodes: any other would show a number nobody wrote.
TEST(CellText, CachedArgumentReadsBackOnlyAsWritten) {
  struct Case {
    std::string text;
    bool read;
    std::uint8_t status;
    double value;
  };
  // Refused texts include near misses of valid ones: "!08" because status 8 is written "!8", and
  // "!256" because a status is one byte, so 255 is the largest.
  const Case cases[] = {
      {DoubleToBase129(1234.5), true, CELL_VALUE, 1234.5},
      {DoubleToBase129(-0.0), true, CELL_VALUE, -0.0},
      {"", true, CELL_VALUE, 0.0},
      {"!0", true, CELL_NO_VALUE, 0.0},
      {"!8", true, CELL_ERROR, 0.0},
      {"!200", true, 200, 0.0},
      {"!", false, 0, 0.0},
      {"!1", false, 0, 0.0},
      {"!08", false, 0, 0.0},
      {"!256", false, 0, 0.0},
      {"!1000", false, 0, 0.0},
      {"!8 ", false, 0, 0.0},
      {"!x", false, 0, 0.0},
      {"0", false, 0, 0.0},  // a zero digit written where +0.0 is the empty text
      {DoubleToBase129(1234.5) + "0", false, 0, 0.0},
      {std::string("\x01") + "A", false, 0, 0.0},
      // No cell shows NaN or an infinity, so no cached value stands for one.
      {DoubleToBase129(std::numeric_limits<double>::quiet_NaN()), false, 0, 0.0},
      {DoubleToBase129(-std::numeric_limits<double>::quiet_NaN()), false, 0, 0.0},
      {DoubleToBase129(std::numeric_limits<double>::infinity()), false, 0, 0.0},
      {DoubleToBase129(-std::numeric_limits<double>::infinity()), false, 0, 0.0},
      {DoubleToBase129(std::numeric_limits<double>::max()), true, CELL_VALUE,
       std::numeric_limits<double>::max()},
  };
  for (const Case& c : cases) {
    CResult out;
    // A marker that no row expects, so a refused text that still wrote a value would be noticed.
    out.value = -7.0;
    EXPECT_EQ(DecodeCellResult(c.text, out), c.read) << c.text;
    if (!c.read) {
      EXPECT_EQ(out.value, -7.0) << c.text;
      // The status and value in a refused row are only fillers and are not compared.
      continue;
    }
    EXPECT_EQ(out.status, c.status) << c.text;
    // The equality check below holds for 0.0 against -0.0, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(out.value), std::signbit(c.value)) << c.text;
    EXPECT_EQ(out.value, c.value) << c.text;
  }
}

TEST(CellText, StatusWords) {
  struct Case {
    std::int32_t status;
    const char* word;
  };
  // Statuses 0 and 1 have no word, and 2 to 5 have their own. The others here, even -1 and 100,
  // fall back to "error".
  const Case cases[] = {{0, ""},         {1, ""},          {2, "n/a"},           {3, "/0"},
                        {4, "overflow"}, {5, "not authorized"}, {6, "error"}, {8, "error"},
                        {100, "error"},  {-1, "error"}};
  for (const Case& c : cases) EXPECT_EQ(ZVError(c.status), c.word) << c.status;
}

TEST(CellText, StatusWordsComeFromTheLibraryWhateverModuleIsCurrent) {
  // The program module has other strings under ids 1 and 5. With it in place, the status words
  // must stay the same in both directions.
  constexpr win::StringResource kProgramStrings[] = {{1, "program one"}, {5, "program five"}};
  const win::ModuleState program("program", kProgramStrings, win::ModuleRole::Program);
  EXPECT_EQ(ZVError(2), "n/a");
  EXPECT_EQ(ZVError(9), "error");
  std::string out;
  EXPECT_TRUE(EncodeZVError("error", out));
  EXPECT_EQ(out, "!8");
}

TEST(CellText, ShownWordsMapBackToStatusTexts) {
  struct Case {
    const char* shown;
    const char* cached;
  };
  // Not a plain inverse of ZVError: "0" gives "!0", although ZVError(0) is the empty text.
  const Case known[] = {{"0", "!0"},        {"n/a", "!2"},           {"/0", "!3"},
                        {"overflow", "!4"}, {"not authorized", "!5"}, {"error", "!8"}};
  for (const Case& c : known) {
    std::string out;
    EXPECT_TRUE(EncodeZVError(c.shown, out)) << c.shown;
    EXPECT_EQ(out, c.cached);
  }
  // The match is exact in case, blanks and line ends. A word that is not known leaves the output
  // untouched.
  for (const char* other : {"Error", "error ", "N/A", "", "00", "n/a\n"}) {
    std::string out = "unchanged";
    EXPECT_FALSE(EncodeZVError(other, out)) << other;
    EXPECT_EQ(out, "unchanged");
  }
}

// Statuses 6 to 8 show the same word, so they come back as 8.
TEST(CellText, ErrorStatusesComeBackAsEight) {
  for (std::int32_t status : {6, 7, 8}) {
    std::string out;
    EXPECT_TRUE(EncodeZVError(ZVError(status), out));
    EXPECT_EQ(out, "!8");
  }
}

}  // namespace
