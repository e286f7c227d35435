/*
 * Dispatches window messages to handlers kept in wrapper objects and passes the remaining calls on
 * to the window API by handle. A window's record points to its wrapper through `object`, and the
 * wrapper points back through m_hWnd, so the two links have to change together. The Map functions
 * append entries to message_map_, FindEntry searches them, and WindowProc runs the handler found
 * or falls back on DefWindowProc. A control's notification arrives at another window's WindowProc,
 * which offers it to the control's wrapper under a reflected number before looking in its own map.
 */
#include "ui/wnd.h"

#include "ui/message_queue.h"
#include "ui/paint_record.h"
#include "ui/timers.h"
#include "ui/window_table.h"

namespace ui {

namespace {

// Reflected notifications are kept under the message number above the platform's own.
constexpr UINT kReflectedCommand = 0xBC00 + WM_COMMAND;
// With WM_NOTIFY at 0x004E this is 0xBC4E. The separate number keeps a control's entry for its own
// notifications apart from its entries for notifications its children send.
constexpr UINT kReflectedNotify = 0xBC00 + WM_NOTIFY;

// The control a WM_COMMAND or WM_NOTIFY comes from; kNoWindow for other messages (and menus).
HWND NotifyingControl(UINT message, LPARAM lparam) {
  if (message == WM_COMMAND) return static_cast<HWND>(lparam);
  // The lparam of a WM_NOTIFY is dereferenced unchecked, so it must point to a live NMHDR.
  if (message == WM_NOTIFY) return reinterpret_cast<const NMHDR*>(lparam)->hwndFrom;
  return kNoWindow;
}

}  // namespace

// The derived parts are already gone when this body runs, so a virtual call made on the object
// from here reaches CWnd's own version. A class whose override must see the end of its window has
// to destroy the window earlier.
CWnd::~CWnd() {
  if (m_hWnd != kNoWindow) ui::DestroyWindow(m_hWnd);
}

// The temporary wrapper is kept in `temporary` and not in `object`, so a real wrapper can still be
// attached later, and from then on it is the one answered. A temporary is a plain CWnd with an
// empty message map, so the result may be cast to a derived class only if such a wrapper was
// attached.
CWnd* CWnd::FromHandle(HWND window) {
  Window* record = FindWindow(window);
  if (!record) return nullptr;
  if (record->object) return record->object;
  if (!record->temporary) {
    record->temporary = std::make_unique<CWnd>();
    record->temporary->m_hWnd = window;
  }
  return record->temporary.get();
}

// A wrapper holds one window at a time: while m_hWnd is set, this answers false without reaching
// CreateWindowEx.
bool CWnd::CreateEx(const CreateParams& params) {
  return m_hWnd == kNoWindow && CreateWindowEx(params, this) != kNoWindow;
}

bool CWnd::DestroyWindow() { return ui::DestroyWindow(m_hWnd); }

// Sets both links or neither. It refuses a window that has no record or already has a wrapper, and
// a wrapper that already holds a window, since overwriting either link would leave the other side
// pointing at a lost partner.
bool CWnd::Attach(HWND window) {
  Window* record = FindWindow(window);
  if (!record || record->object || m_hWnd != kNoWindow) return false;
  record->object = this;
  m_hWnd = window;
  return true;
}

// The handle is cleared first so that a PostNcDestroy override may delete the wrapper: the
// destructor then finds kNoWindow and does not destroy the window again. For the same reason no
// member is touched after the call.
void CWnd::Detached() {
  m_hWnd = kNoWindow;
  PostNcDestroy();
}

bool CWnd::SubclassWindow(HWND window) { return Attach(window); }

bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  return parent && SubclassWindow(ui::GetDlgItem(parent->m_hWnd, id));
}

// Leaves the window alive and hands its handle back. With m_hWnd cleared, the wrapper's destructor
// no longer destroys the window.
HWND CWnd::UnsubclassWindow() {
  const HWND window = m_hWnd;
  if (Window* record = FindWindow(window)) record->object = nullptr;
  m_hWnd = kNoWindow;
  return window;
}

// Searches from the newest entry back, which is how a derived class's entry wins over its base's.
// The pointer answered leads into message_map_ and is good only until another entry is added.
const CWnd::MapEntry* CWnd::FindEntry(UINT message, WPARAM wparam, LPARAM lparam) const {
  for (auto it = message_map_.rbegin(); it != message_map_.rend(); ++it) {
    if (it->message != message) continue;
    // The low word is the id and the high word the code: wparam 0x000103E9 matches an entry with
    // id 1001 and code 1.
    if (message == WM_COMMAND && (it->id != LOWORD(wparam) || it->code != HIWORD(wparam))) continue;
    // The id is not compared for reflected messages: the control is receiving its own
    // notification, and its entry is stored with id 0.
    if (message == kReflectedCommand && it->code != HIWORD(wparam)) continue;
    if (message == WM_NOTIFY || message == kReflectedNotify) {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      if (it->code != header.code) continue;
      if (message == WM_NOTIFY && static_cast<UINT>(it->id) != header.idFrom) continue;
    }
    return &*it;
  }
  return nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // A control's notification goes first to the control's own wrapper, if it takes it.
  if (const HWND from = NotifyingControl(message, lparam); from != kNoWindow) {
    const UINT reflected = message == WM_COMMAND ? kReflectedCommand : kReflectedNotify;
    Window* control = FindWindow(from);
    // Asking FindEntry first leaves a notification that the control has no entry for to this
    // window's own map. The reflected number is neither WM_COMMAND nor WM_NOTIFY, so the nested
    // WindowProc does not reflect it again.
    if (control && control->object && control->object != this &&
        control->object->FindEntry(reflected, wparam, lparam))
      return control->object->WindowProc(reflected, wparam, lparam);
  }
  const MapEntry* entry = FindEntry(message, wparam, lparam);
  if (!entry) return DefWindowProc(m_hWnd, message, wparam, lparam);
  // The handler may destroy the window, and this wrapper with it: copy what outlives it.
  const Handler handler = entry->handler;
  current_.push_back({message, wparam, lparam});
  const LRESULT result = handler(wparam, lparam);
  current_.pop_back();
  return result;
}

// Messages being handled form a stack, because a handler may send its own window another message.
// If a WM_SIZE handler sends WM_SETTEXT, Default inside the inner handler passes on WM_SETTEXT,
// and back in the outer one WM_SIZE again. Outside a handler the answer is 0.
LRESULT CWnd::Default() {
  if (current_.empty()) return 0;
  const CurrentMessage& now = current_.back();
  return DefWindowProc(m_hWnd, now.message, now.wparam, now.lparam);
}

void CWnd::MapMessage(UINT message, Handler handler) {
  message_map_.push_back({message, 0, 0, std::move(handler)});
}

// BN_CLICKED is 0, the same high word a menu choice carries, so one entry serves a menu item and a
// button that share an id.
void CWnd::MapCommand(int id, std::function<void()> handler) {
  MapControl(BN_CLICKED, id, std::move(handler));
}

void CWnd::MapControl(UINT code, int id, std::function<void()> handler) {
  message_map_.push_back({WM_COMMAND, code, id, [handler = std::move(handler)](WPARAM, LPARAM) {
                            handler();
                            return LRESULT{0};
                          }});
}

void CWnd::MapReflectedControl(UINT code, std::function<void()> handler) {
  message_map_.push_back(
      {kReflectedCommand, code, 0, [handler = std::move(handler)](WPARAM, LPARAM) {
         handler();
         return LRESULT{0};
       }});
}

// The handler gets the structure lparam points to, not a copy, so what it writes there is visible
// to whoever holds that structure. The reference must not be kept after the handler returns.
void CWnd::MapNotify(UINT code, int id, std::function<LRESULT(NMHDR&)> handler) {
  message_map_.push_back(
      {WM_NOTIFY, code, id, [handler = std::move(handler)](WPARAM, LPARAM lparam) {
         return handler(*reinterpret_cast<NMHDR*>(lparam));
       }});
}

void CWnd::MapReflectedNotify(UINT code, std::function<LRESULT(NMHDR&)> handler) {
  message_map_.push_back(
      {kReflectedNotify, code, 0, [handler = std::move(handler)](WPARAM, LPARAM lparam) {
         return handler(*reinterpret_cast<NMHDR*>(lparam));
       }});
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ui::SendMessage(m_hWnd, message, wparam, lparam);
}

bool CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ui::PostMessage(m_hWnd, message, wparam, lparam);
}

CWnd* CWnd::GetParent() const { return FromHandle(ui::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(ui::GetOwner(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(ui::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ui::GetDlgCtrlID(m_hWnd); }
void CWnd::SetWindowText(std::string_view text) { ui::SetWindowText(m_hWnd, text); }
std::string CWnd::GetWindowText() const { return ui::GetWindowText(m_hWnd); }

void CWnd::SetDlgItemText(int id, std::string_view text) {
  ui::SetWindowText(ui::GetDlgItem(m_hWnd, id), text);
}

std::string CWnd::GetDlgItemText(int id) const {
  return ui::GetWindowText(ui::GetDlgItem(m_hWnd, id));
}

// Writes the check straight into the button's state, sending no message from here; an id without
// button state is ignored.
void CWnd::CheckDlgButton(int id, int check) {
  if (auto* button = FindState<ButtonState>(ui::GetDlgItem(m_hWnd, id))) button->check = check;
}

// An id without button state also reads as BST_UNCHECKED, so the answer cannot tell a missing
// button from an unchecked one.
int CWnd::IsDlgButtonChecked(int id) const {
  const auto* button = FindState<ButtonState>(ui::GetDlgItem(m_hWnd, id));
  return button ? button->check : BST_UNCHECKED;
}

std::uint32_t CWnd::GetStyle() const { return ui::GetStyle(m_hWnd); }
std::uint32_t CWnd::GetExStyle() const { return ui::GetExStyle(m_hWnd); }
void CWnd::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  ui::ModifyStyle(m_hWnd, remove, add);
}
void CWnd::ModifyStyleEx(std::uint32_t remove, std::uint32_t add) {
  ui::ModifyStyleEx(m_hWnd, remove, add);
}

RECT CWnd::GetWindowRect() const { return ui::GetWindowRect(m_hWnd); }
RECT CWnd::GetClientRect() const { return ui::GetClientRect(m_hWnd); }
RECT CWnd::ScreenToClient(const RECT& rect) const { return ui::ScreenToClient(m_hWnd, rect); }

void CWnd::MoveWindow(const RECT& rect) {
  ui::MoveWindow(m_hWnd, rect.left, rect.top, rect.Width(), rect.Height());
}

bool CWnd::SetWindowPos(const CWnd* insert_after, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height, UINT flags) {
  return ui::SetWindowPos(m_hWnd, insert_after ? insert_after->m_hWnd : kNoWindow, x, y, width,
                          height, flags);
}

bool CWnd::ShowWindow(int command) { return ui::ShowWindow(m_hWnd, command); }
bool CWnd::EnableWindow(bool enable) { return ui::EnableWindow(m_hWnd, enable); }
bool CWnd::IsWindowVisible() const { return ui::IsWindowVisible(m_hWnd); }
bool CWnd::IsWindowEnabled() const { return ui::IsWindowEnabled(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(ui::SetFocus(m_hWnd)); }
bool CWnd::SetWindowContextHelpId(std::uint32_t context_id) {
  return ui::SetWindowContextHelpId(m_hWnd, context_id);
}
std::uint32_t CWnd::GetWindowContextHelpId() const { return ui::GetWindowContextHelpId(m_hWnd); }

bool CWnd::SetMenu(HMENU menu) { return ui::SetMenu(m_hWnd, menu); }
HMENU CWnd::GetMenu() const { return ui::GetMenu(m_hWnd); }
bool CWnd::DrawMenuBar() { return ui::DrawMenuBar(m_hWnd); }

UINT CWnd::SetTimer(UINT id, UINT elapse_ms) { return ui::SetTimer(m_hWnd, id, elapse_ms); }
bool CWnd::KillTimer(UINT id) { return ui::KillTimer(m_hWnd, id); }
void CWnd::RedrawWindow(const RECT* rect, UINT flags) { ui::RedrawWindow(m_hWnd, rect, flags); }
void CWnd::Invalidate() { ui::RedrawWindow(m_hWnd, nullptr, RDW_INVALIDATE | RDW_ERASE); }

}  // namespace ui
