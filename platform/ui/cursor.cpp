/*
 * Keeps one cursor position for the whole program and moves it before a mouse message is sent, so
 * that a handler asking for the cursor finds the message's point.
 */
#include "ui/cursor.h"

#include "ui/window_api.h"
#include "ui/wnd.h"

namespace ui {

namespace {
POINT cursor;
}  // namespace

POINT GetCursorPos() { return cursor; }

void SetCursorPos(POINT screen) { cursor = screen; }

// Right and bottom edges lie outside: with left 0 and right 10, x 9 is in and 10 is not.
bool PtInRect(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

bool IsPointInWindow(HWND window, POINT screen) {
  return IsWindowVisible(window) && PtInRect(GetWindowRect(window), screen);
}

LRESULT SendMouse(HWND window, UINT message, POINT client, UINT key_flags) {
  SetCursorPos(ClientToScreen(window, client));
  CWnd* wrapper = CWnd::FromHandle(window);
  if (!wrapper) return 0;
  return wrapper->SendMessage(message, key_flags, MAKELPARAM(client.x, client.y));
}

}  // namespace ui
