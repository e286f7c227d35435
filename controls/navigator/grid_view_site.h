// What the grid view needs of the navigator around it: the control, through which its events go
// out to the host, and the frame, which holds the status bar, the toolbar, the context menus and
// the pending drop. Both are set on the view when the frame sets it up.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/types.h"

// The navigator control as the grid view sees it. Rows and columns are report coordinates.
class GridViewControl {
public:
  // The grid's column width in twips, as the host gave it; -1 before that.
  virtual std::int32_t ColumnWidth() const = 0;

  // GetData for the whole viewport (the grid has just been cleared).
  virtual void FireGetData() = 0;
  virtual void FireCursorCellChange(std::int32_t row, std::int32_t col) = 0;
  virtual void FireDrill(std::int32_t row, std::int32_t col) = 0;
  // The selection as the view keeps it: anchor row and column, end row and column.
  virtual void FireDeleteCategories(std::int32_t top, std::int32_t left, std::int32_t bottom,
                                    std::int32_t right) = 0;
  // Undo as the menu's item does it: the dimension line then shows the filter restored.
  virtual void FireUndo() = 0;
  // The host answers the drop region and the set of drop types it allows; both start at 0.
  virtual void FireOLEDragOverGrid(std::int32_t row, std::int32_t col, std::int32_t& region,
                                   std::int32_t& drop_types) = 0;

protected:
  ~GridViewControl() = default;
};

// The navigator frame as the grid view sees it.
class GridViewFrame {
public:
  // The status bar's text pane.
  virtual void SetStatusText(std::string_view text) = 0;
  virtual void RefreshToolbarStates() = 0;
  // The cell a drag hovers over, and the drop type it would take.
  virtual void SetDropCell(std::int32_t row, std::int32_t col) = 0;
  virtual void SetPendingDropType(std::int32_t drop_type) = 0;
  // After the view's own handling of a drop on the grid.
  virtual void DropOnGrid() = 0;
  // The context menu of a source id (751 for the grid) at a point on the screen.
  virtual void ShowContextMenu(int source_id, ui::POINT screen) = 0;

protected:
  ~GridViewFrame() = default;
};
