// The sheet object: defaults, copies, comparison, hand-over and the undo sheet.
#include <gtest/gtest.h>

#include "nodes/sheet/undo_sheet.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

// These are the axis numbers GetRootNode takes and LabelAtCell hands back.
constexpr int kRowAxis = 0;
constexpr int kColumnAxis = 1;

using SheetObject = SalesCubeTest;

TEST_F(SheetObject, NewSheetIsEmpty) {
  GridSheet sheet(cube_.get());
  EXPECT_EQ(sheet.GetProperties(), 0);
  EXPECT_FALSE(sheet.IsUpdated());
  EXPECT_EQ(sheet.GetCrosstabCols(), 0);
  EXPECT_EQ(sheet.GetCrosstabRows(), 0);
  EXPECT_EQ(
      sheet.GetxNumColumns() + sheet.GetxNumRows() + sheet.GetyNumColumns() + sheet.GetyNumRows(),
      0);
  EXPECT_EQ(sheet.GetDeployment(), nullptr);
  // The cube's default context.
  EXPECT_FALSE(sheet.GetPointerToQueryContext()->GetEncodedQueryContext().empty());
}

TEST_F(SheetObject, ClearingSuppressionClearsMarksSettingTheWordDoesNot) {
  GridSheet sheet(cube_.get());
  ASSERT_EQ(sheet.Init(cube_.get(), true), 0);
  CLabelNode* first_row = sheet.GetRootNode(kRowAxis)->GetChildLabels()[0];
  CLabelNode* first_column = sheet.GetRootNode(kColumnAxis)->GetChildLabels()[0];
  sheet.SetSuppressRows(true);
  sheet.SetSuppressColumns(true);
  // The marks are set on the labels directly, apart from the axis bits, so the test can change one
  // without the other.
  first_row->Suppress(true);
  first_column->Suppress(true);
  // Suppressed marks count only while the axis's bit is set.
  EXPECT_EQ(sheet.GetCrosstabCols(), 3 + 1);
  // Three rows less the suppressed one, plus the row of column labels. The columns above count the
  // same way: four less one, plus the column of row labels.
  EXPECT_EQ(sheet.GetCrosstabRows(), 2 + 1);

  // Writing the whole word drops both bits but leaves the marks on the labels. They stop counting,
  // so the four columns are back.
  sheet.SetProperties(0);
  EXPECT_TRUE(first_row->IsSuppressed());
  EXPECT_EQ(sheet.GetCrosstabCols(), 4 + 1);
  // The bits are set again before the rows are cleared through their own setter. That setter
  // removes the marks of its own axis and leaves those of the columns.
  sheet.SetProperties(CSheetManager::kSuppressRows | CSheetManager::kSuppressColumns);
  sheet.SetSuppressRows(false);
  EXPECT_FALSE(first_row->IsSuppressed());
  EXPECT_TRUE(first_column->IsSuppressed());
}

TEST_F(SheetObject, CopyKeepsItsOwnQueriesBitAndComparesWhatMatters) {
  GridSheet a(cube_.get()), b(cube_.get());
  ASSERT_EQ(b.Init(cube_.get(), true), 0);
  // b has each of the ten low bits except the queries bit, and a has that bit. A result of 0x3FF
  // therefore shows that a kept its own and took the rest from b.
  b.SetProperties(0x3FF & ~CSheetManager::kQueriesProperty);
  b.SetDeployment(std::make_unique<CDeployment>());
  b.GetDeployment()->suppression = 1;
  b.SetNewsItemId("news");
  b.CopyResultMap({{"key", CResult()}});
  a.SetQueriesProperty(true);
  a = b;
  EXPECT_EQ(a.GetProperties(), 0x3FF);
  EXPECT_EQ(a.GetRootNode(kColumnAxis)->CountLeaves(false, false), 4);
  ASSERT_NE(a.GetDeployment(), nullptr);
  EXPECT_EQ(a.GetDeployment()->suppression, 1u);
  EXPECT_EQ(a.GetNewsItemId(), "news");
  // Results stay behind on assignment, and the comparison that follows still finds the sheets
  // equal, although their queries bits differ too.
  EXPECT_TRUE(a.GetResultMap().empty());
  EXPECT_TRUE(a == b);

  // Borders, block sizes and results take no part; suppression and the context do.
  a.SetFormatBorders(false);
  a.SetCrossTabParams();
  EXPECT_TRUE(a == b);
  a.SetSuppressColumns(false);
  EXPECT_FALSE(a == b);
  // Suppression is put back so that the last inequality can come from the context alone.
  a.SetSuppressColumns(true);
  ASSERT_EQ(a.SetInQueryContext(cube_->GetCategoryNodeFromID(303), cube_.get()), 0);
  EXPECT_FALSE(a == b);
}

TEST_F(SheetObject, TakeSheetMovesAxesAndResults) {
  GridSheet a(cube_.get()), b(cube_.get());
  ASSERT_EQ(b.Init(cube_.get(), true), 0);
  b.CopyResultMap({{"key", CResult()}});
  // Unlike assignment, the hand-over carries the results along and leaves the source with no
  // column leaves and no results.
  a.TakeSheet(&b);
  EXPECT_EQ(a.GetRootNode(kColumnAxis)->CountLeaves(false, false), 4);
  EXPECT_EQ(b.AxisLeafCount(kColumnAxis, false), 0);
  EXPECT_TRUE(a.GetResultMap().contains("key"));
  EXPECT_TRUE(b.GetResultMap().empty());
}

TEST_F(SheetObject, UndoSheetHasNoWorksheet) {
  CUndoSheet undo(cube_.get());
  GridSheet sheet(cube_.get());
  ASSERT_EQ(sheet.Init(cube_.get(), true), 0);
  // The two sheets are of different classes, so the copy goes through the base class's operator.
  // Its result is undo itself, cast back, which makes the outer assignment a self-assignment that
  // must keep the contents.
  undo = static_cast<CUndoSheet&>(static_cast<CSheetManager&>(undo) = sheet);
  EXPECT_TRUE(undo == sheet);
  bool was = true;
  // With no worksheet behind it, each of these calls must return a fixed answer instead of
  // reaching for one.
  EXPECT_FALSE(undo.ProtectSheet(false, was));
  EXPECT_EQ(undo.MessageBoxA("text", 0), 1);
  EXPECT_EQ(undo.SetSheet(nullptr), 3);
  EXPECT_FALSE(undo.Validate());
  // Its update retrieves nothing it could write and changes nothing.
  EXPECT_NE(undo.UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_FALSE(undo.IsUpdated());
}

TEST_F(SheetObject, RegionsOfTheCrosstabAsWritten) {
  GridSheet sheet(cube_.get());
  ASSERT_EQ(sheet.Init(cube_.get(), true), 0);
  ASSERT_EQ(sheet.UpDate(cube_.get(), nullptr, false), 0);
  // Column labels in row 1 from column 2, row labels in column 1 from row 2.
  struct Case {
    std::int32_t column, row, region;
  };
  // Four columns from 2 end at column 5 and three rows from 2 end at row 4, so column 6 and row 5
  // are the first outside, as is the corner (1, 1). The extreme coordinates must also come out as
  // outside, so offsets must not be computed in a way that overflows.
  for (const Case c :
       {Case{1, 1, CSheetManager::kOutside}, Case{2, 1, CSheetManager::kColumnLabels},
        Case{5, 1, CSheetManager::kColumnLabels}, Case{6, 1, CSheetManager::kOutside},
        Case{1, 2, CSheetManager::kRowLabels}, Case{1, 4, CSheetManager::kRowLabels},
        Case{1, 5, CSheetManager::kOutside}, Case{2, 2, CSheetManager::kDataCells},
        Case{5, 4, CSheetManager::kDataCells}, Case{6, 4, CSheetManager::kOutside},
        Case{INT32_MIN, 1, CSheetManager::kOutside}, Case{2, INT32_MIN, CSheetManager::kOutside},
        Case{INT32_MIN, INT32_MIN, CSheetManager::kOutside},
        Case{INT32_MAX, INT32_MAX, CSheetManager::kOutside}})
    EXPECT_EQ(sheet.GetRegion(c.column, c.row), c.region) << c.column << "," << c.row;
  int axis = -1;
  std::int32_t level = -1, index = -1;
  // The index counts from zero within the labels: column 4 less the first label column 2 gives 2,
  // Hiking.
  CLabelNode* label = sheet.LabelAtCell(4, 1, axis, level, index);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTitle(), "Hiking");
  EXPECT_EQ(axis, 1);
  EXPECT_EQ(index, 2);
  // A data cell has no label of its own, so the result is null.
  EXPECT_EQ(sheet.LabelAtCell(3, 3, axis, level, index), nullptr);
}

}  // namespace
