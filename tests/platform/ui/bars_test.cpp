#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/controls/scroll_bar.h"
#include "ui/controls/status_bar.h"
#include "ui/controls/tool_bar.h"
#include "ui/driver_step.h"
#include "ui/resource_file.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using testing::Received;
using testing::RecordingWindow;

TEST(ScrollBar, KeepsThePageInTheRangeAndThePositionWhereAFullPageFits) {
  RecordingWindow parent;
  CScrollBar bar;
  ASSERT_TRUE(bar.SubclassWindow(parent.AddControl("ScrollBar", 753)));
  const struct {
    SCROLLINFO set;
    std::int32_t min, max;
    std::uint32_t page;
    std::int32_t position;
  } cases[] = {
      {{SIF_ALL, 0, 9999, 2500, 3000}, 0, 9999, 2500, 3000},
      {{SIF_POS, 0, 0, 0, 9000}, 0, 9999, 2500, 7500},  // the last full page
      {{SIF_POS, 0, 0, 0, -5}, 0, 9999, 2500, 0},       // below the range
      {{SIF_PAGE, 0, 0, 20000, 0}, 0, 9999, 10000, 0},  // a page larger than the range
      {{SIF_ALL, 10, 20, 0, 25}, 10, 20, 0, 20},        // no page: up to the end
      {{SIF_RANGE, 5, 2, 0, 0}, 5, 2, 0, 5},            // an empty range holds its minimum
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(bar.SetScrollInfo(c.set));
    SCROLLINFO got;
    ASSERT_TRUE(bar.GetScrollInfo(got));
    EXPECT_EQ(got.nMin, c.min);
    EXPECT_EQ(got.nMax, c.max);
    EXPECT_EQ(got.nPage, c.page);
    EXPECT_EQ(got.nPos, c.position) << c.set.nPos;
  }
  bar.SetScrollRange(0, 100);
  EXPECT_EQ(bar.SetScrollPos(40), 5);
  EXPECT_EQ(bar.GetScrollPos(), 40);
  EXPECT_TRUE(parent.Of(WM_COMMAND).empty());  // code is silent
}

// A person's scroll tells the parent what was done and leaves moving the bar to it; dragging the
// thumb stops where a full page still fits.
TEST(ScrollBar, APersonsScrollTellsTheParentAndLeavesTheBarWhereItWas) {
  RecordingWindow parent;
  CScrollBar across;
  ASSERT_TRUE(across.SubclassWindow(parent.AddControl("ScrollBar", 753)));
  across.SetScrollInfo({SIF_ALL, 0, 9999, 2500, 3000});
  parent.AddControl("ScrollBar", 754, SBS_VERT);
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "753", "pagedown"}), "");
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "753", "9000"}), "");
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "754", "top"}), "");
  EXPECT_THAT(
      parent.Of(WM_HSCROLL),
      ElementsAre(Received{WM_HSCROLL, SB_PAGEDOWN, 0}, Received{WM_HSCROLL, SB_ENDSCROLL, 0},
                  Received{WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7500), 0},
                  Received{WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7500), 0},
                  Received{WM_HSCROLL, SB_ENDSCROLL, 0}));
  EXPECT_THAT(parent.Of(WM_VSCROLL),
              ElementsAre(Received{WM_VSCROLL, SB_TOP, 0}, Received{WM_VSCROLL, SB_ENDSCROLL, 0}));
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"expect", "753", "3000"}), "");
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "753", "sideways"}),
            "scroll takes up, down, pageup, pagedown, top, bottom or a position");
  parent.AddControl("Button", 1);
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "1", "up"}), "not a scroll bar");
}

TEST(StatusBar, LiesAlongTheBottomWithAPaneForEachIndicator) {
  RecordingWindow parent;
  CStatusBar bar;
  ASSERT_TRUE(bar.Create(&parent));
  EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_STATUS_BAR);
  EXPECT_EQ(parent.ScreenToClient(bar.GetWindowRect()).bottom, parent.GetClientRect().bottom);

  ASSERT_TRUE(bar.SetIndicators({201, 32774}));
  ASSERT_TRUE(bar.SetPaneInfo(1, 32774, SBPS_STRETCH, 100));
  ASSERT_TRUE(bar.SetPaneText(0, "12 rows x 3 columns"));
  EXPECT_EQ(bar.GetPaneText(0), "12 rows x 3 columns");
  EXPECT_EQ(bar.GetPaneText(1), "");
  UINT id = 0, style = 0;
  std::int32_t width = 0;
  ASSERT_TRUE(bar.GetPaneInfo(1, id, style, width));
  EXPECT_EQ(id, 32774u);
  EXPECT_EQ(style, SBPS_STRETCH);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(bar.CommandToIndex(32774), 1);
  EXPECT_EQ(bar.CommandToIndex(7), -1);
  EXPECT_FALSE(bar.SetPaneText(2, "no such pane"));
}

// A toolbar of two buttons and a separator along the top of its parent.
class ToolBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(LoadResources("toolbar 9400\n  button 32810\n  separator\n  button 32808\nend\n"),
              "");
    ASSERT_TRUE(bar.Create(&parent, "Tools", 104));
    ASSERT_TRUE(bar.LoadToolBar(9400));
  }

  RecordingWindow parent;
  CToolBar bar;
};

TEST_F(ToolBarTest, LoadsItsButtonsAndSendsAPressedCommandToItsParent) {
  EXPECT_EQ(bar.GetCount(), 3);
  EXPECT_EQ(bar.GetItemID(1), 0u);  // the separator
  EXPECT_EQ(bar.CommandToIndex(32808), 2);
  EXPECT_FALSE(bar.LoadToolBar(9401));

  ASSERT_TRUE(bar.EnableButton(32808, false));
  ASSERT_TRUE(bar.CheckButton(32810));
  EXPECT_FALSE(bar.IsButtonEnabled(32808));
  EXPECT_TRUE(bar.IsButtonChecked(32810));
  EXPECT_FALSE(bar.EnableButton(0, false));  // separators have no state

  EXPECT_FALSE(PressToolBarButton(bar.m_hWnd, 32808));  // disabled
  EXPECT_TRUE(PressToolBarButton(bar.m_hWnd, 32810));
  bar.HideButton(32810);
  EXPECT_FALSE(PressToolBarButton(bar.m_hWnd, 32810));
  EXPECT_THAT(parent.Of(WM_COMMAND), ElementsAre(Received{WM_COMMAND, 32810, 0}));
}

// The driver presses a toolbar's button by its command id, as a person can.
TEST_F(ToolBarTest, TheDriverClicksAButtonByItsCommand) {
  bar.EnableButton(32808, false);
  parent.AddControl("Button", 1);
  const struct {
    std::vector<std::string> step;
    const char* failure;
  } cases[] = {
      {{"click", "104", "32810"}, ""},
      {{"click", "104", "32808"}, "the toolbar has no button 32808 to press"},
      {{"click", "104", "0"}, "a toolbar's button is its command id"},
      {{"click", "104"}, "not a button"},
      {{"click", "1", "32810"}, "not a toolbar"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunDriverStep(parent.m_hWnd, c.step), c.failure) << c.step.back();
  EXPECT_THAT(parent.Of(WM_COMMAND), ElementsAre(Received{WM_COMMAND, 32810, 0}));
}

// Buttons lie side by side from the corner along the bar's longer side, separators narrower and
// hidden buttons taking no room: the button at a point is what a help request finds there.
TEST_F(ToolBarTest, FindsTheButtonAtAPointAlongItsLongerSide) {
  const struct {
    const char* what;
    POINT point;
    UINT id;
  } row[] = {{"first button", {11, 11}, 32810},
             {"separator", {26, 11}, 0},
             {"second button", {40, 11}, 32808},
             {"past the buttons", {60, 11}, 0},
             {"below them", {11, 25}, 0}};
  for (const auto& c : row) EXPECT_EQ(ToolBarButtonAt(bar.m_hWnd, c.point), c.id) << c.what;
  EXPECT_EQ(ToolBarButtonRect(bar.m_hWnd, 32808), (RECT{31, 0, 54, 22}));
  EXPECT_EQ(ToolBarButtonRect(bar.m_hWnd, 0), RECT{});

  bar.HideButton(32810);
  EXPECT_EQ(ToolBarButtonAt(bar.m_hWnd, {11, 11}), 32808u);
  bar.MoveWindow({0, 0, 24, 200});  // docked at a side: a column
  EXPECT_EQ(ToolBarButtonAt(bar.m_hWnd, {11, 11}), 32808u);
  EXPECT_EQ(ToolBarButtonAt(bar.m_hWnd, {30, 11}), 0u);
  EXPECT_EQ(ToolBarButtonRect(bar.m_hWnd, 32808), (RECT{0, 8, 23, 31}));
}

}  // namespace
}  // namespace ui
