// Cell contents and formats through a range: values, formulas, FormulaArray, number formats,
// addresses, the used range, clearing, bold, borders and fitting columns.
#include <gtest/gtest.h>

#include "excel_fixture.h"

namespace excel_test {
namespace {

using namespace ole;

// Writes cells through ranges of one version's sheet and reads them back as values, formulas,
// formats, addresses and column widths. The ranges come from the fixture's wrapper, while
// SheetObject shows what the sheet itself stores. Properties read over several cells give the
// common value, or Null where the cells differ.
class RangeTest : public SpreadsheetFixture, public ::testing::Test {
protected:
  RangeTest() : SpreadsheetFixture(Version::kExcel97) {}
};

TEST_F(RangeTest, ValuesAreEnteredAsTyped) {
  struct Case {
    Variant entered;
    VARTYPE vt;
    std::string shown;
  };
  const Case cases[] = {
      {Variant("12.5"), VT_R8, "12.5"},       {Variant("2001"), VT_R8, "2001"},
      {Variant("Years"), VT_BSTR, "Years"},   {Variant("#N/A"), VT_ERROR, "#N/A"},
      {Variant(7), VT_R8, "7"},               {Variant::Bool(true), VT_BOOL, "TRUE"},
      {Variant(""), VT_EMPTY, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The cases share one cell, and the empty text must stay last: it empties B2, which is what
    // lets the size check after the loop find no cells.
    Cell("B2").SetValue(c.entered);
    const Variant value = ValueOf("B2");
    EXPECT_EQ(value.Vt(), c.vt);
    EXPECT_EQ(ShownText(value), c.shown);
  }
  EXPECT_EQ(SheetObject().Cells().Size(), 0u) << "an emptied cell is not kept";
}

TEST_F(RangeTest, FormulaArrayFillsTheRangeElementByElement) {
  // Registered before the formulas are entered, so that Twice(5) gives 10 while the unregistered
  // Unknown gives #NAME?.
  app_->RegisterFunction("Twice", [](std::span<const Variant> args) {
    return Variant(args[0].AsR8() * 2);
  });
  // Put where the array has an empty element, to show that the old value is removed and not left
  // in place.
  Cell("B4").SetValue("old");
  sheet_.Range("B3", "D4").SetFormulaArray(
      TextArray({{"=Twice(1)", "label", "3"}, {"", "=Twice(5)", "=Unknown()"}}));

  EXPECT_EQ(ValueOf("B3").AsR8(), 2);
  EXPECT_EQ(TextOf("C3"), "label");
  EXPECT_EQ(ValueOf("D3").AsR8(), 3);
  EXPECT_EQ(ValueOf("B4").Vt(), VT_EMPTY) << "an empty element empties its cell";
  EXPECT_EQ(ValueOf("C4").AsR8(), 10);
  EXPECT_EQ(ShownText(ValueOf("D4")), "#NAME?");
  EXPECT_EQ(Cell("C4").Formula().AsBStr().Text(), "=Twice(5)");

  // An array of another shape is a writer's mistake, not something to fit.
  EXPECT_THROW(sheet_.Range("B3", "D5").SetFormulaArray(TextArray({{"1"}})), DispatchException);
}

TEST_F(RangeTest, ValueOfSeveralCellsIsAnArrayFromOne) {
  Cell("A1").SetValue(1);
  Cell("B2").SetValue("x");
  // The array is indexed by row and then column, both from 1: element 2, 2 is B2, and 1, 2 is the
  // blank B1.
  const Variant values = sheet_.Range("A1", "B2").Value();
  Variant element;
  ASSERT_EQ(values.AsArray().Get({1, 1}, element), S_OK);
  EXPECT_EQ(element.AsR8(), 1);
  ASSERT_EQ(values.AsArray().Get({2, 2}, element), S_OK);
  EXPECT_EQ(element.AsBStr().Text(), "x");
  ASSERT_EQ(values.AsArray().Get({1, 2}, element), S_OK);
  EXPECT_EQ(element.Vt(), VT_EMPTY);
}

TEST_F(RangeTest, NumberFormatEmptyIsGeneralAndMixedIsNull) {
  XlRange block = sheet_.Range("A1", "B2");
  EXPECT_EQ(block.NumberFormat().AsBStr().Text(), "General");
  block.SetNumberFormat("0.00%");
  EXPECT_EQ(block.NumberFormat().AsBStr().Text(), "0.00%");
  // Resets A1 alone; the other three cells keep "0.00%", so the block has no single format and
  // answers Null.
  Cell("A1").SetNumberFormat("");
  EXPECT_EQ(Cell("A1").NumberFormat().AsBStr().Text(), "General");
  EXPECT_EQ(block.NumberFormat().Vt(), VT_NULL);
}

TEST_F(RangeTest, AddressesInA1AndR1C1) {
  struct Case {
    const char *first, *last, *a1, *r1c1;
  };
  // The corners may come in any order: C5 and B2 give $B$2:$C$5. Column letters count in base 26
  // from A = 1, so AA is 26 + 1 = 27 and IV is 9 * 26 + 22 = 256.
  for (const Case& c : {Case{"A1", "A1", "$A$1", "R1C1"},
                        Case{"C5", "B2", "$B$2:$C$5", "R2C2:R5C3"},
                        Case{"AA10", "IV12", "$AA$10:$IV$12", "R10C27:R12C256"}}) {
    EXPECT_EQ(sheet_.Range(c.first, c.last).Address(), c.a1);
    EXPECT_EQ(sheet_.Range(c.first, c.last).Address(true), c.r1c1);
  }
  // Positions are row first, so 5, 3 is C5. An area of one cell is written without a colon.
  SheetObject().Select({Rect{{1, 1}, {2, 2}}, Rect{{5, 3}, {5, 3}}}, {5, 3});
  EXPECT_EQ(xl_.Selection().Address(true), "R1C1:R2C2,R5C3");
  EXPECT_EQ(xl_.ActiveCell().Address(true), "R5C3");
}

TEST_F(RangeTest, UsedRangeCoversEveryCellHoldingSomethingAndClearEmptiesIt) {
  EXPECT_EQ(sheet_.UsedRange().Address(), "$A$1");
  Cell("C2").SetValue(1);
  Cell("E7").SetNumberFormat("0.0");
  Cell("B4").SetBold(true);
  // Rows run from 2 to 7 and columns from B to E, so the corner B2 is included though nothing was
  // written there. A format or bold alone counts as holding something.
  EXPECT_EQ(sheet_.UsedRange().Address(), "$B$2:$E$7");

  // Takes out C2 and B4 but not E7, which lies outside the cleared block.
  sheet_.Range("A1", "D5").Clear();
  EXPECT_EQ(sheet_.UsedRange().Address(), "$E$7");
}

TEST_F(RangeTest, BoldAndBorderAroundCoverTheRange) {
  XlRange block = sheet_.Range("B2", "C3");
  block.SetBold(true);
  EXPECT_TRUE(block.Bold().AsBool());
  // Column D is not bold, so the wider range is mixed.
  EXPECT_EQ(sheet_.Range("B2", "D3").Bold().Vt(), VT_NULL);

  block.BorderAround(2, xlColorIndexAutomatic);
  // The left, top, bottom and right edges of the block.
  for (const std::int32_t edge : {7, 8, 9, 10}) {
    EXPECT_EQ(block.BorderLineStyle(edge), xlContinuous);
  }
  // The right side of B2 faces C2, inside the block.
  EXPECT_EQ(Cell("B2").BorderLineStyle(10), xlLineStyleNone) << "inner edges stay empty";
}

TEST_F(RangeTest, AutoFitSizesWholeColumnsByTheLongestShownText) {
  Cell("A3").SetValue("a rather long label");
  Cell("A9").SetValue(123456);
  Cell("B1").SetValue(1.5);
  // Numbers as their formats show them: "83.1%" and "1,234,568", not 0.8310344827586207 and
  // 1234567.89.
  Cell("D1").SetValue(0.8310344827586207);
  Cell("D1").SetNumberFormat("0.0%");
  Cell("E1").SetValue(1234567.89);
  Cell("E1").SetNumberFormat("#,##0");
  Cell("F1").SetValue(std::string(300, 'x'));
  // The range covers row 1, yet A3 and A9 count because EntireColumn widens it to full columns.
  sheet_.Range("A1", "F1").EntireColumn().AutoFit();
  // "a rather long label" has 19 characters and beats the 6 of 123456 in the same column.
  EXPECT_EQ(SheetObject().ColumnWidth(1), 19);
  EXPECT_EQ(SheetObject().ColumnWidth(2), 3);
  EXPECT_EQ(SheetObject().ColumnWidth(3), Worksheet::kStandardWidth) << "nothing to fit";
  EXPECT_EQ(SheetObject().ColumnWidth(4), 5);
  EXPECT_EQ(SheetObject().ColumnWidth(5), 9);
  // The 300 characters in F1 are cut to the limit of 255.
  EXPECT_EQ(SheetObject().ColumnWidth(6), 255) << "the widest a column can be";
  EXPECT_THROW(Cell("A1").AutoFit(), DispatchException) << "only whole columns are fitted";
}

}  // namespace
}  // namespace excel_test
