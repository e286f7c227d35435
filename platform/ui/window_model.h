// Windows whose model lives in their own object rather than in the window table (a control's
// nodes or items): the text screen and the driver reach them through their wrappers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

// The lines the window's wrapper shows for it (see CWnd::ScreenLines); empty for a window
// described by the window table.
std::vector<std::string> ModelScreenLines(HWND window);

// A step meant for a window's own model, offered to the shown windows inside `window` at any depth
// in order until one takes it; nullopt when none does. "drag <source...> to <target...>" is taken
// here: the point the target's words name in a shown window becomes where the drag hovers and
// drops, and the source's words, after "drag", are offered as a step that starts the drag.
std::optional<std::string> RunModelStep(HWND window, const std::vector<std::string>& words);

// The lines of help of the steps the shown windows inside `window` take, each once.
std::vector<std::string> ModelStepHelp(HWND window);

}  // namespace ui
