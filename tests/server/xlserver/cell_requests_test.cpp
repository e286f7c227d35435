// Cell commands on a value crosstab: the selected cells converted to query formulas, and a data
// cell explained.
#include <gtest/gtest.h>

#include "nodes/sheet/sheet_manager.h"
#include "report_fixture.h"
#include "support/shown_windows.h"

namespace xlserver_test {
namespace {

using ole::Variant;

class CellRequests : public ReportFixture {
protected:
  // Queries are switched off between attaching and updating, so the crosstab is written as values
  // and any query formula found later comes from the conversion under test.
  CellRequests() {
    EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
    sheet_ = cube_->FindSheet(Sheet().Get());
    sheet_->SetQueriesProperty(false);
    EXPECT_EQ(CallLong("UpdateSheet", {name_, Sheet()}), 0);
  }

  excel::Worksheet& Worksheet() { return *book_->Sheets().front(); }
  std::string Formula(std::int32_t row, std::int32_t column) {
    const excel::Cell* cell = Worksheet().Cells().Find({row, column});
    return cell ? cell->formula.str() : std::string();
  }
  // A report worksheet of the other workbook, whose cube is not connected yet.
  ole::DispatchPtr ClosedReport() {
    // InitCube is not followed by Open, so requests on this worksheet first have to ask for the
    // connection.
    CallLong("InitCube", {name_, OtherBook()});
    const ole::DispatchPtr closed(other_book_->Sheets().front());
    EXPECT_GE(CallLong("AttachSheet", {name_, closed, Variant::Bool(false)}), 0);
    return closed;
  }

  CSheetManager* sheet_ = nullptr;
};

TEST_F(CellRequests, TheSelectedAreasBecomeQueryFormulasClippedToTheCrosstab) {
  app_->Activate(Worksheet());
  // The first area covers rows 3 to 5 of columns 2 and 3, the second is the single cell in row 4,
  // column 5. The crosstab ends at row 4, so row 5 must be left alone.
  Worksheet().Select({excel::Rect{{3, 2}, {5, 3}}, excel::Rect{{4, 5}, {4, 5}}}, {3, 2});
  EXPECT_EQ(CallLong("ConvertToQuery", {Sheet()}), 0);
  for (std::int32_t row = 1; row <= 4; ++row) {
    for (std::int32_t column = 1; column <= 5; ++column) {
      // Of the 20 cells visited, five are expected to be formulas: four from the clipped first
      // area and one from the second.
      const bool selected = (row >= 3 && column >= 2 && column <= 3) || (row == 4 && column == 5);
      EXPECT_EQ(Formula(row, column).starts_with("=ZVQuery("), selected) << row << "," << column;
    }
  }
  EXPECT_TRUE(Formula(5, 2).empty());
  // The conversion changes cells, not the sheet's own setting, which is why the full update below
  // goes back to values.
  EXPECT_FALSE(sheet_->GetQueriesProperty());
  EXPECT_TRUE(server_->IsDirty(Book().Get()));

  // A later full update writes values again.
  EXPECT_EQ(CallLong("UpdateSheet", {name_, Sheet()}), 0);
  EXPECT_FALSE(Formula(3, 3).starts_with("=ZVQuery("));
}

TEST_F(CellRequests, ACancelledConnectionOrAnUnknownWorksheetChangesNothing) {
  const ole::DispatchPtr closed = ClosedReport();
  // The answer is queued before the call that asks, one for each request.
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(CallLong("ConvertToQuery", {closed}), 3);
  win::QueueModalAnswer(win::IDCANCEL);
  zvtest::ShownWindows shown;
  EXPECT_EQ(CallLong("ExplainDataOnly", {closed, 3, 3}), 0);
  EXPECT_EQ(AskedTexts().size(), 2u);  // the connection questions only
  EXPECT_FALSE(server_->FindCube(name_.Text(), OtherBook().Get())->IsOpen());
  // A worksheet that was never attached gives the same 3 as a cancelled connection, here with no
  // answer queued.
  EXPECT_EQ(CallLong("ConvertToQuery", {ole::DispatchPtr(book_->AddSheet())}), 3);
}

TEST_F(CellRequests, ADataCellIsExplainedInTheDialogAndACellOutsideIsNot) {
  zvtest::ShownWindows shown;
  // The cell outside goes first, while the list of shown windows is still empty, so the check
  // proves that this call opened none.
  EXPECT_EQ(CallLong("ExplainDataOnly", {Sheet(), 20, 20}), 3);
  EXPECT_TRUE(shown.names.empty());
  EXPECT_EQ(CallLong("ExplainDataOnly", {Sheet(), 3, 3}), 0);
  EXPECT_EQ(shown.names, std::vector<std::string>{"DExplain"});
}

}  // namespace
}  // namespace xlserver_test
