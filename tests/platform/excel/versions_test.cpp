// What differs between the three versions: object answers, border edges, comments, argument
// counts, sheet limits and command bars.
#include <gtest/gtest.h>

#include "excel/dispids.h"
#include "excel/excel_testing.h"
#include "excel_fixture.h"

namespace excel_test {
namespace {

using namespace ole;

// Each test body runs once per version, and Is95 and Is97 read the version under test from the
// parameter. Expectations compare against them, so one body states both what a version accepts and
// what the others refuse.
class VersionTest : public EachVersion {
protected:
  bool Is95() const { return GetParam() == Version::kExcel95; }
  bool Is97() const { return GetParam() == Version::kExcel97; }

  // Goes to Invoke directly rather than through the Xl wrappers, so a test sees the raw HRESULT
  // and the type of the answer. Both flags are passed, so the caller need not know whether a
  // member is a method or a property in that version.
  HRESULT Call(DispatchPtr object, DISPID dispid, std::vector<Variant> args,
               Variant* result = nullptr) {
    return object->Invoke(dispid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result, nullptr,
                          nullptr);
  }
  DispatchPtr A1() { return Cell("A1").DetachDispatch(); }
};

TEST_P(VersionTest, ObjectsComeInVariantsOnlyFromExcel95WhichAnswersEmptyForNone) {
  Variant answer;
  ASSERT_EQ(Call(DispatchPtr(&SheetObject()), dispid::kRange, {"A1", "B2"}, &answer), S_OK);
  EXPECT_EQ(answer.Vt(), VT_DISPATCH);

  // From here Range succeeds but has no object to give, and the versions differ in how they say
  // so: an empty Variant in Excel 95, a VT_DISPATCH holding a null pointer in the others.
  inject::AnswerRangeWithoutDispatch(*app_);
  ASSERT_EQ(Call(DispatchPtr(&SheetObject()), dispid::kRange, {"A1", "B2"}, &answer), S_OK);
  if (Is95()) {
    EXPECT_EQ(answer.Vt(), VT_EMPTY);
  } else {
    ASSERT_EQ(answer.Vt(), VT_DISPATCH);
    EXPECT_FALSE(answer.AsDispatch());
  }
  // The wrapper has to turn both forms of "no object" into the same null range.
  EXPECT_TRUE(Cell("A1").IsNull());
}

TEST_P(VersionTest, BorderEdgesAreNumberedPerVersion) {
  struct Case {
    std::int32_t index95, index;
    const char* cell;  // the cell of B2:C3 whose edge it sets
  };
  // Each edge is paired with a corner cell that lies on it: left with B2, top with C2, bottom with
  // B3, right with C3. The left edge is thus 1 in Excel 95 and 7 later.
  for (const Case& c : {Case{1, 7, "B2"}, Case{3, 8, "C2"}, Case{4, 9, "B3"}, Case{2, 10, "C3"}}) {
    SCOPED_TRACE(c.index);
    XlRange range = sheet_.Range("B2", "C3");
    range.SetBorderLineStyle(Is95() ? c.index95 : c.index, xlDash);
    EXPECT_EQ(range.BorderLineStyle(Is95() ? c.index95 : c.index), xlDash);
    // Read from the single cell, so the border of the block must have reached the cell itself.
    EXPECT_EQ(Cell(c.cell).BorderLineStyle(Is95() ? c.index95 : c.index), xlDash);
  }
  // The other version's numbers are refused.
  EXPECT_THROW(Cell("A1").SetBorderLineStyle(Is95() ? 7 : 1, xlContinuous), DispatchException);
}

TEST_P(VersionTest, Excel95HasNotesTheOthersComments) {
  DispatchPtr a1 = A1();
  DISPID id = 0;
  EXPECT_EQ(a1->GetIDsOfNames("NoteText", id) == S_OK, Is95());
  EXPECT_EQ(a1->GetIDsOfNames("AddComment", id) == S_OK, !Is95());
  EXPECT_EQ(a1->GetIDsOfNames("ClearComments", id) == S_OK, !Is95());

  // The same wrapper call must work in every version, though the member behind it differs; the
  // text ends up in the same field of the cell.
  Cell("A1").SetComment("Filter Information:\nYears");
  EXPECT_EQ(SheetObject().Cells().Find({1, 1})->comment, "Filter Information:\nYears");
  if (!Is95()) {
    // A second comment needs the first one cleared.
    EXPECT_NE(Call(a1, dispid::kAddComment, {"again"}), S_OK);
  }
}

TEST_P(VersionTest, ArgumentCountsOfFindReplaceAddressAndRange) {
  // Passes n arguments, all missing but the text sought and, for Replace, its replacement. The
  // indexing is unchecked, so n must be at least 1, or 2 for Replace.
  const auto count = [&](DISPID dispid, std::size_t n) {
    std::vector<Variant> args(n, Variant::Missing());
    args[0] = Variant("x");
    if (dispid == dispid::kReplace) args[1] = Variant("y");
    return Call(A1(), dispid, args);
  };
  EXPECT_EQ(count(dispid::kFind, 8), S_OK);
  // Only Excel 97 takes the longer lists; Excel 2000 refuses them just as Excel 95 does.
  EXPECT_EQ(count(dispid::kFind, 12) == S_OK, Is97());
  EXPECT_EQ(count(dispid::kReplace, 6), S_OK);
  EXPECT_EQ(count(dispid::kReplace, 10) == S_OK, Is97());

  EXPECT_EQ(Call(A1(), dispid::kAddress, {}), S_OK);
  EXPECT_EQ(Call(A1(), dispid::kAddress, std::vector<Variant>(4, Variant::Missing())), S_OK);
  EXPECT_EQ(Call(A1(), dispid::kAddress, std::vector<Variant>(5, Variant::Missing())) == S_OK,
            !Is95());

  Variant answer;
  // Excel 95 refuses a single reference for a block, so code that must run there passes both
  // corners.
  EXPECT_EQ(Call(DispatchPtr(&SheetObject()), dispid::kRange, {"A1:C5"}, &answer) == S_OK,
            !Is95());
  if (!Is95()) {
    EXPECT_EQ(XlRange(answer.AsDispatch(), GetParam()).Address(), "$A$1:$C$5");
  }
}

TEST_P(VersionTest, ReferencesPastTheVersionsLimitsRaise) {
  const std::string last_row = Is95() ? "16384" : "65536";
  const std::string past_row = Is95() ? "16385" : "65537";
  // IV is column 256, the last one in every version, so this is the sheet's bottom right cell. IW
  // below is the first column past it.
  EXPECT_EQ(sheet_.Range("IV" + last_row, "IV" + last_row).Address(), "$IV$" + last_row);
  EXPECT_THROW(sheet_.Range("A1", "A" + past_row), DispatchException);
  EXPECT_THROW(sheet_.Range("IW1", "IW1"), DispatchException);
  EXPECT_EQ(Cell("A1").EntireColumn().Address(), "$A:$A");
}

TEST_P(VersionTest, ActionMethodsAnswerAVariantExceptInExcel97) {
  for (const DISPID action : {dispid::kClear, dispid::kAutoFit}) {
    Variant answer;
    // AutoFit is given a whole column, Clear a single cell.
    DispatchPtr range = action == dispid::kAutoFit ? Cell("A1").EntireColumn().DetachDispatch()
                                                   : A1();
    ASSERT_EQ(Call(range, action, {}, &answer), S_OK);
    EXPECT_EQ(answer.Vt(), Is97() ? VT_EMPTY : VT_BOOL);
  }
}

TEST_P(VersionTest, OnlyExcel95LacksCommandBars) {
  if (Is95()) {
    EXPECT_THROW(app_->AddCommandBar("Filter"), DispatchException);
  } else {
    EXPECT_EQ(app_->AddCommandBar("Filter")->Name(), "Filter");
  }
}

TEST_P(VersionTest, WorksheetsIsAMethodInExcel95AndAPropertyLater) {
  Variant answer;
  // Asks with the property flag alone; Call sends both flags and would hide the difference.
  const HRESULT as_property = DispatchPtr(book_)->Invoke(dispid::kWorksheets, DISPATCH_PROPERTYGET,
                                                         {}, &answer, nullptr, nullptr);
  EXPECT_EQ(as_property == S_OK, !Is95());
  XlWorksheets sheets(XlWorkbook(DispatchPtr(book_), GetParam()).Worksheets(), GetParam());
  EXPECT_EQ(sheets.Count(), 1);
  EXPECT_EQ(sheets.Item(1).Name(), "Sheet1");
}

ZV_FOR_EACH_VERSION(VersionTest);

}  // namespace
}  // namespace excel_test
