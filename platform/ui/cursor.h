// The mouse: where the cursor is on the screen, and mouse actions sent to a window as a person's
// hand would make them. Mouse messages carry the point in the window's client coordinates.
#pragma once

#include <cstdint>

#include "ui/types.h"

namespace ui {

POINT GetCursorPos();
void SetCursorPos(POINT screen);
// The screen point lies in the window's rectangle.
bool IsPointInWindow(HWND window, POINT screen);
bool PtInRect(const RECT& rect, POINT point);

// The client point a mouse message carries (signed words).
inline POINT PointFromLParam(LPARAM lparam) {
  return {static_cast<std::int16_t>(lparam & 0xFFFF),
          static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
}

// Moves the cursor to the client point and sends the message with the key flags.
LRESULT SendMouse(HWND window, UINT message, POINT client, UINT key_flags = 0);

}  // namespace ui
