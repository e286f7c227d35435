// The filter command bar on the spreadsheet stand-in: the placeholders, the filter line that
// follows the active worksheet, its popups filled as the user opens them, the popup replaced when
// an entry is chosen, and a bar that the user deleted.
#include "server/excel/filter_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "excel/command_bar.h"
#include "excel/dispids.h"
#include "excel/excel_testing.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sheet/sheet_manager.h"
#include "report_fixture.h"

namespace xlserver_test {
namespace {

using excel::CommandBar;
using excel::CommandBarControl;
using ole::BStr;
using ole::Variant;

constexpr std::uint32_t kTime = 100, k2023 = 101, kQ1 = 103, kJanuary2023 = 111, kEurope = 301,
                        kNorway = 303;

// The controls of a bar one a line as a person reads them: "-" for a separator above, "*" for a
// disabled entry, a sub-popup's controls indented below it.
std::string Layout(const CommandBar& bar, const std::string& indent = "") {
  std::ostringstream out;
  for (const auto& control : bar.Controls()) {
    out << indent << (control->BeginGroup() ? "-" : "") << control->Caption()
        << (control->Enabled() ? "" : " *") << "\n";
    if (control->PopupBar()) out << Layout(*control->PopupBar(), indent + "  ");
  }
  return out.str();
}

class FilterBar : public ReportFixture {
protected:
  FilterBar() {
    EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
    sheet_ = cube_->FindSheet(Sheet().Get());
    handle_ = cube_->GetSheetHandle(sheet_);
  }

  std::int32_t Attach(const ole::Ref<CommandBar>& bar) {
    return CallLong("AttachExcel8CommandBar", {bar});
  }
  std::int32_t Activate(const ole::DispatchPtr& worksheet) {
    return CallLong("SetActiveWorksheet", {worksheet});
  }
  std::int32_t NodeId(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id)->GetNodeID(); }
  // The context category of the time dimension becomes the category, and the line is rebuilt.
  void ShowLineWithTime(std::uint32_t id) {
    CallLong("SetQueryContext", {handle_, NodeId(id)});
    Activate(Sheet());
  }
  CommandBarControl& Popup(std::size_t position) { return *bar_->Controls().at(position - 1); }
  std::string OpenPopup(std::size_t position) {
    Call("LoadPopup", {handle_, ole::Ref<CommandBarControl>(&Popup(position))});
    return Layout(*Popup(position).PopupBar());
  }
  void ExpectPlaceholder(const std::string& caption, const std::string& description) {
    ASSERT_EQ(bar_->Controls().size(), 1u);
    const CommandBarControl& placeholder = Popup(1);
    EXPECT_EQ(placeholder.Type(), excel::msoControlPopup);
    EXPECT_EQ(placeholder.Caption(), caption);
    EXPECT_EQ(placeholder.DescriptionText(), description);
    EXPECT_FALSE(placeholder.Enabled());
  }

  ole::Ref<CommandBar> bar_ = app_->AddCommandBar("Zorvane Filter");
  CSheetManager* sheet_ = nullptr;
  std::int32_t handle_ = 0;
};

TEST_F(FilterBar, TheBarFollowsTheActiveWorksheet) {
  EXPECT_EQ(Attach(bar_), 0);
  const std::string kNotReport = "This control is only available for Zorvane for Excel sheets";
  ExpectPlaceholder("Zorvane filter", kNotReport);

  EXPECT_EQ(Activate(Sheet()), 0);
  CSheetManager::NodeInfoList context;
  sheet_->GetContextInfo(context);
  ASSERT_EQ(bar_->Controls().size(), 5u);
  for (std::size_t i = 0; i < context.ids.size(); ++i) {
    const CommandBarControl& popup = Popup(i + 1);
    EXPECT_EQ(popup.Type(), excel::msoControlPopup);
    EXPECT_EQ(popup.Caption(), context.titles[i]);
    EXPECT_EQ(popup.Tag(), "0" + std::to_string(context.ids[i]));
    EXPECT_EQ(popup.Parameter(), std::to_string(handle_));
    EXPECT_EQ(popup.OnAction(), "LoadPopup");
    EXPECT_TRUE(popup.PopupBar()->Controls().empty());
  }
  EXPECT_EQ(Popup(5).Caption(), "Revenue");

  EXPECT_EQ(CallLong("SetInactiveWorksheet", {Sheet()}), 0);
  ExpectPlaceholder("Zorvane filter", kNotReport);
  Activate(Sheet());
  EXPECT_EQ(Activate(ole::DispatchPtr(book_->AddSheet())), 0);
  ExpectPlaceholder("Zorvane filter", kNotReport);

  // A report worksheet of a workbook whose cube was not connected yet.
  CallLong("InitCube", {name_, OtherBook()});
  const ole::DispatchPtr other_sheet(other_book_->Sheets().front());
  ASSERT_GE(CallLong("AttachSheet", {name_, other_sheet, Variant::Bool(false)}), 0);
  EXPECT_EQ(Activate(other_sheet), 0);
  ExpectPlaceholder("Cube not Open", "The cube is not open.");
}

TEST_F(FilterBar, APopupListsTheNeighbourhoodOfItsCategoryOnce) {
  Attach(bar_);
  const struct {
    std::uint32_t time;
    std::string layout;
  } cases[] = {
      // At the top of its dimension: its children alone, without a separator.
      {kTime, "2023\n2024\nAll months\n"},
      // The parent as a sub-popup of its children; the category disabled; its children.
      {kQ1,
       "Time\n2023\n  2023\n  -Q1 2023 *\n  Q2 2023\n  Q3 2023\n  Q4 2023\n"
       "-Q1 2023 *\n-Jan 2023\nFeb 2023\nMar 2023\n"},
      // Two parents: the category's own sub-popup lists the other one, then itself.
      {kJanuary2023,
       "Time\n2023\nQ1 2023\n  Q1 2023\n  -Jan 2023 *\n  Feb 2023\n  Mar 2023\n"
       "-Jan 2023\n  All months\n  -Jan 2023 *\n"},
  };
  for (const auto& c : cases) {
    ShowLineWithTime(c.time);
    EXPECT_EQ(OpenPopup(1), c.layout) << c.time;
    // Opened again: left as it is.
    const CommandBarControl* first = Popup(1).PopupBar()->Controls().front().Get();
    EXPECT_EQ(OpenPopup(1), c.layout) << c.time;
    EXPECT_EQ(Popup(1).PopupBar()->Controls().front().Get(), first);
  }
  const CommandBarControl& entry = *Popup(1).PopupBar()->Controls().front();
  EXPECT_EQ(entry.Tag(), std::to_string(NodeId(kTime)));
  EXPECT_EQ(entry.Parameter(), std::to_string(handle_));
  EXPECT_EQ(entry.OnAction(), "ModifyQC");
}

TEST_F(FilterBar, ChoosingAnEntryReplacesOnlyItsDimensionsPopup) {
  Attach(bar_);
  ShowLineWithTime(kQ1);
  OpenPopup(1);
  OpenPopup(3);
  const std::vector<const CommandBarControl*> before = {&Popup(1), &Popup(2), &Popup(3), &Popup(4),
                                                        &Popup(5)};
  // "2023" sits inside the parent's sub-popup: the climb passes through two popup bars.
  EXPECT_EQ(CallLong("SetQueryContext", {handle_, NodeId(k2023)}), 0);
  ASSERT_EQ(bar_->Controls().size(), 5u);
  EXPECT_NE(&Popup(1), before[0]);
  EXPECT_EQ(Popup(1).Caption(), "2023");
  EXPECT_EQ(Popup(1).Tag(), "0" + std::to_string(NodeId(k2023)));
  EXPECT_TRUE(Popup(1).PopupBar()->Controls().empty());
  for (std::size_t i = 2; i <= 5; ++i) EXPECT_EQ(&Popup(i), before[i - 1]) << i;

  // A child of the region's category: its popup is replaced in place.
  const CommandBarControl* year = &Popup(1);
  EXPECT_EQ(CallLong("SetQueryContext", {handle_, NodeId(kEurope)}), 0);
  EXPECT_EQ(Popup(3).Caption(), "Europe");
  EXPECT_TRUE(Popup(3).PopupBar()->Controls().empty());
  EXPECT_EQ(&Popup(1), year);
  EXPECT_EQ(&Popup(4), before[3]);

  // A category whose popup was never opened leaves the line as it was.
  EXPECT_EQ(CallLong("SetQueryContext", {handle_, NodeId(kNorway)}), 0);
  EXPECT_EQ(Popup(3).Caption(), "Europe");
}

TEST_F(FilterBar, APopupPastTheSheetsContextIsNotReplaced) {
  Attach(bar_);
  Activate(Sheet());
  // A popup left from a sheet of more dimensions, holding an entry of this cube.
  auto stray = bar_->AddControl(excel::msoControlPopup, std::to_string(handle_), 0);
  ole::DispatchDriver(ole::DispatchPtr(stray)).SetProperty(excel::dispid::kControlTag, "0999");
  auto entry = stray->PopupBar()->AddControl(excel::msoControlButton, "", 0);
  ole::DispatchDriver(ole::DispatchPtr(entry))
      .SetProperty(excel::dispid::kControlTag, std::to_string(NodeId(kNorway)));
  const std::string layout = Layout(*bar_);

  CFilterLine line(*sheet_, handle_);
  EXPECT_EQ(line.UpdateFilterLine(bar_.Get(), NodeId(kNorway)), 1);
  EXPECT_EQ(line.UpdateFilterLine(bar_.Get(), NodeId(kJanuary2023)), 1);  // on no control
  EXPECT_EQ(Layout(*bar_), layout);
  EXPECT_EQ(&Popup(6), stray.Get());
}

TEST_F(FilterBar, APopupWhoseTagNamesNoCategoryCannotBeLoaded) {
  Attach(bar_);
  for (const char* tag : {"", "0", "0x12"}) {
    ole::DispatchDriver(ole::DispatchPtr(&Popup(1))).SetProperty(excel::dispid::kControlTag, tag);
    ExpectRaises(
        [&] {
          Call("LoadPopup", {handle_, ole::Ref<CommandBarControl>(&Popup(1))});
        },
        3, "Could not load Filter Line popup.");
  }
  ExpectRaises(
      [&] {
        Call("LoadPopup", {handle_ + 1000, ole::Ref<CommandBarControl>(&Popup(1))});
      },
      3, "Invalid sheet ID (pointer).");
}

TEST_F(FilterBar, Excel95WorksheetRequestsTouchNothing) {
  Attach(bar_);
  const CommandBarControl* placeholder = &Popup(1);
  SetVersion(excel::Version::kExcel95);
  EXPECT_EQ(Activate(Sheet()), 0);
  EXPECT_EQ(CallLong("SetInactiveWorksheet", {Sheet()}), 0);
  ASSERT_EQ(bar_->Controls().size(), 1u);
  EXPECT_EQ(&Popup(1), placeholder);
}

TEST_F(FilterBar, ADeletedBarAnswers1UntilANewOneIsAttached) {
  Attach(bar_);
  excel::inject::DeleteCommandBar(*app_, *bar_);
  EXPECT_FALSE(server_->IsFilterBarAlive());
  EXPECT_EQ(Activate(Sheet()), 1);
  EXPECT_EQ(CallLong("SetInactiveWorksheet", {Sheet()}), 1);
  // Choosing a category still changes the context, without a bar to rebuild.
  EXPECT_EQ(CallLong("SetQueryContext", {handle_, NodeId(k2023)}), 0);

  bar_ = app_->AddCommandBar("Zorvane Filter");
  EXPECT_EQ(Attach(bar_), 0);
  EXPECT_EQ(Activate(Sheet()), 0);
  ASSERT_EQ(bar_->Controls().size(), 5u);
  EXPECT_EQ(Popup(1).Caption(), "2023");
}

TEST_F(FilterBar, RefreshingAReportOfAnUnconnectedCubeShowsItsFilterLine) {
  Attach(bar_);
  CallLong("InitCube", {name_, OtherBook()});
  const ole::DispatchPtr other_sheet(other_book_->Sheets().front());
  ASSERT_GE(CallLong("AttachSheet", {name_, other_sheet, Variant::Bool(false)}), 0);
  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(CallLong("RefreshSheet", {name_, other_sheet}), 0);
  ASSERT_EQ(bar_->Controls().size(), 5u);
  EXPECT_TRUE(Popup(1).Enabled());
}

TEST_F(FilterBar, AReportReadOntoANewWorksheetShowsItsFilterLine) {
  Attach(bar_);
  const std::string path = std::string(std::getenv("ZVXL_HOME")) + "/report.zvx";
  ASSERT_EQ(CallLong("WriteZVX", {Sheet(), BStr(path)}), 0);
  ASSERT_EQ(CallLong("ReadZVX", {Book(), Variant(), BStr(path)}), 1);
  // The report's new worksheet, which became the active one, has a sheet of its own.
  CSheetManager* added = cube_->FindSheet(Sheet().Get());
  ASSERT_NE(added, nullptr);
  ASSERT_NE(added, sheet_);
  const std::int32_t added_handle = cube_->GetSheetHandle(added);
  ASSERT_EQ(bar_->Controls().size(), 5u);
  for (const auto& popup : bar_->Controls())
    EXPECT_EQ(popup->Parameter(), std::to_string(added_handle));
}

}  // namespace
}  // namespace xlserver_test
