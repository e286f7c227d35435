// The window table: every window of the process as a record under a 32-bit handle. Handles are
// dealt from a counter and never given out again while their window lives; handle 1 is the
// spreadsheet's main window, which the model adopts rather than makes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/control_state.h"
#include "ui/menu.h"
#include "ui/types.h"

namespace ui {

class CWnd;

inline constexpr HWND kSpreadsheetMainWindow = 1;

struct Window {
  HWND handle = kNoWindow;
  HWND parent = kNoWindow;  // child windows
  HWND owner = kNoWindow;   // top-level windows
  int id = 0;
  std::string class_name;
  std::string text;
  std::uint32_t style = 0;  // WS_VISIBLE and WS_DISABLED are the visible and enabled states
  std::uint32_t ex_style = 0;
  std::uint32_t help_context = 0;  // 0: none of its own
  RECT rect;  // in the parent's client coordinates; on the screen for a top-level window
  std::vector<HWND> children;  // in z-order, which is the tab order
  HMENU menu = kNoMenu;        // a top-level window's menu bar, destroyed with it
  ControlState state;
  CWnd* object = nullptr;           // the wrapper whose message map handles the window
  std::unique_ptr<CWnd> temporary;  // the wrapper handed out when none is attached
  bool invalid = false;             // a redraw asked for RDW_INVALIDATE; painting validates
  bool modal_ended = false;         // EndDialog was called; the window lives until the
  int modal_result = 0;             // handler that called it returns
};

class WindowTable {
public:
  static WindowTable& Instance();
  ~WindowTable();

  // Enters a window and deals its handle; a child is appended to its parent's children.
  HWND Add(Window window);
  // Removes the record alone; DestroyWindow does the notifying.
  void Remove(HWND handle);
  Window* Find(HWND handle);
  // The windows that `owner` owns, by handle.
  std::vector<HWND> Owned(HWND owner) const;
  std::size_t size() const { return windows_.size(); }

  // Where the next handle search starts; lets a test reach the wrap-around.
  void SetNextForTesting(HWND next) { next_ = next; }

private:
  WindowTable();

  std::unordered_map<HWND, std::unique_ptr<Window>> windows_;
  HWND next_ = kSpreadsheetMainWindow + 1;
};

Window* FindWindow(HWND handle);
bool IsWindow(HWND handle);

// The state of a control of that kind; null for no window or one of another kind.
template <class State>
State* FindState(HWND handle) {
  Window* window = FindWindow(handle);
  return window ? std::get_if<State>(&window->state) : nullptr;
}

}  // namespace ui
