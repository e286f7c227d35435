/*
 * Shows a row of items, opens flyout menus for the one under the mouse, and reports choices, drags
 * and context-menu requests to the container. Item rectangles keep unscrolled coordinates; offset_
 * relates them to client points, while first_visible_, counted from 1, and end_visible_ bound the
 * items in view. A mouse move sets current_ and starts a hover timer, whose tick fires an event
 * asking for rows. The container answers by calling Populate during that event, and the menu opens
 * only if rows came. Menu events return through MenuSink, and a chosen row replaces the current
 * item.
 */
#include "line/line_ctrl.h"

#include <algorithm>
#include <tuple>

#include "common/control_arrays.h"
#include "common/control_drop_source.h"
#include "common/control_module.h"
#include "flyout/flyout_ctrl.h"
#include "flyout/flyout_module.h"
#include "line/line_module.h"
#include "ole/ole_exception.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/window_api.h"

namespace {

constexpr ui::UINT kWmLineMouseMove = 0x2ACC;
constexpr int kNoDropCursor = 209;
constexpr std::uint32_t kWsExClientEdge = 0x00000200;
// The scroll areas keep this far from the line's ends and from its top and bottom.
constexpr std::int32_t kScrollAreaWidth = 30;

std::int32_t WidthOf(const CDimensionButton& item) { return item.rect.Width(); }

}  // namespace

// Takes a flyout's events to the line; it holds no reference to the line, which owns it.
class CZVLineCtrl::MenuSink : public ole::Dispatch {
public:
  MenuSink(CZVLineCtrl& line, int menu_id) : line_(&line), menu_id_(menu_id) {}
  // A flyout or its event source may still hold the sink when the line is destroyed. The line's
  // destructor calls this, and events arriving later return S_OK without touching the line.
  void Disconnect() { line_ = nullptr; }

  ole::HRESULT GetIDsOfNames(std::string_view, ole::DISPID& dispid) override {
    dispid = ole::DISPID_UNKNOWN;
    return ole::DISP_E_UNKNOWNNAME;
  }
  ole::HRESULT Invoke(ole::DISPID dispid, std::uint16_t, std::span<const ole::Variant> args,
                      ole::Variant*, ole::ExcepInfo*, std::uint32_t*) override {
    if (!line_) return ole::S_OK;
    if (dispid == kFlyoutSelChanged) line_->OnMenuSelChanged(menu_id_);
    if (dispid == kFlyoutHidingMenu) line_->OnMenuHiding(menu_id_);
    // Argument 0 is the flyout's own id and is not needed here; the others are the node id, text
    // and flags, in the order the flyout fires them.
    if (dispid == kFlyoutItemSelected && args.size() == 4)
      line_->OnMenuItemSelected(args[1].AsI4(), args[2].AsBStr().Text(), args[3].AsI4());
    return ole::S_OK;
  }

private:
  CZVLineCtrl* line_;
  int menu_id_;
};

CZVLineCtrl::CZVLineCtrl() : COleControl("ZVLine", zvline::Module().PageClsid()) {
  using namespace ole;
  Method("Initialise", kLineInitialise, Returns<VT_I4>, Params<VT_I4>, &CZVLineCtrl::Initialise);
  Method("Populate", kLinePopulate, Returns<VT_I4>,
         Params<VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT>, &CZVLineCtrl::Populate);
  Method("GetSelectedItem", kLineGetSelectedItem, Returns<VT_I4>, Params<>,
         &CZVLineCtrl::GetSelectedItem);
  Method("GetSelectedItems", kLineGetSelectedItems, Returns<VT_I4>,
         Params<VT_VARIANT, VT_VARIANT, VT_VARIANT>, &CZVLineCtrl::GetSelectedItems);

  MapMessage(ui::WM_MOUSEMOVE, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnMouseMove(ui::PointFromLParam(lparam));
    return 0;
  });
  MapMessage(kWmLineMouseMove, [this](ui::WPARAM, ui::LPARAM lparam) {
    // Here lparam is the address of a point, not packed coordinates, so the sender must share this
    // process and keep the point alive during the call. Null is ignored.
    if (const auto* point = reinterpret_cast<const ui::POINT*>(lparam)) OnMouseMove(*point);
    return 0;
  });
  MapMessage(ui::WM_LBUTTONDOWN, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnLButtonDown(ui::PointFromLParam(lparam));
    return 0;
  });
  // Only the context-menu request reaches the container.
  MapMessage(ui::WM_RBUTTONDOWN, [](ui::WPARAM, ui::LPARAM) { return 0; });
  MapMessage(ui::WM_CONTEXTMENU, [this](ui::WPARAM, ui::LPARAM lparam) {
    const ui::POINT screen = ui::PointFromLParam(lparam);
    FireEvent(kLineRMC, {ctrl_id_, screen.x, screen.y});
    return 0;
  });
  MapMessage(ui::WM_TIMER, [this](ui::WPARAM id, ui::LPARAM) {
    OnTimer(static_cast<ui::UINT>(id));
    return 0;
  });
  // The width decides how many items fit, so the visible range is worked out again before the
  // buttons are placed.
  MapMessage(ui::WM_SIZE, [this](ui::WPARAM, ui::LPARAM) {
    Layout();
    Redraw();
    return 0;
  });
  for (int id : {kLineScrollLeft, kLineScrollHome, kLineScrollRight, kLineScrollEnd})
    MapCommand(id, [this, id] { OnScrollButton(id); });
}

CZVLineCtrl::~CZVLineCtrl() {
  for (Menu* menu : {&menu_, &sub_menu_})
    if (menu->sink) menu->sink->Disconnect();
}

ui::CreateParams CZVLineCtrl::WindowParams(win::HWND parent, std::string_view name, int id,
                                           const ole::ControlPlace& place) const {
  ui::CreateParams params = COleControl::WindowParams(parent, name, id, place);
  params.style |= ui::WS_BORDER;
  params.ex_style |= kWsExClientEdge;
  return params;
}

void CZVLineCtrl::OnControlCreated() {
  for (const auto& [menu_id, name, style] :
       {std::tuple{kLineMenuId, "Menu", 3}, std::tuple{kLineSubMenuId, "SubMenu", 1}}) {
    Menu& menu = MenuOf(menu_id);
    // A menu that cannot be made gets no sink and no Initialise call; ShowMenu, CloseMenu and
    // Populate test the control before they use it.
    if (ole::CreateControl(zvflyout::Clsid(), m_hWnd, name, menu_id, {}, menu.control) != ole::S_OK)
      continue;
    menu.sink = ole::MakeRef<MenuSink>(*this, menu_id);
    ole::QueryInterface<CZVFlyoutCtrl>(menu.control)->Events().Advise(ole::DispatchPtr(menu.sink));
    // The flyout repeats this id in its events. Style 3 contains the kFlyoutStyleGlyphs bit and
    // style 1 does not, so only the first menu widens for marked rows.
    ole::DispatchDriver(menu.control)
        .InvokeHelper(kFlyoutInitialise, ole::DISPATCH_METHOD, ole::VT_I4, menu_id, style);
  }
  // The scroll arrows wait hidden until the items overflow; drawing places and shows them.
  for (int id : {kLineScrollLeft, kLineScrollHome, kLineScrollRight, kLineScrollEnd})
    ui::CreateWindowEx({0, "Button", "", ui::WS_CHILD | ui::BS_OWNERDRAW, {}, m_hWnd, id});
  first_visible_ = 1;
  end_visible_ = -1;
  overflow_ = false;
}

win::HWND CZVLineCtrl::MenuWindow(int menu_id) const {
  const auto menu = ole::QueryInterface<CZVFlyoutCtrl>(MenuOf(menu_id).control);
  return menu ? menu->m_hWnd : ui::kNoWindow;
}

bool CZVLineCtrl::IsMenuShown(int menu_id) const {
  const auto menu = ole::QueryInterface<CZVFlyoutCtrl>(MenuOf(menu_id).control);
  return menu && menu->IsShown();
}

// The id is stored before the event, so a container can answer at once by calling Populate with
// it. An id of 0 or less is stored but asks for nothing.
std::int32_t CZVLineCtrl::Initialise(std::int32_t ctrl_id) {
  ctrl_id_ = ctrl_id;
  if (ctrl_id > 0) FireEvent(kLineLoadContext, {ctrl_id});
  return ctrl_id;
}

// One method fills three lists, chosen by ctrl_id: the line's own id replaces its items, the two
// menu ids pass the arrays on to a flyout, and another id changes nothing. The result is 0 in each
// case.
std::int32_t CZVLineCtrl::Populate(std::int32_t ctrl_id, const ole::Variant& node_ids,
                                   const ole::Variant& texts, const ole::Variant& flags) {
  const ole::SafeArray* ids = ArrayOf(node_ids);
  if (ctrl_id == ctrl_id_) {
    items_.clear();
    // Zero stands for a line without items; the first AddItem turns it into 1.
    first_visible_ = 0;
    end_visible_ = -1;
    overflow_ = false;
    current_ = -1;
    const ole::SafeArray* text_array = ArrayOf(texts);
    const ole::SafeArray* flag_array = ArrayOf(flags);
    for (std::uint32_t i = 0; i < ArrayCount(ids); ++i)
      AddItem(TextAt(text_array, i), LongAt(ids, i, -1), LongAt(flag_array, i, 0));
    Layout();
    Redraw();
  } else if (ctrl_id == kLineMenuId || ctrl_id == kLineSubMenuId) {
    Menu& menu = MenuOf(ctrl_id);
    // This is how a container answers OpenFamilyMenu and OpenSubMenu, which clear the flag, fire
    // their event and then look at it. An empty list for the first menu closes both menus, since
    // the second hangs from it.
    menu.has_rows = ArrayCount(ids) > 0;
    if (!menu.has_rows) {
      ctrl_id == kLineMenuId ? CloseMenus() : CloseMenu(kLineSubMenuId);
    } else if (menu.control) {
      ole::DispatchDriver(menu.control)
          .InvokeHelper(kFlyoutPopulate, ole::DISPATCH_METHOD, ole::VT_I4, node_ids, texts, flags);
    }
  }
  return 0;
}

std::int32_t CZVLineCtrl::GetSelectedItems(const ole::Variant& nodes, const ole::Variant& texts,
                                           const ole::Variant& flags) {
  // The three type checks and three dimension checks come before the first FillArray, so a bad
  // argument is reported, under its own number, before the results are written.
  ole::SafeArray& node_array =
      ByRefArray(nodes, ole::VT_I4, 1001,
                 "Type Mismatch in Parameter. Pass the CatIDs long array by reference.");
  ole::SafeArray& text_array =
      ByRefArray(texts, ole::VT_BSTR, 1002,
                 "Type Mismatch in Parameter. Pass the Titles string array by reference.");
  ole::SafeArray& flag_array =
      ByRefArray(flags, ole::VT_I4, 1003,
                 "Type Mismatch in Parameter. Pass the Flags long array by reference.");
  RequireOneDimension(node_array, 1004,
                      "Type Mismatch in Parameter. Pass a one-dimensional CatIDs array");
  RequireOneDimension(text_array, 1005,
                      "Type Mismatch in Parameter. Pass a one-dimensional Titles array");
  RequireOneDimension(flag_array, 1006,
                      "Type Mismatch in Parameter. Pass a one-dimensional Flags array");
  // Without a current item there is nothing to report: the arrays come back empty.
  if (current_ < 0) {
    for (ole::SafeArray* array : {&node_array, &text_array, &flag_array}) FillArray(*array, {});
    return 0;
  }
  const CDimensionButton& item = items_[current_];
  FillArray(node_array, {ole::Variant(item.node_id)});
  FillArray(text_array, {ole::Variant(item.text)});
  FillArray(flag_array, {ole::Variant(item.flags)});
  return 1;
}

// Places the new item after the existing ones, 16 from the start with 8 between items. A first
// text 40 wide gets left 16 and right 62, and the next item starts at 16 + 46 + 8 = 70.
int CZVLineCtrl::AddItem(std::string text, std::int32_t node_id, std::int32_t flags) {
  if (first_visible_ == 0) first_visible_ = 1;
  std::int32_t x = 16;
  for (const CDimensionButton& item : items_) x += WidthOf(item) + 8;
  const ui::SIZE extent = ui::GetTextExtent(text);
  const ui::RECT client = GetClientRect();
  const std::int32_t top = client.Height() / 2 - extent.cy / 2;
  items_.push_back(
      {std::move(text), {x, top - 2, x + extent.cx + 6, top + extent.cy + 2}, node_id, flags});
  const int count = static_cast<int>(items_.size());
  // After the first item that passes the right edge, end_visible_ stays put while more are added.
  // Populate calls Layout afterwards, which replaces this estimate.
  if (!overflow_) {
    first_visible_ = 1;
    overflow_ = client.Width() - 8 < items_.back().rect.right;
    end_visible_ = overflow_ ? count - 1 : count;
  }
  return count - 1;
}

// Works out offset_, overflow_ and end_visible_ from first_visible_ and the window's size. It must
// run after a change to the items, the scroll position or the size, before hit-testing or placing
// the buttons.
void CZVLineCtrl::Layout() {
  const int count = static_cast<int>(items_.size());
  const ui::RECT client = GetClientRect();
  offset_ = 0;
  overflow_ = first_visible_ > 1;
  if (overflow_) {
    offset_ = -30;
    // With first_visible_ 3 after two items of width 46, offset_ is -30 + 54 + 54 = 78. The third
    // item, at 124 on the line, then appears at 46: the usual margin of 16 past the left scroll
    // area.
    for (int i = 0; i < first_visible_ - 1 && i < count; ++i) offset_ += WidthOf(items_[i]) + 8;
  }
  for (CDimensionButton& item : items_) {
    const std::int32_t height = item.rect.Height();
    // Only the vertical place changes here; left and right come from AddItem and
    // OnMenuItemSelected.
    item.rect.top = (client.Height() - height) / 2;
    item.rect.bottom = item.rect.top + height;
  }
  std::int32_t x = first_visible_ == 1 ? 0 : 30;
  int end = count;
  // In a client 200 wide with four items of width 46, the third needs 108 + 46 + 38 = 192 and
  // fits. The fourth, as the last, needs 162 + 46 + 8 = 216 and does not, so end_visible_ becomes
  // 3.
  for (int i = std::max(first_visible_ - 1, 0); i < count; ++i) {
    const std::int32_t width = WidthOf(items_[i]);
    // Room is kept for the right scroll buttons after every item but the last.
    const bool fits =
        i == count - 1 ? x + width + 8 < client.Width() : x + width + 38 < client.Width();
    if (!fits) {
      overflow_ = true;
      end = i;
      break;
    }
    x += width + 8;
  }
  // The lower bound keeps the first item of an unscrolled line in view even when it is wider than
  // the window. For an empty line both bounds are 0.
  end_visible_ = std::clamp(end, std::min(1, count), count);
}

int CZVLineCtrl::HitTest(ui::POINT client) const {
  const ui::POINT point{client.x + offset_, client.y};
  // The end is exclusive and first_visible_ counts from 1, so 3 and 5 cover indexes 2 to 4. Items
  // outside the range keep their rectangles but cannot be hit.
  const int end = std::min(end_visible_, static_cast<int>(items_.size()));
  for (int i = std::max(first_visible_ - 1, 0); i < end; ++i)
    if (ui::PtInRect(items_[i].rect, point)) return i;
  return -1;
}

void CZVLineCtrl::OnScrollButton(int id) {
  const int count = static_cast<int>(items_.size());
  if (count == 0) return;
  // One less than the number of items in view: with items 1 to 4 of 10 showing it is 3, and the
  // End button moves to item 8. Layout then finds how many really fit from there.
  const int shown = end_visible_ - first_visible_;
  if (id == kLineScrollLeft) first_visible_ = std::max(1, first_visible_ - 1);
  if (id == kLineScrollHome) first_visible_ = 1;
  if (id == kLineScrollRight)
    first_visible_ = end_visible_ >= count ? count - shown + 1 : first_visible_ + 1;
  if (id == kLineScrollEnd) first_visible_ = count - shown + 1;
  // With one item in view shown is 0 and the End button gives count + 1, which this brings back to
  // the last item. The early return for an empty line keeps the bounds in order.
  first_visible_ = std::clamp(first_visible_, 1, count);
  Layout();
  Redraw();
}

void CZVLineCtrl::Redraw() {
  PlaceScrollButtons();
  Invalidate();
}

// The buttons follow the visible range Layout last set: the left pair shows when items are hidden
// before it, the right pair when items are hidden after it. In a client 200 wide they stand at 2,
// 16, 170 and 184, each 14 wide.
void CZVLineCtrl::PlaceScrollButtons() {
  const ui::RECT client = GetClientRect();
  const std::int32_t top = 5, height = client.Height() - 10, half = kScrollAreaWidth / 2 - 1;
  const std::int32_t left = 2, right = client.Width() - kScrollAreaWidth;
  const bool scrolled = first_visible_ >= 2;
  const bool more = end_visible_ < static_cast<int>(items_.size());
  const struct {
    int id;
    std::int32_t x;
    bool shown;
  } buttons[] = {{kLineScrollHome, left, scrolled},
                 {kLineScrollLeft, left + half, scrolled},
                 {kLineScrollRight, right, more},
                 {kLineScrollEnd, right + half, more}};
  for (const auto& button : buttons)
    ui::SetWindowPos(ui::GetDlgItem(m_hWnd, button.id), ui::kNoWindow, button.x, top, half, height,
                     ui::SWP_NOZORDER | (button.shown ? ui::SWP_SHOWWINDOW : ui::SWP_HIDEWINDOW));
}

bool CZVLineCtrl::IsScrollButtonShown(int id) const {
  return ui::IsWindowVisible(ui::GetDlgItem(m_hWnd, id));
}

void CZVLineCtrl::OnMouseMove(ui::POINT client) {
  const int item = HitTest(client);
  // Moving within one item must not restart the hover timer or close the menu it opened.
  if (item == current_) return;
  KillTimer(kLineHoverTimer);
  CloseMenus();
  if (item >= 0) {
    // The first menu waits a second. Once a hover tick has cleared menu_delay_, moving to another
    // item opens its menu without a wait, until the mouse has been off the items for 500 ms and
    // the delay timer sets the flag again.
    SetTimer(kLineHoverTimer, menu_delay_ ? 1000 : 0);
    KillTimer(kLineDelayTimer);
  } else if (!menu_delay_) {
    SetTimer(kLineDelayTimer, 500);
  }
  current_ = item;
  if (!menu_delay_) Redraw();
}

void CZVLineCtrl::OnTimer(ui::UINT id) {
  if (id == kLineHoverTimer) {
    KillTimer(kLineHoverTimer);
    menu_delay_ = false;
    // The cursor can leave the window without a further move message here, so its place is checked
    // before a menu opens.
    if (!ui::IsPointInWindow(m_hWnd, ui::GetCursorPos())) return;
    Layout();
    OpenFamilyMenu();
  } else if (id == kLineDelayTimer) {
    KillTimer(kLineDelayTimer);
    menu_delay_ = true;
  } else if (id == kLineWatchTimer) {
    // Runs while a menu is open and closes both once the cursor is over neither the line nor a
    // menu.
    const ui::POINT cursor = ui::GetCursorPos();
    for (win::HWND window : {m_hWnd, MenuWindow(kLineMenuId), MenuWindow(kLineSubMenuId)})
      if (ui::IsPointInWindow(window, cursor)) return;
    CloseMenus();
    KillTimer(kLineWatchTimer);
  }
}

void CZVLineCtrl::OpenFamilyMenu() {
  if (current_ < 0) return;
  CloseMenu(kLineSubMenuId);
  const CDimensionButton& item = items_[current_];
  // Only a Populate with rows for this menu, made while the event is being handled, sets the flag
  // again. Without one the menu stays closed, so rows left from another item are not shown.
  menu_.has_rows = false;
  FireEvent(kLineGetFamily, {ctrl_id_, kLineMenuId, item.node_id});
  if (!menu_.has_rows) return;
  ShowMenu(kLineMenuId,
           ui::ClientToScreen(m_hWnd, {item.rect.left - offset_, items_[current_].rect.bottom}));
  SetTimer(kLineWatchTimer, 500);
}

// Asks for rows in the same way as OpenFamilyMenu. It starts no watch timer, because the one
// started with the first menu covers this menu too.
void CZVLineCtrl::OpenSubMenu(ole::DISPID event, std::int32_t node_id, ui::POINT screen) {
  sub_menu_.has_rows = false;
  FireEvent(event, {ctrl_id_, kLineSubMenuId, node_id});
  if (sub_menu_.has_rows) ShowMenu(kLineSubMenuId, screen);
}

void CZVLineCtrl::ShowMenu(int menu_id, ui::POINT screen) {
  if (const ole::DispatchPtr& menu = MenuOf(menu_id).control)
    ole::DispatchDriver(menu).InvokeHelper(kFlyoutShow, ole::DISPATCH_METHOD, ole::VT_EMPTY,
                                           screen.x, screen.y);
}

// The flyout fires its hiding event even when it is already hidden, so a call here can lead to
// OnMenuHiding for a menu that was not open.
void CZVLineCtrl::CloseMenu(int menu_id) {
  if (const ole::DispatchPtr& menu = MenuOf(menu_id).control)
    ole::DispatchDriver(menu).InvokeHelper(kFlyoutHide, ole::DISPATCH_METHOD, ole::VT_EMPTY);
}

void CZVLineCtrl::CloseMenus() {
  CloseMenu(kLineMenuId);
  CloseMenu(kLineSubMenuId);
}

void CZVLineCtrl::OnMenuSelChanged(int menu_id) {
  std::int32_t node = 0, flags = 0, top = 0, left = 0, bottom = 0, right = 0;
  ole::DispatchDriver(MenuOf(menu_id).control)
      .InvokeHelper(kFlyoutGetSelectedItem, ole::DISPATCH_METHOD, ole::VT_I4,
                    ole::Variant::ByRef(&node), ole::Variant::ByRef(&flags),
                    ole::Variant::ByRef(&top), ole::Variant::ByRef(&left),
                    ole::Variant::ByRef(&bottom), ole::Variant::ByRef(&right));
  // A submenu row leads no further, so moving over it only closes the submenu when the row has no
  // positive node id.
  if (menu_id == kLineSubMenuId) {
    if (node <= 0) CloseMenu(kLineSubMenuId);
    return;
  }
  if (node <= 0) return CloseMenus();
  // The open submenu belongs to the row highlighted before, so it goes even when the new row has
  // none.
  CloseMenu(kLineSubMenuId);
  // Flags 0x05 ask for the highlighted row's parents. Flags 0x02 ask for siblings, if the line's
  // current item has any, and of that item rather than the row. Flags 0x03 open nothing.
  const bool parents = (flags & kRowBold) != 0 && (flags & kRowGlyph0) != 0;
  const bool siblings = (flags & kRowGlyph1) != 0 && (flags & kRowBold) == 0 && current_ >= 0 &&
                        (items_[current_].flags & kNodeHasSiblings) != 0;
  if (parents)
    OpenSubMenu(kLineGetParents, node, {right, top});
  else if (siblings)
    OpenSubMenu(kLineGetSiblings, items_[current_].node_id, {right, top});
}

// Puts the chosen row in place of the current item, whichever menu it came from. If the text grows
// from 40 to 60 wide, the item goes from 46 to 66 and the items after it move 20 to the right.
void CZVLineCtrl::OnMenuItemSelected(std::int32_t node_id, const std::string& text,
                                     std::int32_t flags) {
  CloseMenus();
  if (current_ < 0) return;
  CDimensionButton& item = items_[current_];
  // Taken before the rectangle changes, as the shift of the later items is the difference.
  const std::int32_t old_width = WidthOf(item);
  item.node_id = node_id;
  item.flags = flags;
  item.text = text;
  item.rect.right = item.rect.left + ui::GetTextExtent(text).cx + 6;
  const std::int32_t change = WidthOf(item) - old_width;
  for (std::size_t i = current_ + 1; i < items_.size(); ++i)
    items_[i].rect = ui::OffsetRect(items_[i].rect, change, 0);
  Layout();
  Redraw();
  // Fired after the item and layout are updated, so a handler that calls GetSelectedItems gets the
  // new choice.
  FireEvent(kLineContextChange, {node_id});
}

void CZVLineCtrl::OnLButtonDown(ui::POINT client) {
  const int item = HitTest(client);
  if (item < 0) return;
  CloseMenus();
  KillTimer(kLineHoverTimer);
  // Set before the event, so a container that asks for the selected item while the drag begins
  // gets the one pressed.
  current_ = item;
  FireEvent(kLineBeginDrag, {ctrl_id_});
  // Returns only when the drag is over, which is why the end event can follow directly.
  const ui::DROPEFFECT effect = CControlDropSource(kNoDropCursor).DoDragDrop(ui::DROPEFFECT_COPY);
  FireEvent(kLineEndDrag, {ctrl_id_});
  // A press that copied nothing and ended over the line counts as a click: the timer opens the
  // item's menu through OnTimer, without the usual wait.
  if (effect != ui::DROPEFFECT_COPY && ui::IsPointInWindow(m_hWnd, ui::GetCursorPos()))
    SetTimer(kLineHoverTimer, 0);
}
