// Selections as R1C1 texts: rectangles with the label blocks' and the worksheet's edges, texts
// refused whole when a part is malformed or out of the worksheet, and a selection across several
// subsets breaking each once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"

namespace {

using namespace nodes_test;

// Product lines and regions down the rows, each a subset of its own (not common, so breaking one
// leaves the other); the years across. The row labels are column 1, rows 2 to 5; the column
// labels row 1, columns 2 and 3.
class SheetRanges : public SheetTest {
protected:
  void SetUp() override {
    ASSERT_EQ(sheet_.InsertSetAtLevel(-1, 0, true, false, lines_.get(), Root(kRowAxis), false), 0);
    ASSERT_EQ(sheet_.InsertSetAt(0, 1, regions_.get(), Root(kRowAxis), false, false), 0);
    AddLevel(kColumnAxis, {k2023, k2024});
    ASSERT_EQ(Update(), 0);
    ASSERT_EQ(Labels(), kLabels);
  }

  static constexpr const char* kLabels =
      " | 2023 | 2024\nCamping | # | #\nHiking | # | #\nEurope | # | #\nNorth America | # | #\n";
  std::unique_ptr<CSetDefinition> lines_ =
      EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"});
  std::unique_ptr<CSetDefinition> regions_ =
      EvaluatedSubset(*cube_, "Regions", "REG", {"EU", "NA"});
};

TEST_F(SheetRanges, RangesReachTheLabelBlocksAndTheWorksheetsEdges) {
  const struct {
    const char* text;
    CellRect rect;
  } cases[] = {
      {"R5C3", {3, 5, 3, 5}},
      {"R2C1:R4C6", {1, 2, 6, 4}},
      {"R7", {1, 7, 256, 7}},    // from the row labels' first column
      {"C2", {2, 1, 2, 65536}},  // from the column labels' first row
      {"R2:R3", {1, 2, 256, 3}},
      {"C2:C4", {2, 1, 4, 65536}},
      {"R2C3:R4", {3, 2, 3, 4}},  // the second names no column: the first's stays
      {"R2C3:C5", {3, 2, 5, 2}},  // nor a row
      {"R65536C256", {256, 65536, 256, 65536}},
  };
  for (const auto& test : cases) {
    CellRect rect{-9, -9, -9, -9};
    EXPECT_TRUE(sheet_.ParseR1C1RangeString(test.text, rect)) << test.text;
    EXPECT_EQ(rect, test.rect) << test.text;
  }
  CSheetManager::CellPoint point;
  ASSERT_TRUE(sheet_.ConvertRangeToRect("R5", point));
  EXPECT_EQ(point.row, 5);
  EXPECT_EQ(point.column, -1);
}

TEST_F(SheetRanges, TextsFromOutsideAreReadWithBounds) {
  const char* refused[] = {"",
                           "R0C1",
                           "R65537C1",
                           "R1C257",
                           "R99999999999999999999C1",
                           "R4294967297C1",
                           "RC1",
                           "R1C",
                           "C",
                           "r1c1",
                           "X1",
                           "R1C1:",
                           ":R1C1",
                           "R+1C1",
                           "R-1C1",
                           "R 1C1",
                           "R1C1 ",
                           "R1C1:R2C2:R3C3",
                           "R1.5C1"};
  for (const char* text : refused) {
    CellRect rect{7, 7, 7, 7};
    EXPECT_FALSE(sheet_.ParseR1C1RangeString(text, rect)) << text;
    EXPECT_EQ(rect, (CellRect{7, 7, 7, 7})) << text;
  }
  std::vector<CellRect> rects{{9, 9, 9, 9}};
  ASSERT_TRUE(sheet_.ParseR1C1MultiRangeString("R1C1,R3C3:R4C4", rects));
  EXPECT_EQ(rects, (std::vector<CellRect>{{9, 9, 9, 9}, {1, 1, 1, 1}, {3, 3, 4, 4}}));
  ASSERT_TRUE(sheet_.ParseR1C1MultiRangeString("", rects));
  for (const char* text : {"R1C1,,R2C2", "R1C1,", ",R1C1", "R1C1,R0C0", "R1C1;R2C2"}) {
    EXPECT_FALSE(sheet_.ParseR1C1MultiRangeString(text, rects)) << text;
  }
  EXPECT_EQ(rects.size(), 3u);
}

TEST_F(SheetRanges, ASelectionAcrossSeveralSubsetsBreaksEachOnce) {
  std::vector<CellRect> rects;
  // Data cells beside Hiking and Europe, and the row label Camping twice.
  ASSERT_TRUE(sheet_.ParseR1C1MultiRangeString("R3C2:R4C3,R2C1,R2C1:R3C1", rects));
  for (const CellRect& rect : rects) EXPECT_TRUE(sheet_.RangeContainsSubsets(rect));
  sheet_.refreshed.clear();
  for (const CellRect& rect : rects) EXPECT_EQ(sheet_.BreakSubsetRange(rect), 0);
  EXPECT_FALSE(sheet_.ContainsSubset(Root(kRowAxis)));
  for (const CellRect& rect : rects) EXPECT_FALSE(sheet_.RangeContainsSubsets(rect));
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Labels(), kLabels);  // the members stay, as plain labels, in their order
}

TEST_F(SheetRanges, ARangeBreaksOnlyTheSubsetsItTouches) {
  CellRect rect;
  ASSERT_TRUE(sheet_.ParseR1C1RangeString("R2C2:R3C3", rect));
  EXPECT_EQ(sheet_.BreakSubsetRange(rect), 0);
  NodeArray subsets;
  sheet_.GetSetNodePtrs(subsets, "");
  ASSERT_EQ(subsets.size(), 1u);
  EXPECT_EQ(subsets[0]->GetTitle(), "Regions");
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Labels(), kLabels);
}

}  // namespace
