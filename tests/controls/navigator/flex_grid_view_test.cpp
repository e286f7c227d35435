#include "navigator/flex_grid_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ole/safe_array.h"
#include "ui/cursor.h"
#include "ui/drag_drop.h"
#include "ui/message_queue.h"
#include "ui/timers.h"
#include "ui/window_api.h"
#include "win/modal_testing.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The navigator around the view, recording what the view fires and asks as lines of text.
class RecordingNavigator : public GridViewControl, public GridViewFrame {
public:
  std::int32_t ColumnWidth() const override { return column_width; }
  void FireGetData() override { Record("GetData"); }
  void FireCursorCellChange(std::int32_t row, std::int32_t col) override {
    Record("CursorCellChange " + Cell(row, col));
  }
  void FireDrill(std::int32_t row, std::int32_t col) override { Record("Drill " + Cell(row, col)); }
  void FireDeleteCategories(std::int32_t top, std::int32_t left, std::int32_t bottom,
                            std::int32_t right) override {
    Record("DeleteCategories " + Cell(top, left) + " " + Cell(bottom, right));
  }
  void FireUndo() override { Record("Undo"); }
  void FireOLEDragOverGrid(std::int32_t row, std::int32_t col, std::int32_t& region,
                           std::int32_t& drop_types) override {
    Record("OLEDragOverGrid " + Cell(row, col));
    region = answer_region;
    drop_types = answer_drop_types;
  }

  void SetStatusText(std::string_view text) override { Record("StatusText " + std::string(text)); }
  void RefreshToolbarStates() override { Record("RefreshToolbar"); }
  void SetDropCell(std::int32_t row, std::int32_t col) override {
    Record("DropCell " + Cell(row, col));
  }
  void SetPendingDropType(std::int32_t drop_type) override { pending_drop_type = drop_type; }
  void DropOnGrid() override { Record("DropOnGrid"); }
  void ShowContextMenu(int source_id, ui::POINT) override {
    Record("ContextMenu " + std::to_string(source_id));
  }

  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::size_t Count(const std::string& event) const {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
  }

  std::int32_t column_width = -1;
  std::int32_t answer_region = 0;
  std::int32_t answer_drop_types = 0;
  std::int32_t pending_drop_type = -1;
  std::vector<std::string> events;

private:
  static std::string Cell(std::int32_t row, std::int32_t col) {
    return std::to_string(row) + "," + std::to_string(col);
  }
  void Record(std::string event) { events.push_back(std::move(event)); }
};

// The dialog around the grid: it holds the grid's wrapper and hands the grid's events on to the
// view, as the navigator's dialog does. Its client area starts at the screen's origin.
class GridDialog : public ui::CWnd {
public:
  GridDialog() {
    CreateEx({0,
              "#32770",
              "Navigator",
              ui::WS_POPUP | ui::WS_VISIBLE,
              {0, 0, 800, 600},
              ui::kNoWindow,
              0});
    grid.CreateEx({0,
                   ui::kGridControlClass,
                   "",
                   ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER,
                   {10, 10, 200, 100},
                   m_hWnd,
                   kGridControlId});
    for (ui::UINT code : ui::kGridEvents)
      MapNotify(code, kGridControlId,
                [this](ui::NMHDR& header) { return view.OnGridEvent(header); });
  }

  ui::CGridCtrl grid;
  CFlexGridView view;
};

// Rows are 16 pixels high and columns 64 wide until the host gives a width: a view of 640 by 320
// pixels shows 20 rows and 10 columns.
class GridViewTest : public ::testing::Test {
protected:
  void SetUp() override { StartView(); }

  void StartView() {
    ASSERT_TRUE(view.Create(&dialog));
    view.SetUp(&navigator, &navigator, &dialog.grid);
    Resize(640, 320);
    navigator.Take();
  }
  void Resize(std::int32_t width, std::int32_t height) { view.MoveWindow({0, 0, width, height}); }
  ui::HWND Bar(int id) const { return ui::GetDlgItem(view.m_hWnd, id); }
  bool Shown(int id) const { return ui::IsWindowVisible(Bar(id)); }
  ui::HWND Grid() const { return dialog.grid.m_hWnd; }
  // A point in the middle of a grid cell, in the grid's client coordinates.
  static ui::POINT CellPoint(std::int32_t row, std::int32_t col) {
    return {col * 64 + 32, row * 16 + 8};
  }
  void Click(std::int32_t row, std::int32_t col, ui::UINT keys = 0) {
    ui::SendMouse(Grid(), ui::WM_LBUTTONDOWN, CellPoint(row, col), keys | ui::MK_LBUTTON);
    ui::SendMouse(Grid(), ui::WM_LBUTTONUP, CellPoint(row, col), keys);
  }
  void Key(ui::UINT key, bool down = true) {
    ui::SendMessage(Grid(), down ? ui::WM_KEYDOWN : ui::WM_KEYUP, key, 0);
  }
  void KeyWith(ui::UINT modifier, ui::UINT key) {
    Key(modifier);
    Key(key);
    Key(key, false);
    Key(modifier, false);
  }

  GridDialog dialog;
  CFlexGridView& view = dialog.view;
  RecordingNavigator navigator;
};

TEST_F(GridViewTest, SetUpTakesTheGridOverAndConfiguresIt) {
  ui::CGridCtrl& grid = dialog.grid;
  EXPECT_TRUE(view.IsReady());
  EXPECT_EQ(ui::GetParent(Grid()), view.m_hWnd);
  EXPECT_EQ(ui::GetStyle(Grid()) & ui::WS_BORDER, 0u);
  EXPECT_EQ(grid.GetWindowRect(), view.GetWindowRect());
  EXPECT_EQ(grid.GetFixedRows(), 0);
  EXPECT_EQ(grid.GetFixedCols(), 0);
  EXPECT_EQ(grid.GetScrollBars(), 0);
  EXPECT_EQ(grid.GetOLEDropMode(), 1);
  EXPECT_EQ(grid.GetMousePointer(), 99);
  EXPECT_EQ(grid.GetMouseIcon(), kNoDrillIcon);
  view.SetDrillType(1);
  EXPECT_EQ(grid.GetMouseIcon(), kDrillIcon);
  view.SetDrillType(7);
  EXPECT_EQ(grid.GetMouseIcon(), kDrillIcon);
}

TEST(GridViewSetUp, WithoutAGridReportsAndKeepsGoing) {
  win::ClearAskedModals();
  GridDialog dialog;
  ASSERT_TRUE(dialog.view.Create(&dialog));
  RecordingNavigator navigator;
  ui::CGridCtrl no_window;
  dialog.view.SetUp(&navigator, &navigator, &no_window);
  const auto asked = win::AskedModals();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "FAILED TO CREATE FLEX GRID");
  EXPECT_TRUE(dialog.view.IsReady());
  dialog.view.SetReportSize(100, 100);
  EXPECT_EQ(dialog.view.ViewportRows(), -1);
  EXPECT_EQ(dialog.view.SetData(0, 0, ole::Variant()), 0);
}

TEST_F(GridViewTest, ViewportHoldsTheRowsAndColumnsThatShow) {
  struct Case {
    std::int32_t width, height, column_width;
    std::int32_t rows, cols;
  };
  const Case cases[] = {
      {640, 320, -1, 20, 10},   // exact fit
      {650, 330, -1, 21, 11},   // a partly shown row and column count
      {640, 320, 1440, 20, 7},  // the host's width, 96 pixels
      {1024, 0, -1, 0, 16},     // no height: no rows
      // Columns too narrow to show a pixel never end: the search stops at its cap.
      {640, 320, 1, 20, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    navigator.column_width = c.column_width;
    RecordingNavigator fresh;
    fresh.column_width = c.column_width;
    GridDialog other;
    ASSERT_TRUE(other.view.Create(&other));
    other.view.SetUp(&fresh, &fresh, &other.grid);
    other.view.MoveWindow({0, 0, c.width, c.height});
    EXPECT_EQ(other.view.ViewportRows(), c.rows);
    EXPECT_EQ(other.view.ViewportCols(), c.cols);
  }
}

TEST_F(GridViewTest, AReportSmallerThanTheWindowHasNoScrollBars) {
  view.SetReportSize(5, 3);
  Resize(660, 330);
  EXPECT_FALSE(Shown(kGridVertScrollBarId));
  EXPECT_FALSE(Shown(kGridHorzScrollBarId));
  EXPECT_EQ(view.TopRow(), 0);
  EXPECT_EQ(view.LeftCol(), 0);
  // Clamps of a report smaller than the viewport stay at 0.
  view.SetTopRow(3);
  view.SetLeftCol(2);
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
  EXPECT_EQ(view.TopRow(), 0);
  EXPECT_EQ(view.LeftCol(), 0);
}

TEST_F(GridViewTest, TopRowAndLeftColBeforeAReportSizeStayAtZero) {
  view.SetTopRow(10);
  view.SetLeftCol(-4);
  EXPECT_EQ(view.TopRow(), 0);
  EXPECT_EQ(view.LeftCol(), 0);
  EXPECT_FALSE(Shown(kGridVertScrollBarId));
}

TEST_F(GridViewTest, ScrollBarsFollowTheReportSize) {
  struct Case {
    std::int32_t rows, cols;
    bool vertical, horizontal;
    std::int32_t row_slack, col_slack;
  };
  // The viewport is 20 rows by 10 columns.
  const Case cases[] = {
      {-1, -1, false, false, 1, 1},
      {19, 5, false, false, 1, 1},
      {20, 5, true, false, 1, 2},
      {10, 10, false, true, 2, 1},
      {19, 10, true, true, 2, 1},  // the horizontal bar covers the
                                   // last row: vertical too
      {100, 100, true, true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    view.SetReportSize(c.rows, c.cols);
    EXPECT_EQ(Shown(kGridVertScrollBarId), c.vertical);
    EXPECT_EQ(Shown(kGridHorzScrollBarId), c.horizontal);
    EXPECT_EQ(Shown(0xFFFF), c.vertical && c.horizontal);
    EXPECT_EQ(view.RowSlack(), c.row_slack);
    EXPECT_EQ(view.ColSlack(), c.col_slack);
  }
  // Both bars: each is one bar's breadth shorter, and the corner box fills the gap.
  EXPECT_EQ(ui::GetWindowRect(Bar(kGridVertScrollBarId)), (ui::RECT{624, 0, 640, 304}));
  EXPECT_EQ(ui::GetWindowRect(Bar(kGridHorzScrollBarId)), (ui::RECT{0, 304, 624, 320}));
  EXPECT_EQ(ui::GetWindowRect(Bar(0xFFFF)), (ui::RECT{624, 304, 640, 320}));
  ui::CScrollBar* bar =
      static_cast<ui::CScrollBar*>(ui::CWnd::FromHandle(Bar(kGridVertScrollBarId)));
  ui::SCROLLINFO info;
  ASSERT_TRUE(bar->GetScrollInfo(info));
  EXPECT_EQ(info.nMax, 9999);
  EXPECT_EQ(info.nPage, 20u * 10000 / 102);
}

TEST_F(GridViewTest, DataIsAskedOnScrollingAndNotOnShrinking) {
  view.SetReportSize(100, 100);
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
  EXPECT_EQ(view.TopRow(), 1);
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_LINEUP, 0);
  EXPECT_EQ(view.TopRow(), 0);
  EXPECT_EQ(navigator.Count("GetData"), 2u);
  navigator.Take();
  Resize(320, 160);
  EXPECT_EQ(navigator.Count("GetData"), 0u);
  Resize(700, 400);
  EXPECT_EQ(navigator.Count("GetData"), 1u);
  // Shrunk again, then scrolled inside the rectangle asked for: the grid's cells are out of place.
  Resize(320, 160);
  navigator.Take();
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
  EXPECT_EQ(navigator.Count("GetData"), 1u);
}

// What the screen tells a person of the viewport's place in the report, counted from 0.
TEST_F(GridViewTest, TheReportLineTellsWhichPartOfTheReportShows) {
  const auto line = [this] {
    std::string lines;
    for (const std::string& shown : view.ScreenLines()) lines += "  " + shown + "\n";
    return lines;
  };
  EXPECT_EQ(line(), "  report: no size\n");
  view.SetReportSize(100, 8);
  EXPECT_EQ(line(), "  report: rows 0 to 19 of 100, columns 0 to 7 of 8, selection 0 0 to 0 0\n");
  view.SetTopRow(100);  // the last first row is 100 + 1 - 20: the grid's last row shows none
  Click(3, 1);
  Click(1, 2, ui::MK_SHIFT);
  EXPECT_EQ(line(),
            "  report: rows 81 to 99 of 100, columns 0 to 7 of 8, selection 82 1 to 84 2\n");
  view.SetReportSize(0, 0);
  EXPECT_EQ(line(), "  report: rows none of 0, columns none of 0, selection 82 1 to 84 2\n");
}

TEST_F(GridViewTest, ScrollCodesMoveTheFirstRowWithinTheRange) {
  view.SetReportSize(100, 100);  // both bars: the last first row is 100 + 2 - 20
  struct Case {
    std::int32_t from;
    ui::UINT code;
    std::int32_t position;
    std::int32_t to;
  };
  const Case cases[] = {
      {0, ui::SB_LINEUP, 0, 0},         {81, ui::SB_LINEDOWN, 0, 82},
      {82, ui::SB_LINEDOWN, 0, 82},     {10, ui::SB_PAGEUP, 0, 0},
      {30, ui::SB_PAGEUP, 0, 10},       {70, ui::SB_PAGEDOWN, 0, 82},
      {5, ui::SB_THUMBTRACK, 5000, 51},  // 102 x 0.5
      {5, ui::SB_ENDSCROLL, 0, 5},      {5, ui::SB_THUMBPOSITION, 9000, 5},
  };
  for (const Case& c : cases) {
    view.SetTopRow(c.from);
    ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::MAKEWPARAM(c.code, c.position), 0);
    EXPECT_EQ(view.TopRow(), c.to) << c.from << " code " << c.code;
  }
  // The thumb dragged to the end of the bar stops at the last full page.
  ASSERT_TRUE(ui::Scroll(Bar(kGridVertScrollBarId), ui::SB_THUMBTRACK, 9999));
  EXPECT_EQ(view.TopRow(), 82);
  ui::SendMessage(view.m_hWnd, ui::WM_HSCROLL, ui::SB_PAGEDOWN, 0);
  EXPECT_EQ(view.LeftCol(), 10);
}

TEST_F(GridViewTest, TheLargestReportScrollsAndSelectsToItsEnd) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  view.SetReportSize(kMax, kMax);
  ASSERT_TRUE(ui::Scroll(Bar(kGridVertScrollBarId), ui::SB_THUMBTRACK, 9999));
  view.SetTopRow(kMax);
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
  EXPECT_EQ(view.TopRow(), kMax - 18);
  Click(19, 0);  // the grid's last row, past the report's
  EXPECT_EQ(view.CurrentCell(), (GridCell{kMax, 0}));
  Click(17, 0);
  KeyWith(ui::VK_SHIFT, ui::VK_NEXT);
  KeyWith(ui::VK_SHIFT, ui::VK_END);
  EXPECT_EQ(view.Selection(), (GridSelection{kMax - 1, 0, kMax - 1, kMax - 1}));
  EXPECT_EQ(view.LeftCol(), kMax - 10);
  view.SetReportSize(-5, -5);
  EXPECT_EQ(view.ReportRows(), -1);
  EXPECT_EQ(view.TopRow(), 0);
}

TEST_F(GridViewTest, ShrinkingTheReportBringsTheLastRowsIntoView) {
  view.SetReportSize(100, 100);
  view.SetTopRow(70);
  view.SetLeftCol(50);
  navigator.Take();
  view.SetReportSize(80, 55);
  EXPECT_EQ(view.TopRow(), 60);
  EXPECT_EQ(view.LeftCol(), 45);
  EXPECT_THAT(navigator.Take(), ElementsAre("GetData"));
  // Growing moves nothing and asks nothing.
  view.SetReportSize(200, 200);
  EXPECT_EQ(view.TopRow(), 60);
  EXPECT_THAT(navigator.Take(), IsEmpty());
}

// A report that loses rows or columns under the selection (Hide Unselected) keeps the part of
// the selection it still has, marked in the grid; one that grows or keeps it moves nothing.
TEST_F(GridViewTest, ShrinkingTheReportKeepsTheSelectionInsideIt) {
  const struct {
    std::int32_t rows, cols;
    GridSelection kept;
  } cases[] = {
      {200, 200, {3, 4, 5, 1}},  // grown
      {10, 10, {3, 4, 5, 1}},    // shrunk beside the selection
      {4, 10, {3, 4, 3, 1}},     // the rows below the first selected one gone
      {2, 3, {1, 2, 1, 1}},      // rows and columns gone under the whole selection
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    view.SetReportSize(100, 100);
    Click(3, 4);
    Click(5, 1, ui::MK_SHIFT);
    view.SetReportSize(c.rows, c.cols);
    EXPECT_EQ(view.Selection(), c.kept);
    EXPECT_EQ(dialog.grid.GetRowSel(), c.kept.end_row);
    EXPECT_EQ(dialog.grid.GetColSel(), c.kept.end_col);
  }
}

TEST_F(GridViewTest, SetDataWritesOnlyInsideTheGrid) {
  ole::SafeArray array(ole::VT_BSTR, {0, 3}, {0, 2});
  for (std::int32_t j = 0; j < 3; ++j)
    for (std::int32_t i = 0; i < 2; ++i)
      array.Put({j, i}, ole::Variant("r" + std::to_string(j) + "c" + std::to_string(i)));
  const ole::Variant data(array);
  EXPECT_EQ(view.SetData(18, 9, data), 6);
  EXPECT_THAT(navigator.Take(), ElementsAre("RefreshToolbar"));
  std::string text;
  ASSERT_TRUE(view.GridText(19, 9, text));
  EXPECT_EQ(text, "r1c0");
  EXPECT_FALSE(view.GridText(20, 9, text));
  EXPECT_EQ(view.SetData(-1, 0, data), 6);
  ASSERT_TRUE(view.GridText(0, 1, text));
  EXPECT_EQ(text, "r1c1");
  EXPECT_EQ(view.SetData(0, 0, ole::Variant()), 0);
  view.ClearSheet();
  ASSERT_TRUE(view.GridText(0, 1, text));
  EXPECT_EQ(text, "");
}

TEST_F(GridViewTest, MouseSelectsInReportCoordinates) {
  view.SetReportSize(100, 100);
  view.SetTopRow(10);
  view.SetLeftCol(5);
  Click(2, 3);
  Click(4, 1, ui::MK_SHIFT);
  EXPECT_EQ(view.Selection(), (GridSelection{12, 8, 14, 6}));
  EXPECT_EQ(view.CurrentCell(), (GridCell{12, 8}));
  EXPECT_EQ(dialog.grid.GetRowSel(), 4);
  EXPECT_EQ(dialog.grid.GetColSel(), 1);
  EXPECT_EQ(dialog.grid.GetHighLight(), 1);
  // A double click drills on the grid's current cell, and the toolbar is asked again, since the
  // drill gave the host something to undo.
  navigator.Take();
  ui::SendMouse(Grid(), ui::WM_LBUTTONDBLCLK, CellPoint(2, 3));
  EXPECT_THAT(navigator.events, ::testing::IsSupersetOf({"Drill 12,8"}));
  EXPECT_EQ(navigator.events.back(), "RefreshToolbar");
  // Scrolled away, the selection is neither focused nor highlighted.
  ui::SendMessage(view.m_hWnd, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
  EXPECT_EQ(dialog.grid.GetFocusRect(), 0);
  EXPECT_EQ(dialog.grid.GetHighLight(), 0);
}

TEST_F(GridViewTest, MovingTheMouseReportsEachNewCellOnce) {
  view.SetReportSize(100, 100);
  ui::SetFocus(view.m_hWnd);
  ui::SendMouse(Grid(), ui::WM_MOUSEMOVE, CellPoint(1, 1));
  ui::SendMouse(Grid(), ui::WM_MOUSEMOVE, {CellPoint(1, 1).x + 3, CellPoint(1, 1).y});
  ui::SendMouse(Grid(), ui::WM_MOUSEMOVE, CellPoint(2, 1));
  EXPECT_THAT(navigator.Take(), ElementsAre("CursorCellChange 1,1", "CursorCellChange 2,1"));
  EXPECT_EQ(ui::GetFocus(), Grid());
}

TEST_F(GridViewTest, DraggingPastTheBottomScrollsEveryTick) {
  // 200 pixels high: 13 rows; 30 pixels below is 0.75 of the step, 9 rows a tick.
  Resize(640, 200);
  view.SetReportSize(100, 5);
  ui::SetFocus(Grid());
  Click(0, 1);
  ui::SendMouse(Grid(), ui::WM_LBUTTONDOWN, CellPoint(0, 1), ui::MK_LBUTTON);
  ui::SendMouse(Grid(), ui::WM_MOUSEMOVE, {96, 230}, ui::MK_LBUTTON);
  navigator.Take();
  ui::AdvanceClock(100);
  EXPECT_EQ(view.TopRow(), 9);
  EXPECT_EQ(view.Selection().end_row, 9);
  ui::AdvanceClock(100);
  EXPECT_EQ(view.TopRow(), 18);
  EXPECT_EQ(view.Selection(), (GridSelection{0, 1, 18, 1}));
  EXPECT_EQ(navigator.Count("GetData"), 2u);
  // Letting go stops the timer.
  ui::SendMouse(Grid(), ui::WM_LBUTTONUP, CellPoint(5, 1));
  ui::AdvanceClock(500);
  EXPECT_EQ(view.TopRow(), 18);
  EXPECT_EQ(view.Selection(), (GridSelection{0, 1, 23, 1}));
}

TEST_F(GridViewTest, DraggingPastTheRightEdgeScrollsColumns) {
  // Ten columns; 20 pixels right of the grid is half the step of a 200-pixel grid: 5 a tick.
  Resize(640, 200);
  view.SetReportSize(100, 100);
  ui::SetFocus(Grid());
  Click(0, 1);
  ui::SendMouse(Grid(), ui::WM_LBUTTONDOWN, CellPoint(0, 1), ui::MK_LBUTTON);
  ui::SendMouse(Grid(), ui::WM_MOUSEMOVE, {660, 8}, ui::MK_LBUTTON);
  ui::AdvanceClock(100);
  EXPECT_EQ(view.LeftCol(), 5);
  EXPECT_EQ(view.Selection(), (GridSelection{0, 1, 0, 6}));
  ui::SendMouse(Grid(), ui::WM_LBUTTONUP, {660, 8});
}

TEST_F(GridViewTest, PageKeysMoveAndExtendTheSelection) {
  view.SetReportSize(100, 30);
  Click(3, 2);
  Key(ui::VK_NEXT);
  EXPECT_EQ(view.Selection(), (GridSelection{23, 2, 23, 2}));
  EXPECT_EQ(view.TopRow(), 20);
  KeyWith(ui::VK_SHIFT, ui::VK_NEXT);
  EXPECT_EQ(view.Selection(), (GridSelection{23, 2, 43, 2}));
  EXPECT_EQ(view.TopRow(), 40);
  // Extending upwards past the anchor moves the anchor, within the report.
  KeyWith(ui::VK_SHIFT, ui::VK_PRIOR);
  EXPECT_EQ(view.Selection(), (GridSelection{3, 2, 43, 2}));
  KeyWith(ui::VK_SHIFT, ui::VK_PRIOR);
  EXPECT_EQ(view.Selection(), (GridSelection{0, 2, 43, 2}));
  EXPECT_EQ(view.TopRow(), 0);
  Key(ui::VK_PRIOR);
  EXPECT_EQ(view.Selection(), (GridSelection{0, 2, 0, 2}));
  // Far down the report the anchor moves a page, not back into the first page's rows.
  for (int page = 0; page < 3; ++page) Key(ui::VK_NEXT);
  EXPECT_EQ(view.Selection(), (GridSelection{60, 2, 60, 2}));
  KeyWith(ui::VK_SHIFT, ui::VK_PRIOR);
  EXPECT_EQ(view.Selection(), (GridSelection{40, 2, 60, 2}));
}

TEST_F(GridViewTest, EndAndHomeSelectToTheReportsEdges) {
  view.SetReportSize(100, 30);
  Click(1, 2);
  KeyWith(ui::VK_SHIFT, ui::VK_END);
  EXPECT_EQ(view.Selection(), (GridSelection{1, 2, 1, 29}));
  EXPECT_EQ(view.LeftCol(), 20);
  KeyWith(ui::VK_SHIFT, ui::VK_HOME);
  EXPECT_EQ(view.Selection(), (GridSelection{1, 0, 1, 29}));
  EXPECT_EQ(view.LeftCol(), 0);
  Key(ui::VK_END);
  EXPECT_EQ(view.Selection(), (GridSelection{1, 29, 1, 29}));
  Key(ui::VK_HOME);
  EXPECT_EQ(view.Selection(), (GridSelection{1, 0, 1, 0}));
}

// Each key that changes the report asks the toolbar again afterwards (Undo's state changes).
TEST_F(GridViewTest, DeleteAndUndoKeysFireTheirEvents) {
  view.SetReportSize(100, 30);
  Click(4, 3);
  Click(2, 1, ui::MK_SHIFT);
  navigator.Take();
  Key(ui::VK_DELETE);
  Key('Z');
  KeyWith(ui::VK_CONTROL, 'Z');
  Key('Z');
  EXPECT_THAT(navigator.Take(), ElementsAre("DeleteCategories 4,3 2,1", "RefreshToolbar", "Undo",
                                            "RefreshToolbar"));
}

TEST_F(GridViewTest, ReleasingShiftTakesTheGridsSelection) {
  view.SetReportSize(100, 30);
  view.SetTopRow(10);
  Click(2, 2);
  Key(ui::VK_SHIFT);
  Key(ui::VK_DOWN);
  Key(ui::VK_RIGHT);
  Key(ui::VK_SHIFT, false);
  EXPECT_EQ(view.Selection(), (GridSelection{12, 2, 13, 3}));
}

TEST_F(GridViewTest, ContextMenuCollapsesASelectionItMisses) {
  view.SetReportSize(100, 30);
  Click(1, 1);
  Click(3, 3, ui::MK_SHIFT);
  navigator.Take();
  ui::SendMouse(Grid(), ui::WM_RBUTTONDOWN, CellPoint(2, 2), ui::MK_RBUTTON);
  ui::SendMouse(Grid(), ui::WM_RBUTTONUP, CellPoint(2, 2));
  EXPECT_EQ(view.Selection(), (GridSelection{1, 1, 3, 3}));
  ui::SendMouse(Grid(), ui::WM_RBUTTONUP, CellPoint(5, 0));
  EXPECT_EQ(view.Selection(), (GridSelection{5, 0, 5, 0}));
  EXPECT_THAT(navigator.Take(), ElementsAre("ContextMenu 751", "ContextMenu 751"));
}

TEST_F(GridViewTest, SelectionChangeShowsTheCurrentCellText) {
  ole::SafeArray array(ole::VT_BSTR, {0, 1}, {0, 1});
  array.Put({0, 0}, ole::Variant("North"));
  view.SetData(2, 2, ole::Variant(array));
  navigator.Take();
  Click(2, 2);
  EXPECT_THAT(navigator.Take(), ElementsAre("StatusText North", "RefreshToolbar"));
}

// Drags over the cell (1, 1) of the grid, 64 by 16 pixels at (64, 16). The zones are measured from
// a point 7 pixels left and 5 up of the cursor's, in the cursor's cell.
TEST_F(GridViewTest, DragOverPicksTheDropTypeOfTheZone) {
  view.SetReportSize(100, 30);
  struct Case {
    std::int32_t region, allowed, x, y;  // the measured point inside the cell, in pixels
    std::int32_t drop_type, cursor;
  };
  const Case cases[] = {
      {1, 0xFF, 52, 4, 2, 198},
      {1, 0xFF, 2, 4, 8, 196},
      {1, 0xFF, 32, 9, 64, 190},
      {1, 0xFF, 32, 5, 128, 193},
      {1, 0xFF, 32, 1, 16, 199},
      {1, 0xF7, 2, 4, 0, 192},
      // Zone 4 of region 1 takes 128 only when bit 128 itself is allowed.
      {1, 64 | 256, 32, 5, 64, 190},
      {1, 128, 32, 9, 128, 193},
      {2, 0xFF, 2, 4, 4, 195},
      {2, 0xFF, 52, 4, 1, 197},
      {2, 0xFD, 40, 4, 1, 197},
      {2, 0xFF, 20, 9, 128, 193},
      {2, 128, 20, 9, 128, 193},
      {2, 0xFF, 20, 2, 32, 200},
      {3, 0xFF, 2, 4, 4, 195},
      {3, 0xFF, 40, 2, 16, 199},
      {3, 0xFF, 40, 9, 0, 192},
      {0, 0, 40, 9, 0, 192},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.region) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    navigator.answer_region = c.region;
    navigator.answer_drop_types = c.allowed;
    ui::QueueDragStep({ui::DragStep::Hover, {64 + c.x + 7, 16 + c.y + 5}});
    ui::DoDragDrop(ui::DROPEFFECT_COPY, nullptr);
    EXPECT_EQ(navigator.pending_drop_type, c.drop_type);
    EXPECT_EQ(ui::GetCursor(), c.cursor);
  }
  EXPECT_EQ(navigator.events.front(), "DropCell 1,1");
  EXPECT_EQ(view.CurrentCell(), (GridCell{1, 1}));
}

TEST_F(GridViewTest, DropClicksTheCellThenLetsTheFrameDrop) {
  view.SetReportSize(100, 30);
  Click(0, 0);
  Click(3, 3, ui::MK_SHIFT);
  navigator.Take();
  ui::QueueDragStep({ui::DragStep::Drop, {CellPoint(2, 4).x, CellPoint(2, 4).y}});
  ui::DoDragDrop(ui::DROPEFFECT_COPY, nullptr);
  EXPECT_EQ(view.Selection(), (GridSelection{2, 4, 2, 4}));
  EXPECT_EQ(navigator.events.back(), "DropOnGrid");
}

}  // namespace
