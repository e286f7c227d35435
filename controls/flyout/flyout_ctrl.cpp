/*
 * Keeps the rows of a popup menu, lays them out, and turns mouse and timer messages into
 * highlighting, scrolling and events. Populate and AddItem fill rows_ and mark the cached size
 * stale with -1, and MenuSize measures again when Show needs it. VisibleRows is the layout that
 * hit-testing and PointToward share, so they agree on where a row is. Events carry the id given to
 * Initialise, so that call comes first; a container then asks GetSelectedItem for the highlighted
 * row's details.
 */
#include "flyout/flyout_ctrl.h"

#include <algorithm>

#include "common/control_arrays.h"
#include "common/control_module.h"
#include "flyout/flyout_module.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/window_api.h"

namespace {

// Writes only when the variant yields a 32-bit target, so an argument without one is passed over.
void WriteLong(const ole::Variant& out, std::int32_t value) {
  if (std::int32_t* target = out.Target<std::int32_t>()) *target = value;
}

}  // namespace

CZVFlyoutCtrl::CZVFlyoutCtrl() : COleControl("ZVFlyout", zvflyout::Module().PageClsid()) {
  using namespace ole;
  Method("Populate", kFlyoutPopulate, Returns<VT_I4>, Params<VT_VARIANT, VT_VARIANT, VT_VARIANT>,
         &CZVFlyoutCtrl::Populate);
  Method("Show", kFlyoutShow, Returns<VT_EMPTY>, Params<VT_I4, VT_I4>, &CZVFlyoutCtrl::Show);
  Method("Hide", kFlyoutHide, Returns<VT_EMPTY>, Params<>, &CZVFlyoutCtrl::Hide);
  Method("GetSelectedItem", kFlyoutGetSelectedItem, Returns<VT_I4>,
         Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
         &CZVFlyoutCtrl::GetSelectedItem);
  Method("AddItem", kFlyoutAddItem, Returns<VT_I4>, Params<VT_I4, VT_I4, VT_BSTR, VT_I4>,
         &CZVFlyoutCtrl::AddItem);
  Method("Initialise", kFlyoutInitialise, Returns<VT_I4>, Params<VT_I4, VT_I4>,
         &CZVFlyoutCtrl::Initialise);

  MapMessage(ui::WM_MOUSEMOVE, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnMouseMove(ui::PointFromLParam(lparam));
    return 0;
  });
  MapMessage(ui::WM_LBUTTONDOWN, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnLButtonDown(ui::PointFromLParam(lparam));
    return 0;
  });
  // Ends the repeated scrolling that OnLButtonDown starts on a band.
  MapMessage(ui::WM_LBUTTONUP, [this](ui::WPARAM, ui::LPARAM) {
    KillTimer(kFlyoutScrollTimer);
    return 0;
  });
  MapMessage(ui::WM_RBUTTONDOWN, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnRButtonDown(ui::PointFromLParam(lparam));
    return 0;
  });
  MapMessage(ui::WM_TIMER, [this](ui::WPARAM id, ui::LPARAM) {
    OnTimer(static_cast<ui::UINT>(id));
    return 0;
  });
}

ui::CreateParams CZVFlyoutCtrl::WindowParams(win::HWND parent, std::string_view name, int id,
                                             const ole::ControlPlace&) const {
  // A menu floats over everything as a hidden popup until it is shown, whatever the container
  // asked for.
  return {0, "ZVFlyout", std::string(name), ui::WS_POPUP, {}, parent, id};
}

std::int32_t CZVFlyoutCtrl::Initialise(std::int32_t ctrl_id, std::int32_t style) {
  ctrl_id_ = ctrl_id;
  style_ = style;
  return ctrl_id;
}

void CZVFlyoutCtrl::ResetRows() {
  rows_.clear();
  // bold_row_ and hot_ are indexes into rows_ and must go with it: a stale hot_ would make
  // GetSelectedItem read past the end of a shorter list.
  bold_row_ = -1;
  first_visible_ = 0;
  hot_ = -1;
  hot_rect_ = {};
  width_ = height_ = -1;
  // A scroll running over the old rows would never meet its bound on the new ones.
  KillTimer(kFlyoutScrollTimer);
}

// The id array sets the number of rows. The result is its upper bound, not a count: bounds 0 to 4
// give 4, and a missing or multi-dimensional array gives -1.
std::int32_t CZVFlyoutCtrl::Populate(const ole::Variant& node_ids, const ole::Variant& texts,
                                     const ole::Variant& flags) {
  ResetRows();
  const ole::SafeArray* ids = ArrayOf(node_ids);
  const ole::SafeArray* text_array = ArrayOf(texts);
  const ole::SafeArray* flag_array = ArrayOf(flags);
  for (std::uint32_t i = 0; i < ArrayCount(ids); ++i)
    AddItem(-1, LongAt(ids, i, -1), ole::BStr(TextAt(text_array, i)), LongAt(flag_array, i, 0));
  std::int32_t upper = -1;
  if (ids && ids->GetDim() == 1) ids->GetUBound(1, upper);
  return upper;
}

// Index -1 appends; another index outside 0 to the row count adds nothing and returns -1.
std::int32_t CZVFlyoutCtrl::AddItem(std::int32_t index, std::int32_t node_id, const ole::BStr& text,
                                    std::int32_t flags) {
  const auto count = static_cast<std::int32_t>(rows_.size());
  if (index == -1) index = count;
  if (index < 0 || index > count) return -1;
  rows_.insert(rows_.begin() + index, {text.Text(), node_id, flags});
  // An insertion at or above the bold row pushes it down: bold row 2 becomes 3 after an insertion
  // at 1.
  if (bold_row_ >= index) ++bold_row_;
  if ((flags & kRowBold) != 0) bold_row_ = index;
  width_ = height_ = -1;
  return index;
}

// The 4 is the gap above a row's text. VisibleRows takes the same 4 off again to get the text
// height, so the two must change together.
std::int32_t CZVFlyoutCtrl::RowHeight() const { return ui::GetTextExtent("A").cy + 4; }

ui::SIZE CZVFlyoutCtrl::MenuSize() {
  if (height_ < 0) {
    const int count = static_cast<int>(rows_.size());
    const bool bold_at_edge = bold_row_ >= 0 && (bold_row_ == 0 || bold_row_ == count - 1);
    // With text 13 high a row takes 17, so 5 rows give 85 + 6 = 91, or 92 when the bold row is
    // first or last. Twenty rows count as 12 and add both bands: 204 + 6 + 28 = 238.
    height_ = std::min(count, kFlyoutVisibleRows) * RowHeight() + (bold_at_edge ? 7 : 6);
    // Both bands are kept whenever rows do not all fit, so that neither covers a row.
    if (Scrollable()) height_ += 2 * kFlyoutBand;
  }
  if (width_ < 0) {
    bool marked = false;
    width_ = 0;
    for (const CDimMenuItem& row : rows_) {
      width_ = std::max(width_, ui::GetTextExtent(row.text).cx);
      marked = marked || (row.flags & (kRowGlyph1 | kRowGlyph0 | kRowItalic)) != 0;
    }
    // Added once for the whole menu, when the style bit is set and at least one row is marked: a
    // widest text of 100 gives width_ 116 and a window 124 wide.
    if ((style_ & kFlyoutStyleGlyphs) != 0 && marked) width_ += 16;
  }
  return {width_ + 8, height_};
}

void CZVFlyoutCtrl::Show(std::int32_t x, std::int32_t y) {
  // A second call while the menu is open neither moves nor resizes it; Hide has to clear shown_
  // first.
  if (shown_) return;
  shown_ = true;
  const ui::SIZE size = MenuSize();
  ui::SetWindowPos(m_hWnd, ui::kNoWindow, x, y, size.cx, size.cy, ui::SWP_SHOWWINDOW);
  Invalidate();
  SetTimer(kFlyoutPaintTimer, 5);
}

// Does not test shown_, so a call on a menu that is already hidden fires the hiding event too, and
// a sink must bear that. The window shrinks to nothing where it stands; the next Show sizes it
// again.
void CZVFlyoutCtrl::Hide() {
  const ui::RECT place = GetWindowRect();
  ui::SetWindowPos(m_hWnd, ui::kNoWindow, place.left, place.top, 0, 0,
                   ui::SWP_NOZORDER | ui::SWP_HIDEWINDOW);
  shown_ = false;
  hot_ = -1;
  hot_rect_ = {};
  KillTimer(kFlyoutPaintTimer);
  KillTimer(kFlyoutScrollTimer);
  // Fired last, so a handler that calls back finds the menu closed and no row highlighted.
  FireEvent(kFlyoutHidingMenu, {ctrl_id_});
}

std::int32_t CZVFlyoutCtrl::GetSelectedItem(const ole::Variant& node_id, const ole::Variant& flags,
                                            const ole::Variant& top, const ole::Variant& left,
                                            const ole::Variant& bottom, const ole::Variant& right) {
  // Zeroing the outputs first means a caller never reads old values when no row is highlighted.
  for (const ole::Variant* out : {&node_id, &flags, &top, &left, &bottom, &right})
    WriteLong(*out, 0);
  if (hot_ < 0) return 0;
  const CDimMenuItem& row = rows_[hot_];
  WriteLong(node_id, row.node_id);
  WriteLong(flags, row.flags);
  WriteLong(top, hot_rect_.top);
  WriteLong(left, hot_rect_.left);
  WriteLong(bottom, hot_rect_.bottom);
  WriteLong(right, hot_rect_.right);
  return row.node_id;
}

// With text 13 high and few rows, row 0's text spans 4 to 17. A bold row 1 is pushed down 2 by its
// separator, to 23 to 36, and row 2 by 4, to 42 to 55. A menu that scrolls starts 14 lower, even
// at its first row.
std::vector<CZVFlyoutCtrl::RowSpan> CZVFlyoutCtrl::VisibleRows() const {
  std::vector<RowSpan> spans;
  const int count = static_cast<int>(rows_.size());
  const int end = std::min(count, first_visible_ + kFlyoutVisibleRows);
  const std::int32_t text_height = RowHeight() - 4;
  std::int32_t y = Scrollable() ? kFlyoutBand : 0;
  for (int row = first_visible_; row < end; ++row) {
    const bool bold = (rows_[row].flags & kRowBold) != 0;
    // The test uses the index in the whole list, so a bold row scrolled to the top of the window
    // keeps its separator.
    if (bold && row > 0) y += 2;  // the separator above
    spans.push_back({row, y + 4, y + 4 + text_height});
    y += RowHeight();
    if (bold && row < count - 1) y += 2;  // the separator below
  }
  return spans;
}

bool CZVFlyoutCtrl::IsRowShown(int row) const {
  const std::vector<RowSpan> spans = VisibleRows();
  return std::any_of(spans.begin(), spans.end(), [row](const RowSpan& s) { return s.row == row; });
}

ui::POINT CZVFlyoutCtrl::PointToward(int row) const {
  const ui::RECT client = GetClientRect();
  const std::int32_t x = client.Width() / 2;
  for (const RowSpan& span : VisibleRows())
    if (span.row == row) return {x, (span.top + span.bottom) / 2};
  // Half a band in from the edge, 7 units, falls inside the areas that OnTopBand and OnBottomBand
  // test.
  return {x, row < first_visible_ ? kFlyoutBand / 2 : client.Height() - kFlyoutBand / 2};
}

// The band answers only while rows are hidden above, though its space is kept whenever the menu
// scrolls.
bool CZVFlyoutCtrl::OnTopBand(std::int32_t y) const {
  return first_visible_ > 0 && y < kFlyoutBand;
}

bool CZVFlyoutCtrl::OnBottomBand(std::int32_t y) const {
  return RowsBelow() && y > GetClientRect().Height() - kFlyoutBand;
}

void CZVFlyoutCtrl::OnMouseMove(ui::POINT point) {
  if (OnTopBand(point.y) || OnBottomBand(point.y)) {
    hot_ = -1;
    Invalidate();
    return;
  }
  for (const RowSpan& span : VisibleRows()) {
    // A point in the gap between two texts matches no span, so the old row stays highlighted until
    // another row's text is reached.
    if (point.y < span.top || point.y >= span.bottom) continue;
    if (span.row == hot_) return;
    hot_ = span.row;
    const ui::RECT menu = GetWindowRect();
    // Set before the event because the line's handler calls GetSelectedItem at once and places the
    // submenu by this rectangle.
    hot_rect_ = {menu.left, menu.top + span.top, menu.right, menu.top + span.bottom};
    Invalidate();
    FireEvent(kFlyoutSelChanged, {ctrl_id_});
    return;
  }
}

void CZVFlyoutCtrl::OnLButtonDown(ui::POINT point) {
  if (OnTopBand(point.y) || OnBottomBand(point.y)) {
    scrolling_down_ = !OnTopBand(point.y);
    // One row moves at once; the timer then repeats the step until the button is released or a
    // bound is reached.
    ScrollBy(scrolling_down_ ? 1 : -1);
    SetTimer(kFlyoutScrollTimer, 100);
    return;
  }
  if (hot_ < 0) return;
  const CDimMenuItem row = rows_[hot_];
  // The line's sink accepts this event only with four arguments and reads them by position.
  FireEvent(kFlyoutItemSelected, {ctrl_id_, row.node_id, ole::BStr(row.text), row.flags});
}

void CZVFlyoutCtrl::OnRButtonDown(ui::POINT point) {
  if (OnTopBand(point.y)) {
    first_visible_ = 0;
  } else if (OnBottomBand(point.y)) {
    // OnBottomBand holds only when rows remain below, so this cannot be negative: 20 rows give 8,
    // showing rows 8 to 19.
    first_visible_ = static_cast<int>(rows_.size()) - kFlyoutVisibleRows;
  } else {
    return;
  }
  Invalidate();
}

void CZVFlyoutCtrl::ScrollBy(int rows) {
  // The last allowed first row: 8 for 20 rows, and 0 when 12 or fewer all fit.
  const int last_first = std::max(0, static_cast<int>(rows_.size()) - kFlyoutVisibleRows);
  first_visible_ = std::clamp(first_visible_ + rows, 0, last_first);
  Invalidate();
}

void CZVFlyoutCtrl::OnTimer(ui::UINT id) {
  if (id == kFlyoutPaintTimer) {
    // Killed at its first tick, so the menu is painted just once more after Show.
    KillTimer(kFlyoutPaintTimer);
    Invalidate();
  } else if (id == kFlyoutScrollTimer) {
    ScrollBy(scrolling_down_ ? 1 : -1);
    // Stop at either bound, whichever way it was reached.
    if (first_visible_ == 0 || !RowsBelow()) KillTimer(kFlyoutScrollTimer);
  }
}
