/*
 * Carries out window calls on records in the window table, looking windows up by handle and
 * keeping only the focus and the What's This? window as state of its own. Calls that notify change
 * the record first and send the message afterwards, so a handler reads the new state. A handler
 * may itself destroy windows, so a record pointer should not be used after a message without a new
 * lookup. Rectangles are stored in the parent's client coordinates, and screen positions are
 * worked out on demand by climbing the parents.
 */
#include "ui/window_api.h"

#include <algorithm>

#include "ui/message_queue.h"
#include "ui/metrics.h"
#include "ui/timers.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace ui {

namespace {

// Holds a live window or kNoWindow: SetFocus refuses dead handles, and DestroyWindow and
// EnableWindow clear it when its window goes or is disabled.
HWND g_focus = kNoWindow;
HWND g_context_help_mode = kNoWindow;

bool IsChild(const Window& window) { return (window.style & WS_CHILD) != 0; }

// The frame around the client area: a caption and dialog frame, or a thin border.
RECT FrameInsets(const Window& window) {
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a plain
  // non-zero test would give a merely bordered window a caption.
  if ((window.style & WS_CAPTION) == WS_CAPTION) {
    const std::int32_t x = GetSystemMetrics(SM_CXDLGFRAME);
    const std::int32_t y = GetSystemMetrics(SM_CYDLGFRAME);
    return {x, y + GetSystemMetrics(SM_CYCAPTION), x, y};
  }
  if (window.style & WS_BORDER)
    return {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
            GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
  return {};
}

// Where the window's client area starts on the screen.
POINT ClientOrigin(HWND handle) {
  const Window* window = FindWindow(handle);
  if (!window) return {};
  // GetWindowRect calls back here for a child's parent, so the two climb the chain until a
  // top-level window ends it. With a border of 1, a top-level window at left 100 has its client
  // area at 101, and a child at left 10 in it lies at 111 on the screen.
  const RECT screen = GetWindowRect(handle);
  const RECT insets = FrameInsets(*window);
  return {screen.left + insets.left, screen.top + insets.top};
}

// Lists a window before its children; DestroyWindow relies on this order, read forwards for
// WM_DESTROY and backwards for removal.
void CollectSubtree(HWND handle, std::vector<HWND>& windows) {
  windows.push_back(handle);
  for (HWND child : GetChildren(handle)) CollectSubtree(child, windows);
}

// WM_MOVE carries the client area's new position in the parent's client coordinates, WM_SIZE
// the client area's size.
void NotifyGeometry(HWND handle, bool moved, bool sized) {
  const Window* window = FindWindow(handle);
  if (!window) return;
  const RECT insets = FrameInsets(*window);
  // Copied before anything is sent, since a WM_MOVE handler may destroy the window and its record.
  // The size below is read afresh, so WM_SIZE reports what the window has after that handler ran.
  const RECT rect = window->rect;
  if (moved)
    SendMessage(handle, WM_MOVE, 0, MAKELPARAM(rect.left + insets.left, rect.top + insets.top));
  if (sized) {
    const RECT client = GetClientRect(handle);
    SendMessage(handle, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
}

}  // namespace

HWND CreateWindowEx(const CreateParams& params, CWnd* object) {
  Window window;
  window.class_name = params.class_name;
  window.text = params.text;
  window.style = params.style;
  window.ex_style = params.ex_style;
  window.rect = params.rect;
  window.id = params.id;
  window.state = StateForClass(params.class_name);
  if (params.style & WS_CHILD) {
    // Checked before the record is added, so a refused child leaves nothing behind. A top-level
    // window with a dead owner is still made, without an owner.
    if (!IsWindow(params.parent)) return kNoWindow;
    window.parent = params.parent;
  } else {
    window.owner = IsWindow(params.parent) ? params.parent : kNoWindow;
  }
  const HWND handle = WindowTable::Instance().Add(std::move(window));
  // When the object cannot be attached, the record is taken out again without any message, as no
  // handler has yet seen the window.
  if (object && !object->SubclassWindow(handle)) {
    WindowTable::Instance().Remove(handle);
    return kNoWindow;
  }
  SendMessage(handle, WM_NCCREATE);
  SendMessage(handle, WM_CREATE);
  // A handler of the two messages may have destroyed the window, so the handle is checked again.
  return IsWindow(handle) ? handle : kNoWindow;
}

bool DestroyWindow(HWND handle) {
  if (handle == kSpreadsheetMainWindow || !IsWindow(handle)) return false;
  std::vector<HWND> subtree;
  CollectSubtree(handle, subtree);
  // Every window of the subtree gets WM_DESTROY before any record is removed here, so handlers can
  // still reach their children.
  for (HWND window : subtree) SendMessage(window, WM_DESTROY);
  // Children go before their parents, so each removal still finds the parent's record to take the
  // child out of.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SendMessage(*it, WM_NCDESTROY);
    KillWindowTimers(*it);
    if (g_focus == *it) g_focus = kNoWindow;
    if (g_context_help_mode == *it) g_context_help_mode = kNoWindow;
    // Looked up only now, because the WM_NCDESTROY handler may have removed the record already.
    Window* record = FindWindow(*it);
    if (!record) continue;
    // Read before Remove frees the record; the object is told last, when the handle no longer
    // finds a window.
    CWnd* object = record->object;
    // The record owns the temporary wrapper and takes it along, so the wrapper must let go of the
    // handle first or it could act on a window being removed.
    if (record->temporary) record->temporary->m_hWnd = kNoWindow;
    DestroyMenu(record->menu);
    WindowTable::Instance().Remove(*it);
    if (object) object->Detached();
  }
  return true;
}

HWND GetParent(HWND handle) {
  const Window* window = FindWindow(handle);
  if (!window) return kNoWindow;
  return IsChild(*window) ? window->parent : window->owner;
}

HWND SetParent(HWND handle, HWND parent) {
  Window* window = FindWindow(handle);
  Window* adopter = FindWindow(parent);
  if (!window || !adopter || !IsChild(*window) || handle == parent) return kNoWindow;
  const HWND old_parent = window->parent;
  // Taking the child out before appending it keeps it listed once even when the new parent is the
  // old one; it then just moves to the end.
  if (Window* previous = FindWindow(old_parent)) std::erase(previous->children, handle);
  adopter->children.push_back(handle);
  window->parent = parent;
  return old_parent;
}

HWND GetOwner(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->owner : kNoWindow;
}

HWND GetDlgItem(HWND dialog, int id) {
  // Looks at direct children only; when several share an id, the first in z-order is answered.
  for (HWND child : GetChildren(dialog))
    if (GetDlgCtrlID(child) == id) return child;
  return kNoWindow;
}

int GetDlgCtrlID(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->id : 0;
}

std::vector<HWND> GetChildren(HWND handle) {
  const Window* window = FindWindow(handle);
  // Answers a copy, so callers can send messages while going through it even if the child list
  // changes.
  return window ? window->children : std::vector<HWND>{};
}

std::vector<HWND> GetShownOwnedWindows(HWND owner) {
  std::vector<HWND> shown;
  for (HWND window : WindowTable::Instance().Owned(owner)) {
    const std::uint32_t style = GetStyle(window);
    if ((style & WS_VISIBLE) && (style & WS_CAPTION) == WS_CAPTION) shown.push_back(window);
  }
  return shown;
}

bool HoldsOthersOnly(HWND handle) {
  const Window* window = FindWindow(handle);
  return window && std::holds_alternative<std::monostate>(window->state) &&
         !window->children.empty();
}

std::string GetClassName(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->class_name : std::string();
}

std::string GetWindowText(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->text : std::string();
}

bool SetWindowText(HWND handle, std::string_view text) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  window->text = std::string(text);
  if (auto* edit = std::get_if<EditState>(&window->state)) {
    *edit = EditState{};
    if (!(window->style & ES_MULTILINE)) SendCommandNotice(handle, EN_CHANGE);
  }
  return true;
}

std::uint32_t GetStyle(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->style : 0;
}

std::uint32_t GetExStyle(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->ex_style : 0;
}

void ModifyStyle(HWND handle, std::uint32_t remove, std::uint32_t add) {
  // Removal comes first, so a bit named in both masks ends up set. No message is sent, even for
  // WS_VISIBLE or WS_DISABLED.
  if (Window* window = FindWindow(handle)) window->style = (window->style & ~remove) | add;
}

void ModifyStyleEx(HWND handle, std::uint32_t remove, std::uint32_t add) {
  if (Window* window = FindWindow(handle)) window->ex_style = (window->ex_style & ~remove) | add;
}

RECT GetWindowRect(HWND handle) {
  const Window* window = FindWindow(handle);
  if (!window) return {};
  if (!IsChild(*window)) return window->rect;
  const POINT origin = ClientOrigin(window->parent);
  return OffsetRect(window->rect, origin.x, origin.y);
}

RECT GetClientRect(HWND handle) {
  const Window* window = FindWindow(handle);
  if (!window) return {};
  const RECT insets = FrameInsets(*window);
  // A window smaller than its frame gets an empty client area instead of a negative one.
  return {0, 0, std::max(0, window->rect.Width() - insets.left - insets.right),
          std::max(0, window->rect.Height() - insets.top - insets.bottom)};
}

POINT ClientToScreen(HWND handle, POINT point) {
  const POINT origin = ClientOrigin(handle);
  return {point.x + origin.x, point.y + origin.y};
}

POINT ScreenToClient(HWND handle, POINT point) {
  const POINT origin = ClientOrigin(handle);
  return {point.x - origin.x, point.y - origin.y};
}

RECT ScreenToClient(HWND handle, RECT rect) {
  const POINT origin = ClientOrigin(handle);
  return OffsetRect(rect, -origin.x, -origin.y);
}

bool MoveWindow(HWND handle, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height) {
  return SetWindowPos(handle, kNoWindow, x, y, width, height, SWP_NOZORDER);
}

bool SetWindowPos(HWND handle, HWND insert_after, std::int32_t x, std::int32_t y,
                  std::int32_t width, std::int32_t height, UINT flags) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  const RECT old = window->rect;
  RECT rect = old;
  // The move shifts all four sides, so the size survives; sizing then measures from the new
  // corner. A window from 10 to 60 moved to x 30 spans 30 to 80, and a width of 80 makes that 30
  // to 110.
  if (!(flags & SWP_NOMOVE)) rect = OffsetRect(rect, x - rect.left, y - rect.top);
  if (!(flags & SWP_NOSIZE)) {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
  window->rect = rect;
  if (!(flags & SWP_NOZORDER) && IsChild(*window)) {
    if (Window* parent = FindWindow(window->parent)) {
      auto& order = parent->children;
      // The window leaves the list before its new place is sought. With children 5, 6, 7, putting
      // 7 after 5 gives 5, 6 and then 5, 7, 6. An `insert_after` that is not a sibling, kNoWindow
      // included, puts it first.
      std::erase(order, handle);
      auto after = std::find(order.begin(), order.end(), insert_after);
      order.insert(after == order.end() ? order.begin() : after + 1, handle);
    }
  }
  if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
  // Applied last, so hiding wins when both flags are given. Neither flag sends WM_SHOWWINDOW,
  // unlike ShowWindow.
  if (flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
  NotifyGeometry(handle, rect.left != old.left || rect.top != old.top,
                 rect.Width() != old.Width() || rect.Height() != old.Height());
  return true;
}

bool ShowWindow(HWND handle, int command) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  const bool was_visible = (window->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  // Without a change there is no message, and the toggle below is right only because the states
  // are known to differ here.
  if (show == was_visible) return was_visible;
  window->style ^= WS_VISIBLE;
  SendMessage(handle, WM_SHOWWINDOW, show ? TRUE : FALSE);
  return was_visible;
}

bool EnableWindow(HWND handle, bool enable) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  const bool was_disabled = (window->style & WS_DISABLED) != 0;
  // Enabled is the opposite of disabled, so unequal values mean nothing changes: enabling (true) a
  // window that was not disabled (false) returns here.
  if (enable != was_disabled) return was_disabled;
  window->style ^= WS_DISABLED;
  // The focus is dropped without WM_KILLFOCUS, and only when this very window holds it, not one of
  // its children.
  if (!enable && g_focus == handle) g_focus = kNoWindow;
  SendMessage(handle, WM_ENABLE, enable ? TRUE : FALSE);
  return was_disabled;
}

bool IsWindowVisible(HWND handle) {
  const Window* window = FindWindow(handle);
  while (window) {
    if (!(window->style & WS_VISIBLE)) return false;
    // A top-level window ends the climb, so its owner's visibility does not count.
    if (!IsChild(*window)) return true;
    window = FindWindow(window->parent);
  }
  return false;
}

bool IsWindowEnabled(HWND handle) {
  const Window* window = FindWindow(handle);
  // Reads only the window's own bit; unlike visibility, a disabled parent makes no difference.
  return window && !(window->style & WS_DISABLED);
}

HWND SetFocus(HWND handle) {
  const HWND old = g_focus;
  if (handle != kNoWindow && !IsWindow(handle)) return old;
  if (handle == old) return old;
  // Set before either message, so GetFocus already answers the new window inside the WM_KILLFOCUS
  // handler. Each message carries the other window's handle.
  g_focus = handle;
  if (old != kNoWindow) SendMessage(old, WM_KILLFOCUS, handle);
  if (handle != kNoWindow) SendMessage(handle, WM_SETFOCUS, old);
  return old;
}

HWND GetFocus() { return g_focus; }

bool SetWindowContextHelpId(HWND handle, std::uint32_t context_id) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  window->help_context = context_id;
  return true;
}

std::uint32_t GetWindowContextHelpId(HWND handle) {
  const Window* window = FindWindow(handle);
  return window ? window->help_context : 0;
}

void SetContextHelpMode(HWND window) {
  g_context_help_mode = IsWindow(window) ? window : kNoWindow;
}

HWND GetContextHelpMode() { return g_context_help_mode; }

bool EndDialog(HWND dialog, int result) {
  Window* window = FindWindow(dialog);
  if (!window) return false;
  // Only marks the record and sends nothing, so the handler that called this can go on using the
  // window.
  window->modal_ended = true;
  window->modal_result = result;
  return true;
}

}  // namespace ui
