#include <gtest/gtest.h>

#include "ui/controls/status_bar.h"
#include "ui/controls/tool_bar.h"
#include "ui/docking/dialog_bar.h"
#include "ui/docking/dock_frame.h"
#include "ui/docking/dock_state.h"
#include "ui/cursor.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/resources.h"
#include "ui/window_table.h"
#include "ui_fixture.h"
#include "win/registry.h"
#include "win/registry_testing.h"

namespace ui {
namespace {

using testing::RecordingWindow;

constexpr const char* kKey = "Software\\Docking test";
constexpr int kTreeTemplate = 9471;
constexpr int kLineTemplate = 9472;

// A frame whose commands' strings are its own module's, out of the process's reach.
class OwnStringsFrame : public CDockFrameWnd {
protected:
  std::string CommandString(UINT id) const override {
    return id == 32808 ? "Rank the rows\nRank" : std::string();
  }
};

// A frame of 600 by 400 with a toolbar and a line bar along the top, two tree bars on the left
// and a view, as a navigator arranges them.
class DockingTest : public ::testing::Test {
protected:
  DockingTest() {
    win::testing::ResetRegistry();
    AddDialogTemplate({kTreeTemplate, "DockTree", "Tree", WS_CHILD, 0, {0, 0, 100, 200}, {}});
    AddDialogTemplate({kLineTemplate, "DockLine", "Line", WS_CHILD, 0, {0, 0, 400, 14}, {}});
    frame.Create(&parent, "Frame", {0, 0, 600, 400});
    status.Create(&frame);
    view.CreateEx({0, "View", "", WS_CHILD | WS_VISIBLE, {}, frame.m_hWnd, AFX_IDW_PANE_FIRST});
    left.Create(&frame, kTreeTemplate, 207);
    right.Create(&frame, kTreeTemplate, 208);
    line.Create(&frame, kLineTemplate, 203);
    toolbar.Create(&frame, "Tools", 104);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    frame.EnableBarDocking(toolbar, CBRS_ALIGN_ANY);
    frame.EnableBarDocking(line, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    frame.EnableBarDocking(left, CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    frame.EnableBarDocking(right, CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    frame.DockControlBar(toolbar, {AFX_IDW_DOCKBAR_TOP, 0, 0, 100});
    frame.DockControlBar(line, {AFX_IDW_DOCKBAR_TOP, 1, 0, 100});
    frame.DockControlBar(left, {AFX_IDW_DOCKBAR_LEFT, 0, 0, 100});
    frame.DockControlBar(right, {AFX_IDW_DOCKBAR_LEFT, 0, 1, 45});
  }
  ~DockingTest() override { win::testing::ResetRegistry(); }

  static RECT In(const CWnd& window) {
    return window.GetParent()->ScreenToClient(window.GetWindowRect());
  }

  RecordingWindow parent;
  OwnStringsFrame frame;
  CStatusBar status;
  CWnd view;
  CDialogBar left, right, line;
  CToolBar toolbar;
};

TEST_F(DockingTest, BandsTakeTheSidesInOrderAndTheViewTheRest) {
  EXPECT_EQ(In(toolbar), (RECT{0, 0, 600, 22}));
  EXPECT_EQ(In(line), (RECT{0, 22, 600, 44}));
  // The tree band is 150 pixels thick; the second bar takes its 45 % of the band's 334 pixels.
  EXPECT_EQ(In(left), (RECT{0, 44, 150, 228}));
  EXPECT_EQ(In(right), (RECT{0, 228, 150, 378}));
  EXPECT_EQ(In(status), (RECT{0, 378, 600, 400}));
  EXPECT_EQ(In(view), (RECT{150, 44, 600, 378}));

  // A hidden bar gives its room back; a band with no bar shown takes none.
  frame.ShowControlBar(line, false);
  EXPECT_EQ(In(view), (RECT{150, 22, 600, 378}));
  frame.ShowControlBar(left, false);
  frame.ShowControlBar(right, false);
  EXPECT_EQ(In(view), (RECT{0, 22, 600, 378}));
  // Only the sides the bar and the frame both take.
  EXPECT_FALSE(frame.DockControlBar(line, {AFX_IDW_DOCKBAR_LEFT, 0, 0, 100}));
}

TEST_F(DockingTest, AFloatingBarClosesWithItsWindowAndComesBackWhenShown) {
  ASSERT_TRUE(frame.FloatControlBar(left, {300, 200}));
  CMiniDockFrameWnd* floating = frame.FloatingFrame(left);
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(left.GetParent(), floating);
  EXPECT_EQ(floating->GetWindowText(), "Tree");
  EXPECT_TRUE(floating->IsWindowVisible());
  EXPECT_EQ(In(right), (RECT{0, 44, 150, 378}));  // the band is the other bar's alone

  // Floating again only moves the window.
  ASSERT_TRUE(frame.FloatControlBar(left, {320, 210}));
  EXPECT_EQ(frame.FloatingFrame(left), floating);
  EXPECT_EQ(floating->GetWindowRect().left, 320);

  floating->SendMessage(WM_CLOSE);
  EXPECT_FALSE(frame.IsBarVisible(left));
  EXPECT_TRUE(IsWindow(left.m_hWnd));
  frame.ShowControlBar(left, true);
  EXPECT_TRUE(frame.IsBarVisible(left));
  EXPECT_TRUE(floating->IsWindowVisible());

  ASSERT_TRUE(frame.DockControlBar(left, {AFX_IDW_DOCKBAR_LEFT, 0, 0, 100}));
  EXPECT_FALSE(frame.IsFloating(left));
  EXPECT_EQ(left.GetParent(), &frame);
  EXPECT_EQ(In(left), (RECT{0, 44, 150, 228}));
}

// A person's mouse on the bars, through the frame's steps: a drag by the gripper floats a bar where
// the mouse lets it go, unless it is let go over an edge the bar docks at (Ctrl held: never); a
// drag back to its edge docks it where it was; double clicks float it where it floated last and
// dock it back; the close box hides the floating window, and a hidden bar takes no steps.
TEST_F(DockingTest, TheMouseFloatsAndDocksTheBarsByTheirGrippersAndCaptions) {
  const auto step = [this](std::vector<std::string> words) {
    return frame.TakeDriverStep(words).value_or("not taken");
  };
  EXPECT_EQ(step({"float", "Tree", "300", "200"}), "");  // the first tree bar, by its title
  ASSERT_TRUE(frame.IsFloating(left));
  EXPECT_EQ(frame.FloatingFrame(left)->GetWindowRect().left, 300);
  EXPECT_EQ(frame.ScreenLines()[2], "bar 207 \"Tree\": floating at 300 200");

  // Let go 10 pixels below, still over the left edge: it docks, unless Ctrl is held.
  const RECT docked_right = right.GetWindowRect();
  EXPECT_EQ(step({"float", "208", std::to_string(docked_right.left),
                  std::to_string(docked_right.top + 10)}),
            "");
  EXPECT_TRUE(frame.IsFloating(right));

  EXPECT_EQ(step({"dock", "207", "left"}), "");
  EXPECT_EQ(step({"dock", "208", "left"}), "");
  EXPECT_EQ(In(left), (RECT{0, 44, 150, 228}));
  EXPECT_EQ(In(right), (RECT{0, 228, 150, 378}));

  // A press and release on the gripper is a click; the line bar takes no side edge.
  const RECT tools = toolbar.GetWindowRect();
  SendMessage(toolbar.m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(tools.left + 3, tools.top + 5));
  SendMouse(toolbar.m_hWnd, WM_LBUTTONUP, {3, 5});
  EXPECT_FALSE(frame.IsFloating(toolbar));
  EXPECT_EQ(step({"dock", "203", "left"}), "bar 203 does not dock at the left");

  EXPECT_EQ(step({"dock", "104", "bottom"}), "");
  EXPECT_EQ(In(toolbar), (RECT{0, 356, 600, 378}));
  EXPECT_EQ(frame.ScreenLines()[0], "bar 104 \"Tools\": docked bottom, row 0, column 0");
  EXPECT_EQ(step({"float", "104"}), "");  // never floated: where it lies
  EXPECT_EQ(frame.FloatingFrame(toolbar)->GetWindowRect().top, toolbar.GetWindowRect().top -
                                                                    GetSystemMetrics(SM_CYCAPTION) -
                                                                    GetSystemMetrics(SM_CYDLGFRAME));
  EXPECT_EQ(step({"dock", "104"}), "");
  EXPECT_EQ(In(toolbar), (RECT{0, 356, 600, 378}));

  EXPECT_EQ(step({"float", "207"}), "");  // where it floated last
  EXPECT_EQ(frame.FloatingFrame(left)->GetWindowRect().left, 300);
  EXPECT_EQ(step({"close-float", "207"}), "");
  EXPECT_FALSE(frame.IsBarVisible(left));
  EXPECT_EQ(frame.ScreenLines()[2], "bar 207 \"Tree\": hidden, floating at 300 200");
  EXPECT_EQ(step({"dock", "207"}), "bar 207 is hidden");
  EXPECT_EQ(step({"close-float", "208"}), "bar 208 does not float");

  // A toolbar lays its buttons along the side it docks at: as thick there as it is high.
  EXPECT_EQ(step({"dock", "104", "right"}), "");
  EXPECT_EQ(In(toolbar), (RECT{578, 22, 600, 378}));
  EXPECT_EQ(In(view), (RECT{150, 22, 578, 378}));
}

// The toolbar asks its parent for a button's tip: the frame answers from its own strings, through
// the floating window too; a command without a tip has none.
TEST_F(DockingTest, AToolbarsTipsComeFromItsFramesStringsDockedOrFloating) {
  toolbar.SetButtons({32808, 0, 32809});
  EXPECT_EQ(ToolBarButtonTip(toolbar.m_hWnd, 32808), "Rank");
  EXPECT_EQ(ToolBarButtonTip(toolbar.m_hWnd, 32809), "");
  ASSERT_TRUE(frame.FloatControlBar(toolbar, {300, 200}));
  EXPECT_EQ(ToolBarButtonTip(toolbar.m_hWnd, 32808), "Rank");
}

TEST_F(DockingTest, AStateComesBackFromTheRegistryAndOneNamingAnUnknownBarIsIgnored) {
  frame.FloatControlBar(toolbar, {50, 60});
  frame.ShowControlBar(line, false);
  CDockState saved;
  frame.GetDockState(saved);
  ASSERT_TRUE(saved.SaveState(kKey, "Controls"));

  // Back to the first arrangement, then the saved one again.
  frame.DockControlBar(toolbar, {AFX_IDW_DOCKBAR_TOP, 0, 0, 100});
  frame.ShowControlBar(line, true);
  CDockState loaded;
  ASSERT_TRUE(loaded.LoadState(kKey, "Controls"));
  EXPECT_EQ(loaded.bars, saved.bars);
  ASSERT_TRUE(frame.SetDockState(loaded));
  EXPECT_TRUE(frame.IsFloating(toolbar));
  EXPECT_TRUE(frame.IsBarVisible(toolbar));
  EXPECT_EQ(frame.FloatingFrame(toolbar)->GetWindowRect().left, 50);
  EXPECT_FALSE(frame.IsBarVisible(line));

  CDockState foreign = loaded;
  foreign.bars.push_back({4711, true, false, {AFX_IDW_DOCKBAR_TOP, 2, 0, 100}, {}});
  frame.ShowControlBar(line, true);
  EXPECT_FALSE(frame.SetDockState(foreign));
  EXPECT_TRUE(frame.IsBarVisible(line));  // nothing of it was taken
}

TEST_F(DockingTest, ASavedStateWithAValueOutOfRangeIsNotTaken) {
  CDockState saved;
  frame.GetDockState(saved);
  ASSERT_TRUE(saved.SaveState(kKey, "Controls"));
  const std::string bar1 = std::string(kKey) + "\\Controls-Bar1";
  const struct {
    const char* name;
    std::uint32_t value;
  } cases[] = {{"Side", 7}, {"Row", 1000}, {"Percent", 0}, {"Visible", 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(saved.SaveState(kKey, "Controls"));
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_CURRENT_USER, bar1.c_str(), 0, win::KEY_ALL_ACCESS, &key),
              0);
    win::RegSetValueEx(key, c.name, 0, win::REG_DWORD,
                       reinterpret_cast<const std::uint8_t*>(&c.value), sizeof c.value);
    win::RegCloseKey(key);
    CDockState loaded;
    EXPECT_FALSE(loaded.LoadState(kKey, "Controls")) << c.name;
    EXPECT_TRUE(loaded.bars.empty());
  }
  // A shorter state saved over a longer one leaves no bar of the longer behind.
  CDockState shorter;
  shorter.bars.assign(saved.bars.begin(), saved.bars.begin() + 1);
  ASSERT_TRUE(shorter.SaveState(kKey, "Controls"));
  CDockState loaded;
  ASSERT_TRUE(loaded.LoadState(kKey, "Controls"));
  EXPECT_EQ(loaded.bars, shorter.bars);
  EXPECT_EQ(win::ReadRegistryText(win::HKEY_CURRENT_USER, bar1, "", "<none>"), "<none>");
}

}  // namespace
}  // namespace ui
