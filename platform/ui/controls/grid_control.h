// The grid control: a table of texts with fixed rows and columns, a current cell and a selection
// that reaches from it to (RowSel, ColSel), column widths and row heights in twips, and positions
// and visibility that follow from them and the window's client size. It is driven by property
// name, as its callers do, and tells its container (the window it was made under, even after it
// moves to another parent) what a person does through WM_NOTIFY events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/messages.h"
#include "ui/wnd.h"

namespace ui {

inline constexpr const char* kGridControlClass = "GridControl";

// Twips per pixel at the model's fixed resolution.
inline constexpr std::int32_t kTwipsPerPixel = 1440 / 96;

// Keys the grid tells apart (virtual-key codes).
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;

// The shift state of key and mouse events: which of Shift, Control and Alt are held.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// Mouse buttons of mouse events.
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;

// Events, as WM_NOTIFY codes sent to the container.
inline constexpr UINT GRIDN_CLICK = static_cast<UINT>(-1200);
inline constexpr UINT GRIDN_DBLCLICK = static_cast<UINT>(-1201);
inline constexpr UINT GRIDN_KEYDOWN = static_cast<UINT>(-1202);
inline constexpr UINT GRIDN_KEYUP = static_cast<UINT>(-1203);
inline constexpr UINT GRIDN_MOUSEDOWN = static_cast<UINT>(-1204);
inline constexpr UINT GRIDN_MOUSEMOVE = static_cast<UINT>(-1205);
inline constexpr UINT GRIDN_MOUSEUP = static_cast<UINT>(-1206);
inline constexpr UINT GRIDN_SELCHANGE = static_cast<UINT>(-1207);
inline constexpr UINT GRIDN_OLEDRAGOVER = static_cast<UINT>(-1208);
inline constexpr UINT GRIDN_OLEDRAGDROP = static_cast<UINT>(-1209);
inline constexpr UINT kGridEvents[] = {
    GRIDN_CLICK,     GRIDN_DBLCLICK, GRIDN_KEYDOWN,   GRIDN_KEYUP,       GRIDN_MOUSEDOWN,
    GRIDN_MOUSEMOVE, GRIDN_MOUSEUP,  GRIDN_SELCHANGE, GRIDN_OLEDRAGOVER, GRIDN_OLEDRAGDROP};

// GRIDN_KEYDOWN and GRIDN_KEYUP. A handler that sets the key code to 0 keeps the grid from
// acting on the key.
struct NMGRIDKEY {
  NMHDR hdr;
  std::int16_t key_code = 0;
  std::int16_t shift = 0;
};

// GRIDN_MOUSEDOWN, GRIDN_MOUSEMOVE and GRIDN_MOUSEUP: the point in pixels of the grid's client
// area.
struct NMGRIDMOUSE {
  NMHDR hdr;
  std::int16_t button = 0;
  std::int16_t shift = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// GRIDN_OLEDRAGOVER and GRIDN_OLEDRAGDROP: the point in pixels of the grid's client area; the
// handler sets the effect the drop would take.
struct NMGRIDDRAG {
  NMHDR hdr;
  std::uint32_t effect = 0;
  std::int16_t button = 0;
  std::int16_t shift = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class CGridCtrl : public CWnd {
public:
  std::int32_t GetRows() const;
  void SetRows(std::int32_t rows);
  std::int32_t GetCols() const;
  void SetCols(std::int32_t cols);
  std::int32_t GetFixedRows() const;
  void SetFixedRows(std::int32_t rows);
  std::int32_t GetFixedCols() const;
  void SetFixedCols(std::int32_t cols);

  // The current cell; setting it collapses the selection onto it.
  std::int32_t GetRow() const;
  void SetRow(std::int32_t row);
  std::int32_t GetCol() const;
  void SetCol(std::int32_t col);
  // The selection's other corner.
  std::int32_t GetRowSel() const;
  void SetRowSel(std::int32_t row);
  std::int32_t GetColSel() const;
  void SetColSel(std::int32_t col);

  // The current cell's text.
  std::string GetText() const;
  void SetText(std::string_view text);
  std::string GetTextMatrix(std::int32_t row, std::int32_t col) const;
  void SetTextMatrix(std::int32_t row, std::int32_t col, std::string_view text);
  // Empties every cell's text.
  void Clear();

  // In twips; column -1 (row -1) sets every column (row), and those added later.
  std::int32_t GetColWidth(std::int32_t col) const;
  void SetColWidth(std::int32_t col, std::int32_t twips);
  std::int32_t GetRowHeight(std::int32_t row) const;
  void SetRowHeight(std::int32_t row, std::int32_t twips);
  // The cell's left (top) edge from the grid's, in twips.
  std::int32_t GetColPos(std::int32_t col) const;
  std::int32_t GetRowPos(std::int32_t row) const;
  // Whether any of the column (row) lies inside the client area.
  bool GetColIsVisible(std::int32_t col) const;
  bool GetRowIsVisible(std::int32_t row) const;

  // The cell under the mouse cursor.
  std::int32_t GetMouseRow() const;
  std::int32_t GetMouseCol() const;

  std::int32_t GetFocusRect() const;
  void SetFocusRect(std::int32_t value);
  std::int32_t GetHighLight() const;
  void SetHighLight(std::int32_t value);
  std::int32_t GetScrollBars() const;
  void SetScrollBars(std::int32_t value);
  std::int32_t GetFillStyle() const;
  void SetFillStyle(std::int32_t value);
  std::int32_t GetMousePointer() const;
  void SetMousePointer(std::int32_t value);
  // An icon resource id; 0 for none.
  std::int32_t GetMouseIcon() const;
  void SetMouseIcon(std::int32_t resource);
  // 1 (manual) makes the grid a drop target that tells its container of drags and drops.
  std::int32_t GetOLEDropMode() const;
  void SetOLEDropMode(std::int32_t mode);
};

// The cell's rectangle in pixels of the grid's client area; empty for a cell the grid lacks.
RECT GridCellRect(HWND grid, std::int32_t row, std::int32_t col);

// The grid's own handling of the messages its wrapper leaves to the default.
LRESULT GridDefaultProc(HWND grid, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ui
