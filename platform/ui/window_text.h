// A window drawn as text for a person at a terminal: its caption, then each visible control in
// tab order with its id, text (mnemonic marked "&"), state and value; lists and trees item by
// item, the selected one marked ">".
#pragma once

#include <string>

#include "ui/types.h"

namespace ui {

// Lines ending in "\n", in Windows-1252 as the window holds its texts.
std::string DescribeWindow(HWND window);

}  // namespace ui
