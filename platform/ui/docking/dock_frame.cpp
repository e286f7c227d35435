/*
 * Keeps a list of bars with their docked and floating places, and lays the docked ones out around
 * the view. A docked bar is a child of the frame and a floating one a child of its own
 * CMiniDockFrameWnd, so going from one to the other changes the bar's parent and then runs
 * RecalcLayout. A drag passes from BeginBarDrag through TrackBarDrag to EndBarDrag, which docks or
 * floats the bar. A bar must go through EnableBarDocking first; the other calls look it up in the
 * list and do nothing for a stranger.
 */
#include "ui/docking/dock_frame.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "ui/controls/status_bar.h"
#include "ui/controls/tool_bar.h"
#include "ui/cursor.h"
#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "win/string_table.h"

namespace ui {

namespace {

// Turns a side's id into its alignment bit, to be masked with the sides a bar and the frame take.
// An unknown side gives 0, which passes no mask.
UINT AlignOf(UINT side) {
  switch (side) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return 0;
  }
}

bool IsHorizontal(UINT side) {
  return side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM;
}

// Reads the window's own style bit, not whether its parent is shown; IsBarVisible asks both for a
// floating bar.
bool HasVisibleStyle(const CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }

SIZE SizeOf(const CWnd& window) {
  const RECT rect = window.GetWindowRect();
  return {rect.Width(), rect.Height()};
}

POINT Corner(const RECT& rect) { return {rect.left, rect.top}; }

// How near the frame's edge the mouse docks a bar at a side that holds none.
constexpr std::int32_t kDockEdge = 8;
// How far the mouse moves before a press on a gripper or caption becomes a drag.
constexpr std::int32_t kDragThreshold = 4;

}  // namespace

CDockFrameWnd::CDockFrameWnd() {
  MapMessage(WM_SIZE, [this](WPARAM, LPARAM) {
    RecalcLayout();
    return 0;
  });
  // Floating windows are owned, not children: they go with the frame explicitly.
  MapMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
    DestroyFloatingFrames();
    // The list holds plain pointers to bars the frame does not own, so it is emptied when the
    // window goes and no later call reaches them through it.
    bars_.clear();
    drag_.reset();
    return 0;
  });
}

// The window goes while the frame is whole, so its WM_DESTROY handler still runs as the frame's.
CDockFrameWnd::~CDockFrameWnd() {
  DestroyWindow();
  DestroyFloatingFrames();
}

LRESULT CDockFrameWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsToolTipRequest(message, lparam)) return CWnd::WindowProc(message, wparam, lparam);
  // The request carries the pointer the text is written through, and the id in its header is the
  // command whose string supplies the tip. Without that pointer it still counts as answered.
  auto& request = *reinterpret_cast<NMTTDISPINFO*>(lparam);
  if (request.text) *request.text = ToolTipOfCommandString(CommandString(request.hdr.idFrom));
  return 1;
}

std::string CDockFrameWnd::CommandString(UINT id) const { return win::LoadString(id); }

bool CDockFrameWnd::Create(CWnd* parent, std::string_view title, const RECT& rect) {
  return parent && CreateEx({0, kDockFrameClass, std::string(title), WS_CHILD | WS_VISIBLE, rect,
                             parent->m_hWnd, 0});
}

void CDockFrameWnd::DestroyFloatingFrames() {
  for (Bar& bar : bars_) bar.floating.reset();
}

CDockFrameWnd::Bar* CDockFrameWnd::Find(const CWnd& bar) {
  // Bars are matched by the object's address, so two bars with the same id stay distinct here,
  // while FindById takes the first.
  for (Bar& entry : bars_)
    if (entry.window == &bar) return &entry;
  return nullptr;
}

const CDockFrameWnd::Bar* CDockFrameWnd::Find(const CWnd& bar) const {
  return const_cast<CDockFrameWnd*>(this)->Find(bar);
}

CDockFrameWnd::Bar* CDockFrameWnd::FindById(int id) {
  for (Bar& entry : bars_)
    if (entry.window->GetDlgCtrlID() == id) return &entry;
  return nullptr;
}

void CDockFrameWnd::EnableBarDocking(CWnd& bar, UINT sides) {
  if (Bar* entry = Find(bar)) {
    // Enabling a bar again changes only its sides; its size and places stay.
    entry->sides = sides;
    return;
  }
  // The size is taken once, before any layout stretches the bar, and is used for its thickness and
  // for its floating window. Adding an entry may move the others in memory, so a Bar pointer must
  // not be held across this call.
  bars_.push_back({&bar, sides, SizeOf(bar), {}, nullptr, std::nullopt});
}

bool CDockFrameWnd::DockControlBar(CWnd& bar, const BarPlacement& placement) {
  Bar* entry = Find(bar);
  // The side's bit must be set for the bar and for the frame: top is 0x2000, so a bar with 0xF000
  // docks there only if the frame's sides include 0x2000 too.
  const UINT align = AlignOf(placement.side);
  if (!entry || !(align & entry->sides & sides_) || placement.row < 0 || placement.column < 0)
    return false;
  entry->docked = placement;
  if (entry->floating) {
    const bool shown = HasVisibleStyle(bar);
    // The bar returns to the frame before its floating window is dropped, since a window that is
    // destroyed takes its children with it.
    SetParent(bar.m_hWnd, m_hWnd);
    entry->floating.reset();
    bar.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
  RecalcLayout();
  return true;
}

bool CDockFrameWnd::FloatControlBar(CWnd& bar, POINT screen) {
  Bar* entry = Find(bar);
  if (!entry) return false;
  if (entry->floating) {
    const RECT rect = entry->floating->GetWindowRect();
    // The window moves by the difference between the wanted corner and its present one, which
    // keeps its size.
    entry->floating->MoveWindow(OffsetRect(rect, screen.x - rect.left, screen.y - rect.top));
    entry->floated = Corner(entry->floating->GetWindowRect());
    return true;
  }
  // Made at the screen's corner and then moved to the point, so the window hears of the move.
  auto floating = NewFloatingFrame();
  if (!floating->Create(ModalOwner(this), m_hWnd, bar.GetWindowText(), {0, 0}, entry->size))
    return false;
  floating->MoveWindow(OffsetRect(floating->GetWindowRect(), screen.x, screen.y));
  SetParent(bar.m_hWnd, floating->m_hWnd);
  // The bar fills the new window from its corner at the size it was enabled with, because docking
  // may have stretched it.
  bar.MoveWindow({0, 0, entry->size.cx, entry->size.cy});
  if (HasVisibleStyle(bar)) floating->ShowWindow(SW_SHOW);
  entry->floated = Corner(floating->GetWindowRect());
  // Set only once the window exists, so a failed Create leaves the bar docked, and before the
  // layout, so that LayOutSide skips the bar and closes its gap.
  entry->floating = std::move(floating);
  RecalcLayout();
  return true;
}

void CDockFrameWnd::ShowControlBar(CWnd& bar, bool show) {
  Bar* entry = Find(bar);
  if (!entry) return;
  bar.ShowWindow(show ? SW_SHOW : SW_HIDE);
  // A floating bar takes no room in the frame; hiding or showing a docked one changes what the
  // others and the view get.
  if (entry->floating)
    entry->floating->ShowWindow(show ? SW_SHOW : SW_HIDE);
  else
    RecalcLayout();
}

bool CDockFrameWnd::IsFloating(const CWnd& bar) const {
  const Bar* entry = Find(bar);
  return entry && entry->floating;
}

bool CDockFrameWnd::IsBarVisible(const CWnd& bar) const {
  const Bar* entry = Find(bar);
  if (!entry || !HasVisibleStyle(bar)) return false;
  return !entry->floating || HasVisibleStyle(*entry->floating);
}

CDockFrameWnd* CDockFrameWnd::DockingFrameOf(HWND window) {
  // Three cases lead to a frame: the window is a floating window, its parent is one (a floating
  // bar), or its parent is the docking frame itself (a docked bar). The casts turn other windows
  // into null.
  if (const auto* floating = dynamic_cast<const CMiniDockFrameWnd*>(CWnd::FromHandle(window)))
    return dynamic_cast<CDockFrameWnd*>(CWnd::FromHandle(floating->Frame()));
  CWnd* parent = CWnd::FromHandle(ui::GetParent(window));
  if (const auto* floating = dynamic_cast<const CMiniDockFrameWnd*>(parent))
    return dynamic_cast<CDockFrameWnd*>(CWnd::FromHandle(floating->Frame()));
  return dynamic_cast<CDockFrameWnd*>(parent);
}

CWnd* CDockFrameWnd::BarOf(HWND window) {
  for (Bar& bar : bars_)
    if (bar.window->m_hWnd == window || (bar.floating && bar.floating->m_hWnd == window))
      return bar.window;
  return nullptr;
}

void CDockFrameWnd::BeginBarDrag(CWnd& bar, HWND grip, POINT screen) {
  // Notes the corner of the pressed window along with the press, so the release can move that
  // corner by the mouse's distance.
  if (Find(bar)) drag_ = BarDrag{&bar, grip, screen, Corner(ui::GetWindowRect(grip))};
}

bool CDockFrameWnd::TrackBarDrag(HWND grip, UINT message, POINT screen, UINT keys) {
  if (!drag_ || drag_->grip != grip) return false;
  // The moves only draw the bar's outline; the release decides.
  if (message == WM_LBUTTONUP) EndBarDrag(screen, keys);
  return true;
}

void CDockFrameWnd::EndBarDrag(POINT screen, UINT keys) {
  const BarDrag drag = *drag_;
  // Cleared before anything else, so that no return below leaves a drag behind.
  drag_.reset();
  // Up to 3 pixels on both axes is a click and changes nothing; 4 on either axis is a drag.
  Bar* entry = Find(*drag.bar);
  // A release where the press was is a click: the drag starts once the mouse leaves that spot.
  if (!entry || (std::abs(screen.x - drag.start.x) < kDragThreshold &&
                 std::abs(screen.y - drag.start.y) < kDragThreshold))
    return;
  const UINT side = (keys & MK_CONTROL) ? 0 : DockSideAt(screen);
  // If the side is refused by the bar, by the frame or by DockControlBar, the drag falls through
  // to floating.
  if (side != 0 && TakesSide(*entry, side) && DockAtSide(*entry, side)) return;
  // A corner at 100, 50 pressed at 103, 60 and released at 153, 90 goes to 150, 80, so the window
  // keeps its place under the mouse.
  FloatControlBar(*drag.bar, {drag.corner.x + screen.x - drag.start.x,
                              drag.corner.y + screen.y - drag.start.y});
}

void CDockFrameWnd::ToggleDocking(CWnd& bar) {
  Bar* entry = Find(bar);
  if (!entry) return;
  // The docked place is kept while the bar floats, which is what lets this put it back in its old
  // row and column.
  if (entry->floating)
    DockControlBar(bar, entry->docked);
  else
    FloatControlBar(bar, entry->floated.value_or(Corner(bar.GetWindowRect())));
}

UINT CDockFrameWnd::DockSideAt(POINT screen) const {
  const RECT client = DockRoom();
  const POINT origin = ClientToScreen(m_hWnd, {0, 0});
  const POINT at{screen.x - origin.x, screen.y - origin.y};
  if (!PtInRect(client, at)) return 0;
  // Each side's depth: from the edge to the inner edge of its bands.
  std::map<UINT, std::int32_t> depth;
  for (const Bar& bar : bars_) {
    // Only shown, docked bars deepen a side; a hidden bar leaves no invisible area that would
    // catch the mouse.
    if (bar.floating || !HasVisibleStyle(*bar.window)) continue;
    const RECT rect = ScreenToClient(bar.window->GetWindowRect());
    std::int32_t& deep = depth[bar.docked.side];
    switch (bar.docked.side) {
      case AFX_IDW_DOCKBAR_TOP: deep = std::max(deep, rect.bottom - client.top); break;
      case AFX_IDW_DOCKBAR_BOTTOM: deep = std::max(deep, client.bottom - rect.top); break;
      case AFX_IDW_DOCKBAR_LEFT: deep = std::max(deep, rect.right - client.left); break;
      default: deep = std::max(deep, client.right - rect.left); break;
    }
  }
  const auto within = [&depth](UINT side, std::int32_t distance) {
    // A side without bars has depth 0 and falls back to kDockEdge. With bands 26 deep at the top,
    // a release at y 25 docks there and one at 26 does not; with none, 7 docks and 8 does not.
    return distance < std::max(kDockEdge, depth[side]);
  };
  // The order settles the corners, where two sides match: top and bottom win over left and right.
  if (within(AFX_IDW_DOCKBAR_TOP, at.y - client.top)) return AFX_IDW_DOCKBAR_TOP;
  // The bottom edge is exclusive, so the last row inside has distance 0; the same goes for the
  // right edge.
  if (within(AFX_IDW_DOCKBAR_BOTTOM, client.bottom - 1 - at.y)) return AFX_IDW_DOCKBAR_BOTTOM;
  if (within(AFX_IDW_DOCKBAR_LEFT, at.x - client.left)) return AFX_IDW_DOCKBAR_LEFT;
  if (within(AFX_IDW_DOCKBAR_RIGHT, client.right - 1 - at.x)) return AFX_IDW_DOCKBAR_RIGHT;
  return 0;
}

bool CDockFrameWnd::TakesSide(const Bar& bar, UINT side) const {
  return (AlignOf(side) & bar.sides & sides_) != 0;
}

bool CDockFrameWnd::DockAtSide(Bar& bar, UINT side) {
  if (bar.docked.side == side) return DockControlBar(*bar.window, bar.docked);
  // Hidden bars docked on this side count too, so their rows stay theirs. With rows 0 and 2 in
  // use, the bar gets row 3.
  int row = 0;
  for (const Bar& other : bars_)
    if (&other != &bar && !other.floating && other.docked.side == side)
      row = std::max(row, other.docked.row + 1);
  return DockControlBar(*bar.window, {side, row, 0, 100});
}

CMiniDockFrameWnd* CDockFrameWnd::FloatingFrame(const CWnd& bar) const {
  const Bar* entry = Find(bar);
  return entry ? entry->floating.get() : nullptr;
}

std::unique_ptr<CMiniDockFrameWnd> CDockFrameWnd::NewFloatingFrame() const {
  return std::make_unique<CMiniDockFrameWnd>();
}

RECT CDockFrameWnd::DockRoom() const {
  RECT room = GetClientRect();
  // Only a shown status bar takes its strip; when hidden, the bars and the view get that height.
  if (CWnd* status = GetDlgItem(AFX_IDW_STATUS_BAR); status && HasVisibleStyle(*status))
    room.bottom -= kBarHeight;
  return room;
}

void CDockFrameWnd::RecalcLayout() {
  // Before the window is made, and after it is gone, there is nothing to measure.
  if (m_hWnd == kNoWindow) return;
  RECT room = DockRoom();
  if (CWnd* status = GetDlgItem(AFX_IDW_STATUS_BAR); status && HasVisibleStyle(*status))
    status->MoveWindow({room.left, room.bottom, room.right, room.bottom + kBarHeight});
  // Each side cuts its bands from the room left by the one before, so top and bottom run the full
  // width and left and right only the height between them.
  for (UINT side :
       {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    LayOutSide(side, room);
  // When the bars need more than the frame has, the room's right or bottom can pass its left or
  // top; the view then shrinks to nothing and does not get an inverted rectangle.
  if (CWnd* view = GetDlgItem(AFX_IDW_PANE_FIRST))
    view->MoveWindow(
        {room.left, room.top, std::max(room.left, room.right), std::max(room.top, room.bottom)});
}

std::int32_t CDockFrameWnd::Thickness(const Bar& bar, bool across) {
  // A toolbar lays its buttons along the side it docks at; a dialog bar keeps its template's shape.
  if (across || FindState<ToolBarState>(bar.window->m_hWnd)) return bar.size.cy;
  return bar.size.cx;
}

void CDockFrameWnd::LayOutSide(UINT side, RECT& room) {
  // Bands by row, each band's bars by column.
  std::map<int, std::map<int, Bar*>> bands;
  for (Bar& bar : bars_)
    if (!bar.floating && bar.docked.side == side && HasVisibleStyle(*bar.window))
      bands[bar.docked.row].emplace(bar.docked.column, &bar);
  const bool across = IsHorizontal(side);
  for (auto& [row, band] : bands) {
    std::int32_t thickness = 0;
    for (auto& [column, bar] : band)
      thickness = std::max(thickness, Thickness(*bar, across));
    const std::int32_t start = across ? room.left : room.top;
    const std::int32_t length = std::max(0, across ? room.Width() : room.Height());
    // Every bar after the first takes its share; the first takes what is left.
    std::int32_t others = 0;
    // A band holds at least one bar, so there is a first to step past. With length 400 and a
    // second bar of 30 percent, the others take 120 and the first bar 280, whatever its own
    // percent says.
    for (auto it = std::next(band.begin()); it != band.end(); ++it)
      others += length * it->second->docked.percent / 100;
    std::int32_t at = start;
    for (auto it = band.begin(); it != band.end(); ++it) {
      const std::int32_t size = it == band.begin() ? std::max(0, length - others)
                                                   : length * it->second->docked.percent / 100;
      // Shares that add up to more than the band are cut at its end: with 70 and 60 percent after
      // the first bar in 400, the first gets 0, the second 280 and the third the remaining 120.
      const std::int32_t end = std::min(at + size, start + length);
      RECT rect;
      switch (side) {
        case AFX_IDW_DOCKBAR_TOP: rect = {at, room.top, end, room.top + thickness}; break;
        case AFX_IDW_DOCKBAR_BOTTOM: rect = {at, room.bottom - thickness, end, room.bottom}; break;
        case AFX_IDW_DOCKBAR_LEFT: rect = {room.left, at, room.left + thickness, end}; break;
        default: rect = {room.right - thickness, at, room.right, end}; break;
      }
      it->second->window->MoveWindow(rect);
      at = end;
    }
    // The band's thickness comes off the room, so the next band starts at its inner edge.
    switch (side) {
      case AFX_IDW_DOCKBAR_TOP: room.top += thickness; break;
      case AFX_IDW_DOCKBAR_BOTTOM: room.bottom -= thickness; break;
      case AFX_IDW_DOCKBAR_LEFT: room.left += thickness; break;
      default: room.right -= thickness; break;
    }
  }
}

void CDockFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  for (const Bar& bar : bars_) {
    // A docked bar has no floating window, so its saved point is 0, 0, which SetDockState reads
    // only for a floating one.
    const RECT floating = bar.floating ? bar.floating->GetWindowRect() : RECT{};
    state.bars.push_back({bar.window->GetDlgCtrlID(),
                          HasVisibleStyle(*bar.window),
                          bar.floating != nullptr,
                          bar.docked,
                          {floating.left, floating.top}});
  }
}

bool CDockFrameWnd::SetDockState(const CDockState& state) {
  // All ids are looked up before anything moves, so an unknown one leaves the arrangement whole.
  for (const BarState& saved : state.bars)
    if (!FindById(saved.id)) return false;
  for (const BarState& saved : state.bars) {
    Bar& bar = *FindById(saved.id);
    // Visibility goes first, because docking lays out only shown bars and floating shows the new
    // window only for a shown bar.
    bar.window->ShowWindow(saved.visible ? SW_SHOW : SW_HIDE);
    DockControlBar(*bar.window, saved.docked);  // a side the bar does not take leaves it
    // A floating bar is docked first too, which records the place that ToggleDocking will return
    // it to.
    if (saved.floating) FloatControlBar(*bar.window, saved.float_point);
  }
  // Covers a bar whose docking was refused: its visibility may have changed without a layout.
  RecalcLayout();
  return true;
}

}  // namespace ui
