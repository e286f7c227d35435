/*
 * Checks the conversions between cell rectangles and spreadsheet range texts, and the cutting of
 * one rectangle out of another. A rectangle is written left, top, right, bottom with both ends
 * included, while an R1C1 text names the row first, so the numbers swap places: R3C2 is {2, 3, 2,
 * 3}. Several output arguments start with other content, which shows whether a function replaces
 * or appends.
 */
#include "common/cell_range.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

// Stands outside the unnamed namespace because GoogleTest finds it through the namespace of
// CellRect.
void PrintTo(const CellRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using Rects = std::vector<CellRect>;

std::string Letters(std::int32_t column) {
  std::string letters = "old";
  FormatNumAsAlpha(column, letters);
  return letters;
}

TEST(CellRange, ColumnLetters) {
  struct Case {
    std::int32_t column;
    const char* letters;
  };
  // The letters have no zero: after Z = 26 comes AA = 1 * 26 + 1, and ZZ = 26 * 26 + 26 = 702 is
  // followed by AAA. Columns below 1 give A.
  const Case cases[] = {{1, "A"},    {26, "Z"},  {27, "AA"}, {52, "AZ"},  {53, "BA"},
                        {256, "IV"}, {702, "ZZ"}, {703, "AAA"}, {0, "A"}, {-5, "A"},
                        {16384, "XFD"}, {std::numeric_limits<std::int32_t>::max(), "FXSHRXW"}};
  for (const Case& c : cases) EXPECT_EQ(Letters(c.column), c.letters) << c.column;
}

TEST(CellRange, A1Texts) {
  CellRect zero_based{0, 0, 2, 4};
  EXPECT_EQ(CreateXLA1RangeString(zero_based, false, true), "$A$1:$C$5");
  // The call shifts the caller's rectangle to base one, so passing it again as zero-based would
  // shift it twice.
  EXPECT_EQ(zero_based, (CellRect{1, 1, 3, 5}));

  CellRect one_based{27, 3, 256, 65536};
  EXPECT_EQ(CreateXLA1RangeString(one_based, true, false), "AA3:IV65536");
  EXPECT_EQ(one_based, (CellRect{27, 3, 256, 65536}));
}

TEST(CellRange, R1C1Texts) {
  struct Case {
    const char* text;
    bool one_based;
    CellRect rect;
  };
  // A single cell fills both corners, a missing row or column reads as 0, and numbers out of range
  // stop at the limits of int32.
  const Case cases[] = {
      {"R3C2", true, {2, 3, 2, 3}},
      {"R3C2", false, {1, 2, 1, 2}},
      {"R1C1:R5C3", true, {1, 1, 3, 5}},
      {"R1C1:R5C3", false, {0, 0, 2, 4}},
      {"R12C", true, {0, 12, 0, 12}},
      {"R7", true, {0, 7, 0, 7}},
      {"", true, {0, 0, 0, 0}},
      {"R99999999999C-99999999999", true, {std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseXLR1C1RangeString(c.text, c.one_based), c.rect) << c.text;
}

TEST(CellRange, R1C1MultiRangeTextsAppend) {
  Rects ranges = {{9, 9, 9, 9}};
  ParseXLR1C1MultiRangeString("R1C1:R2C2,R5C3,R4C4:R6C6", ranges, true);
  EXPECT_EQ(ranges, (Rects{{9, 9, 9, 9}, {1, 1, 2, 2}, {3, 5, 3, 5}, {4, 4, 6, 6}}));
  ranges.clear();
  // The empty piece after a trailing comma adds no range.
  ParseXLR1C1MultiRangeString("R1C1,", ranges, true);
  EXPECT_EQ(ranges, (Rects{{1, 1, 1, 1}}));
  ParseXLR1C1MultiRangeString("", ranges, true);
  EXPECT_EQ(ranges.size(), 1u);
}

TEST(CellRange, SubtractRange) {
  const CellRect range{2, 2, 10, 8};
  struct Case {
    const char* what;
    CellRect cut;
    Rects parts;
  };
  // The parts come in the order right, below, above, left of the cut, and those below and above
  // span the full width. For the shorter column they hold 15 + 18 + 18 + 9 = 60 cells: the range's
  // 63 less the 3 cut, with no cell in two parts.
  const Case cases[] = {
      {"covers all", {1, 1, 20, 20}, {}},
      {"no overlap", {12, 1, 14, 20}, {range}},
      {"one column, full height", {5, 1, 5, 20}, {{6, 2, 10, 8}, {2, 2, 4, 8}}},
      {"one column, shorter",
       {5, 4, 5, 6},
       {{6, 4, 10, 6}, {2, 7, 10, 8}, {2, 2, 10, 3}, {2, 4, 4, 6}}},
      {"top left corner", {1, 1, 4, 3}, {{5, 2, 10, 3}, {2, 4, 10, 8}}},
      {"exactly the range", range, {}},
  };
  for (const Case& c : cases) {
    Rects parts = {{7, 7, 7, 7}};
    EXPECT_EQ(SubtractRange(c.cut, range, parts), static_cast<std::int16_t>(c.parts.size()))
        << c.what;
    EXPECT_EQ(parts, c.parts) << c.what;
  }
}

// Parts that would start at row or column 0 are dropped.
TEST(CellRange, SubtractRangeDropsPartsBelowOne) {
  Rects parts;
  // The parts below, above and left of the cut all start at column 0; only the right one, from
  // column 4 and row 2, stays.
  EXPECT_EQ(SubtractRange({2, 2, 3, 3}, {0, 0, 5, 5}, parts), 1);
  EXPECT_EQ(parts, (Rects{{4, 2, 5, 3}}));
}

}  // namespace
