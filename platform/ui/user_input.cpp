/*
 * Plays a person's mouse and keyboard on the window model. Actions on a control first check that
 * it is visible and enabled. Buttons, lists and text change their state before the notice goes
 * out, so a handler reads the new state; a spin button asks first, because its notice can refuse
 * the step. Keys go to the window with the focus or else to the dialog, except those PressKey
 * handles itself. True means the input was taken, not that something changed.
 */
#include "ui/user_input.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/spin_button.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/cursor.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window_api.h"
#include "ui/window_table.h"

namespace ui {

namespace {

bool Reachable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// Unchecks the other automatic radio buttons of the button's group (up to the next WS_GROUP).
void ClearRadioGroup(HWND button) {
  const std::vector<HWND> siblings = GetChildren(GetParent(button));
  auto at = std::find(siblings.begin(), siblings.end(), button);
  // Walks back to the nearest WS_GROUP, the button's own included, or to the first sibling. With A
  // and D carrying WS_GROUP among A, B, C, D, a click on C clears A and B and stops at D.
  auto begin = at;
  while (begin != siblings.begin() && !(GetStyle(*begin) & WS_GROUP)) --begin;
  for (auto it = begin; it != siblings.end(); ++it) {
    if (it != begin && (GetStyle(*it) & WS_GROUP)) break;
    // The clicked button is left to ClickButton, and buttons of other types in the group keep
    // their check.
    if (*it == button || (GetStyle(*it) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    if (auto* state = FindState<ButtonState>(*it)) state->check = BST_UNCHECKED;
  }
}

// A window without a help context of its own has its parent's (a top-level window its
// owner's), so one id can serve a window and all it holds.
std::uint32_t InheritedContextHelpId(HWND window) {
  for (HWND at = window; at != kNoWindow; at = GetParent(at))
    if (const std::uint32_t id = GetWindowContextHelpId(at); id != 0) return id;
  return 0;
}

// WM_HELP to the window, its record naming the window, its help context and the mouse's point.
void AskForHelp(HWND window, POINT screen) {
  HELPINFO info;
  info.iCtrlId = GetDlgCtrlID(window);
  info.hItemHandle = window;
  info.dwContextId = InheritedContextHelpId(window);
  info.MousePos = screen;
  // The record lives in this call's frame, so a handler must not keep the pointer.
  SendMessage(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// A key in What's This? mode only ends it.
bool LeaveContextHelpMode() {
  if (GetContextHelpMode() == kNoWindow) return false;
  SetContextHelpMode(kNoWindow);
  return true;
}

// Answers the first default button even when it is disabled or hidden; PressKey has to tell these
// cases apart.
HWND DefaultButton(HWND dialog) {
  for (HWND child : GetChildren(dialog))
    if (FindState<ButtonState>(child) && (GetStyle(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return child;
  return kNoWindow;
}

}  // namespace

bool ClickButton(HWND button) {
  auto* state = FindState<ButtonState>(button);
  if (!state || !Reachable(button)) return false;
  // Types not listed keep their check and only send the notice, leaving any change to its handler.
  switch (GetStyle(button) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
      state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    // Goes 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: state->check = (state->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
      ClearRadioGroup(button);
      state->check = BST_CHECKED;
      break;
    default: break;
  }
  SendCommandNotice(button, BN_CLICKED);
  return true;
}

bool PressButton(HWND dialog, int id) {
  // A button that exists but cannot be reached answers false here and never falls through to the
  // bare command below.
  if (const HWND button = GetDlgItem(dialog, id); FindState<ButtonState>(button))
    return ClickButton(button);
  if (!IsWindow(dialog)) return false;
  // Without such a button the command is still sent, with no control handle. Only the low 16 bits
  // of the id fit.
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), BN_CLICKED), 0);
  return true;
}

bool TypeText(HWND edit, std::string_view text) {
  if (IsEditableCombo(edit)) {
    if (!Reachable(edit)) return false;
    // One notice per character, as in typing: "ab" sends two. The text is read afresh each time,
    // so a handler's change to it is kept.
    for (char c : text) {
      SetWindowText(edit, GetWindowText(edit) + c);
      SendCommandNotice(edit, CBN_EDITCHANGE);
    }
    return true;
  }
  if (!FindState<EditState>(edit) || !Reachable(edit) || (GetStyle(edit) & ES_READONLY))
    return false;
  for (char c : text) {
    // A refusal midway leaves the earlier characters in place, their notices already sent.
    if (!InsertAtSelection(edit, std::string_view(&c, 1))) return false;
    SendCommandNotice(edit, EN_CHANGE);
  }
  return true;
}

bool SelectListItem(HWND list, int index) {
  auto* state = FindState<ListState>(list);
  if (!state || !Reachable(list) || index < 0 || index >= static_cast<int>(state->items.size()))
    return false;
  state->selection = index;
  if (IsMultipleSelection(list)) {
    // A click toggles the item, so a second click on the same index deselects it, though
    // `selection` still points there.
    ListItem& item = state->items[static_cast<std::size_t>(index)];
    item.selected = !item.selected;
  }
  // The combo's text is set before the notice, so a handler that reads it finds the new choice.
  if (IsEditableCombo(list))
    SetWindowText(list, state->items[static_cast<std::size_t>(index)].text);
  SendCommandNotice(list, LBN_SELCHANGE);  // CBN_SELCHANGE has the same code
  return true;
}

bool StepSpinButton(HWND spin, int delta) {
  auto* state = FindState<SpinState>(spin);
  if (!state || !Reachable(spin)) return false;
  // The arrows step the whole number the buddy shows, typed there or not.
  if (state->buddy != kNoWindow) {
    // With a range of 0 to 10, a buddy showing "25" starts the step from 10; one showing "abc"
    // leaves the old position. The bounds are ordered first because `lower` may be the larger.
    const std::string shown = GetWindowText(state->buddy);
    std::int32_t typed = 0;
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), typed);
    if (error == std::errc() && end == shown.data() + shown.size())
      state->position = std::clamp(typed, std::min(state->lower, state->upper),
                                   std::max(state->lower, state->upper));
  }
  NMUPDOWN step;
  step.iPos = state->position;
  step.iDelta = delta;
  // A nonzero reply refuses the step. The position and delta are read after the notice, so a
  // handler can alter them.
  if (SendNotify(spin, step.hdr, UDN_DELTAPOS) != 0) return true;
  SetSpinPosition(spin, step.iPos + step.iDelta);
  return true;
}

bool CheckListItem(HWND list, int index, bool checked) {
  auto* state = FindState<ListState>(list);
  if (!state || state->check_style == 0 || !Reachable(list) || index < 0 ||
      index >= static_cast<int>(state->items.size()))
    return false;
  int& check = state->items[static_cast<std::size_t>(index)].check;
  const int wanted = checked ? BST_CHECKED : BST_UNCHECKED;
  // An item already in the wanted state counts as success, with no notice sent.
  if (check == wanted) return true;
  // Written before the notice, since a handler may change the items and leave the reference
  // dangling.
  check = wanted;
  SendCommandNotice(list, CLBN_CHKCHANGE);
  return true;
}

bool SelectTreeItem(HWND tree, HTREEITEM item) {
  return Reachable(tree) && ChangeTreeSelection(tree, item, TVC_BYMOUSE);
}

bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand) {
  return Reachable(tree) &&
         ChangeTreeExpansion(tree, item, expand ? TVE_EXPAND : TVE_COLLAPSE, true);
}

bool PressKey(HWND dialog, UINT key) {
  if (!IsWindow(dialog)) return false;
  if (LeaveContextHelpMode()) return true;
  switch (key) {
    case VK_RETURN: {
      // As the platform's dialog manager: a disabled default button takes the key and nothing is
      // sent; only a dialog without a default button gets IDOK.
      const HWND button = DefaultButton(dialog);
      if (button && !IsWindowEnabled(button)) return true;
      // An enabled but hidden default button also leads to IDOK; PressButton then answers false if
      // IDOK is itself a button out of reach.
      return button && Reachable(button) ? ClickButton(button) : PressButton(dialog, IDOK);
    }
    case VK_ESCAPE: {
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // Sent without looking whether a cancel button exists or is enabled, so Escape also works in
      // a dialog that has none.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  static_cast<LPARAM>(cancel));
      return true;
    }
    case VK_F1:
      // Help on the control with the focus, or on the dialog itself.
      AskForHelp(GetFocus() != kNoWindow ? GetFocus() : dialog, GetCursorPos());
      return true;
    default: {
      const HWND focus = GetFocus();
      SendMessage(focus != kNoWindow ? focus : dialog, WM_KEYDOWN, key, 0);
      return true;
    }
  }
}

bool ClickForHelp(HWND window, POINT screen) {
  if (GetContextHelpMode() == kNoWindow || !IsWindow(window)) return false;
  // The mode ends before WM_HELP is sent, so a handler finds it off and may start it again.
  SetContextHelpMode(kNoWindow);
  SetCursorPos(screen);
  AskForHelp(window, screen);
  return true;
}

bool PressKeyHolding(HWND dialog, std::span<const UINT> held, UINT key) {
  if (!IsWindow(dialog)) return false;
  if (LeaveContextHelpMode()) return true;
  // The focus is looked up for each message, because a handler may move it between two keys.
  const auto send = [dialog](UINT message, UINT code) {
    const HWND focus = GetFocus();
    SendMessage(focus != kNoWindow ? focus : dialog, message, code, 0);
  };
  for (UINT down : held) send(WM_KEYDOWN, down);
  send(WM_KEYDOWN, key);
  send(WM_KEYUP, key);
  // Released in reverse: holding Ctrl and Shift for A ends with A, Shift, Ctrl going up.
  for (auto up = held.rbegin(); up != held.rend(); ++up) send(WM_KEYUP, *up);
  return true;
}

}  // namespace ui
