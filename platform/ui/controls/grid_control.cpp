/*
 * Keeps the state behind a text grid and turns mouse, key and drag input into selection changes
 * and WM_NOTIFY events. The CGridCtrl accessors and GridDefaultProc look up the same GridState by
 * window handle. Input runs from GridDefaultProc through a hit test or an arrow-key step into
 * SelectByHand, and Notify carries the events to the container, which WM_CREATE must have recorded
 * first. The property setters change the state without notifying. Sizes are kept in twips and
 * divided down to pixels only after they are summed, so cell rectangles, hit tests and visibility
 * agree on where a cell starts.
 */
#include "ui/controls/grid_control.h"

#include <algorithm>
#include <map>
#include <memory>

#include "ui/cursor.h"
#include "ui/drag_drop.h"
#include "ui/message_queue.h"
#include "ui/window_api.h"
#include "ui/window_table.h"

namespace ui {

namespace {

// Null when the window has no grid state. Callers look the state up again after sending a
// notification instead of keeping the pointer, since a handler may do anything to the window.
GridState* State(HWND grid) { return FindState<GridState>(grid); }

// Takes a pointer to member, so one function serves the plain integer properties. A missing grid
// reads as 0.
std::int32_t Read(HWND grid, std::int32_t GridState::*member) {
  const GridState* state = State(grid);
  return state ? state->*member : 0;
}

// Stores the value as given, with no range check; properties that have limits use setters of their
// own.
void Write(HWND grid, std::int32_t GridState::*member, std::int32_t value) {
  if (GridState* state = State(grid)) state->*member = value;
}

bool HasCell(const GridState& grid, std::int32_t row, std::int32_t col) {
  return row >= 0 && row < grid.rows && col >= 0 && col < grid.cols;
}

// Row-major position in `texts`: with 4 columns, row 2, column 3 is 2 * 4 + 3 = 11. The caller
// checks HasCell first; the product is taken in size_t so that it can't overflow 32 bits.
std::size_t CellIndex(const GridState& grid, std::int32_t row, std::int32_t col) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.cols) +
         static_cast<std::size_t>(col);
}

// The table keeps its texts in place when it grows or shrinks; the current cell and the
// selection stay inside it.
void Resize(GridState& grid, std::int32_t rows, std::int32_t cols) {
  // Both counts must be non-negative, which SetRows and SetCols check. A new vector is needed
  // because a change of column count moves the cells: going from 3 to 4 columns takes cell (1, 0)
  // from index 3 to index 4.
  std::vector<std::string> texts(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  // Only the overlap of the old and new tables is carried over; texts outside it are lost, and
  // added cells start empty.
  for (std::int32_t r = 0; r < std::min(rows, grid.rows); ++r)
    for (std::int32_t c = 0; c < std::min(cols, grid.cols); ++c)
      texts[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
            static_cast<std::size_t>(c)] = std::move(grid.texts[CellIndex(grid, r, c)]);
  // The new counts are stored only after the loop, since CellIndex uses grid.cols to find the old
  // texts.
  grid.texts = std::move(texts);
  grid.rows = rows;
  grid.cols = cols;
  // Added rows and columns get -1, which stands for the default size; the ones that remain keep
  // their own sizes.
  grid.row_heights.resize(static_cast<std::size_t>(rows), -1);
  grid.col_widths.resize(static_cast<std::size_t>(cols), -1);
  grid.fixed_rows = std::min(grid.fixed_rows, rows);
  grid.fixed_cols = std::min(grid.fixed_cols, cols);
  // An empty table gives the range 0 to 0, so the position rests at 0 although no such cell
  // exists; HasCell then rejects it. Without the inner max the upper bound would be -1, below the
  // lower one, which std::clamp doesn't allow.
  const auto inside = [](std::int32_t value, std::int32_t count) {
    return std::clamp(value, 0, std::max(0, count - 1));
  };
  grid.row = inside(grid.row, rows);
  grid.row_sel = inside(grid.row_sel, rows);
  grid.col = inside(grid.col, cols);
  grid.col_sel = inside(grid.col_sel, cols);
}

// The widths of the columns or the heights of the rows, in twips.
struct Axis {
  // Refers to the vector inside GridState, so an Axis is only good while that state lives and must
  // not be stored.
  const std::vector<std::int32_t>& sizes;
  std::int32_t fallback;  // for a size of -1
};

Axis Columns(const GridState& grid) { return {grid.col_widths, grid.default_col_width}; }
Axis Rows(const GridState& grid) { return {grid.row_heights, grid.default_row_height}; }

// A negative size stands for the default, so a change of default reaches these rows or columns at
// once. The index must be in range; `at` throws otherwise.
std::int32_t Size(Axis axis, std::int32_t index) {
  const std::int32_t size = axis.sizes.at(static_cast<std::size_t>(index));
  return size < 0 ? axis.fallback : size;
}

// The sum of the sizes before `index`, in twips.
std::int32_t Position(Axis axis, std::int32_t index) {
  // Summed in 64 bits and capped at INT32_MAX, so many large sizes can't wrap to a negative
  // position.
  std::int64_t position = 0;
  for (std::int32_t i = 0; i < index; ++i) position += Size(axis, i);
  return static_cast<std::int32_t>(std::min<std::int64_t>(position, INT32_MAX));
}

// The index whose span holds the pixel offset, clamped to the table; -1 for an empty one.
std::int32_t IndexAt(Axis axis, std::int32_t pixel) {
  const auto count = static_cast<std::int32_t>(axis.sizes.size());
  if (count == 0) return -1;
  std::int64_t end = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    end += Size(axis, i);
    // The running sum is divided, not each size, which keeps rounding from piling up. With two
    // columns of 100 twips at 15 per pixel the ends are 100 / 15 = 6 and 200 / 15 = 13, so pixel 5
    // is in column 0 and pixel 6 in column 1. A column of size 0 spans no pixels and is passed
    // over.
    if (pixel < end / kTwipsPerPixel) return i;
  }
  // A point beyond the last row or column counts as being in it, so a drag past the edge still
  // selects.
  return count - 1;
}

POINT CursorInGrid(HWND grid) { return ScreenToClient(grid, GetCursorPos()); }

// Converts the modifier bits of a mouse message. These flags carry no Alt, so kAltMask is not
// reported here.
std::int16_t ShiftFromKeyFlags(WPARAM flags) {
  std::int16_t shift = 0;
  if (flags & MK_SHIFT) shift |= kShiftMask;
  if (flags & MK_CONTROL) shift |= kCtrlMask;
  return shift;
}

// Fills in the header and sends it to the container recorded at WM_CREATE, not to the present
// parent. The event structs begin with their NMHDR, so the receiver can reach the whole struct
// from this address. The send is synchronous, which lets callers keep the event on the stack and
// read back what the handler wrote.
LRESULT Notify(HWND grid, NMHDR& header, UINT code) {
  GridState* state = State(grid);
  if (!state) return 0;
  header.hwndFrom = grid;
  header.idFrom = static_cast<UINT>(GetDlgCtrlID(grid));
  header.code = code;
  return SendMessage(state->container, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The grid's own selection follows a person's hand; it tells the container when it changed.
void SelectByHand(HWND grid, std::int32_t row, std::int32_t col, bool extend) {
  // A cell outside the table is ignored, including the -1 that IndexAt gives for an empty one.
  GridState* state = State(grid);
  if (!state || !HasCell(*state, row, col)) return;
  const std::int32_t before[] = {state->row, state->col, state->row_sel, state->col_sel};
  // A plain selection moves both corners to the cell. An extending one leaves the current cell as
  // the anchor and moves only the other corner.
  if (!extend) {
    state->row = row;
    state->col = col;
  }
  state->row_sel = row;
  state->col_sel = col;
  const std::int32_t after[] = {state->row, state->col, state->row_sel, state->col_sel};
  // Compares all four coordinates, so a drag that stays within one cell sends no event. The state
  // is already updated, and the handler reads the new selection.
  if (!std::equal(std::begin(before), std::end(before), std::begin(after))) {
    NMHDR header;
    Notify(grid, header, GRIDN_SELCHANGE);
  }
}

void SelectCellAt(HWND grid, POINT client, bool extend) {
  const GridState* state = State(grid);
  if (!state) return;
  SelectByHand(grid, IndexAt(Rows(*state), client.y), IndexAt(Columns(*state), client.x), extend);
}

void NotifyMouse(HWND grid, UINT code, std::int16_t button, WPARAM flags, POINT client) {
  NMGRIDMOUSE mouse;
  mouse.button = button;
  mouse.shift = ShiftFromKeyFlags(flags);
  mouse.x = client.x;
  mouse.y = client.y;
  Notify(grid, mouse.hdr, code);
}

std::int16_t KeyBit(UINT key) {
  if (key == VK_SHIFT) return kShiftMask;
  if (key == VK_CONTROL) return kCtrlMask;
  return 0;
}

// The arrow keys move the current cell inside the table; with Shift they move the selection's
// other corner.
void MoveByArrow(HWND grid, UINT key) {
  const GridState* state = State(grid);
  if (!state) return;
  // Shift comes from the key messages seen so far, as WM_KEYDOWN carries no modifier flags in its
  // wparam.
  const bool extend = (state->keys_held & kShiftMask) != 0;
  std::int32_t row = extend ? state->row_sel : state->row;
  std::int32_t col = extend ? state->col_sel : state->col;
  if (key == VK_UP) --row;
  if (key == VK_DOWN) ++row;
  if (key == VK_LEFT) --col;
  if (key == VK_RIGHT) ++col;
  // Arrow keys stay out of the fixed rows and columns, though a click may select there. Both
  // coordinates are clamped on each key: with one fixed row, Right pressed in row 0 also moves to
  // row 1. When every row is fixed, the range shrinks to fixed_rows, which is past the last row,
  // and SelectByHand ignores the move.
  row = std::clamp(row, state->fixed_rows, std::max(state->fixed_rows, state->rows - 1));
  col = std::clamp(col, state->fixed_cols, std::max(state->fixed_cols, state->cols - 1));
  SelectByHand(grid, row, col, extend);
}

void OnKey(HWND grid, UINT message, UINT key) {
  GridState* state = State(grid);
  if (!state) return;
  // The modifier is recorded before the event is built, so pressing Shift reports itself as held
  // and releasing it reports it as up.
  if (message == WM_KEYDOWN)
    state->keys_held |= KeyBit(key);
  else
    state->keys_held &= static_cast<std::int16_t>(~KeyBit(key));
  NMGRIDKEY event;
  event.key_code = static_cast<std::int16_t>(key);
  event.shift = state->keys_held;
  Notify(grid, event.hdr, message == WM_KEYDOWN ? GRIDN_KEYDOWN : GRIDN_KEYUP);
  // Reads the code back from the event, so a handler can cancel the key with 0 or put another
  // arrow key in its place. The range test works because the four arrow codes run without a gap
  // from VK_LEFT (0x25) to VK_DOWN (0x28). MoveByArrow finds the state anew, as the handler has
  // run in between.
  if (message == WM_KEYDOWN && event.key_code >= static_cast<std::int16_t>(VK_LEFT) &&
      event.key_code <= static_cast<std::int16_t>(VK_DOWN))
    MoveByArrow(grid, static_cast<UINT>(event.key_code));
}

// Passes drags over one grid on to its container as notifications. It holds only the window handle
// and finds the state on each call, so a grid without state answers DROPEFFECT_NONE.
class GridDropTarget final : public DropTarget {
public:
  explicit GridDropTarget(HWND grid) : grid_(grid) {}

  DROPEFFECT DragOver(POINT screen, DROPEFFECT allowed) override {
    return Tell(GRIDN_OLEDRAGOVER, screen, allowed);
  }
  DROPEFFECT Drop(POINT screen, DROPEFFECT allowed) override {
    return Tell(GRIDN_OLEDRAGDROP, screen, allowed);
  }

private:
  DROPEFFECT Tell(UINT code, POINT screen, DROPEFFECT allowed) {
    const GridState* state = State(grid_);
    if (!state) return DROPEFFECT_NONE;
    const POINT client = ScreenToClient(grid_, screen);
    NMGRIDDRAG drag;
    // The effect starts as what the source allows; a handler that leaves it alone accepts all of
    // that. Modifiers come from the grid's own key messages, as the drag call brings none.
    drag.effect = allowed;
    drag.button = kLeftButton;
    drag.shift = state->keys_held;
    drag.x = client.x;
    drag.y = client.y;
    Notify(grid_, drag.hdr, code);
    return drag.effect;
  }

  HWND grid_;
};

// Owns the drop targets by grid. RegisterDragDrop gets a raw pointer, and the unique_ptr keeps
// that object at one address while the map changes.
std::map<HWND, std::unique_ptr<GridDropTarget>>& DropTargets() {
  static std::map<HWND, std::unique_ptr<GridDropTarget>> targets;
  return targets;
}

void RevokeGridDropTarget(HWND grid) {
  // Ends the registration before the target it points to is destroyed. A grid that was never a
  // drop target also comes through here.
  RevokeDragDrop(grid);
  DropTargets().erase(grid);
}

}  // namespace

std::int32_t CGridCtrl::GetRows() const { return Read(m_hWnd, &GridState::rows); }

void CGridCtrl::SetRows(std::int32_t rows) {
  if (GridState* state = State(m_hWnd); state && rows >= 0) Resize(*state, rows, state->cols);
}

std::int32_t CGridCtrl::GetCols() const { return Read(m_hWnd, &GridState::cols); }

void CGridCtrl::SetCols(std::int32_t cols) {
  if (GridState* state = State(m_hWnd); state && cols >= 0) Resize(*state, state->rows, cols);
}

std::int32_t CGridCtrl::GetFixedRows() const { return Read(m_hWnd, &GridState::fixed_rows); }

void CGridCtrl::SetFixedRows(std::int32_t rows) {
  GridState* state = State(m_hWnd);
  // All rows may be fixed; Resize lowers the count again if the table shrinks below it.
  if (state && rows >= 0 && rows <= state->rows) state->fixed_rows = rows;
}

std::int32_t CGridCtrl::GetFixedCols() const { return Read(m_hWnd, &GridState::fixed_cols); }

void CGridCtrl::SetFixedCols(std::int32_t cols) {
  GridState* state = State(m_hWnd);
  if (state && cols >= 0 && cols <= state->cols) state->fixed_cols = cols;
}

std::int32_t CGridCtrl::GetRow() const { return Read(m_hWnd, &GridState::row); }

void CGridCtrl::SetRow(std::int32_t row) {
  GridState* state = State(m_hWnd);
  // Collapses the selection in the row direction only; col_sel stays until SetCol. To select a
  // range, set the current cell first and the other corner afterwards, or this call resets it.
  if (state && row >= 0 && row < state->rows) state->row = state->row_sel = row;
}

std::int32_t CGridCtrl::GetCol() const { return Read(m_hWnd, &GridState::col); }

void CGridCtrl::SetCol(std::int32_t col) {
  GridState* state = State(m_hWnd);
  if (state && col >= 0 && col < state->cols) state->col = state->col_sel = col;
}

std::int32_t CGridCtrl::GetRowSel() const { return Read(m_hWnd, &GridState::row_sel); }

void CGridCtrl::SetRowSel(std::int32_t row) {
  GridState* state = State(m_hWnd);
  if (state && row >= 0 && row < state->rows) state->row_sel = row;
}

std::int32_t CGridCtrl::GetColSel() const { return Read(m_hWnd, &GridState::col_sel); }

void CGridCtrl::SetColSel(std::int32_t col) {
  GridState* state = State(m_hWnd);
  if (state && col >= 0 && col < state->cols) state->col_sel = col;
}

std::string CGridCtrl::GetText() const { return GetTextMatrix(GetRow(), GetCol()); }

void CGridCtrl::SetText(std::string_view text) { SetTextMatrix(GetRow(), GetCol(), text); }

std::string CGridCtrl::GetTextMatrix(std::int32_t row, std::int32_t col) const {
  const GridState* state = State(m_hWnd);
  return state && HasCell(*state, row, col) ? state->texts[CellIndex(*state, row, col)]
                                            : std::string();
}

void CGridCtrl::SetTextMatrix(std::int32_t row, std::int32_t col, std::string_view text) {
  GridState* state = State(m_hWnd);
  if (state && HasCell(*state, row, col)) state->texts[CellIndex(*state, row, col)] = text;
}

void CGridCtrl::Clear() {
  if (GridState* state = State(m_hWnd))
    for (std::string& text : state->texts) text.clear();
}

std::int32_t CGridCtrl::GetColWidth(std::int32_t col) const {
  const GridState* state = State(m_hWnd);
  return state && col >= 0 && col < state->cols ? Size(Columns(*state), col) : 0;
}

// Column -1 sets the default and drops every width set singly. Giving one column -1 twips returns
// it to the default.
void CGridCtrl::SetColWidth(std::int32_t col, std::int32_t twips) {
  GridState* state = State(m_hWnd);
  if (!state) return;
  if (col == -1) {
    state->default_col_width = twips;
    std::fill(state->col_widths.begin(), state->col_widths.end(), -1);
  } else if (col >= 0 && col < state->cols)
    state->col_widths[static_cast<std::size_t>(col)] = twips;
}

std::int32_t CGridCtrl::GetRowHeight(std::int32_t row) const {
  const GridState* state = State(m_hWnd);
  return state && row >= 0 && row < state->rows ? Size(Rows(*state), row) : 0;
}

void CGridCtrl::SetRowHeight(std::int32_t row, std::int32_t twips) {
  GridState* state = State(m_hWnd);
  if (!state) return;
  if (row == -1) {
    state->default_row_height = twips;
    std::fill(state->row_heights.begin(), state->row_heights.end(), -1);
  } else if (row >= 0 && row < state->rows)
    state->row_heights[static_cast<std::size_t>(row)] = twips;
}

std::int32_t CGridCtrl::GetColPos(std::int32_t col) const {
  const GridState* state = State(m_hWnd);
  return state && col >= 0 && col < state->cols ? Position(Columns(*state), col) : 0;
}

std::int32_t CGridCtrl::GetRowPos(std::int32_t row) const {
  const GridState* state = State(m_hWnd);
  return state && row >= 0 && row < state->rows ? Position(Rows(*state), row) : 0;
}

bool CGridCtrl::GetColIsVisible(std::int32_t col) const {
  const GridState* state = State(m_hWnd);
  // The grid has no scroll offset, so the left edge decides. In a client area 100 pixels wide, a
  // column at 1485 twips (pixel 99) is visible and one at 1500 (pixel 100) is not.
  return state && col >= 0 && col < state->cols &&
         GetColPos(col) / kTwipsPerPixel < GetClientRect().right;
}

bool CGridCtrl::GetRowIsVisible(std::int32_t row) const {
  const GridState* state = State(m_hWnd);
  return state && row >= 0 && row < state->rows &&
         GetRowPos(row) / kTwipsPerPixel < GetClientRect().bottom;
}

std::int32_t CGridCtrl::GetMouseRow() const {
  const GridState* state = State(m_hWnd);
  // The -1 of an empty table becomes 0. A cursor outside the grid gives the nearest row, as
  // IndexAt clamps.
  return state ? std::max(0, IndexAt(Rows(*state), CursorInGrid(m_hWnd).y)) : 0;
}

std::int32_t CGridCtrl::GetMouseCol() const {
  const GridState* state = State(m_hWnd);
  return state ? std::max(0, IndexAt(Columns(*state), CursorInGrid(m_hWnd).x)) : 0;
}

std::int32_t CGridCtrl::GetFocusRect() const { return Read(m_hWnd, &GridState::focus_rect); }
void CGridCtrl::SetFocusRect(std::int32_t value) { Write(m_hWnd, &GridState::focus_rect, value); }
std::int32_t CGridCtrl::GetHighLight() const { return Read(m_hWnd, &GridState::high_light); }
void CGridCtrl::SetHighLight(std::int32_t value) { Write(m_hWnd, &GridState::high_light, value); }
std::int32_t CGridCtrl::GetScrollBars() const { return Read(m_hWnd, &GridState::scroll_bars); }
void CGridCtrl::SetScrollBars(std::int32_t value) { Write(m_hWnd, &GridState::scroll_bars, value); }
std::int32_t CGridCtrl::GetFillStyle() const { return Read(m_hWnd, &GridState::fill_style); }
void CGridCtrl::SetFillStyle(std::int32_t value) { Write(m_hWnd, &GridState::fill_style, value); }
std::int32_t CGridCtrl::GetMousePointer() const { return Read(m_hWnd, &GridState::mouse_pointer); }
void CGridCtrl::SetMousePointer(std::int32_t value) {
  Write(m_hWnd, &GridState::mouse_pointer, value);
}
std::int32_t CGridCtrl::GetMouseIcon() const { return Read(m_hWnd, &GridState::mouse_icon); }
void CGridCtrl::SetMouseIcon(std::int32_t resource) {
  Write(m_hWnd, &GridState::mouse_icon, resource);
}

std::int32_t CGridCtrl::GetOLEDropMode() const { return Read(m_hWnd, &GridState::ole_drop_mode); }

void CGridCtrl::SetOLEDropMode(std::int32_t mode) {
  GridState* state = State(m_hWnd);
  if (!state) return;
  state->ole_drop_mode = mode;
  if (mode == 1) {
    auto& target = DropTargets()[m_hWnd];
    // Setting mode 1 again reuses the target already made, so the pointer given out earlier stays
    // valid.
    if (!target) target = std::make_unique<GridDropTarget>(m_hWnd);
    RegisterDragDrop(m_hWnd, target.get());
  } else {
    RevokeGridDropTarget(m_hWnd);
  }
}

RECT GridCellRect(HWND grid, std::int32_t row, std::int32_t col) {
  const GridState* state = State(grid);
  if (!state || !HasCell(*state, row, col)) return {};
  const std::int32_t left = Position(Columns(*state), col);
  const std::int32_t top = Position(Rows(*state), row);
  // Right and bottom come from the summed twips, so neighbours share an edge: columns of 100 twips
  // cover pixels 0 to 6 and 6 to 13, without gap or overlap.
  return {left / kTwipsPerPixel, top / kTwipsPerPixel,
          (left + Size(Columns(*state), col)) / kTwipsPerPixel,
          (top + Size(Rows(*state), row)) / kTwipsPerPixel};
}

LRESULT GridDefaultProc(HWND grid, UINT message, WPARAM wparam, LPARAM lparam) {
  GridState* state = State(grid);
  if (!state) return 0;
  // Decoded for each message, but a point only for the mouse messages; the other cases don't use
  // it.
  const POINT client = PointFromLParam(lparam);
  switch (message) {
    case WM_CREATE: state->container = GetParent(grid); return 0;
    // The drop target must go with the window, as the map would otherwise keep it registered under
    // a dead handle.
    case WM_DESTROY: RevokeGridDropTarget(grid); return 0;
    case WM_LBUTTONDOWN:
      SetFocus(grid);  // a click gives the grid the keyboard
      // Selects before notifying: GRIDN_SELCHANGE, if there is one, comes before GRIDN_MOUSEDOWN,
      // whose handler sees the new cell.
      SelectCellAt(grid, client, (wparam & MK_SHIFT) != 0);
      NotifyMouse(grid, GRIDN_MOUSEDOWN, kLeftButton, wparam, client);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging with the left button extends the selection from the cell where the button went
      // down.
      if (wparam & MK_LBUTTON) SelectCellAt(grid, client, true);
      NotifyMouse(grid, GRIDN_MOUSEMOVE, (wparam & MK_LBUTTON) ? kLeftButton : 0, wparam, client);
      return 0;
    case WM_LBUTTONUP: {
      // The container gets the button's release first, then the click.
      NotifyMouse(grid, GRIDN_MOUSEUP, kLeftButton, wparam, client);
      NMHDR click;
      Notify(grid, click, GRIDN_CLICK);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      NMHDR click;
      Notify(grid, click, GRIDN_DBLCLICK);
      return 0;
    }
    case WM_RBUTTONDOWN: NotifyMouse(grid, GRIDN_MOUSEDOWN, kRightButton, wparam, client); return 0;
    case WM_RBUTTONUP: {
      NotifyMouse(grid, GRIDN_MOUSEUP, kRightButton, wparam, client);
      const POINT screen = ClientToScreen(grid, client);
      // The menu request goes to the present parent, unlike the grid's events, which go to the
      // recorded container. Its point is in screen coordinates, as WM_CONTEXTMENU requires.
      return SendMessage(GetParent(grid), WM_CONTEXTMENU, static_cast<WPARAM>(grid),
                         MAKELPARAM(screen.x, screen.y));
    }
    case WM_KEYDOWN:
    case WM_KEYUP: OnKey(grid, message, static_cast<UINT>(wparam)); return 0;
    default: return 0;
  }
}

}  // namespace ui
