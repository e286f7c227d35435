/*
 * Shows a report through a grid that holds just the rows and columns fitting the window. top_ and
 * left_ are the report row and column at grid position 0, and convert between grid and report
 * coordinates. Scrolling goes through ScrollTo; when the viewport moved, TestViewport clears the
 * grid and fires the data event, and SetData writes cells at grid positions. selection_ is kept in
 * report coordinates and may reach beyond the window, while ShowSelection draws the part in view.
 * SetUp has to come before the WM_SIZE that first measures the viewport.
 */
#include "navigator/flex_grid_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/control_arrays.h"
#include "ui/cursor.h"
#include "ui/drag_drop.h"
#include "ui/metrics.h"
#include "ui/paint_record.h"
#include "ui/timers.h"
#include "ui/window_api.h"
#include "win/modal.h"

namespace {

// The viewport's search starts here and doubles; the cap ends it where every row or column
// counts as visible (columns of no width).
constexpr std::int32_t kSearchRows = 80;
// A search that runs out of columns grows through 60, 120, 240 and 480 to the cap of 512.
constexpr std::int32_t kSearchCols = 30;
constexpr std::int32_t kViewportLimit = 512;

// The scroll bars' range is fixed; page and position are parts of it.
constexpr std::int32_t kScrollRange = 10000;

// Windows names no constants for letter keys; their virtual-key codes equal the capital letter's
// character code.
constexpr ui::UINT VK_Z = 'Z';
constexpr int kCornerBoxId = 0xFFFF;
// Where the cursor's hot spot sits in its picture.
constexpr std::int32_t kHotSpotX = 7;
constexpr std::int32_t kHotSpotY = 5;

// Drop types and the cursors that show them.
constexpr std::int32_t kNoDropCursor = 192;
struct DropCursor {
  std::int32_t drop_type;
  std::int32_t cursor;
};
// Types are single bits, so a host can allow several in one mask. A type without an entry, such as
// 0 or 256, gets the no-drop cursor from CursorOf.
constexpr DropCursor kDropCursors[] = {{1, 197},  {2, 198},  {4, 195},  {8, 196},
                                       {16, 199}, {32, 200}, {64, 190}, {128, 193}};

std::int32_t CursorOf(std::int32_t drop_type) {
  for (const DropCursor& entry : kDropCursors)
    if (entry.drop_type == drop_type) return entry.cursor;
  return kNoDropCursor;
}

// Where in the cell the mouse is, for the region the host answered: x and y inside a cell of
// width w and height h, in twips.
int ZoneOf(std::int32_t region, double x, double y, double w, double h) {
  // Region 3 has two targets, the left quarter and the top three eighths of the rest; 0 means
  // neither.
  if (region == 3) {
    if (x < w / 4) return 1;
    return y < 0.375 * h ? 8 : 0;
  }
  // The outer quarters exist in the other regions too, under different numbers: in a cell 1000
  // wide, x 200 is zone 1 in region 2 and zone 6 in region 1.
  if (x < w / 4) return region == 2 ? 1 : 6;
  if (x > 3 * w / 4) return region == 2 ? 3 : 2;
  // The middle half splits at its centre. With w 1000 and h 400, x 600 is zone 2 at any height,
  // while x 400 is zone 5 down to y 150 and zone 4 below it.
  if (region == 2) {
    if (x > w / 2) return 2;
    return y > 0.375 * h ? 4 : 5;
  }
  // The middle half is cut at 2/9 and 4/9 of the height: with h 360, y below 80 is zone 8, 80 to
  // 160 is zone 4, and anything larger is zone 7.
  if (y > 4 * h / 9) return 7;
  return y >= 2 * h / 9 ? 4 : 8;
}

// The drop type of a zone; the first of two is taken when the host allows it. Bit 128 decides
// between the insertions of region 1's zone 4 by itself: the host may allow 64 with higher bits.
std::int32_t DropTypeOf(std::int32_t region, int zone, std::int32_t allowed) {
  // The second type comes back untested, so the caller has to mask the result with the allowed
  // types, as UpdateDropType does. Region 2, zone 2 with allowed 4 gives 1, which the mask turns
  // into 0.
  const auto first_allowed = [allowed](std::int32_t first, std::int32_t second) {
    return (allowed & first) ? first : second;
  };
  switch (region) {
    case 1:
      switch (zone) {
        case 2: return 2;
        case 4: return first_allowed(128, 64);
        case 6: return 8;
        case 7: return first_allowed(64, 128);
        case 8: return 16;
        default: return 0;
      }
    case 2:
      switch (zone) {
        case 1: return 4;
        case 2: return first_allowed(2, 1);
        case 3: return first_allowed(1, 2);
        case 4: return 128;
        case 5: return 32;
        default: return 0;
      }
    case 3:
      switch (zone) {
        case 1: return 4;
        case 8: return 16;
        default: return 0;
      }
    // Reached with region 0, the value left when no control answers; the mask of 0 that goes with
    // it then clears this type.
    default: return 256;
  }
}

// Rows (columns) an automatic-scroll tick moves: more the further the cursor is past the edge,
// up to a page.
std::int32_t RowsPerTick(std::int32_t distance, double step, std::int32_t page) {
  // With a step of 80 and a page of 40, a distance of 20 gives 10 rows, and 80 or more gives the
  // full 40. The first pixel past the bottom or right edge has distance 0, where the minimum of 1
  // still moves the view.
  const double factor = std::min(distance / step, 1.0);
  return std::max(1, static_cast<std::int32_t>(page * factor));
}

// The selection grows on one side: the end moves when it lies on that side of the anchor,
// otherwise the anchor does.
void MoveEdge(std::int32_t& anchor, std::int32_t& end, bool lower_side, std::int32_t target) {
  ((end < anchor) == lower_side ? end : anchor) = target;
}

// The report rows (columns) that a viewport of `count` from `first` shows, counted from 0.
std::string ShownSpan(std::int32_t first, std::int32_t count, std::int32_t total) {
  // The last row is inclusive: first 10, count 20 and total 25 give "10 to 24". The sum is 64-bit
  // because first can be close to the 32-bit maximum.
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{first} + count, total) - 1;
  if (count <= 0 || last < first) return "none";
  return std::to_string(first) + " to " + std::to_string(last);
}

// Multiplies in 64 bits, since a value above 214748 times the range no longer fits 32. The result
// is rounded down, so 1 of 3 gives 3333; a total of 0 or less gives 0.
std::int32_t ScrollPart(std::int64_t value, std::int64_t total) {
  return total > 0 ? static_cast<std::int32_t>(value * kScrollRange / total) : 0;
}

}  // namespace

CFlexGridView::CFlexGridView() {
  MapMessage(ui::WM_SIZE, [this](ui::WPARAM, ui::LPARAM) {
    OnSize();
    return 0;
  });
  MapMessage(ui::WM_VSCROLL, [this](ui::WPARAM wparam, ui::LPARAM) {
    OnScroll(true, ui::LOWORD(wparam), ui::HIWORD(wparam));
    return 0;
  });
  MapMessage(ui::WM_HSCROLL, [this](ui::WPARAM wparam, ui::LPARAM) {
    OnScroll(false, ui::LOWORD(wparam), ui::HIWORD(wparam));
    return 0;
  });
  MapMessage(ui::WM_CONTEXTMENU, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnContextMenu(ui::PointFromLParam(lparam));
    return 0;
  });
  MapMessage(ui::WM_TIMER, [this](ui::WPARAM id, ui::LPARAM) {
    if (id == kGridScrollTimer) OnTimer();
    return 0;
  });
}

std::string CFlexGridView::ReportLine() const {
  if (report_rows_ < 0 || report_cols_ < 0) return "report: no size";
  // The anchor may lie below or to the right of the end, so the smaller row and column are printed
  // first.
  const GridSelection& shown = selection_;
  return "report: rows " + ShownSpan(top_, GridRows(), report_rows_) + " of " +
         std::to_string(report_rows_) + ", columns " + ShownSpan(left_, GridCols(), report_cols_) +
         " of " + std::to_string(report_cols_) + ", selection " +
         std::to_string(std::min(shown.anchor_row, shown.end_row)) + " " +
         std::to_string(std::min(shown.anchor_col, shown.end_col)) + " to " +
         std::to_string(std::max(shown.anchor_row, shown.end_row)) + " " +
         std::to_string(std::max(shown.anchor_col, shown.end_col));
}

bool CFlexGridView::Create(ui::CWnd* parent, int id) {
  return parent && CreateEx({0, "ZVFlexGridView", "", ui::WS_CHILD | ui::WS_VISIBLE,
                             parent->GetClientRect(), parent->m_hWnd, id});
}

void CFlexGridView::SetUp(GridViewControl* control, GridViewFrame* frame, ui::CGridCtrl* grid) {
  control_ = control;
  frame_ = frame;
  // Without a usable grid grid_ is not assigned, yet the bars are created and ready_ is set.
  // FindViewportSize, ZoneAt and UpdateDropType use the grid without testing it, so their callers
  // must.
  if (!grid || grid->m_hWnd == ui::kNoWindow) {
    win::AfxMessageBox("FAILED TO CREATE FLEX GRID");
  } else {
    grid_ = grid;
    ui::SetParent(grid_->m_hWnd, m_hWnd);
    grid_->ModifyStyle(ui::WS_BORDER, 0);
    grid_->SetOLEDropMode(1);
    grid_->SetFocusRect(1);
    grid_->SetFillStyle(0);
    grid_->SetHighLight(1);
    // The grid gets no scroll bars and no fixed cells of its own: position r, c has to stand for
    // report cell top_ + r, left_ + c, and the view's bars do the scrolling.
    grid_->SetScrollBars(0);
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(0);
    grid_->SetMousePointer(99);
    // With no control, or a width of 0 or less, the column width is left alone here and in OnSize.
    col_width_ = control_ ? control_->ColumnWidth() : -1;
    if (col_width_ > 0) grid_->SetColWidth(-1, col_width_);
    grid_->SetMouseIcon(kNoDrillIcon);
  }
  const ui::RECT client = GetClientRect();
  const std::int32_t bar_height = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
  const std::int32_t bar_width = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
  horz_bar_.CreateEx({0,
                      "ScrollBar",
                      "",
                      ui::WS_CHILD,
                      {0, client.bottom - bar_height, client.right, client.bottom},
                      m_hWnd,
                      kGridHorzScrollBarId});
  vert_bar_.CreateEx({0,
                      "ScrollBar",
                      "",
                      ui::WS_CHILD | ui::SBS_VERT,
                      {client.right - bar_width, 0, client.right, client.bottom},
                      m_hWnd,
                      kGridVertScrollBarId});
  // A null insert-after window means the top of the z-order. The grid fills the whole client area,
  // so the bars must lie above it to be seen.
  horz_bar_.SetWindowPos(nullptr, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
  vert_bar_.SetWindowPos(nullptr, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
  corner_box_.CreateEx({0, "Static", "", ui::WS_CHILD, {}, m_hWnd, kCornerBoxId});
  LayoutScrollBars();
  // Set last, because OnSize returns early until then; a WM_SIZE sent while the windows are being
  // created must not measure a half-built view.
  ready_ = true;
}

// The first member refers to top_ itself, so ScrollTo moves the viewport by assigning to it, even
// through a const Axis.
CFlexGridView::Axis CFlexGridView::Vertical() {
  return {top_, report_rows_, row_slack_, GridRows()};
}

CFlexGridView::Axis CFlexGridView::Horizontal() {
  return {left_, report_cols_, col_slack_, GridCols()};
}

// Answers 0 without a grid, so that clamps and loops see an empty viewport. ViewportRows answers
// -1 there, which tells a missing grid from one without rows.
std::int32_t CFlexGridView::GridRows() const { return grid_ ? grid_->GetRows() : 0; }

std::int32_t CFlexGridView::GridCols() const { return grid_ ? grid_->GetCols() : 0; }

std::int32_t CFlexGridView::ViewportRows() const { return grid_ ? grid_->GetRows() : -1; }

std::int32_t CFlexGridView::ViewportCols() const { return grid_ ? grid_->GetCols() : -1; }

void CFlexGridView::OnSize() {
  if (!ready_) return;
  if (grid_) {
    const ui::RECT client = GetClientRect();
    grid_->MoveWindow(client);
    // Comes before the measuring, since the width decides how many columns are visible.
    if (col_width_ > 0) grid_->SetColWidth(-1, col_width_);
    FindViewportSize();
  }
  // A report that fits goes back to its start. Refresh is off so that the one TestViewport below
  // serves both axes with at most one data event.
  if (GridRows() >= report_rows_) ScrollTo(true, 0, false);
  if (GridCols() >= report_cols_) ScrollTo(false, 0, false);
  TestViewport();
  LayoutScrollBars();
  if (grid_) grid_->RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
  ShowSelection();
}

// Finds how many rows and columns fit by making the grid larger than the window and asking it
// which are visible. It leaves the grid at exactly that size, and GridRows and GridCols then serve
// as the viewport size everywhere else.
void CFlexGridView::FindViewportSize() {
  std::int32_t rows = kSearchRows;
  std::int32_t cols = kSearchCols;
  std::int32_t visible_rows = 0;
  std::int32_t visible_cols = 0;
  bool rows_end = false;
  bool cols_end = false;
  // Counting resumes where the last pass stopped. With 100 visible rows the first pass counts 80,
  // the grid grows to 160, and the second pass stops at index 100. An axis that has ended keeps
  // its count while the other goes on.
  while (!rows_end || !cols_end) {
    if (visible_rows >= rows) rows = std::min(rows * 2, kViewportLimit);
    if (visible_cols >= cols) cols = std::min(cols * 2, kViewportLimit);
    grid_->SetRows(rows);
    grid_->SetCols(cols);
    while (!rows_end && visible_rows < rows) {
      if (grid_->GetRowIsVisible(visible_rows))
        ++visible_rows;
      else
        rows_end = true;
    }
    while (!cols_end && visible_cols < cols) {
      if (grid_->GetColIsVisible(visible_cols))
        ++visible_cols;
      else
        cols_end = true;
    }
    // Without this an axis whose rows or columns all count as visible would stay at the cap and
    // the loop would not end.
    rows_end = rows_end || visible_rows >= kViewportLimit;
    cols_end = cols_end || visible_cols >= kViewportLimit;
  }
  grid_->SetRows(visible_rows);
  grid_->SetCols(visible_cols);
}

void CFlexGridView::LayoutScrollBars() {
  // Slack is how far the viewport may run past the report's end, 2 where the other axis's bar
  // covers the grid's edge. With 80 rows and 20 in view, the top row can reach 61 with slack 1 and
  // 62 with slack 2.
  row_slack_ = 1;
  col_slack_ = 1;
  const std::int32_t rows = GridRows();
  const std::int32_t cols = GridCols();
  // Each bar takes room from the other axis, so the tests build on one another. In a viewport of
  // 20 rows by 10 columns, a report of 19 by 10 fails here (19 >= 20), needs the horizontal bar
  // (10 >= 10), which raises the row slack to 2, and so passes the repeated vertical test (20 >=
  // 20).
  bool vertical = report_rows_ > 0 && std::int64_t{report_rows_} + row_slack_ - 1 >= rows;
  if (vertical) col_slack_ = 2;
  const bool horizontal = report_cols_ > 0 && std::int64_t{report_cols_} + col_slack_ - 1 >= cols;
  if (horizontal) row_slack_ = 2;
  if (horizontal && !vertical && report_rows_ > 0)
    vertical = std::int64_t{report_rows_} + row_slack_ - 1 >= rows;

  const ui::RECT client = GetClientRect();
  const std::int32_t bar_width = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
  const std::int32_t bar_height = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
  const std::int32_t right = client.right - bar_width;
  const std::int32_t bottom = client.bottom - bar_height;
  // Where both bars show, each stops short of the corner, which the box then fills.
  if (vertical)
    ShowBar(vert_bar_, {right, 0, client.right, horizontal ? bottom : client.bottom}, Vertical());
  else
    vert_bar_.ShowWindow(ui::SW_HIDE);
  if (horizontal)
    ShowBar(horz_bar_, {0, bottom, vertical ? right : client.right, client.bottom}, Horizontal());
  else
    horz_bar_.ShowWindow(ui::SW_HIDE);
  if (vertical && horizontal) {
    corner_box_.MoveWindow({right, bottom, client.right, client.bottom});
    corner_box_.ShowWindow(ui::SW_SHOW);
  } else {
    corner_box_.ShowWindow(ui::SW_HIDE);
  }
}

// Page and position are shares of the report plus its slack: 80 rows with slack 1, showing 20 from
// row 40, give a page of 2469 and a position of 4938 in the range 0 to 9999.
void CFlexGridView::ShowBar(ui::CScrollBar& bar, const ui::RECT& place, const Axis& axis) {
  bar.MoveWindow(place);
  const std::int64_t total = std::int64_t{axis.report} + axis.slack;
  bar.SetScrollInfo({ui::SIF_ALL, 0, kScrollRange - 1,
                     static_cast<std::uint32_t>(ScrollPart(axis.count, total)),
                     ScrollPart(axis.first, total)});
  bar.ShowWindow(ui::SW_SHOW);
}

void CFlexGridView::OnScroll(bool vertical, ui::UINT code, std::int32_t position) {
  const Axis axis = vertical ? Vertical() : Horizontal();
  // Negative when the report with its slack is smaller than the viewport; ScrollTo limits the
  // result to 0 again.
  const std::int64_t last = std::int64_t{axis.report} + axis.slack - axis.count;
  std::int64_t first = axis.first;
  switch (code) {
    case ui::SB_LINEUP: first = std::max<std::int64_t>(first - 1, 0); break;
    case ui::SB_LINEDOWN: first = std::min(first + 1, last); break;
    case ui::SB_PAGEUP: first = std::max<std::int64_t>(first - axis.count, 0); break;
    case ui::SB_PAGEDOWN:
      first = std::max<std::int64_t>(std::min(first + axis.count, last), 0);
      break;
    case ui::SB_THUMBTRACK:
      // Turns a thumb position back into the nearest row: position 2500 over 81 rows is 20.25, so
      // row 20. The message carries the position in 16 bits, which the fixed range fits however
      // long the report is.
      first = static_cast<std::int64_t>(std::floor(
          static_cast<double>(std::int64_t{axis.report} + axis.slack) * position * 0.0001 + 0.5));
      break;
    default: return;
  }
  ScrollTo(vertical, first);
}

// With refresh off, neither the data nor the shown selection is renewed, which lets a caller move
// both axes and refresh once.
void CFlexGridView::ScrollTo(bool vertical, std::int64_t target, bool refresh) {
  const Axis axis = vertical ? Vertical() : Horizontal();
  // A report smaller than the viewport, or none yet, has nothing to scroll over.
  const std::int64_t last =
      std::max<std::int64_t>(0, std::int64_t{axis.report} + axis.slack - axis.count);
  const auto first = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, last));
  if (first != axis.first) {
    axis.first = first;
    LayoutScrollBars();
    if (refresh) TestViewport();
  }
  // Runs even when the position stayed the same: the key handlers change selection_ first and
  // count on this call to draw it.
  if (refresh) ShowSelection();
}

void CFlexGridView::TestViewport() {
  // Both edges are inclusive, and the far ones are 64-bit so that a viewport near the 32-bit limit
  // does not wrap.
  const CellRange viewport{left_, top_, std::int64_t{left_} + GridCols() - 1,
                           std::int64_t{top_} + GridRows() - 1};
  // The grid holds cells at grid positions: once the first row or column moved, what it holds is
  // out of place, even inside the rectangle asked for. Only a viewport that shrank keeps its cells.
  if (requested_ && viewport.left == requested_->left && viewport.top == requested_->top &&
      viewport.right <= requested_->right && viewport.bottom <= requested_->bottom)
    return;
  // Recorded before the event, so a call for the same viewport made while the host answers returns
  // early instead of asking again. The grid is cleared first too, or data set during the event
  // would be wiped.
  requested_ = viewport;
  if (grid_) grid_->Clear();
  if (control_) control_->FireGetData();
}

void CFlexGridView::SetReportSize(std::int32_t rows, std::int32_t cols) {
  // Compared before the sizes are overwritten; the scroll position and the selection are pulled
  // back only after a shrink.
  const bool rows_shrank = report_rows_ > rows;
  const bool cols_shrank = report_cols_ > cols;
  // A size below 0 is no size.
  report_rows_ = std::max(-1, rows);
  report_cols_ = std::max(-1, cols);
  // Brings the slack up to date, which the limit on top_ below uses.
  LayoutScrollBars();
  const GridCell before{top_, left_};
  // Pulls the viewport back so that it stays filled: with 10 columns in view from column 30, a cut
  // from 50 to 35 columns leaves 5, so left_ becomes 25. A report narrower than the viewport gives
  // 0.
  if (left_ > 0 && cols_shrank && report_cols_ - left_ < GridCols())
    left_ = std::max(0, report_cols_ - GridCols());
  if (top_ > 0 && rows_shrank && report_rows_ - top_ < GridRows()) {
    top_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::max(0, report_rows_ - GridRows()), 0,
        std::max<std::int64_t>(0, std::int64_t{report_rows_} + row_slack_ - GridRows())));
    LayoutScrollBars();
  }
  // A new size that leaves the first cell in place fires no data event here.
  if (before != GridCell{top_, left_}) TestViewport();
  // A report that lost rows or columns (Hide Unselected) takes the selection's part beyond it
  // along: no mark is left on cells it no longer has. An empty report shows no mark at all.
  if ((rows_shrank || cols_shrank) && report_rows_ > 0 && report_cols_ > 0) ClampSelection();
}

void CFlexGridView::ClampSelection() {
  const GridSelection clamped{ClampRow(selection_.anchor_row), ClampCol(selection_.anchor_col),
                              ClampRow(selection_.end_row), ClampCol(selection_.end_col)};
  // An unchanged selection leaves the status text and the toolbar alone.
  if (clamped == selection_) return;
  selection_ = clamped;
  // Has to precede OnSelChange, which reads the text of the grid's current cell; this call moves
  // that cell when the selection is in view.
  ShowSelection();
  OnSelChange();  // the status bar and the toolbar follow the cell now current
}

// Moves the position and the bars, but fires no data event and does not redraw the selection.
void CFlexGridView::SetTopRow(std::int32_t row) { ScrollTo(true, row, false); }

void CFlexGridView::SetLeftCol(std::int32_t col) { ScrollTo(false, col, false); }

// Takes top and left as grid positions, not report coordinates. The result is the array's element
// count, however few cells were written, or 0 when the variant holds no array.
std::int32_t CFlexGridView::SetData(std::int32_t top, std::int32_t left, const ole::Variant& data) {
  const ole::SafeArray* array = ArrayOf(data);
  if (!array) return 0;
  if (frame_) frame_->RefreshToolbarStates();
  const auto count = static_cast<std::int32_t>(array->ElementCount());
  std::int32_t row_lower = 0, row_upper = -1, col_lower = 0, col_upper = -1;
  // Anything but a two-dimensional array with readable bounds is counted but not written. The
  // bounds need not start at 0.
  if (!grid_ || array->GetDim() != 2 || array->GetLBound(1, row_lower) != ole::S_OK ||
      array->GetUBound(1, row_upper) != ole::S_OK || array->GetLBound(2, col_lower) != ole::S_OK ||
      array->GetUBound(2, col_upper) != ole::S_OK)
    return count;
  // Only the part that lands inside the grid is read, however large the array.
  const std::int32_t first_row = std::max(0, -top);
  const std::int32_t first_col = std::max(0, -left);
  // Clipped at both ends: 10 rows placed at top -2 in a grid of 5 start at array row 2 and stop
  // before min(10, 5 + 2) = 7, which fills grid rows 0 to 4.
  const std::int64_t rows = std::min<std::int64_t>(std::int64_t{row_upper} - row_lower + 1,
                                                   std::int64_t{GridRows()} - top);
  const std::int64_t cols = std::min<std::int64_t>(std::int64_t{col_upper} - col_lower + 1,
                                                   std::int64_t{GridCols()} - left);
  for (std::int32_t j = first_row; j < rows; ++j) {
    for (std::int32_t i = first_col; i < cols; ++i) {
      ole::Variant element;
      // An element that cannot be read or turned into text is skipped, and its cell keeps what it
      // showed.
      if (array->Get({row_lower + j, col_lower + i}, element) != ole::S_OK ||
          element.ChangeType(ole::VT_BSTR) != ole::S_OK)
        continue;
      grid_->SetTextMatrix(top + j, left + i, element.AsBStr().Text());
    }
  }
  return count;
}

void CFlexGridView::ClearSheet() {
  if (grid_) grid_->Clear();
}

void CFlexGridView::SetDrillType(std::int32_t type) {
  // Types other than 0 and 1 are ignored, so the pointer stays as it was.
  if (!grid_ || (type != 0 && type != 1)) return;
  grid_->SetMouseIcon(type == 1 ? kDrillIcon : kNoDrillIcon);
}

// Reports the grid's own current cell, which can differ from selection_: a drag over the grid
// moves it without touching the selection.
GridCell CFlexGridView::CurrentCell() const {
  if (!grid_) return {-1, -1};
  return ReportCell(grid_->GetRow(), grid_->GetCol());
}

std::string CFlexGridView::CurrentCellText() const { return grid_ ? grid_->GetText() : ""; }

bool CFlexGridView::GridText(std::int32_t row, std::int32_t col, std::string& text) const {
  // Row and column are grid positions. On false the caller's text is left unchanged.
  if (row < 0 || row >= GridRows() || col < 0 || col >= GridCols()) return false;
  text = grid_->GetTextMatrix(row, col);
  return true;
}

// Draws selection_ without altering it, so a part outside the viewport comes back into view on a
// later scroll.
void CFlexGridView::ShowSelection() {
  if (!grid_) return;
  const std::int32_t rows = GridRows();
  const std::int32_t cols = GridCols();
  const std::int32_t anchor_row = selection_.anchor_row - top_;
  const std::int32_t anchor_col = selection_.anchor_col - left_;
  const std::int32_t end_row = selection_.end_row - top_;
  const std::int32_t end_col = selection_.end_col - left_;
  // An axis misses the viewport when both corners lie before it or both past it. Corners on
  // opposite sides still count, as the selection then runs right across.
  const auto reaches = [](std::int32_t a, std::int32_t b, std::int32_t count) {
    return !(a < 0 && b < 0) && !(a >= count && b >= count);
  };
  if (!reaches(anchor_row, end_row, rows) || !reaches(anchor_col, end_col, cols)) {
    grid_->SetFocusRect(0);
    grid_->SetHighLight(0);
    return;
  }
  // A single cell is marked by the focus rectangle alone, and a range by the highlight. The
  // rectangle marks the anchor, so it is off while the anchor is out of view.
  const bool one_cell = anchor_row == end_row && anchor_col == end_col;
  const bool anchor_inside =
      anchor_row >= 0 && anchor_row < rows && anchor_col >= 0 && anchor_col < cols;
  grid_->SetHighLight(one_cell ? 0 : 1);
  grid_->SetFocusRect(anchor_inside ? 1 : 0);
  const auto inside = [](std::int32_t value, std::int32_t count) {
    // The grid has no positions outside itself, so a corner is drawn at the nearest edge: rows 90
    // to 110 seen from top 100 are drawn from 0 to 10. The inner maximum keeps the bounds in order
    // for a grid without rows, as clamp needs.
    return std::clamp(value, 0, std::max(0, count - 1));
  };
  grid_->SetCol(inside(anchor_col, cols));
  grid_->SetRow(inside(anchor_row, rows));
  grid_->SetColSel(inside(end_col, cols));
  grid_->SetRowSel(inside(end_row, rows));
}

// A grid cell in report coordinates; the rows past the largest report stop at its last.
GridCell CFlexGridView::ReportCell(std::int32_t row, std::int32_t col) const {
  constexpr std::int64_t kLast = std::numeric_limits<std::int32_t>::max();
  return {static_cast<std::int32_t>(std::min(std::int64_t{row} + top_, kLast)),
          static_cast<std::int32_t>(std::min(std::int64_t{col} + left_, kLast))};
}

// Not limited to the report: over the empty rows past its end the cell lies beyond the last one.
// Callers that store it in selection_ go through ClampToReport.
GridCell CFlexGridView::MouseCell() const {
  if (!grid_) return {-1, -1};
  return ReportCell(grid_->GetMouseRow(), grid_->GetMouseCol());
}

// An empty report, or one without a size, gives 0. The parameter is 64-bit so that callers can add
// a page to a row before it is limited.
std::int32_t CFlexGridView::ClampRow(std::int64_t row) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, std::max(0, report_rows_ - 1)));
}

std::int32_t CFlexGridView::ClampCol(std::int64_t col) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(col, 0, std::max(0, report_cols_ - 1)));
}

GridCell CFlexGridView::ClampToReport(GridCell cell) const {
  return {ClampRow(cell.row), ClampCol(cell.col)};
}

// With anchor 5 and end 9, the lower side moves the anchor and the upper side moves the end; with
// anchor 9 and end 5 it is the reverse. The limit to the report is applied before the edge is
// stored.
void CFlexGridView::ExtendTo(bool vertical, bool lower_side, std::int64_t target) {
  if (vertical)
    MoveEdge(selection_.anchor_row, selection_.end_row, lower_side, ClampRow(target));
  else
    MoveEdge(selection_.anchor_col, selection_.end_col, lower_side, ClampCol(target));
}

void CFlexGridView::ExtendBy(bool vertical, bool lower_side, std::int32_t count) {
  const std::int32_t anchor = vertical ? selection_.anchor_row : selection_.anchor_col;
  const std::int32_t end = vertical ? selection_.end_row : selection_.end_col;
  // Measures from the outermost corner on that side: anchor 5 and end 9 grown downward in number
  // by 20 aim at -15, which ExtendTo limits to 0.
  ExtendTo(vertical, lower_side,
           lower_side ? std::int64_t{std::min(anchor, end)} - count
                      : std::int64_t{std::max(anchor, end)} + count);
}

ui::LRESULT CFlexGridView::OnGridEvent(ui::NMHDR& header) {
  switch (header.code) {
    case ui::GRIDN_DBLCLICK: OnDblClick(); break;
    case ui::GRIDN_KEYDOWN:
    case ui::GRIDN_KEYUP: {
      // The code tells which larger structure the header begins, so each cast is valid only under
      // its own case labels.
      auto& key = reinterpret_cast<ui::NMGRIDKEY&>(header);
      if (header.code == ui::GRIDN_KEYDOWN)
        OnKeyDown(key.key_code, key.shift);
      else
        OnKeyUp(key.key_code, key.shift);
      break;
    }
    case ui::GRIDN_MOUSEDOWN:
    case ui::GRIDN_MOUSEMOVE:
    case ui::GRIDN_MOUSEUP: {
      const auto& mouse = reinterpret_cast<const ui::NMGRIDMOUSE&>(header);
      if (header.code == ui::GRIDN_MOUSEDOWN)
        OnMouseDown(mouse.button, mouse.shift, mouse.x, mouse.y);
      if (header.code == ui::GRIDN_MOUSEMOVE)
        OnMouseMove(mouse.button, mouse.shift, mouse.x, mouse.y);
      if (header.code == ui::GRIDN_MOUSEUP) OnMouseUp(mouse.button, mouse.shift, mouse.x, mouse.y);
      break;
    }
    case ui::GRIDN_SELCHANGE: OnSelChange(); break;
    case ui::GRIDN_OLEDRAGOVER:
    case ui::GRIDN_OLEDRAGDROP: {
      auto& drag = reinterpret_cast<ui::NMGRIDDRAG&>(header);
      if (header.code == ui::GRIDN_OLEDRAGOVER)
        OnOLEDragOver(drag.effect, drag.button, drag.shift, drag.x, drag.y);
      else
        OnOLEDragDrop(drag.effect, drag.button, drag.shift, drag.x, drag.y);
      break;
    }
    default: break;
  }
  return 0;
}

void CFlexGridView::OnDblClick() {
  // Takes the grid's current cell, not the one under the mouse, and passes it on without limiting
  // it to the report.
  const GridCell cell = CurrentCell();
  if (control_) control_->FireDrill(cell.row, cell.col);
  RefreshAfterChange();
}

// The host takes its undo snapshot once the changed report is drawn, after the drawing refreshed
// the toolbar: the Undo button learns of the change only when asked again.
void CFlexGridView::RefreshAfterChange() {
  if (frame_) frame_->RefreshToolbarStates();
}

void CFlexGridView::OnSelChange() {
  if (!frame_) return;
  frame_->SetStatusText(CurrentCellText());
  frame_->RefreshToolbarStates();
}

void CFlexGridView::OnMouseDown(std::int16_t button, std::int16_t shift, std::int32_t,
                                std::int32_t) {
  if (!grid_) return;
  // ShowSelection may have turned both marks off for a selection out of view; they come back for a
  // press of any button.
  grid_->SetFocusRect(1);
  grid_->SetHighLight(1);
  if (!(button & ui::kLeftButton)) return;
  const GridCell cell = ClampToReport(MouseCell());
  if (shift & ui::kShiftMask) {
    // Shift keeps the anchor and sets the end at once. With selecting_ off, releasing the button
    // redraws the selection instead of taking a new end.
    selecting_ = false;
    selection_.end_row = cell.row;
    selection_.end_col = cell.col;
    ShowSelection();
  } else {
    // Only the anchor is set now; the end keeps its old value until OnMouseUp, or until an
    // automatic scroll moves it.
    selecting_ = true;
    selection_.anchor_row = cell.row;
    selection_.anchor_col = cell.col;
  }
}

void CFlexGridView::OnMouseMove(std::int16_t button, std::int16_t, std::int32_t x, std::int32_t y) {
  // GetFocus finds no window when none of this thread's windows has the focus; passing over the
  // grid must not claim it then.
  if (!grid_ || ui::GetFocus() == ui::kNoWindow) return;
  grid_->SetFocus();
  const GridCell cell = MouseCell();
  if (button & ui::kLeftButton) {
    // Dragging out of the view starts the automatic scroll. It also turns selecting_ on after a
    // Shift press, so the release then takes the cell under the mouse as the end. If no timer can
    // be set, the release just redraws.
    if (!ui::PtInRect(GetClientRect(), {x, y}))
      selecting_ = SetTimer(kGridScrollTimer, kGridScrollTimerMs) != 0;
  } else if (cell != mouse_cell_ && control_) {
    // Sent when the mouse enters another cell with the left button up, not for each move inside
    // one cell.
    control_->FireCursorCellChange(cell.row, cell.col);
  }
  // Kept up to date during a drag as well, so no event follows for the cell where the drag ended.
  mouse_cell_ = cell;
}

void CFlexGridView::OnMouseUp(std::int16_t button, std::int16_t, std::int32_t, std::int32_t) {
  if (!(button & ui::kLeftButton)) return;
  if (!selecting_) {
    ShowSelection();
    return;
  }
  // The cell under the mouse replaces whatever end the timer's scrolling had reached.
  const GridCell cell = ClampToReport(MouseCell());
  selection_.end_row = cell.row;
  selection_.end_col = cell.col;
  selecting_ = false;
  KillTimer(kGridScrollTimer);
}

void CFlexGridView::OnContextMenu(ui::POINT screen) {
  const GridCell cell = MouseCell();
  const std::int32_t top = std::min(selection_.anchor_row, selection_.end_row);
  const std::int32_t left = std::min(selection_.anchor_col, selection_.end_col);
  const std::int32_t bottom = std::max(selection_.anchor_row, selection_.end_row) + 1;
  const std::int32_t right = std::max(selection_.anchor_col, selection_.end_col) + 1;
  // The far bounds are exclusive: rows 2 to 4 give bottom 5, so a cell in row 5 is outside.
  // Inside, the selection is kept so that the menu applies to the whole range.
  const bool inside = cell.row >= top && cell.row < bottom && cell.col >= left && cell.col < right;
  if (top >= bottom || left >= right || !inside) {
    // Beyond the report's end this selects the nearest cell the report has.
    const GridCell at = ClampToReport(cell);
    selection_ = {at.row, at.col, at.row, at.col};
    ShowSelection();
  }
  if (frame_) frame_->ShowContextMenu(kGridContextMenuSource, screen);
}

void CFlexGridView::OnKeyDown(std::int16_t& key_code, std::int16_t shift) {
  const auto key = static_cast<ui::UINT>(key_code);
  // Any modifier extends, Ctrl as well as Shift.
  const bool extend = shift != 0;
  const std::int32_t rows = GridRows();
  switch (key) {
    case ui::VK_CONTROL:
      if (shift & ui::kCtrlMask) control_key_ = true;
      break;
    case ui::VK_PRIOR:
    case ui::VK_NEXT: {
      const bool up = key == ui::VK_PRIOR;
      if (!extend) {
        // Moves by the same number of rows as the page scroll below, so the cell keeps its place
        // in the window except near the report's ends: anchor 100 with 40 rows in view goes to
        // 140. The end joins the anchor, leaving one cell.
        selection_.anchor_row = ClampRow(std::int64_t{selection_.anchor_row} + (up ? -rows : rows));
        selection_.end_row = selection_.anchor_row;
        selection_.end_col = ClampCol(selection_.anchor_col);
      } else {
        ExtendBy(true, up, rows);
      }
      // Besides paging, this reaches ScrollTo, which draws the changed selection.
      OnScroll(true, up ? ui::SB_PAGEUP : ui::SB_PAGEDOWN, 0);
      break;
    }
    case ui::VK_END:
      if (!extend) {
        // The columns collapse to the last one, but the selected rows stay. Home does the same
        // with column 0.
        selection_.anchor_col = selection_.end_col = ClampCol(report_cols_ - 1);
      } else {
        ExtendTo(false, false, report_cols_ - 1);
      }
      // Puts the last column at the grid's right end: 50 columns with 10 in view start at 40. A
      // negative result for a narrow report becomes 0 in ScrollTo.
      ScrollTo(false, report_cols_ - GridCols());
      break;
    case ui::VK_HOME:
      if (!extend)
        selection_.anchor_col = selection_.end_col = 0;
      else
        ExtendTo(false, true, 0);
      ScrollTo(false, 0);
      break;
    case ui::VK_DELETE:
      // The corners go out unsorted, so the anchor may be greater than the end.
      if (control_)
        control_->FireDeleteCategories(selection_.anchor_row, selection_.anchor_col,
                                       selection_.end_row, selection_.end_col);
      RefreshAfterChange();
      break;
    case VK_Z:
      // Relies on the Ctrl press having been seen here earlier, not on this key's modifiers;
      // OnKeyUp clears the flag.
      if (!control_key_) break;
      if (control_) control_->FireUndo();
      RefreshAfterChange();
      break;
    default: break;
  }
}

void CFlexGridView::OnKeyUp(std::int16_t& key_code, std::int16_t shift) {
  const auto key = static_cast<ui::UINT>(key_code);
  if (key == ui::VK_SHIFT && grid_) {
    // The grid's corner is taken where the keys moved it. Where it still stands where the
    // selection was shown, the selection's end is kept: it may lie beyond the viewport, which
    // the grid cannot show.
    const std::int32_t row_sel = grid_->GetRowSel();
    const std::int32_t col_sel = grid_->GetColSel();
    // The clamp repeats the position ShowSelection gave the corner. With top 100, 40 rows in view
    // and an end at 200, the corner was drawn at 39: finding 39 keeps 200, while finding 38 makes
    // the end 138.
    if (row_sel != std::clamp(selection_.end_row - top_, 0, std::max(0, GridRows() - 1)))
      selection_.end_row = ClampRow(std::int64_t{row_sel} + top_);
    if (col_sel != std::clamp(selection_.end_col - left_, 0, std::max(0, GridCols() - 1)))
      selection_.end_col = ClampCol(std::int64_t{col_sel} + left_);
  }
  // Cleared once Ctrl is released with no other modifier still down.
  if (key == ui::VK_CONTROL && shift == 0) control_key_ = false;
}

void CFlexGridView::OnTimer() {
  // Each tick stops the timer and sets it again at the end if still needed, so a tick that takes
  // long is not followed by a backlog.
  KillTimer(kGridScrollTimer);
  if (!grid_) return;
  const ui::POINT cursor = ui::GetCursorPos();
  const ui::RECT rect = grid_->GetWindowRect();
  // A fifth of the grid's height is the distance at which the scroll reaches a full page per tick,
  // for columns as well as rows.
  const double step = 0.2 * rect.Height();
  const bool within_columns = cursor.x >= rect.left && cursor.x < rect.right;
  // When the cursor is past a corner, both axes move. The vertical call then skips its refresh, as
  // the horizontal one below makes it, so the host is asked for data once for the final position.
  if (cursor.y < rect.top)
    AutoScroll(true, true, rect.top - cursor.y, step, within_columns);
  else if (cursor.y >= rect.bottom)
    AutoScroll(true, false, cursor.y - rect.bottom, step, within_columns);
  if (cursor.x < rect.left)
    AutoScroll(false, true, rect.left - cursor.x, step, true);
  else if (cursor.x >= rect.right)
    AutoScroll(false, false, cursor.x - rect.right, step, true);
  // The scroll goes on without mouse moves while the cursor stays outside, and ends with the first
  // tick that finds it back in the grid.
  if (!ui::PtInRect(rect, cursor)) SetTimer(kGridScrollTimer, kGridScrollTimerMs);
}

void CFlexGridView::AutoScroll(bool vertical, bool lower_side, std::int32_t distance, double step,
                               bool refresh) {
  const std::int32_t n = RowsPerTick(distance, step, vertical ? GridRows() : GridCols());
  // Comes before the scroll, because ScrollTo draws the selection when refresh is on.
  ExtendBy(vertical, lower_side, n);
  const std::int32_t first = vertical ? top_ : left_;
  ScrollTo(vertical, std::int64_t{first} + (lower_side ? -n : n), refresh);
}

void CFlexGridView::OnOLEDragOver(std::uint32_t&, std::int16_t, std::int16_t, std::int32_t,
                                  std::int32_t) {
  if (!grid_) return;
  const GridCell cell = MouseCell();
  if (frame_) frame_->SetDropCell(cell.row, cell.col);
  grid_->SetFocus();
  // Makes the cell under the mouse the grid's current one, which UpdateDropType reads to place the
  // zone; selection_ is not changed.
  grid_->SetRow(grid_->GetMouseRow());
  grid_->SetCol(grid_->GetMouseCol());
  // Zeros stand for no answer: without a control no drop type is allowed and the no-drop cursor
  // shows.
  std::int32_t region = 0;
  std::int32_t drop_types = 0;
  if (control_) control_->FireOLEDragOverGrid(cell.row, cell.col, region, drop_types);
  UpdateDropType(region, drop_types);
}

int CFlexGridView::ZoneAt(std::int32_t region, std::int32_t row, std::int32_t col,
                          ui::POINT screen) const {
  // The grid fills the view's client area, so the view's client coordinates serve for the grid
  // too. The pixels are converted to twips to match the column and row positions, after the hot
  // spot's offset is taken off.
  const ui::POINT cursor = ui::ScreenToClient(m_hWnd, screen);
  const double x =
      static_cast<double>(cursor.x - kHotSpotX) * ui::kTwipsPerPixel - grid_->GetColPos(col);
  const double y =
      static_cast<double>(cursor.y - kHotSpotY) * ui::kTwipsPerPixel - grid_->GetRowPos(row);
  return ZoneOf(region, x, y, grid_->GetColWidth(col), grid_->GetRowHeight(row));
}

void CFlexGridView::UpdateDropType(std::int32_t region, std::int32_t drop_types) {
  std::int32_t drop_type = DropTypeOf(
      region, ZoneAt(region, grid_->GetRow(), grid_->GetCol(), ui::GetCursorPos()), drop_types);
  // Drops a type the host did not allow: region 2, zone 4 gives 128, and with 6 allowed that
  // becomes 0 and the no-drop cursor.
  if (!(drop_types & drop_type)) drop_type = 0;
  if (frame_) frame_->SetPendingDropType(drop_type);
  ui::SetCursor(CursorOf(drop_type));
}

std::optional<ui::POINT> CFlexGridView::DriverPoint(const std::vector<std::string>& words) {
  std::int32_t numbers[3] = {};
  if (!grid_ || words.size() != 3) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    const char* end = words[i].data() + words[i].size();
    // The number must take up the whole word, so "3x" is refused.
    if (std::from_chars(words[i].data(), end, numbers[i]).ptr != end) return std::nullopt;
  }
  const auto [row, col, zone] = numbers;
  if (row < 0 || col < 0) return std::nullopt;
  const ui::RECT cell = ui::GridCellRect(grid_->m_hWnd, row, col);
  std::int32_t region = 0;
  std::int32_t drop_types = 0;
  const GridCell report = ReportCell(row, col);
  // Asks the host as a real drag over the cell would, since the region decides how the cell is
  // divided into zones.
  if (control_) control_->FireOLEDragOverGrid(report.row, report.col, region, drop_types);
  // The middle one of the cell's pixels that lie in the zone.
  std::vector<ui::POINT> inside;
  // Tests each pixel with the same ZoneAt a drag uses, so the chosen point yields that zone when
  // the drop arrives.
  for (std::int32_t y = cell.top; y < cell.bottom; ++y)
    for (std::int32_t x = cell.left; x < cell.right; ++x)
      if (const ui::POINT screen = ui::ClientToScreen(grid_->m_hWnd, {x, y});
          ZoneAt(region, row, col, screen) == zone)
        inside.push_back(screen);
  // A zone the region does not have, or one too small to cover a pixel, yields no point.
  if (inside.empty()) return std::nullopt;
  return inside[inside.size() / 2];
}

std::vector<std::string> CFlexGridView::DriverStepHelp() const {
  return {"drag <source> to R C ZONE   dropped on the grid's cell R C in its drop zone ZONE (0-8)"};
}

void CFlexGridView::OnOLEDragDrop(std::uint32_t&, std::int16_t, std::int16_t, std::int32_t x,
                                  std::int32_t y) {
  // Acts as a plain left click, so the cell under the mouse is both anchor and end of the
  // selection before the frame carries out the drop.
  OnMouseDown(ui::kLeftButton, 0, x, y);
  OnMouseUp(ui::kLeftButton, 0, x, y);
  if (frame_) frame_->DropOnGrid();
}
