/*
 * Delivers messages to windows, at once through SendMessage or later through a queue that
 * PumpPostedMessages empties in posting order. A window with an object gets the message in its
 * WindowProc, others go straight to DefWindowProc. Control notices are sent to the parent by the
 * same route.
 */
#include "ui/message_queue.h"

#include <deque>

#include "ui/controls/grid_control.h"
#include "ui/controls/list_view.h"
#include "ui/docking/bar_mouse.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace ui {

namespace {

struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

std::deque<PostedMessage>& Queue() {
  static std::deque<PostedMessage> queue;
  return queue;
}

}  // namespace

LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* record = FindWindow(window);
  if (!record) return 0;
  if (record->object) return record->object->WindowProc(message, wparam, lparam);
  return DefWindowProc(window, message, wparam, lparam);
}

bool PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The window may still die before delivery; SendMessage then finds no record and does nothing.
  if (!IsWindow(window)) return false;
  Queue().push_back({window, message, wparam, lparam});
  return true;
}

std::size_t PumpPostedMessages() {
  // Fixed before the loop, so messages posted by the handlers wait for the next call and a handler
  // that keeps posting can't hold this one forever.
  std::size_t count = Queue().size();
  for (std::size_t i = 0; i < count; ++i) {
    // Copied and taken off before delivery, so the handler sees a queue without the message it is
    // handling.
    const PostedMessage posted = Queue().front();
    Queue().pop_front();
    SendMessage(posted.window, posted.message, posted.wparam, posted.lparam);
  }
  return count;
}

std::size_t PendingPostedMessages() { return Queue().size(); }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A help request nobody takes goes up to the parent of a child, the owner of a top-level
  // window; the record still names the window asked about.
  if (message == WM_HELP) {
    const HWND up = GetParent(window);
    return up != kNoWindow ? SendMessage(up, message, wparam, lparam) : 0;
  }
  // The title bar's ? button, let go over, asks for What's This? as its system command.
  if (message == WM_NCLBUTTONUP && wparam == HTHELP && (GetExStyle(window) & WS_EX_CONTEXTHELP))
    return SendMessage(window, WM_SYSCOMMAND, SC_CONTEXTHELP, lparam);
  // The platform uses the low four bits of a system command itself, so 0xF182 still counts as
  // 0xF180.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_CONTEXTHELP) {
    SetContextHelpMode(window);
    return 0;
  }
  // Any value ends the processing here, 0 included; only an empty answer lets the message go on.
  if (const auto taken = ControlBarMouse(window, message, wparam, lparam)) return *taken;
  if (FindState<GridState>(window)) return GridDefaultProc(window, message, wparam, lparam);
  // The point is packed as two signed 16-bit halves: without the casts an x of 0xFFFF would be
  // 65535 instead of -1.
  if (message == WM_LBUTTONDOWN && FindState<ListViewState>(window))
    ListViewButtonDown(window, {static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lparam))),
                                static_cast<std::int16_t>(HIWORD(static_cast<WPARAM>(lparam)))});
  return 0;
}

void SendCommandNotice(HWND control, UINT code) {
  const HWND parent = GetParent(control);
  const auto id = static_cast<std::uint16_t>(GetDlgCtrlID(control));
  // The control's handle in the long parameter tells this from a menu command, which
  // ChooseMenuItem sends with 0 there.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, static_cast<std::uint16_t>(code)),
              static_cast<LPARAM>(control));
}

LRESULT SendNotify(HWND control, NMHDR& header, UINT code) {
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT>(GetDlgCtrlID(control));
  header.code = code;
  // The parent gets the address of the caller's header, valid because SendMessage returns only
  // after the handler; it could not be posted.
  return SendMessage(GetParent(control), WM_NOTIFY, header.idFrom,
                     reinterpret_cast<LPARAM>(&header));
}

}  // namespace ui
