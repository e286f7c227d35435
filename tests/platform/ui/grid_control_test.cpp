/*
 * Checks the grid control by driving it with messages, cursor positions and queued drag steps,
 * then comparing its state and the events its container heard. GridContainer turns the
 * notifications into short texts, which Take hands over and empties, so a later check in the same
 * test sees just what came after. The tests cover the cell table and its limits, the geometry in
 * twips and pixels, selection by mouse and keys, and dropping. The order of the texts matters as
 * much as their content, since ElementsAre compares them in sequence.
 */
#include "ui/controls/grid_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/cursor.h"
#include "ui/drag_drop.h"
#include "ui/message_queue.h"
#include "ui/window_api.h"

namespace ui {
namespace {

using ::testing::ElementsAre;

// A container that writes down the grid's events as text; a drag is answered with `effect`.
class GridContainer : public CWnd {
public:
  // The container window has to exist before the grid, which takes its handle as parent. The
  // grid's id 7 comes back as idFrom, hence "from 7" in the expected texts.
  GridContainer() {
    CreateEx({0, "#32770", "Container", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300}, kNoWindow, 0});
    grid.CreateEx({0, kGridControlClass, "", WS_CHILD | WS_VISIBLE, {0, 0, 200, 100}, m_hWnd, 7});
  }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_NOTIFY) Record(*reinterpret_cast<NMHDR*>(lparam));
    if (message == WM_CONTEXTMENU) events.push_back("WM_CONTEXTMENU");
    return CWnd::WindowProc(message, wparam, lparam);
  }

  // Leaves the list empty behind it, so two calls in one test do not report the same event twice.
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  CGridCtrl grid;
  std::vector<std::string> events;
  std::uint32_t effect = DROPEFFECT_NONE;

private:
  // The notification code decides which larger structure the header begins, so the casts are valid
  // only under their own case labels. An unknown code gives "?", which makes an exact comparison
  // fail instead of going unnoticed.
  void Record(NMHDR& header) {
    std::string text;
    switch (header.code) {
      case GRIDN_CLICK: text = "Click"; break;
      case GRIDN_DBLCLICK: text = "DblClick"; break;
      case GRIDN_SELCHANGE: text = "SelChange"; break;
      case GRIDN_KEYDOWN:
      case GRIDN_KEYUP: {
        const auto& key = reinterpret_cast<const NMGRIDKEY&>(header);
        text = (header.code == GRIDN_KEYDOWN ? "KeyDown " : "KeyUp ") +
               std::to_string(key.key_code) + " " + std::to_string(key.shift);
        break;
      }
      case GRIDN_MOUSEDOWN:
      case GRIDN_MOUSEMOVE:
      case GRIDN_MOUSEUP: {
        const auto& mouse = reinterpret_cast<const NMGRIDMOUSE&>(header);
        text = std::string(header.code == GRIDN_MOUSEDOWN   ? "MouseDown "
                           : header.code == GRIDN_MOUSEMOVE ? "MouseMove "
                                                            : "MouseUp ") +
               std::to_string(mouse.button) + " " + std::to_string(mouse.shift) + " " +
               std::to_string(mouse.x) + "," + std::to_string(mouse.y);
        break;
      }
      case GRIDN_OLEDRAGOVER:
      case GRIDN_OLEDRAGDROP: {
        auto& drag = reinterpret_cast<NMGRIDDRAG&>(header);
        text = std::string(header.code == GRIDN_OLEDRAGOVER ? "DragOver " : "DragDrop ") +
               std::to_string(drag.x) + "," + std::to_string(drag.y);
        // The answer travels back in the notification itself, and DoDragDrop reports it in the
        // end.
        drag.effect = effect;
        break;
      }
      default: text = "?"; break;
    }
    events.push_back(text + " from " + std::to_string(header.idFrom));
  }
};

TEST(GridControl, TableKeepsItsTextsAndCellAcrossResizes) {
  GridContainer container;
  CGridCtrl& grid = container.grid;
  EXPECT_EQ(grid.GetRows(), 2);
  EXPECT_EQ(grid.GetFixedRows(), 1);
  grid.SetRows(5);
  grid.SetCols(4);
  grid.SetTextMatrix(1, 3, "kept");
  grid.SetTextMatrix(4, 0, "dropped");
  grid.SetRow(4);
  grid.SetRowSel(2);
  // Row 4 goes when three rows are left, so the current row is pulled back to the last one, 2.
  grid.SetRows(3);
  EXPECT_EQ(grid.GetTextMatrix(1, 3), "kept");
  EXPECT_EQ(grid.GetRow(), 2);  // inside the table
  // Growing again gives blank cells: the text "dropped" went with its row and is not restored.
  grid.SetRows(5);
  EXPECT_EQ(grid.GetTextMatrix(4, 0), "");
  // Cells the table lacks read empty and take nothing.
  grid.SetTextMatrix(9, 9, "lost");
  EXPECT_EQ(grid.GetTextMatrix(9, 9), "");
  grid.SetRow(9);
  EXPECT_EQ(grid.GetRow(), 2);
  // Setting the current cell collapses the selection onto it; Text is the current cell's.
  grid.SetRowSel(4);
  grid.SetColSel(3);
  // The selection reaches to row 4 and column 3 here. SetRow pulls its row end back to 1, and
  // SetCol then puts the current cell on "kept".
  grid.SetRow(1);
  grid.SetCol(3);
  EXPECT_EQ(grid.GetRowSel(), 1);
  EXPECT_EQ(grid.GetColSel(), 3);
  EXPECT_EQ(grid.GetText(), "kept");
  grid.Clear();
  EXPECT_EQ(grid.GetTextMatrix(1, 3), "");
}

TEST(GridControl, GeometryFollowsSizesInTwipsAndTheClientArea) {
  GridContainer container;
  CGridCtrl& grid = container.grid;  // 200 by 100 pixels
  grid.SetCols(3);
  grid.SetColWidth(-1, 1200);  // 80 pixels, also for the columns added later
  grid.SetCols(5);
  grid.SetColWidth(1, 300);
  EXPECT_EQ(grid.GetColWidth(4), 1200);
  // Column 2 starts after columns 0 and 1: 1200 + 300 = 1500 twips.
  EXPECT_EQ(grid.GetColPos(2), 1500);
  EXPECT_EQ(grid.GetColPos(3), 2700);  // 180 pixels: still inside
  EXPECT_TRUE(grid.GetColIsVisible(3));
  // Column 4 starts at 2700 + 1200 = 3900 twips, or 260 pixels at 15 twips each, past the width of
  // 200. Column 7 does not exist and counts as not visible.
  EXPECT_FALSE(grid.GetColIsVisible(4));
  EXPECT_FALSE(grid.GetColIsVisible(7));
  grid.SetRows(10);
  EXPECT_EQ(grid.GetRowHeight(0), 240);
  EXPECT_TRUE(grid.GetRowIsVisible(6));  // starts at 96 pixels
  // Rows are 240 / 15 = 16 pixels high, so row 7 starts at 112, below the height of 100.
  EXPECT_FALSE(grid.GetRowIsVisible(7));
  // Left is column 0's 80 pixels and right adds column 1's 300 / 15 = 20; top is 2 * 16 = 32. A
  // cell outside the table gives an empty rectangle.
  EXPECT_EQ(GridCellRect(grid.m_hWnd, 2, 1), (RECT{80, 32, 100, 48}));
  EXPECT_EQ(GridCellRect(grid.m_hWnd, 2, 9), RECT{});
  // The mouse queries take no point and go by the cursor, which is set in screen coordinates, so
  // the client point is converted first. x 90 lies in column 1 (80 to 100), y 40 in row 2 (32 to
  // 48).
  SetCursorPos(ClientToScreen(grid.m_hWnd, {90, 40}));
  EXPECT_EQ(grid.GetMouseRow(), 2);
  EXPECT_EQ(grid.GetMouseCol(), 1);
  // Beyond the last cell the mouse is over the last one.
  SetCursorPos(ClientToScreen(grid.m_hWnd, {1000, 1000}));
  EXPECT_EQ(grid.GetMouseRow(), 9);
  EXPECT_EQ(grid.GetMouseCol(), 4);
}

TEST(GridControl, MouseSelectsThenTellsTheContainerEvenUnderAnotherParent) {
  GridContainer container;
  CGridCtrl& grid = container.grid;
  grid.SetRows(5);
  grid.SetCols(3);
  CWnd other;
  other.CreateEx({0, "Static", "", WS_CHILD | WS_VISIBLE, {0, 0, 300, 200}, container.m_hWnd, 9});
  // The notices must still reach the container the grid was created in, not its new parent.
  SetParent(grid.m_hWnd, other.m_hWnd);
  SendMouse(grid.m_hWnd, WM_LBUTTONDOWN, {10, 40}, MK_LBUTTON);
  // y 50 falls in row 3 (48 to 64), so the selection's end moves and SelChange comes first. The
  // next move stays in the same cell and gives only MouseMove, now with shift state 0.
  SendMouse(grid.m_hWnd, WM_MOUSEMOVE, {140, 50}, MK_LBUTTON | MK_SHIFT);
  SendMouse(grid.m_hWnd, WM_MOUSEMOVE, {140, 50}, MK_LBUTTON);
  SendMouse(grid.m_hWnd, WM_LBUTTONUP, {140, 50});
  EXPECT_THAT(container.Take(),
              ElementsAre("SelChange from 7", "MouseDown 1 0 10,40 from 7", "SelChange from 7",
                          "MouseMove 1 1 140,50 from 7", "MouseMove 1 0 140,50 from 7",
                          "MouseUp 1 0 140,50 from 7", "Click from 7"));
  EXPECT_EQ(grid.GetRow(), 2);
  EXPECT_EQ(grid.GetCol(), 0);
  EXPECT_EQ(grid.GetRowSel(), 3);
  EXPECT_EQ(grid.GetColSel(), 2);
  // The right button's release asks the grid's parent for its context menu.
  SetParent(grid.m_hWnd, container.m_hWnd);
  SendMouse(grid.m_hWnd, WM_RBUTTONUP, {5, 5});
  EXPECT_THAT(container.Take(), ElementsAre("MouseUp 2 0 5,5 from 7", "WM_CONTEXTMENU"));
}

TEST(GridControl, KeysCarryTheShiftStateAndArrowsMoveTheCell) {
  GridContainer container;
  CGridCtrl& grid = container.grid;
  grid.SetRows(4);
  grid.SetCols(4);
  const auto press = [&](UINT key, bool down) {
    SendMessage(grid.m_hWnd, down ? WM_KEYDOWN : WM_KEYUP, key, 0);
  };
  // A key is told before the cell moves, so KeyDown precedes its SelChange. VK_SHIFT counts as a
  // key too, with state 1 going down and 0 once released.
  press(VK_RIGHT, true);
  press(VK_SHIFT, true);
  // With Shift held, two downs carry the selection's end from row 1 to 3 while the current row
  // stays at 1. The first Up therefore has only the selection to collapse, and the second changes
  // nothing.
  press(VK_DOWN, true);
  press(VK_DOWN, true);
  press(VK_SHIFT, false);
  press(VK_UP, true);  // stops at the fixed row, collapsing the selection
  press(VK_UP, true);
  EXPECT_THAT(container.Take(),
              ElementsAre("KeyDown 39 0 from 7", "SelChange from 7", "KeyDown 16 1 from 7",
                          "KeyDown 40 1 from 7", "SelChange from 7", "KeyDown 40 1 from 7",
                          "SelChange from 7", "KeyUp 16 0 from 7", "KeyDown 38 0 from 7",
                          "SelChange from 7", "KeyDown 38 0 from 7"));
  EXPECT_EQ(grid.GetRow(), 1);
  EXPECT_EQ(grid.GetCol(), 2);
  EXPECT_EQ(grid.GetRowSel(), 1);
}

TEST(GridControl, ManualDropModeMakesTheGridADropTarget) {
  GridContainer container;
  CGridCtrl& grid = container.grid;
  container.effect = DROPEFFECT_COPY;
  // Without a drop mode the grid is no target: the hover raises no event and the container's copy
  // answer is not asked for.
  QueueDragStep({DragStep::Hover, {50, 20}});
  EXPECT_EQ(DoDragDrop(DROPEFFECT_COPY, nullptr), DROPEFFECT_NONE);
  EXPECT_TRUE(container.Take().empty());
  grid.SetOLEDropMode(1);
  QueueDragStep({DragStep::Hover, {50, 20}});
  QueueDragStep({DragStep::Drop, {60, 30}});
  EXPECT_EQ(DoDragDrop(DROPEFFECT_COPY, nullptr), DROPEFFECT_COPY);
  EXPECT_THAT(container.Take(), ElementsAre("DragOver 50,20 from 7", "DragDrop 60,30 from 7"));
  // A grid that is gone takes no drops.
  grid.DestroyWindow();
  QueueDragStep({DragStep::Drop, {60, 30}});
  EXPECT_EQ(DoDragDrop(DROPEFFECT_COPY, nullptr), DROPEFFECT_NONE);
}

}  // namespace
}  // namespace ui
