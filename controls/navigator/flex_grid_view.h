// The grid view: a scrolling window onto a report far larger than the screen. The grid it drives
// holds only the cells that fit on screen; the view keeps the report's size, the report row and
// column shown in the grid's first row and column, the selection in report coordinates, its own
// scroll bars, keyboard and mouse selection with automatic scrolling past the edge, and the drop
// logic for categories dragged onto the grid. Whenever the grid moves onto cells it did not show,
// it is cleared and the host is asked for them again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "navigator/grid_view_site.h"
#include "ole/variant.h"
#include "ui/controls/grid_control.h"
#include "ui/controls/scroll_bar.h"
#include "ui/wnd.h"

inline constexpr int kGridControlId = 208;
inline constexpr int kGridContextMenuSource = 751;
inline constexpr int kGridHorzScrollBarId = 752;
inline constexpr int kGridVertScrollBarId = 753;
inline constexpr ui::UINT kGridScrollTimer = 245;
inline constexpr ui::UINT kGridScrollTimerMs = 100;
// The mouse icons of the host's drill types.
inline constexpr std::int32_t kDrillIcon = 155;
inline constexpr std::int32_t kNoDrillIcon = 156;
inline constexpr int AFX_IDW_PANE_FIRST = 0xE900;

// A cell in report coordinates.
struct GridCell {
  std::int32_t row = 0;
  std::int32_t col = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The selection in report coordinates; the end may lie before the anchor.
struct GridSelection {
  std::int32_t anchor_row = 0;
  std::int32_t anchor_col = 0;
  std::int32_t end_row = 0;
  std::int32_t end_col = 0;
  friend bool operator==(const GridSelection&, const GridSelection&) = default;
};

class CFlexGridView : public ui::CWnd {
public:
  CFlexGridView();

  // The view as a child window of the frame (its first pane).
  bool Create(ui::CWnd* parent, int id = AFX_IDW_PANE_FIRST);
  // Takes the grid over (the dialog's wrapper of its control 208), sets it up and lays out the
  // scroll bars. A grid without a window is reported, and the view stays without a working grid.
  void SetUp(GridViewControl* control, GridViewFrame* frame, ui::CGridCtrl* grid);
  bool IsReady() const { return ready_; }
  ui::CGridCtrl* Grid() const { return grid_; }

  // The report's size; -1 until set.
  void SetReportSize(std::int32_t rows, std::int32_t cols);
  std::int32_t ReportRows() const { return report_rows_; }
  std::int32_t ReportCols() const { return report_cols_; }
  // The report row (column) shown in the grid's first row (column); the setters clamp it to the
  // scroll range and lay out the scroll bars.
  void SetTopRow(std::int32_t row);
  void SetLeftCol(std::int32_t col);
  std::int32_t TopRow() const { return top_; }
  std::int32_t LeftCol() const { return left_; }
  // The grid's size, which is the number of rows (columns) that show.
  std::int32_t ViewportRows() const;
  std::int32_t ViewportCols() const;
  // 2 while a scroll bar covers the grid's last row (column), else 1.
  std::int32_t RowSlack() const { return row_slack_; }
  std::int32_t ColSlack() const { return col_slack_; }

  // Writes the array's texts at grid position (top, left) on; answers its element count.
  std::int32_t SetData(std::int32_t top, std::int32_t left, const ole::Variant& data);
  void ClearSheet();
  // 1 shows the drill icon, 0 the other; anything else changes nothing.
  void SetDrillType(std::int32_t type);

  const GridSelection& Selection() const { return selection_; }
  // The grid's current cell in report coordinates.
  GridCell CurrentCell() const;
  std::string CurrentCellText() const;
  // The cell under the mouse in report coordinates; -1, -1 without a grid.
  GridCell MouseCell() const;
  // Where the viewport is in the report, for a person reading the grid: "report: rows 40 to 63
  // of 100, columns 0 to 5 of 6, selection 41 2 to 41 2", in report cells counted from 0.
  std::string ReportLine() const;
  // The screen shows the report line under the view, before the grid.
  std::vector<std::string> ScreenLines() const override { return {ReportLine()}; }
  // The text at a grid position; false outside the grid.
  bool GridText(std::int32_t row, std::int32_t col, std::string& text) const;

  // The grid's events, as its container hands them on.
  ui::LRESULT OnGridEvent(ui::NMHDR& header);
  void OnDblClick();
  void OnKeyDown(std::int16_t& key_code, std::int16_t shift);
  void OnKeyUp(std::int16_t& key_code, std::int16_t shift);
  void OnMouseDown(std::int16_t button, std::int16_t shift, std::int32_t x, std::int32_t y);
  void OnMouseMove(std::int16_t button, std::int16_t shift, std::int32_t x, std::int32_t y);
  void OnMouseUp(std::int16_t button, std::int16_t shift, std::int32_t x, std::int32_t y);
  void OnSelChange();
  void OnOLEDragOver(std::uint32_t& effect, std::int16_t button, std::int16_t shift, std::int32_t x,
                     std::int32_t y);
  void OnOLEDragDrop(std::uint32_t& effect, std::int16_t button, std::int16_t shift, std::int32_t x,
                     std::int32_t y);

  // For the driver's drag: "R C ZONE", the screen point inside the grid's cell R C whose drop
  // zone, for the region the host answers for the cell, is ZONE.
  std::optional<ui::POINT> DriverPoint(const std::vector<std::string>& words) override;
  std::vector<std::string> DriverStepHelp() const override;

private:
  // The report rows (columns) a viewport of `count` rows (columns) can scroll over.
  struct Axis {
    std::int32_t& first;
    std::int32_t report;
    std::int32_t slack;
    std::int32_t count;
  };
  Axis Vertical();
  Axis Horizontal();

  void OnSize();
  void OnScroll(bool vertical, ui::UINT code, std::int32_t position);
  void OnContextMenu(ui::POINT screen);
  void OnTimer();

  void FindViewportSize();
  void LayoutScrollBars();
  void RefreshAfterChange();
  void ShowBar(ui::CScrollBar& bar, const ui::RECT& place, const Axis& axis);
  // Moves the first row (column) within the scroll range; with `refresh`, a move asks for new
  // cells, and the selection is shown either way.
  void ScrollTo(bool vertical, std::int64_t target, bool refresh = true);
  void TestViewport();
  void ShowSelection();
  // Keeps the selection inside the report.
  void ClampSelection();

  std::int32_t GridRows() const;
  std::int32_t GridCols() const;
  GridCell ReportCell(std::int32_t row, std::int32_t col) const;
  GridCell ClampToReport(GridCell cell) const;
  std::int32_t ClampRow(std::int64_t row) const;
  std::int32_t ClampCol(std::int64_t col) const;
  // The selection grows on its upper or lower (left or right) side to the target, or by a count.
  void ExtendTo(bool vertical, bool lower_side, std::int64_t target);
  void ExtendBy(bool vertical, bool lower_side, std::int32_t count);
  // A tick of the automatic scroll, with the cursor `distance` pixels past an edge.
  void AutoScroll(bool vertical, bool lower_side, std::int32_t distance, double step, bool refresh);
  // The drop type and cursor of a drag over the cell's zone.
  void UpdateDropType(std::int32_t region, std::int32_t drop_types);
  // The zone of a drag's cursor at the screen point inside the grid's cell.
  int ZoneAt(std::int32_t region, std::int32_t row, std::int32_t col, ui::POINT screen) const;

  GridViewControl* control_ = nullptr;
  GridViewFrame* frame_ = nullptr;
  ui::CGridCtrl* grid_ = nullptr;
  ui::CScrollBar horz_bar_;
  ui::CScrollBar vert_bar_;
  ui::CWnd corner_box_;

  std::int32_t report_rows_ = -1;
  std::int32_t report_cols_ = -1;
  std::int32_t top_ = 0;
  std::int32_t left_ = 0;
  std::int32_t row_slack_ = 1;
  std::int32_t col_slack_ = 1;
  GridSelection selection_;
  bool selecting_ = false;
  bool control_key_ = false;
  GridCell mouse_cell_{-1, -1};
  // The viewport last asked for, in report cells (right and bottom inclusive, which may pass the
  // largest row or column a report can have); none at first.
  struct CellRange {
    std::int64_t left, top, right, bottom;
  };
  std::optional<CellRange> requested_;
  std::int32_t col_width_ = -1;  // twips, from the control
  bool ready_ = false;
};
