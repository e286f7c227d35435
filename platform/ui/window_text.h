// A window drawn as text for a person at a terminal: its caption (and a line while it is in
// What's This? mode), its menu bar item by item (a context menu's window: its popup), then each
// visible control in tab order with its id, text (mnemonic marked "&"), state and value; lists,
// trees and list views item by item, the selected ones marked ">"; toolbars button by button.
#pragma once

#include <string>

#include "ui/types.h"

namespace ui {

// Lines ending in "\n", in Windows-1252 as the window holds its texts.
std::string DescribeWindow(HWND window);

}  // namespace ui
