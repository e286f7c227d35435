// Choosing one of a cell's drill-through targets from the tree of their kinds.
#include "dialogs/drill_through_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "../server/support/test_settings.h"
#include "drillthrough/drill_target.h"
#include "support/while_open.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"

namespace {

using ::testing::IsEmpty;

// A target made of given values: the constructor fills the base's fields directly, and Execute
// does nothing, so a test can choose a target without opening a report or cube.
class Target : public CDrillTarget {
public:
  Target(std::uint16_t type, std::string name, std::string description = "",
         std::vector<std::string> properties = {}) {
    type_ = type;
    name_ = std::move(name);
    description_ = std::move(description);
    properties_ = std::move(properties);
  }
  void Execute(const std::uint32_t*, std::intptr_t, int) override {}
  int Validate(int, std::intptr_t) override { return 1; }

protected:
  // Builds the path from the name, so "Revenue detail" gives "/reports/Revenue detail", the text
  // the File line of the properties is checked against.
  std::string ShownFile(std::intptr_t) override { return "/reports/" + name_; }
};

class DrillThroughDialog : public ::testing::Test {
protected:
  // Runs the chooser over the targets on the script; answers the chosen target.
  CDrillTarget* Choose(const std::string& script) {
    ui::ScriptDriver driver(script);
    // The scope must exist before DoModal, which takes its input from the driver. The dialog is
    // declared last and so destroyed first, while the driver is still there.
    ui::InputSourceScope scope(driver);
    DDrillThrough dialog(&settings_, Pointers(), nullptr);
    dialog.DoModal();
    // A failed script step shows up only here; the chosen target could be right even when an
    // expect line was not met.
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return dialog.GetSelectedTarget();
  }

  // Asks each target for its shown file before the dialog sees it, and returns addresses in the
  // order added, so a test can compare the answer with &targets_[i]. The addresses stay good
  // because growing a deque at its end moves no element.
  std::vector<CDrillTarget*> Pointers() {
    std::vector<CDrillTarget*> pointers;
    for (Target& target : targets_) {
      target.FindShownFile(0);
      pointers.push_back(&target);
    }
    return pointers;
  }

  TestSettings settings_;
  std::deque<Target> targets_;  // targets neither copy nor move
};

// A target's properties end with the file it opens.
TEST_F(DrillThroughDialog, TargetsAreGroupedByKindAndTheFirstIsDescribed) {
  // The cube targets are added first on purpose: the root item must still be the reports group,
  // and the first report, not the first target added, must be the one described.
  targets_.emplace_back(CDrillTarget::kCube, "European online sales", "sales-europe.cub");
  targets_.emplace_back(CDrillTarget::kLinkedPartition, "Linked sales");
  targets_.emplace_back(CDrillTarget::kReportWriterReport, "Revenue detail", "Revenue by invoice",
                        std::vector<std::string>{"Type: report", "Scope: measure"});
  targets_.emplace_back(CDrillTarget::kReportWriterReport, "Cost detail");
  // The controls can be read only while DoModal runs, so the checks sit in the body and not after
  // the call.
  WhileOpen body([](ui::HWND window) {
    const ui::HWND tree = ui::GetDlgItem(window, DDrillThrough::kTargetTree);
    EXPECT_NE(ui::FindTreeItem(tree, "Zorvane Cubes/European online sales"), ui::kNoTreeItem);
    EXPECT_NE(ui::FindTreeItem(tree, "Zorvane Cubes/Linked sales"), ui::kNoTreeItem);
    const auto& control = *static_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(tree));
    EXPECT_EQ(control.GetItemText(control.GetRootItem()), "Tavirel Reports");
    const ui::HWND properties = ui::GetDlgItem(window, DDrillThrough::kProperties);
    EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(window, DDrillThrough::kDescription)),
              "Revenue by invoice");
    // Each property ends with its own line break, the last included: the two given come first,
    // then the file after a tab.
    EXPECT_EQ(ui::GetWindowText(properties),
              "Type: report\r\nScope: measure\r\nFile:\t/reports/Revenue detail\r\n");
    // Without this style the edit control would not break the text into lines.
    EXPECT_TRUE(ui::GetStyle(properties) & ui::ES_MULTILINE);
  });
  ui::InputSourceScope scope(body);
  DDrillThrough dialog(&settings_, Pointers(), nullptr);
  dialog.DoModal();
}

TEST_F(DrillThroughDialog, OkAnswersTheTargetSelectedOrNoneForAGroup) {
  targets_.emplace_back(CDrillTarget::kDesktopReport, "Europe 2024");
  targets_.emplace_back(CDrillTarget::kCube, "European online sales", "Online");
  // Nothing is selected by the script: OK accepts the target the tree opens on.
  EXPECT_EQ(Choose("[Drill Through] expect 1000 \"Zorvane Reports/Europe 2024\"\nok\n"),
            &targets_[0]);
  EXPECT_EQ(Choose(R"(select 1000 "Zorvane Cubes/European online sales"
expect 1004 "Online"
ok)"),
            &targets_[1]);
  // A group has no target behind it, so OK closes the dialog with none; the group's name takes the
  // place of a description and 1005 is empty.
  EXPECT_EQ(Choose(R"(select 1000 "Zorvane Cubes"
expect 1004 "Zorvane Cubes"
expect 1005 ""
ok)"),
            nullptr);
  // Cancel answers none even though the tree opened with a target selected.
  EXPECT_EQ(Choose("cancel\n"), nullptr);
}

// A linked partition, which opens as a cube does, is offered among the cubes rather than
// leaving an empty chooser whose OK chooses nothing.
TEST_F(DrillThroughDialog, ALinkedPartitionAloneIsOfferedAmongTheCubes) {
  targets_.emplace_back(CDrillTarget::kLinkedPartition, "ZVDSRemote;Sales server;sales.mdc");
  EXPECT_EQ(Choose("expect 1000 \"Zorvane Cubes/ZVDSRemote;Sales server;sales.mdc\"\nok\n"),
            &targets_[0]);
}

TEST_F(DrillThroughDialog, AGroupShowsWhetherItIsOpen) {
  targets_.emplace_back(CDrillTarget::kReportWriterReport, "Revenue detail");
  targets_.emplace_back(CDrillTarget::kCube, "European online sales");
  WhileOpen body([](ui::HWND window) {
    const ui::HWND tree = ui::GetDlgItem(window, DDrillThrough::kTargetTree);
    auto& control = *static_cast<ui::CTreeCtrl*>(ui::CWnd::FromHandle(tree));
    const ui::HTREEITEM cubes = ui::FindTreeItem(tree, "Zorvane Cubes");
    // Starting from -1, which is no image index, keeps a call that sets nothing from passing as a
    // match.
    int image = -1, selected = -1;
    // Collapsing first and expanding second tests both states, however the tree opened.
    for (const bool expand : {false, true}) {
      ui::ExpandTreeItem(tree, cubes, expand);
      control.GetItemImage(cubes, image, selected);
      const int wanted = expand ? DDrillThrough::kOpenGroupImage : DDrillThrough::kClosedGroupImage;
      EXPECT_EQ(image, wanted);
      // The selected image has to follow too, or a group would change its picture on being
      // selected.
      EXPECT_EQ(selected, wanted);
    }
  });
  ui::InputSourceScope scope(body);
  DDrillThrough dialog(&settings_, Pointers(), nullptr);
  dialog.DoModal();
}

}  // namespace
