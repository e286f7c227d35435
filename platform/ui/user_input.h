// What a person does to the windows: each action changes the control as the platform would and
// sends the notices a person's action sends. Actions on a control that is hidden or disabled do
// nothing and answer false, as a person could not take them.
#pragma once

#include <span>
#include <string_view>

#include "ui/control_state.h"
#include "ui/types.h"

namespace ui {

// A button's click: automatic check boxes and radio buttons change their state first; then
// BN_CLICKED goes to the parent.
bool ClickButton(HWND button);
// Presses the dialog's button `id`, or, when it has none, sends the command as the keyboard
// would (Enter gives IDOK, Escape IDCANCEL).
bool PressButton(HWND dialog, int id);
// Types the text at the edit's selection, one character and one EN_CHANGE at a time; into a
// drop-down combo's edit at its end, one character and one CBN_EDITCHANGE at a time.
bool TypeText(HWND edit, std::string_view text);
// Selects a list or combo item by its index (in a list of multiple selection: toggles it, as a
// click does; a drop-down combo's edit then shows it): the selection-change notice goes to the
// parent.
bool SelectListItem(HWND list, int index);
// A press of a spin button's arrow (delta +1 up, -1 down): UDN_DELTAPOS goes to the parent, and
// unless it answers non-zero the position moves within the range, writing the buddy's text.
bool StepSpinButton(HWND spin, int delta);
// Checks or clears a check list's item: CLBN_CHKCHANGE goes to the parent when it changes.
bool CheckListItem(HWND list, int index, bool checked);
// Selects or expands a tree item: a person's action notifies every time.
bool SelectTreeItem(HWND tree, HTREEITEM item);
bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand);
// A key pressed in the dialog: Enter and Escape act as in a dialog, F1 asks for help on the
// control with the focus (WM_HELP with the control's id, handle and help context, a parent's
// when it has none, and the cursor's point; it goes up to the dialog unless a window takes it);
// other keys go to the control with the focus as WM_KEYDOWN. In What's This? mode a key only
// ends the mode.
bool PressKey(HWND dialog, UINT key);
// A click in What's This? mode on the window, at the screen point: the mode ends and the window
// is asked for help as F1 asks. False, with nothing done, when no window is in the mode.
bool ClickForHelp(HWND window, POINT screen);
// A key pressed and released on the control with the focus (or the dialog) while the keys held
// (Shift, Control) are down: WM_KEYDOWN for each held key, the key's WM_KEYDOWN and WM_KEYUP,
// then WM_KEYUP for the held keys in reverse.
bool PressKeyHolding(HWND dialog, std::span<const UINT> held, UINT key);

}  // namespace ui
