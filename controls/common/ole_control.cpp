/*
 * Makes a control's window from the place its container gives, then calls OnControlCreated, so an
 * override there can already use m_hWnd.
 */
#include "common/ole_control.h"

#include "ui/messages.h"
#include "ui/window_api.h"

bool COleControl::CreateControlWindow(win::HWND parent, std::string_view name, int id,
                                      const ole::ControlPlace& place) {
  if (!CreateEx(WindowParams(parent, name, id, place))) return false;
  OnControlCreated();
  return true;
}

ui::CreateParams COleControl::WindowParams(win::HWND parent, std::string_view name, int id,
                                           const ole::ControlPlace& place) const {
  // The window takes edges, not a size: x 10 with width 50 gives right 60.
  return {0,
          window_class_,
          std::string(name),
          ui::WS_CHILD | ui::WS_VISIBLE,
          {place.x, place.y, place.x + place.width, place.y + place.height},
          parent,
          id};
}
