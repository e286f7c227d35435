#include "ui/window_table.h"

#include <algorithm>

#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/wnd.h"

namespace ui {

WindowTable& WindowTable::Instance() {
  static WindowTable table;
  return table;
}

WindowTable::WindowTable() {
  auto main = std::make_unique<Window>();
  main->handle = kSpreadsheetMainWindow;
  main->class_name = "SpreadsheetMain";
  main->style = WS_VISIBLE | WS_CAPTION;
  main->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  windows_.emplace(kSpreadsheetMainWindow, std::move(main));
}

// Windows alive at the end of the program go with the table. The wrappers handed out for them
// must not try to destroy their windows through a table that is being taken down.
WindowTable::~WindowTable() {
  for (auto& [handle, window] : windows_) {
    if (window->temporary) window->temporary->m_hWnd = kNoWindow;
  }
}

HWND WindowTable::Add(Window window) {
  while (next_ == kNoWindow || next_ == kSpreadsheetMainWindow || windows_.contains(next_)) ++next_;
  const HWND handle = next_++;
  window.handle = handle;
  if (Window* parent = Find(window.parent)) parent->children.push_back(handle);
  windows_.emplace(handle, std::make_unique<Window>(std::move(window)));
  return handle;
}

void WindowTable::Remove(HWND handle) {
  if (handle == kSpreadsheetMainWindow) return;
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  if (Window* parent = Find(it->second->parent)) std::erase(parent->children, handle);
  // The record goes first: a wrapper destroyed with it must no longer find its window.
  std::unique_ptr<Window> gone = std::move(it->second);
  windows_.erase(it);
}

Window* WindowTable::Find(HWND handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<HWND> WindowTable::Owned(HWND owner) const {
  std::vector<HWND> owned;
  for (const auto& [handle, window] : windows_)
    if (window->owner == owner && owner != kNoWindow) owned.push_back(handle);
  std::sort(owned.begin(), owned.end());
  return owned;
}

Window* FindWindow(HWND handle) { return WindowTable::Instance().Find(handle); }
bool IsWindow(HWND handle) { return FindWindow(handle) != nullptr; }

}  // namespace ui
