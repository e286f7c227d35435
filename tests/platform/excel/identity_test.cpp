// One object per workbook and sheet, liveness through Index, injected faults and the call log.
#include <gtest/gtest.h>

#include "excel/dispids.h"
#include "excel/excel_testing.h"
#include "excel_fixture.h"

namespace excel_test {
namespace {

using namespace ole;

// Checks that the application hands out the same object for a sheet each time it is asked, and
// that a deleted or closed object raises instead of answering. Sheets makes fresh wrappers at each
// call, so comparing dispatch pointers compares the objects beneath them. The inject functions
// delete, close or break things from outside the wrappers, and the call log shows what passed
// through them.
class IdentityTest : public EachVersion {
protected:
  XlWorksheets Sheets() {
    return {XlWorkbook(DispatchPtr(book_), GetParam()).Worksheets(), GetParam()};
  }
};

TEST_P(IdentityTest, EverySheetAndWorkbookIsOneObject) {
  XlWorksheet added = Sheets().Add();
  EXPECT_EQ(added.GetDispatch(), Sheets().Item(1).GetDispatch()) << "added before the active one";
  EXPECT_EQ(added.Name(), "Sheet2");
  EXPECT_EQ(xl_.ActiveSheet().GetDispatch(), added.GetDispatch());
  // The new sheet went in ahead of the active one, so the fixture's sheet moved from 1 to 2.
  EXPECT_EQ(sheet_.Index(), 2);
  EXPECT_EQ(sheet_.Parent().Get(), added.Parent().Get());
  EXPECT_EQ(sheet_.Application().Get(), app_.Get());

  EXPECT_THROW(added.SetName("Sheet1"), DispatchException) << "names are unique in a workbook";
  EXPECT_THROW(added.SetName("a:b"), DispatchException);
  added.SetName("Sales");
  EXPECT_EQ(Sheets().Item(1).Name(), "Sales");
}

TEST_P(IdentityTest, IndexRaisesOnceTheSheetIsDeletedOrItsWorkbookClosed) {
  XlWorksheet second = Sheets().Add();
  // Deletes the object behind sheet_, while the wrapper keeps its reference and can still be
  // asked.
  inject::DeleteWorksheet(SheetObject());
  EXPECT_THROW(sheet_.Index(), DispatchException);
  EXPECT_EQ(second.Index(), 1);

  // Closing the workbook ends its remaining sheet too, though that sheet was never deleted itself.
  inject::CloseWorkbook(*book_);
  EXPECT_THROW(second.Index(), DispatchException);
  EXPECT_TRUE(app_->Workbooks().empty());
}

TEST_P(IdentityTest, ActivateMovesTheActiveSheetWhoseWindowShowsItsGridlines) {
  XlWorksheet second = Sheets().Add();
  // Add had made the second sheet active, so the fixture's sheet must be activated before the
  // window is asked to hide gridlines.
  sheet_.Activate();
  EXPECT_EQ(xl_.ActiveSheet().GetDispatch(), sheet_.GetDispatch());
  DispatchDriver window(xl_.ActiveWindow());
  window.SetProperty(dispid::kDisplayGridlines, Variant::Bool(false));
  EXPECT_FALSE(SheetObject().DisplayGridlines());
  second.Activate();
  // The window is fetched anew after the switch; gridlines are kept per sheet, so the second still
  // shows its own.
  EXPECT_TRUE(DispatchDriver(xl_.ActiveWindow())
                  .GetProperty(dispid::kDisplayGridlines, VT_BOOL)
                  .AsBool());
}

// A worksheet deleted leaves its workbook and is dead; the last one of a workbook stays.
TEST_P(IdentityTest, DeleteRemovesAWorksheetButNeverTheLastOne) {
  XlWorksheet second = Sheets().Add();
  second.Delete();
  EXPECT_EQ(Sheets().Count(), 1);
  EXPECT_THROW(second.Name(), DispatchException);
  // The refused delete changes nothing: the count stays 1 and the sheet stays active.
  EXPECT_THROW(sheet_.Delete(), DispatchException);
  EXPECT_EQ(Sheets().Count(), 1);
  EXPECT_EQ(xl_.ActiveSheet().GetDispatch(), sheet_.GetDispatch());
}

TEST_P(IdentityTest, AnInjectedFaultRaisesOnlyThatMember) {
  inject::FailMember(*app_, "Range", "NumberFormat");
  EXPECT_THROW(Cell("A1").SetNumberFormat("0"), DispatchException);
  // Writing a value to the same range still works, because the fault names NumberFormat alone.
  Cell("A1").SetValue(1);
  inject::ClearFaults(*app_);
  Cell("A1").SetNumberFormat("0");
}

TEST_P(IdentityTest, TheCallLogNamesObjectMemberAndArguments) {
  // Drops earlier entries, so the count below is exact.
  app_->Log().Clear();
  sheet_.Range("A1", "B2").SetFormulaArray(TextArray({{"1", "2"}, {"3", "4"}}));
  xl_.SetStatusBar(Variant::Bool(false));
  const auto& calls = app_->Log().Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].object, "Worksheet");
  EXPECT_EQ(calls[0].member, "Range");
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"A1", "B2"}));
  // A property write is logged with a trailing "=", and an array by its shape instead of its
  // elements.
  EXPECT_EQ(calls[1].member, "FormulaArray=");
  EXPECT_EQ(calls[1].args, std::vector<std::string>{"<array 2x2>"});
  EXPECT_EQ(calls[2].args, std::vector<std::string>{"False"});
  EXPECT_EQ(app_->Log().Count("Application", "StatusBar="), 1u);
}

ZV_FOR_EACH_VERSION(IdentityTest);

}  // namespace
}  // namespace excel_test
