// The workbook's cubes and worksheets, edited as a person edits them; changes that redraw a
// worksheet ask the overwrite warning first.
#include "dialogs/cube_connections_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../server/support/test_settings.h"
#include "nodes/support/test_cube.h"
#include "nodes/support/test_sheet.h"
#include "support/while_open.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Bits of a worksheet's property word. The tests compare the whole word, so a stray bit fails them
// as surely as a missing one.
constexpr std::int32_t kBorders = 0x020, kRefreshOnOpen = 0x001, kQueries = 0x080;

// The sales cube, open, with the worksheets Sheet1, Report and Sheet1 again; the staff cube,
// closed, with the worksheet Staff.
class CubeConnectionsDialog : public nodes_test::CubeTest {
protected:
  // Leaves sheets_ as 0 Sheet1, 1 Report, 2 the second Sheet1 and 3 Staff; the tests pick sheets
  // by these indexes, so a new sheet belongs at the end.
  CubeConnectionsDialog() : sales_(OpenSample("sales.mdc")) {
    sales_->SetTitle("Sales");
    staff_.SetTitle("Staff");
    for (const char* title : {"Sheet1", "Report", "Sheet1"})
      sheets_.push_back(AddSheet(*sales_, title));
    sheets_.push_back(AddSheet(staff_, "Staff"));
  }

  // Hands the sheet over to the cube and returns a plain pointer to it, for the tests to inspect
  // after the dialog has closed.
  static nodes_test::TestSheet* AddSheet(ZVDSCube& cube, const char* title) {
    auto sheet = std::make_unique<nodes_test::TestSheet>(title);
    sheet->SetProperties(kQueries);
    // Taken before the move, which leaves the local pointer empty.
    nodes_test::TestSheet* added = sheet.get();
    cube.AddSheet(std::move(sheet));
    return added;
  }

  // Runs the dialog over the cubes on the script, with the sheet named first; the overwrite
  // warning answers from `answers`, in turn.
  int Run(const std::string& sheet_name, const std::string& script) {
    // The driver is declared before the scope that refers to it, so it is destroyed after it.
    ui::ScriptDriver driver(script);
    ui::InputSourceScope scope(driver);
    DCubeConnections dialog({sales_.get(), &staff_}, &settings_, "Default", "Book1", sheet_name,
                            nullptr, [this](const std::string& question) {
                              // Each question uses up one queued answer, so a test must fill
                              // answers_ with at least as many as the dialog will ask for; front()
                              // is undefined on an empty vector.
                              questions_.push_back(question);
                              const std::int32_t answer = answers_.front();
                              answers_.erase(answers_.begin());
                              return answer;
                            });
    const int result = dialog.DoModal();
    // A step that could not be taken, or an expectation in the script that did not hold, fails the
    // test here rather than inside the dialog.
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return result;
  }

  TestSettings settings_;
  std::unique_ptr<nodes_test::TestCube> sales_;
  nodes_test::TestCube staff_{"staff.mdc"};
  // Not owners: the pointers are good only while sales_ and staff_ keep their sheets.
  std::vector<nodes_test::TestSheet*> sheets_;
  std::vector<std::int32_t> answers_;
  std::vector<std::string> questions_;
};

TEST_F(CubeConnectionsDialog, OpensOnTheNamedSheetWithItsPropertiesAndEachCubesImage) {
  WhileOpen body([](ui::HWND window) {
    EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(window, DCubeConnections::kCubesGroup)),
              "Cubes open in Book1");
    const ui::HWND tree = ui::GetDlgItem(window, DCubeConnections::kTree);
    const auto& control = *static_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(tree));
    EXPECT_EQ(ui::TreeItemPath(tree, control.GetSelectedItem()), "Sales/Report");
    struct Case {
      const char* path;
      int image, selected_image;
    };
    // An open cube has image 1 and a closed one 4, selected or not, while a worksheet changes from
    // 2 to 3 when it is selected.
    for (const Case& c : {Case{"Sales", 1, 1}, Case{"Staff", 4, 4}, Case{"Staff/Staff", 2, 3}}) {
      // No case expects -1, so a call that fills in nothing cannot pass.
      int image = -1, selected = -1;
      control.GetItemImage(ui::FindTreeItem(tree, c.path), image, selected);
      EXPECT_EQ(image, c.image) << c.path;
      EXPECT_EQ(selected, c.selected_image) << c.path;
    }
    // Staff is expanded although it is closed and the selected sheet lies under the other cube.
    EXPECT_TRUE(control.GetItemState(ui::FindTreeItem(tree, "Staff"), ui::TVIS_EXPANDED));
  });
  ui::InputSourceScope scope(body);
  DCubeConnections dialog({sales_.get(), &staff_}, &settings_, "Default", "Book1", "Report",
                          nullptr, [](const std::string&) { return ui::IDOK; });
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

// No answer is queued, because a change of this box alone must reach the sheet without a question.
TEST_F(CubeConnectionsDialog, TheRefreshCheckAppliesWithoutAWarningOrARedraw) {
  EXPECT_EQ(Run("Report", R"([Properties] expect "Generate queries" "on"
expect "Insert borders" "off"
check "Refresh values when the workbook opens" on
ok)"),
            ui::IDOK);
  EXPECT_THAT(questions_, IsEmpty());
  // The new bit joins the one already set: 0x080 | 0x001 is 0x081.
  EXPECT_EQ(sheets_[1]->GetProperties(), kQueries | kRefreshOnOpen);
  EXPECT_THAT(sheets_[1]->calls, IsEmpty());
}

// No keeps the dialog open with the change still shown; Yes applies it and redraws that sheet.
TEST_F(CubeConnectionsDialog, ARedrawingChangeAsksTheOverwriteWarningFirst) {
  // The first OK is refused and the second accepted, which is why the script says ok twice.
  answers_ = {ui::IDCANCEL, ui::IDOK};
  EXPECT_EQ(Run("Report", R"(check "Insert borders" on
ok
expect "Insert borders" "on"
ok)"),
            ui::IDOK);
  // Comparing the second entry with questions_[0] demands the same wording both times, and exactly
  // two questions.
  EXPECT_THAT(questions_, ElementsAre("This action may overwrite existing data and formatting in "
                                      "your worksheet. Do you want to proceed?",
                                      questions_[0]));
  EXPECT_EQ(sheets_[1]->GetProperties(), kQueries | kBorders);
  // One redraw for two presses of OK: the refused one must not touch the sheet.
  EXPECT_THAT(sheets_[1]->calls, ElementsAre("UpDate"));
  EXPECT_THAT(sheets_[0]->calls, IsEmpty());
  EXPECT_THAT(sheets_[2]->calls, IsEmpty());
}

TEST_F(CubeConnectionsDialog, TheFirstSheetOfTheNameIsSelectedAndACubesOwnCheckIsItsAutoOpen) {
  sales_->auto_load = false;
  // With its properties cleared, the second Sheet1 would show "Generate queries" off, so the
  // script's "on" proves that sheets_[0] was selected.
  sheets_[2]->SetProperties(0);
  EXPECT_EQ(Run("Sheet1", R"(expect 1017 "Sales/Sheet1"
expect "Generate queries" "on"
expect "Automatically open the cube with the workbook" "off"
select 1017 "Sales"
expect "Generate queries" "off"
check "Automatically open the cube with the workbook" on
ok)"),
            ui::IDOK);
  EXPECT_TRUE(sales_->auto_load);
  EXPECT_THAT(questions_, IsEmpty());
}

// Nothing can be edited before an item is chosen, nor on a closed cube's items.
TEST_F(CubeConnectionsDialog, PropertiesWaitForASelectionOfAnOpenCube) {
  // The property controls' ids, checked first with nothing selected and then with a closed cube's
  // sheet selected.
  const std::vector<int> properties = {1027, 1083, 1045, 1085, 1046, 1057, 1063, 1062};
  WhileOpen body([&](ui::HWND window) {
    const ui::HWND tree = ui::GetDlgItem(window, DCubeConnections::kTree);
    EXPECT_EQ(static_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(tree))->GetSelectedItem(),
              ui::kNoTreeItem);
    for (int id : properties) {
      SCOPED_TRACE(id);
      EXPECT_EQ(ui::CWnd::FromHandle(window)->IsDlgButtonChecked(id), ui::BST_UNCHECKED);
      // The click must be refused as well; an unchecked box alone would not show that it cannot be
      // edited.
      EXPECT_FALSE(ui::ClickButton(ui::GetDlgItem(window, id)));
    }
    ui::SelectTreeItem(tree, ui::FindTreeItem(tree, "Staff/Staff"));
    for (int id : properties) EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(window, id))) << id;
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(window, DCubeConnections::kCubesGroup)));
  });
  ui::InputSourceScope scope(body);
  // No sheet is called "Nowhere", so the dialog opens without a selection.
  DCubeConnections dialog({sales_.get(), &staff_}, &settings_, "Default", "Book1", "Nowhere",
                          nullptr, [](const std::string&) { return ui::IDOK; });
  dialog.DoModal();
}

TEST_F(CubeConnectionsDialog, AWorkbookWithoutCubesCanOnlyBeCancelled) {
  WhileOpen body([](ui::HWND window) {
    // The int{} conversions give all elements one type, which a braced list in a range-for
    // requires.
    for (int id : {int{DCubeConnections::kTree}, int{ui::IDOK}, 1027, 1046,
                   int{DCubeConnections::kCubesGroup}})
      EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(window, id))) << id;
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(window, ui::IDCANCEL)));
  });
  ui::InputSourceScope scope(body);
  DCubeConnections dialog({}, &settings_, "Default", "Book1", "Sheet1", nullptr,
                          [](const std::string&) { return ui::IDOK; });
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

}  // namespace
