#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "line/line_ctrl.h"
#include "navigator_host.h"
#include "ole/handle_table.h"
#include "tree/tree_ctrl.h"
#include "ui/controls/tool_bar.h"
#include "ui/cursor.h"
#include "ui/driver_step.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/popup_menu.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "win/registry.h"
#include "win/string_table.h"

namespace navigator::testing {
namespace {

using controls::testing::Longs;
using controls::testing::Texts;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

void Cancel(ui::HWND window) { EXPECT_EQ(ui::RunDriverStep(window, {"cancel"}), ""); }
// Closing saves the arrangement of the bars; cancelling does not.
void Close(ui::HWND window) { ui::SendMessage(window, ui::WM_CLOSE); }

ui::RECT In(ui::CWnd& window) { return window.GetParent()->ScreenToClient(window.GetWindowRect()); }

CZVTreeCtrl& TreeOf(NavigatorTreeBar& bar) {
  return *ole::QueryInterface<CZVTreeCtrl>(bar.Control());
}

TEST_F(NavigatorTest, FirstRunDocksTheBarsAndAReloadBringsBackTheSavedArrangement) {
  Run({[&](ui::HWND) {
         NavigatorFrame& frame = Frame();
         // Toolbar on top, the dimension line below it, the two viewers in the left band with the
         // subset viewer below at 45 %; the view takes the rest above the status bar.
         EXPECT_EQ(In(frame.ToolBar()).top, 0);
         EXPECT_EQ(In(frame.LineBar()).top, In(frame.ToolBar()).bottom);
         const ui::RECT dimensions = In(frame.DimensionViewer());
         const ui::RECT subsets = In(frame.SubsetViewer());
         EXPECT_EQ(dimensions.top, In(frame.LineBar()).bottom);
         EXPECT_EQ(dimensions.left, 0);
         EXPECT_EQ(subsets.top, dimensions.bottom);
         EXPECT_EQ(subsets.Height(), (dimensions.Height() + subsets.Height()) * 45 / 100);
         EXPECT_EQ(In(*frame.View()).left, dimensions.right);
         // Float the toolbar and hide the subset viewer; closing saves the arrangement.
         ASSERT_TRUE(frame.FloatControlBar(frame.ToolBar(), {40, 30}));
         frame.ToggleBar(frame.SubsetViewer());
         // A floating toolbar's buttons still reach the frame.
         EXPECT_TRUE(ui::PressToolBarButton(frame.ToolBar().m_hWnd, 32808));
         EXPECT_EQ(sink->Of(kNavRank).size(), 1u);
       },
       Close});
  Run({[&](ui::HWND) {
         NavigatorFrame& frame = Frame();
         EXPECT_TRUE(frame.IsFloating(frame.ToolBar()));
         EXPECT_TRUE(frame.IsBarVisible(frame.ToolBar()));
         EXPECT_EQ(frame.FloatingFrame(frame.ToolBar())->GetWindowRect().left, 40);
         EXPECT_FALSE(frame.IsBarVisible(frame.SubsetViewer()));
         // A floating window has no system menu and never goes above the screen.
         ui::CWnd& floating = *frame.FloatingFrame(frame.ToolBar());
         EXPECT_EQ(floating.GetStyle() & ui::WS_SYSMENU, 0u);
         floating.MoveWindow(ui::OffsetRect(floating.GetWindowRect(), 0, -100));
         EXPECT_EQ(floating.GetWindowRect().top, 0);
         // Closed, it comes back through the View menu.
         floating.SendMessage(ui::WM_CLOSE);
         EXPECT_FALSE(frame.IsBarVisible(frame.ToolBar()));
         frame.ToggleBar(frame.ToolBar());
         EXPECT_TRUE(frame.IsBarVisible(frame.ToolBar()));
         frame.DockControlBar(frame.ToolBar(), {ui::AFX_IDW_DOCKBAR_TOP, 0, 0, 100});
         frame.ShowControlBar(frame.SubsetViewer(), true);
       },
       Cancel});
}

TEST_F(NavigatorTest, ASavedArrangementNamingABarThatDoesNotExistIsIgnored) {
  NavigatorDockState saved;
  saved.bars.push_back({kNavToolBarId, true, true, {ui::AFX_IDW_DOCKBAR_TOP, 0, 0, 100}, {5, 5}});
  saved.bars.push_back({4321, true, false, {ui::AFX_IDW_DOCKBAR_TOP, 3, 0, 100}, {}});
  ASSERT_TRUE(saved.Save());
  Run({[&](ui::HWND) { EXPECT_FALSE(Frame().IsFloating(Frame().ToolBar())); }, Cancel});
}

TEST_F(NavigatorTest, TheViewersSelectOneAtATimeAndTheirEventsReachTheHost) {
  sink->answer = [](ole::DISPID dispid, std::span<const ole::Variant> args) {
    if (dispid == kNavGetNodeInfo) {
      *args[3].Target<ole::BStr>() =
          ole::BStr(args[1].AsI4() == kNavSubsetTreeId ? "Subsets" : "Cube");
      SetLong(args[4], 0x40);
    }
  };
  Run({[&](ui::HWND) {
         NavigatorFrame& frame = Frame();
         CZVTreeCtrl& dimensions = TreeOf(frame.DimensionViewer());
         CZVTreeCtrl& subsets = TreeOf(frame.SubsetViewer());
         // Each root from the host's answer, with its image.
         ASSERT_NE(dimensions.Root(), nullptr);
         EXPECT_EQ(dimensions.Root()->text, "Cube ");
         EXPECT_EQ(subsets.Root()->text, "Subsets ");
         EXPECT_EQ(subsets.GetOptions().select_children, true);
         EXPECT_EQ(dimensions.GetOptions().select_children, false);

         // Populate by tree id, with the images of the node flags.
         nav->Populate(0, kNavDimensionTreeId, 0, kCubeRoot, Longs({1, 2}), Texts({"A", "B"}),
                       Longs({0x10 | 0x40, 0x08}));
         EXPECT_EQ(dimensions.FindNode(1)->image, 8);
         EXPECT_EQ(dimensions.FindNode(2)->image, 4);
         nav->RefreshNode(kHostId, kNavDimensionTreeId, 1, ole::BStr("A2"), 0x10 | 0x40);
         EXPECT_EQ(dimensions.FindNode(1)->image, 2);
         nav->Populate(0, kNavSubsetTreeId, 0, kSubsetRoot, Longs({5, 6}), Texts({"S", "M"}),
                       Longs({0x200 | 0x1000, 0}));
         EXPECT_EQ(subsets.FindNode(5)->image, 22);
         EXPECT_EQ(subsets.FindNode(6)->image, 6);

         // Selecting in one viewer clears the other; the Parentage button follows.
         const ui::POINT a = dimensions.LabelPoint(*dimensions.FindNode(1));
         ui::SendMouse(dimensions.m_hWnd, ui::WM_LBUTTONDOWN, a);
         ui::SendMouse(dimensions.m_hWnd, ui::WM_LBUTTONUP, a);
         EXPECT_THAT(frame.DimensionViewer().SelectedNodes(), ElementsAre(1));
         EXPECT_TRUE(frame.ToolBar().IsButtonEnabled(kParentageButton));
         const ui::POINT s = subsets.LabelPoint(*subsets.FindNode(6));
         ui::SendMouse(subsets.m_hWnd, ui::WM_LBUTTONDOWN, s);
         ui::SendMouse(subsets.m_hWnd, ui::WM_LBUTTONUP, s);
         EXPECT_THAT(frame.DimensionViewer().SelectedNodes(), IsEmpty());
         EXPECT_THAT(frame.SubsetViewer().SelectedNodes(), ElementsAre(6));

         // A subset member has no context menu; a subset definition has (the next step
         // chooses Delete on it).
         sink->events.clear();
         frame.ShowContextMenu(kNavSubsetTreeId, {300, 300});
         subsets.DeselectAll();
         subsets.FindNode(5)->selected = true;
         frame.ShowContextMenu(kNavSubsetTreeId, {300, 300});
         const auto deleted = sink->Of(kNavDeleteNodesEvent);
         ASSERT_EQ(deleted.size(), 1u);
         EXPECT_EQ(deleted[0].Long(1), kNavSubsetTreeId);
         nav->DeleteNodes(kHostId, kNavSubsetTreeId, Longs({5}));
         EXPECT_EQ(subsets.FindNode(5), nullptr);
       },
       [](ui::HWND menu) { EXPECT_EQ(ui::ChooseMenuItem(menu, "Delete"), ""); }, Cancel});
}

TEST_F(NavigatorTest, ADropNeedsARecordedSourceAndTheHostsConsent) {
  std::int32_t region = 1, types = 2;
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
    if (dispid != kNavOLEDragOverGrid) return;
    SetLong(args[4], region);
    SetLong(args[5], types);
  };
  Run({[&](ui::HWND) {
         NavigatorFrame& frame = Frame();
         sink->events.clear();
         // No drag of ours started: nothing is asked and nothing dropped.
         frame.SetDropCell(3, 4);
         frame.SetPendingDropType(2);
         frame.DropOnGrid();
         EXPECT_THAT(sink->events, IsEmpty());

         nav->Populate(0, kNavDimensionTreeId, 0, kCubeRoot, Longs({1}), Texts({"A"}), Longs({0}));
         TreeOf(frame.DimensionViewer()).FindNode(1)->selected = true;
         frame.OnTreeEvent(kNavDimensionTreeId, kTreeBeginDrag, {});
         frame.SetDropCell(3, 4);
         frame.SetPendingDropType(2);
         region = 0;  // refused
         frame.DropOnGrid();
         EXPECT_THAT(sink->Of(kNavDropOnGrid), IsEmpty());

         frame.OnTreeEvent(kNavDimensionTreeId, kTreeBeginDrag, {});
         frame.SetDropCell(3, 4);
         frame.SetPendingDropType(2);
         region = 1;
         frame.DropOnGrid();
         const auto drops = sink->Of(kNavDropOnGrid);
         ASSERT_EQ(drops.size(), 1u);
         EXPECT_EQ(drops[0].Long(0), kNavDimensionTreeId);
         EXPECT_EQ(drops[0].Long(1), 3);
         EXPECT_EQ(drops[0].Long(2), 4);
         EXPECT_EQ(drops[0].Long(3), 2);
         const ole::SafeArray& ids = drops[0].args[4].AsArray();
         ole::Variant first;
         ASSERT_EQ(ids.Get(0, first), ole::S_OK);
         EXPECT_EQ(first.AsI4(), 1);
         // The drag state is reset after the drop.
         sink->events.clear();
         frame.DropOnGrid();
         EXPECT_THAT(sink->events, IsEmpty());
       },
       Cancel});
}

TEST_F(NavigatorTest, ToolbarButtonsAskTheHostAndGridMenuItemsAreGrayedOrChecked) {
  std::set<std::int32_t> refused = {11};
  std::set<std::int32_t> allowed = {8, 21};
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
    if (dispid != kNavVerifyAction) return;
    if (refused.contains(args[3].AsI4())) SetLong(args[4], 0);
    if (allowed.contains(args[3].AsI4())) SetLong(args[4], 1);
  };
  Run({[&](ui::HWND) {
         NavigatorFrame& frame = Frame();
         frame.RefreshToolbarStates();
         EXPECT_FALSE(frame.ToolBar().IsButtonEnabled(32808));  // Rank, refused
         EXPECT_TRUE(frame.ToolBar().IsButtonEnabled(32807));   // preset TRUE, unanswered
         EXPECT_TRUE(frame.ToolBar().IsButtonEnabled(32800));   // no action
         EXPECT_FALSE(frame.ToolBar().IsButtonEnabled(kParentageButton));
         // The tips are the navigator module's strings, which the process's chain does not hold.
         EXPECT_EQ(ui::ToolBarButtonTip(frame.ToolBar().m_hWnd, 32808), "Rank");
         EXPECT_EQ(win::LoadString(32808), "");
         sink->events.clear();
         EXPECT_TRUE(ui::PressToolBarButton(frame.ToolBar().m_hWnd, 32809));
         EXPECT_EQ(sink->Of(kNavDrillToLowest).size(), 1u);
         EXPECT_FALSE(sink->Of(kNavVerifyAction).empty());  // refreshed after

         ui::CMenu menu;
         ASSERT_TRUE(menu.LoadMenu(215));
         const ui::HMENU grid = menu.GetSubMenu(0);
         frame.SendMessage(ui::WM_INITMENUPOPUP, grid);
         frame.SendMessage(ui::WM_INITMENUPOPUP, ui::GetSubMenu(grid, 6));
         EXPECT_FALSE(ui::GetMenuState(grid, 32835, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
         EXPECT_TRUE(ui::GetMenuState(grid, 32836, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
         EXPECT_TRUE(ui::GetMenuState(grid, 32841, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
         EXPECT_FALSE(ui::GetMenuState(grid, 32842, ui::MF_BYCOMMAND) & ui::MF_GRAYED);
         EXPECT_FALSE(ui::GetMenuState(grid, 6, ui::MF_BYPOSITION) & ui::MF_GRAYED);
       },
       Cancel});
}

// F1 on a hosted control and a What's This? click on the toolbar reach the host as HelpContext
// with a handle of the help record: the controls carry their help contexts, and a toolbar button
// with help answers 0x30000 and its command id. The handle lives only while the event is handled.
TEST_F(NavigatorTest, HelpOnAControlOrAToolbarButtonReachesTheHostWithItsContext) {
  std::optional<ui::HELPINFO> asked;
  ole::Handle handle = ole::kNoHandle;
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
    if (dispid != kNavHelpContext) return;
    handle = args[1].AsI4();
    if (const auto* info = ole::HandleTable::Instance().Find<ui::HELPINFO>(handle)) asked = *info;
  };
  Run({[&](ui::HWND w) {
         NavigatorFrame& frame = Frame();
         const ui::HWND toolbar = frame.ToolBar().m_hWnd;
         const auto f1_on = [w](ui::HWND control) {
           return [w, control] {
             ui::SetFocus(control);
             ui::PressKey(w, ui::VK_F1);
           };
         };
         // What's This? from the Help menu, then a click on the toolbar at a point of it.
         const auto click_at = [w, toolbar](ui::POINT point) {
           return [w, toolbar, point] {
             ui::SendMessage(w, ui::WM_COMMAND, 32858);
             ui::ClickForHelp(toolbar, ui::ClientToScreen(toolbar, point));
           };
         };
         frame.ToolBar().SetButtons({32810, 0, 32856, 32835});  // 32835 has no help of its own
         const auto click_on = [&](ui::UINT button) {
           const ui::RECT rect = ui::ToolBarButtonRect(toolbar, button);
           return click_at({rect.left + 1, rect.top + 1});
         };
         const ui::POINT separator{ui::ToolBarButtonRect(toolbar, 32810).right + 2, 1};
         const struct {
           const char* what;
           std::function<void()> ask;
           int id;
           std::uint32_t context;
         } cases[] = {
             {"subset viewer", f1_on(frame.SubsetViewer().ControlWindow()), 752, 131175},
             {"dimension viewer", f1_on(frame.DimensionViewer().ControlWindow()), 753, 131174},
             {"dimension line", f1_on(frame.LineBar().ControlWindow()), kNavLineId, 131273},
             {"grid", f1_on(ui::GetDlgItem(frame.View()->m_hWnd, kGridControlId)), kGridControlId,
              0},
             {"Place In button", click_on(32810), kNavToolBarId, 0x30000 + 32810},
             {"What's This button", click_on(32856), kNavToolBarId, 0x30000 + 32856},
             {"a button without help", click_on(32835), kNavToolBarId, 0},
             {"a separator", click_at(separator), kNavToolBarId, 0},
         };
         for (const auto& c : cases) {
           asked.reset();
           c.ask();
           ASSERT_TRUE(asked) << c.what;
           EXPECT_EQ(asked->iCtrlId, c.id) << c.what;
           EXPECT_EQ(asked->dwContextId, c.context) << c.what;
           EXPECT_EQ(ole::HandleTable::Instance().Find<ui::HELPINFO>(handle), nullptr) << c.what;
         }
         // A floating toolbar's window hands the request on to the frame.
         ASSERT_TRUE(frame.FloatControlBar(frame.ToolBar(), {300, 300}));
         asked.reset();
         click_on(32856)();
         ASSERT_TRUE(asked);
         EXPECT_EQ(asked->dwContextId, 0x30000u + 32856);
       },
       Cancel});
}

// The host has something to undo once a change of the report is drawn; the Undo button follows
// after every command that changes the report, toolbar button or not.
TEST_F(NavigatorTest, TheUndoButtonFollowsWhatTheHostCanUndo) {
  bool undoable = false;
  sink->answer = [&](ole::DISPID dispid, std::span<const ole::Variant> args) {
    switch (dispid) {
      case kNavVerifyAction:
        if (args[3].AsI4() == 17) SetLong(args[4], undoable ? 1 : 0);
        break;
      case kNavOLEDragOverGrid:
        SetLong(args[4], 1);
        SetLong(args[5], 1);
        break;
      case kNavUndo: undoable = false; break;
      case kNavDropOnGrid:
      case kNavContextChange: undoable = true; break;
      default: break;
    }
  };
  Run({[&](ui::HWND) {
         NavigatorFrame& frame = Frame();
         const auto undo_enabled = [&] { return frame.ToolBar().IsButtonEnabled(32805); };
         EXPECT_FALSE(undo_enabled());

         nav->Populate(0, kNavDimensionTreeId, 0, kCubeRoot, Longs({1}), Texts({"A"}), Longs({0}));
         TreeOf(frame.DimensionViewer()).FindNode(1)->selected = true;
         frame.OnTreeEvent(kNavDimensionTreeId, kTreeBeginDrag, {});
         frame.SetDropCell(1, 1);
         frame.SetPendingDropType(1);
         frame.DropOnGrid();
         EXPECT_TRUE(undo_enabled()) << "after a drop";

         EXPECT_TRUE(ui::PressToolBarButton(frame.ToolBar().m_hWnd, 32805));
         EXPECT_FALSE(undo_enabled()) << "after Undo";

         const ole::Variant node(7);
         frame.OnLineEvent(kLineContextChange, {&node, 1});
         EXPECT_TRUE(undo_enabled()) << "after a change of the context";
       },
       Cancel});
}

}  // namespace
}  // namespace navigator::testing
