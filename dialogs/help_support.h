// What the help-aware dialog bases share: context help from the help file the settings name, and
// the repaint of the window beneath a window that moved.
#pragma once

#include "ui/messages.h"
#include "ui/wnd.h"

class CSettings;

namespace dialogs {

// Which control ids count as standard buttons, whose help is the help file's own.
using StandardButtons = bool (*)(int control_id);

// WM_HELP: FALSE for a record without an item; a popup of the control's help context, or for a
// standard button without one the help file's help on the window; TRUE otherwise.
ui::BOOL ShowContextHelp(CSettings& settings, const ui::HELPINFO* info,
                         StandardButtons is_standard);

// WM_MOVE: lets the platform move the window, then repaints the part of `beneath` that the window
// covered before (nothing when there is no such window).
void RepaintBeneathMove(ui::CWnd& window, ui::HWND beneath);

}  // namespace dialogs
