// A window drawn as text for a person at a terminal: its caption, its menu bar item by item (a
// context menu's window: its popup), then each visible control in tab order with its id, text
// (mnemonic marked "&"), state and value; lists, trees and list views item by item, the selected
// ones marked ">"; toolbars button by button.
#pragma once

#include <string>

#include "ui/types.h"

namespace ui {

// Asked of a window that holds others before its controls are described: it may add what the
// model cannot see of it (a view's place in a larger document) by appending lines, each "  "
// indented and ending in "\n", to the std::string that lparam points at.
inline constexpr UINT WM_DESCRIBE_LINES = 0x03F0;

// Lines ending in "\n", in Windows-1252 as the window holds its texts.
std::string DescribeWindow(HWND window);

}  // namespace ui
