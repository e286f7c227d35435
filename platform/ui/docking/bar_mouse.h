// The mouse on the bars of a docking frame, as the platform's control bars take it by default: a
// press on a docked bar's gripper or on a floating window's caption (the non-client hit HTCAPTION)
// starts a drag that the captured mouse carries on; a double click there docks or floats the bar.
#pragma once

#include <optional>

#include "ui/types.h"

namespace ui {

// Nullopt for a window that no docking frame docks, or a message its docking does not take.
std::optional<LRESULT> ControlBarMouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ui
