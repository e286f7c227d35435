// A dialog window with a few controls made straight in the window table, and a recorder of the
// messages its parent receives.
#pragma once

#include <string>
#include <vector>

#include "ui/messages.h"
#include "ui/wnd.h"

namespace ui::testing {

struct Received {
  UINT message;
  WPARAM wparam;
  UINT notify_code;  // WM_NOTIFY's code

  friend bool operator==(const Received&, const Received&) = default;
};

// A top-level window that records every message it is sent.
class RecordingWindow : public CWnd {
public:
  RecordingWindow() {
    CreateEx({0,
              "#32770",
              "Parent",
              WS_POPUP | WS_CAPTION | WS_VISIBLE,
              {100, 100, 400, 300},
              kNoWindow,
              0});
  }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    const UINT code = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lparam)->code : 0;
    received.push_back({message, wparam, code});
    return CWnd::WindowProc(message, wparam, lparam);
  }

  HWND AddControl(const std::string& class_name, int id, std::uint32_t style = 0) {
    return CreateWindowEx(
        {0, class_name, "", WS_CHILD | WS_VISIBLE | style, {10, 10, 110, 30}, m_hWnd, id});
  }

  // The received messages of one kind, in order.
  std::vector<Received> Of(UINT message) const {
    std::vector<Received> found;
    for (const Received& r : received)
      if (r.message == message) found.push_back(r);
    return found;
  }

  std::vector<Received> received;
};

}  // namespace ui::testing
