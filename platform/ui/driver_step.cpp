#include "ui/driver_step.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "ui/controls/grid_control.h"
#include "ui/controls/list_box.h"
#include "ui/controls/list_view.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/controls/tool_bar.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/cursor.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/popup_menu.h"
#include "ui/script_words.h"
#include "ui/timers.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "ui/window_model.h"
#include "ui/window_table.h"
#include "win/ascii_case.h"

namespace ui {

namespace {

// The controls a person can address in the window, in tab order: its own, then those of the
// pages it shows (child dialogs).
std::vector<HWND> Controls(HWND window) {
  std::vector<HWND> controls;
  for (HWND child : GetChildren(window)) {
    if (GetClassName(child) == kDialogClass) {
      if (!IsWindowVisible(child)) continue;
      const std::vector<HWND> inner = Controls(child);
      controls.insert(controls.end(), inner.begin(), inner.end());
    } else {
      controls.push_back(child);
    }
  }
  return controls;
}

bool IsCheckable(HWND control) {
  const std::uint32_t kind = GetStyle(control) & BS_TYPEMASK;
  return FindState<ButtonState>(control) && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON &&
         kind != BS_GROUPBOX;
}

// The selected items of a list of multiple selection, in list order, separated by " | ".
std::string SelectedTexts(const ListState& list) {
  std::string texts;
  for (const ListItem& item : list.items)
    if (item.selected) texts += (texts.empty() ? "" : " | ") + item.text;
  return texts;
}

std::string ControlValue(HWND control) {
  if (IsEditableCombo(control)) return GetWindowText(control);
  if (IsCheckable(control)) {
    static const char* const kChecks[] = {"off", "on", "mixed"};
    const int check = FindState<ButtonState>(control)->check;
    return check >= 0 && check <= 2 ? kChecks[check] : "?";
  }
  if (const auto* list = FindState<ListState>(control)) {
    if (IsMultipleSelection(control)) return SelectedTexts(*list);
    return list->selection < 0 ? std::string()
                               : list->items[static_cast<std::size_t>(list->selection)].text;
  }
  if (const auto* tree = FindState<TreeState>(control))
    return TreeItemPath(control, tree->selection);
  if (const auto* view = FindState<ListViewState>(control)) {
    for (const ListViewItem& item : view->items)
      if (item.state & LVIS_SELECTED) return item.texts.empty() ? "" : item.texts.front();
    return "";
  }
  if (const auto* bar = FindState<ScrollState>(control)) return std::to_string(bar->position);
  return GetWindowText(control);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

using Words = std::vector<std::string>;

// Each step: its word, how many words follow it, its line of help, and what it does to a
// reachable control (or, without a control, to the window). Answers empty or the failure.
struct Step {
  std::size_t arguments;
  const char* help;
  bool one_more_allowed;  // "check" of a check list's item, "click" of a toolbar's button,
                          // "select" of an item of a list of multiple selection
  bool takes_control;
  std::function<std::string(HWND window, HWND control, const Words& words)> run;
};

// An item of a list of multiple selection left selected ("on") or not ("off"). A click toggles
// it, so it is clicked only when that changes it: "select" never takes an item out.
std::string SelectMultipleItem(HWND control, const ListState& list, std::size_t index,
                               const std::string& state) {
  if (state != "on" && state != "off") return "an item is selected on or off";
  if (list.items[index].selected == (state == "on")) return "";
  return SelectListItem(control, static_cast<int>(index)) ? "" : "cannot select";
}

std::string Select(HWND control, const Words& words) {
  const std::string& item = words[2];
  const bool multiple = IsMultipleSelection(control);
  if (words.size() == 4 && !multiple) return "only a list of multiple selection takes on or off";
  if (auto* list = FindState<ListState>(control)) {
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      if (list->items[i].text != item) continue;
      if (multiple)
        return SelectMultipleItem(control, *list, i, words.size() == 4 ? words[3] : "on");
      return SelectListItem(control, static_cast<int>(i)) ? "" : "cannot select";
    }
    return "no item " + Quoted(item);
  }
  if (FindState<TreeState>(control)) return SelectTreePath(control, item);
  if (const auto* view = FindState<ListViewState>(control)) {
    for (std::size_t i = 0; i < view->items.size(); ++i)
      if (!view->items[i].texts.empty() && view->items[i].texts.front() == item)
        return ClickListViewItem(control, static_cast<int>(i)) ? "" : "cannot click";
    return "no item " + Quoted(item);
  }
  return "not a list or tree";
}

// A button's click, or a toolbar's button by its command id.
std::string Click(HWND control, const Words& words) {
  if (words.size() == 2) return ClickButton(control) ? "" : "not a button";
  if (!FindState<ToolBarState>(control)) return "not a toolbar";
  const auto id = WordNumber(words[2]);
  if (!id || *id <= 0 || *id > 0xFFFF) return "a toolbar's button is its command id";
  return PressToolBarButton(control, static_cast<UINT>(*id))
             ? ""
             : "the toolbar has no button " + words[2] + " to press";
}

// A scroll bar moved a line or a page, to an end, or its thumb dragged to a position; a spin
// button's up or down arrow clicked.
std::string ScrollBy(HWND control, const std::string& how) {
  static const std::map<std::string, UINT> kActions = {
      {"up", SB_LINEUP},         {"down", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
      {"pagedown", SB_PAGEDOWN}, {"top", SB_TOP},       {"bottom", SB_BOTTOM}};
  if (FindState<SpinState>(control)) {
    if (how != "up" && how != "down") return "a spin button scrolls up or down";
    return StepSpinButton(control, how == "up" ? 1 : -1) ? "" : "cannot scroll";
  }
  if (!FindState<ScrollState>(control)) return "not a scroll bar";
  if (const auto action = kActions.find(how); action != kActions.end())
    return Scroll(control, action->second) ? "" : "cannot scroll";
  const auto position = WordNumber(how);
  if (!position || *position < std::numeric_limits<std::int32_t>::min() ||
      *position > std::numeric_limits<std::int32_t>::max())
    return "scroll takes up, down, pageup, pagedown, top, bottom or a position";
  return Scroll(control, SB_THUMBTRACK, static_cast<std::int32_t>(*position)) ? ""
                                                                              : "cannot scroll";
}

std::string Check(HWND control, const std::string& state) {
  if (state != "on" && state != "off") return "check takes on or off";
  if (!IsCheckable(control)) return "not a check box";
  if (ControlValue(control) != state) ClickButton(control);
  return ControlValue(control) == state ? "" : "the check stays " + ControlValue(control);
}

std::string CheckItem(HWND control, const std::string& item, const std::string& state) {
  if (state != "on" && state != "off") return "check takes on or off";
  const auto* list = FindState<ListState>(control);
  if (!list || list->check_style == 0) return "not a check list";
  for (std::size_t i = 0; i < list->items.size(); ++i)
    if (list->items[i].text == item)
      return CheckListItem(control, static_cast<int>(i), state == "on") ? "" : "cannot check";
  return "no item " + Quoted(item);
}

std::string Type(HWND control, const std::string& text, bool paste) {
  if (IsEditableCombo(control)) {
    SetFocus(control);
    if (paste) {
      SetWindowText(control, text);
      SendCommandNotice(control, CBN_EDITCHANGE);
      return "";
    }
    SetWindowText(control, "");  // entering the field selects its text, which typing replaces
    return TypeText(control, text) ? "" : "cannot type";
  }
  if (!FindState<EditState>(control)) return "not an edit";
  if (GetStyle(control) & ES_READONLY) return "the edit is read-only";
  SetFocus(control);
  auto* edit = FindState<EditState>(control);
  edit->selection_start = 0;  // entering a field selects its text, which typing replaces
  edit->selection_end = static_cast<std::int32_t>(GetWindowText(control).size());
  if (!paste) return TypeText(control, text) ? "" : "cannot type";
  SetWindowText(control, text);  // one change notice for the whole text
  return "";
}

// The push button shown with the word (its mnemonic left out, case aside), as a person finds it.
HWND ButtonShowing(HWND window, std::string_view word) {
  for (HWND control : Controls(window)) {
    const std::uint32_t kind = GetStyle(control) & BS_TYPEMASK;
    if (FindState<ButtonState>(control) && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) &&
        IsWindowVisible(control) && win::SameName(WithoutMnemonic(GetWindowText(control)), word))
      return control;
  }
  return kNoWindow;
}

// The click on the button of the word's id, or for OK and Cancel without one the keyboard's
// command. Yes and No have no key: without their ids, the button shown with the word (a dialog's
// Yes may be its OK).
std::string Press(HWND window, std::string_view word, int id) {
  HWND button = GetDlgItem(window, id);
  if (button == kNoWindow && id != IDOK && id != IDCANCEL) {
    button = ButtonShowing(window, word);
    if (button == kNoWindow) return "no button " + std::string(word);
    id = GetDlgCtrlID(button);
  }
  if (button != kNoWindow && !(IsWindowVisible(button) && IsWindowEnabled(button)))
    return "button " + std::to_string(id) + " cannot be pressed";
  PressButton(window, id);
  return "";
}

// A person's click on the tab of that text (without its mnemonic).
std::string ChoosePage(HWND window, const std::string& name) {
  for (HWND child : GetChildren(window)) {
    const auto* tab = FindState<TabState>(child);
    if (!tab) continue;
    for (std::size_t i = 0; i < tab->items.size(); ++i)
      if (WithoutMnemonic(tab->items[i]) == name)
        return SelectTab(child, static_cast<int>(i)) ? "" : "the page was not left";
  }
  return "no page " + Quoted(name);
}

// A key a person moves with or edits by, with the keys held around it.
struct HeldKey {
  std::vector<UINT> held;
  UINT key = 0;
};

// "Down", "Shift+End", "Ctrl+Z": the arrows, Page Up and Down, Home, End and Delete, or with
// Shift or Ctrl held also a letter or digit.
std::optional<HeldKey> ParseHeldKey(std::string_view name) {
  static const std::map<std::string, UINT, std::less<>> kKeys = {
      {"Up", VK_UP},       {"Down", VK_DOWN},    {"Left", VK_LEFT},
      {"Right", VK_RIGHT}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
      {"Home", VK_HOME},   {"End", VK_END},      {"Delete", VK_DELETE}};
  static const std::pair<std::string_view, UINT> kHeld[] = {{"Shift+", VK_SHIFT},
                                                            {"Ctrl+", VK_CONTROL}};
  HeldKey press;
  for (const auto& [prefix, key] : kHeld)
    if (name.starts_with(prefix)) {
      press.held.push_back(key);
      name.remove_prefix(prefix.size());
    }
  if (const auto named = kKeys.find(name); named != kKeys.end())
    press.key = named->second;
  else if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) &&
           !press.held.empty())
    press.key = static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  else
    return std::nullopt;
  return press;
}

std::string PressNamedKey(HWND window, const std::string& name) {
  static const std::map<std::string, UINT> kKeys = {{"Enter", VK_RETURN},
                                                    {"Esc", VK_ESCAPE},
                                                    {"Tab", VK_TAB},
                                                    {"Space", VK_SPACE},
                                                    {"F1", VK_F1}};
  if (const auto press = ParseHeldKey(name))
    return PressKeyHolding(window, press->held, press->key) ? "" : "the key went nowhere";
  const auto key = kKeys.find(name);
  if (key == kKeys.end()) return "no key " + name;
  if (key->second == VK_TAB) {
    NextTabStop(window);
    return "";
  }
  return PressKey(window, key->second) ? "" : "the key went nowhere";
}

// A click on the title bar's ? button, left of its close box: the window goes into What's This?
// mode.
std::string PressHelpButton(HWND window) {
  if (!(GetExStyle(window) & WS_EX_CONTEXTHELP) || !(GetStyle(window) & WS_CAPTION))
    return "the window has no ? button in its title bar";
  const RECT frame = GetWindowRect(window);
  const std::int32_t caption = GetSystemMetrics(SM_CYCAPTION);
  const POINT button{frame.right - 8 - caption, frame.top + caption / 2};
  const LPARAM at = MAKELPARAM(button.x, button.y);
  SetCursorPos(button);
  SendMessage(window, WM_NCLBUTTONDOWN, HTHELP, at);
  SendMessage(window, WM_NCLBUTTONUP, HTHELP, at);
  return GetContextHelpMode() == window ? "" : "the window did not go into What's This? mode";
}

// A person drags the window's sizing border until the window is W by H pixels ("640x480").
std::string Resize(HWND window, const std::string& size) {
  const std::size_t x = size.find('x');
  const auto width = WordNumber(std::string_view(size).substr(0, x));
  const auto height =
      x == std::string::npos ? std::nullopt : WordNumber(std::string_view(size).substr(x + 1));
  constexpr std::int64_t kLargest = 0x7FFF;  // what a window's size message can carry
  if (!width || !height || *width < 1 || *height < 1 || *width > kLargest || *height > kLargest)
    return "size takes WxH, each from 1 to 32767 pixels";
  if (!(GetStyle(window) & WS_THICKFRAME)) return "the window has no sizing border";
  return SetWindowPos(window, kNoWindow, 0, 0, static_cast<std::int32_t>(*width),
                      static_cast<std::int32_t>(*height), SWP_NOMOVE | SWP_NOZORDER)
             ? ""
             : "cannot size the window";
}

// The grid shown in the window or in a window that holds its controls (a frame, a docked bar).
HWND FindGrid(HWND window) {
  for (HWND child : GetChildren(window)) {
    if (!IsWindowVisible(child)) continue;
    if (std::holds_alternative<GridState>(FindWindow(child)->state)) return child;
    if (const HWND grid = FindGrid(child); grid != kNoWindow) return grid;
  }
  return kNoWindow;
}

POINT Middle(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The middle of the grid's cell in the grid's client area; empty when it fails, with why.
std::optional<POINT> CellMiddle(HWND grid, const std::string& row, const std::string& col,
                                std::string& failure) {
  const auto r = WordNumber(row), c = WordNumber(col);
  constexpr std::int64_t kLast = std::numeric_limits<std::int32_t>::max();
  if (!r || !c || *r < 0 || *c < 0 || *r > kLast || *c > kLast) {
    failure = "a cell is its row and column, from 0";
    return std::nullopt;
  }
  const RECT cell =
      GridCellRect(grid, static_cast<std::int32_t>(*r), static_cast<std::int32_t>(*c));
  if (cell.right <= cell.left || cell.bottom <= cell.top) {
    failure = "no cell " + row + " " + col;
    return std::nullopt;
  }
  return Middle(cell);
}

// A person's click in the middle of the grid's cell (with Shift: extending the selection to it),
// a double click there, whose first click makes the cell the current one, or a right click there.
std::string ClickCell(HWND window, const std::string& row, const std::string& col, UINT message,
                      UINT keys = 0) {
  const HWND grid = FindGrid(window);
  if (grid == kNoWindow) return "no grid is shown";
  std::string failure;
  const auto at = CellMiddle(grid, row, col, failure);
  if (!at) return failure;
  const POINT middle = *at;
  if (message == WM_RBUTTONDOWN) {
    const std::uint64_t menus = ContextMenusOpened();
    SendMouse(grid, WM_RBUTTONDOWN, middle, MK_RBUTTON);
    SendMouse(grid, WM_RBUTTONUP, middle);
    return ContextMenusOpened() != menus ? "" : "the right click opened no menu";
  }
  SendMouse(grid, WM_LBUTTONDOWN, middle, keys | MK_LBUTTON);
  SendMouse(grid, WM_LBUTTONUP, middle, keys);
  if (message == WM_LBUTTONDBLCLK) {
    SendMouse(grid, WM_LBUTTONDBLCLK, middle, MK_LBUTTON);
    SendMouse(grid, WM_LBUTTONUP, middle);
  }
  return "";
}

// A person's use of the scroll bars that the grid's view keeps beside it: a line or a page either
// way.
std::string ScrollGrid(HWND window, const std::string& how) {
  struct Move {
    bool vertical;
    UINT action;
  };
  static const std::map<std::string, Move> kMoves = {
      {"up", {true, SB_LINEUP}},        {"down", {true, SB_LINEDOWN}},
      {"pageup", {true, SB_PAGEUP}},    {"pagedown", {true, SB_PAGEDOWN}},
      {"left", {false, SB_LINEUP}},     {"right", {false, SB_LINEDOWN}},
      {"pageleft", {false, SB_PAGEUP}}, {"pageright", {false, SB_PAGEDOWN}}};
  const auto move = kMoves.find(how);
  if (move == kMoves.end())
    return "scroll takes up, down, left, right, pageup, pagedown, pageleft or pageright";
  const HWND grid = FindGrid(window);
  if (grid == kNoWindow) return "no grid is shown";
  for (HWND bar : GetChildren(GetParent(grid))) {
    if (!FindState<ScrollState>(bar) || !IsWindowVisible(bar) ||
        ((GetStyle(bar) & SBS_VERT) != 0) != move->second.vertical)
      continue;
    return Scroll(bar, move->second.action) ? "" : "cannot scroll";
  }
  return std::string("the grid has no ") + (move->second.vertical ? "vertical" : "horizontal") +
         " scroll bar shown";
}

std::string SelectCells(HWND window, const Words& w) {
  const std::string first = ClickCell(window, w[1], w[2], WM_LBUTTONDOWN);
  return first.empty() ? ClickCell(window, w[3], w[4], WM_LBUTTONDOWN, MK_SHIFT) : first;
}

// A grid's step: its line of help and what it does.
struct GridStep {
  const char* help;
  std::function<std::string(HWND, const Words&)> run;
};

// The grid's steps, told apart from the controls' steps of the same word by their count of words.
const std::map<std::pair<std::string, std::size_t>, GridStep>& GridSteps() {
  static const std::map<std::pair<std::string, std::size_t>, GridStep> steps = {
      {{"cell", 2},
       {"cell R C   a click on the grid's cell, counted from 0",
        [](HWND window, const Words& w) { return ClickCell(window, w[1], w[2], WM_LBUTTONDOWN); }}},
      {{"dblclick", 2},
       {"dblclick R C   a double click on the grid's cell",
        [](HWND window, const Words& w) {
          return ClickCell(window, w[1], w[2], WM_LBUTTONDBLCLK);
        }}},
      {{"select", 4},
       {"select R1 C1 R2 C2   the grid's cells selected by a click and a Shift-click",
        SelectCells}},
      {{"context-menu", 2},
       {"context-menu R C   a right click on the grid's cell (its menu takes the next lines)",
        [](HWND window, const Words& w) { return ClickCell(window, w[1], w[2], WM_RBUTTONDOWN); }}},
      {{"scroll", 1},
       {"scroll up|down|left|right|pageup|pagedown|pageleft|pageright   the grid moved",
        [](HWND window, const Words& w) { return ScrollGrid(window, w[1]); }}},
  };
  return steps;
}

// The click of What's This? mode: on a control (its middle), a toolbar's button or the grid's
// cell, which is then asked for help. A key (`key`, `tab`) only ends the mode (user_input.h); any
// other step ends it and is taken as usual.
std::optional<std::string> HelpModeStep(HWND window, const Words& words) {
  if (GetContextHelpMode() == kNoWindow) return std::nullopt;
  const bool on_cell = words[0] == "cell" && words.size() == 3;
  const bool on_control = words[0] == "click" && (words.size() == 2 || words.size() == 3);
  if (!on_cell && !on_control) {
    if (words[0] != "key") SetContextHelpMode(kNoWindow);
    // Tab is a key too: it only ends the mode.
    return words[0] == "tab" ? std::optional<std::string>("") : std::nullopt;
  }
  const HWND target = on_cell ? FindGrid(window) : FindDriverControl(window, words[1]);
  if (target == kNoWindow || !IsWindowVisible(target))
    return on_cell ? "no grid is shown" : "no control " + Quoted(words[1]) + " is shown";
  std::string failure;
  std::optional<POINT> at = Middle(GetClientRect(target));
  if (on_cell) {
    at = CellMiddle(target, words[1], words[2], failure);
  } else if (words.size() == 3) {
    const auto id = WordNumber(words[2]);
    const RECT button =
        id && *id > 0 && *id <= 0xFFFF ? ToolBarButtonRect(target, static_cast<UINT>(*id)) : RECT{};
    if (button.right <= button.left) return "the toolbar has no button " + words[2];
    at = Middle(button);
  }
  if (!at) return failure;
  ClickForHelp(target, ClientToScreen(target, *at));
  return std::string();
}

// A step meant for a window that keeps its model in its own object (a tree's nodes, a line's
// items), or a drag between such windows.
std::string ModelStep(HWND window, const Words& words) {
  if (!IsWindow(window)) return "no window is open";
  return RunModelStep(window, words).value_or("unknown step " + Quoted(words[0]));
}

const std::map<std::string, Step>& Steps() {
  static const std::map<std::string, Step> steps = {
      {"expect",
       {2, "expect <control> \"value\"   the control shows the value (a check box: on, off, mixed)",
        false, true,
        [](HWND, HWND control, const Words& w) -> std::string {
          const std::string value = ControlValue(control);
          return value == w[2] ? std::string()
                               : "expected " + Quoted(w[2]) + ", found " + Quoted(value);
        }}},
      {"click",
       {1,
        "click <control>, click <toolbar> <id>   a click on the control, or on a toolbar's "
        "button; after What's This? it asks for help on it (as does cell R C)",
        true, true,
        [](HWND, HWND control, const Words& w) -> std::string { return Click(control, w); }}},
      {"scroll",
       {2,
        "scroll <bar> up|down|pageup|pagedown|top|bottom|<position>   a scroll bar moved; a spin "
        "button's arrow: up or down",
        false, true,
        [](HWND, HWND control, const Words& w) -> std::string { return ScrollBy(control, w[2]); }}},
      {"type",
       {2, "type <control> \"text\"   the text typed into the control", false, true,
        [](HWND, HWND control, const Words& w) -> std::string {
          return Type(control, w[2], false);
        }}},
      {"paste",
       {2, "paste <control> \"text\"   the text pasted into the control", false, true,
        [](HWND, HWND control, const Words& w) -> std::string {
          return Type(control, w[2], true);
        }}},
      {"select",
       {2,
        "select <control> \"item\" [on|off]   a list's item, a tree's path \"A/B/C\", a tab; in a "
        "list of multiple selection the item is left selected (on) or not (off)",
        true, true,
        [](HWND, HWND control, const Words& w) -> std::string { return Select(control, w); }}},
      {"expand",
       {2, "expand <control> \"path\"   a tree's node opened", false, true,
        [](HWND, HWND control, const Words& w) -> std::string {
          if (!FindState<TreeState>(control)) return "not a tree";
          return ExpandTreePath(control, w[2]);
        }}},
      {"check",
       {2, "check <control> on|off, check <list> \"item\" on|off   a check box or a list's item",
        true, true,
        [](HWND, HWND control, const Words& w) -> std::string {
          return w.size() == 3 ? Check(control, w[2]) : CheckItem(control, w[2], w[3]);
        }}},
      {"page",
       {1, "page \"name\"   a property sheet's page, by its tab", false, false,
        [](HWND window, HWND, const Words& w) -> std::string { return ChoosePage(window, w[1]); }}},
      {"tab",
       {0, "tab   the focus moved to the next control", false, false,
        [](HWND window, HWND, const Words&) -> std::string {
          return PressNamedKey(window, "Tab");
        }}},
      {"key",
       {1,
        "key Enter|Esc|Tab|Space|F1|Up|...|Delete   a key on the focus (F1: help on it); Shift+ "
        "or Ctrl+ before it",
        false, false,
        [](HWND window, HWND, const Words& w) -> std::string {
          return PressNamedKey(window, w[1]);
        }}},
      {"menu",
       {1, "menu \"File/Place In/New worksheet\"   an item of the menu bar, by its path of texts",
        false, false,
        [](HWND window, HWND, const Words& w) -> std::string {
          return ChooseMenuItem(window, w[1]);
        }}},
      {"choose",
       {1, "choose \"Hide/Selected Categories\"   an item of the open context menu", false, false,
        [](HWND window, HWND, const Words& w) -> std::string {
          if (GetClassName(window) != kMenuClass) return "no context menu is open";
          return ChooseMenuItem(window, w[1]);
        }}},
      {"size",
       {1, "size WxH   the window's sizing border dragged to W by H pixels", false, false,
        [](HWND window, HWND, const Words& w) -> std::string { return Resize(window, w[1]); }}},
      {"whats-this",
       {0,
        "whats-this   the title bar's ? button: the next click (click <control>) asks for help on "
        "what it clicks",
        false, false,
        [](HWND window, HWND, const Words&) -> std::string { return PressHelpButton(window); }}},
      {"wait",
       {1, "wait <ms>   the clock moved on", false, false,
        [](HWND, HWND, const Words& w) -> std::string {
          const auto ms = WordNumber(w[1]);
          if (!ms || *ms < 0) return std::string("wait takes milliseconds");
          AdvanceClock(static_cast<std::uint64_t>(*ms));
          return std::string();
        }}},
      {"ok",
       {0, "ok   the OK button", false, false,
        [](HWND window, HWND, const Words&) -> std::string { return Press(window, "OK", IDOK); }}},
      {"cancel",
       {0, "cancel   the Cancel button (or Escape)", false, false,
        [](HWND window, HWND, const Words&) -> std::string {
          return Press(window, "Cancel", IDCANCEL);
        }}},
      {"yes",
       {0, "yes   the Yes button", false, false,
        [](HWND window, HWND, const Words&) -> std::string {
          return Press(window, "Yes", IDYES);
        }}},
      {"no",
       {0, "no   the No button", false, false,
        [](HWND window, HWND, const Words&) -> std::string { return Press(window, "No", IDNO); }}},
  };
  return steps;
}

HWND FindControl(HWND window, std::string_view name, bool shown_only);

// Not among a window's own controls: the controls of the shown windows that only hold others (a
// frame's toolbar, a docked bar's controls), as a person reaches them.
HWND FindHeldControl(const std::vector<HWND>& controls, std::string_view name, bool shown_only) {
  for (HWND holder : controls) {
    if (!IsWindowVisible(holder) || !HoldsOthersOnly(holder)) continue;
    if (const HWND found = FindControl(holder, name, shown_only); found != kNoWindow) return found;
  }
  return kNoWindow;
}

HWND FindControl(HWND window, std::string_view name, bool shown_only) {
  // "Page:id": the control of that page of a property sheet, shown or not.
  if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
    for (HWND page : GetChildren(window))
      if (GetClassName(page) == kDialogClass &&
          WithoutMnemonic(GetWindowText(page)) == name.substr(0, colon))
        return FindControl(page, name.substr(colon + 1), false);
  }
  const std::vector<HWND> controls = Controls(window);
  const auto named = [&](HWND control) { return !shown_only || IsWindowVisible(control); };
  if (const auto id = WordNumber(name)) {
    for (HWND control : controls)
      if (GetDlgCtrlID(control) == *id && named(control)) return control;
  } else {
    for (auto it = controls.begin(); it != controls.end(); ++it) {
      if (WithoutMnemonic(GetWindowText(*it)) != name) continue;
      const auto labelled = GetClassName(*it) != "Static" ? it : std::next(it);
      if (labelled != controls.end() && named(*labelled)) return *labelled;
    }
  }
  if (const HWND held = FindHeldControl(controls, name, shown_only); held != kNoWindow) return held;
  // Then in the windows shown beside it (a floating toolbar's buttons), as a person reaches them.
  for (HWND beside : GetShownOwnedWindows(window))
    if (const HWND found = FindControl(beside, name, shown_only); found != kNoWindow) return found;
  return kNoWindow;
}

}  // namespace

bool ParseDriverLine(std::string_view line, std::string& caption, std::vector<std::string>& words) {
  caption.clear();
  const std::size_t start = line.find_first_not_of(" \t");
  if (start != std::string_view::npos && line[start] == '[') {
    const std::size_t close = line.find(']', start);
    if (close == std::string_view::npos) return false;
    caption = std::string(line.substr(start + 1, close - start - 1));
    line = line.substr(close + 1);
  }
  auto split = SplitWords(line);
  if (!split) return false;
  words = std::move(*split);
  return true;
}

std::string RunDriverStep(HWND window, const std::vector<std::string>& words) {
  if (words.empty()) return "";
  if (auto help = HelpModeStep(window, words)) return *help;
  if (const auto grid_step = GridSteps().find({words[0], words.size() - 1});
      grid_step != GridSteps().end())
    return IsWindow(window) ? grid_step->second.run(window, words) : "no window is open";
  const auto step = Steps().find(words[0]);
  if (step == Steps().end()) return ModelStep(window, words);
  const std::size_t given = words.size() - 1;
  if (given != step->second.arguments &&
      !(step->second.one_more_allowed && given == step->second.arguments + 1))
    return words[0] + " takes " + std::to_string(step->second.arguments) + " word(s)";
  if (!IsWindow(window)) return "no window is open";
  HWND control = kNoWindow;
  if (step->second.takes_control) {
    control = FindDriverControl(window, words[1]);
    if (control == kNoWindow) return "no control " + Quoted(words[1]);
    if (words[0] != "expect" && !IsWindowVisible(control))
      return "control " + Quoted(words[1]) + " is hidden";
    if (words[0] != "expect" && !IsWindowEnabled(control))
      return "control " + Quoted(words[1]) + " is disabled";
  }
  return step->second.run(window, control, words);
}

std::vector<std::string> DriverStepHelp(HWND window) {
  std::vector<std::string> lines;
  for (const auto& [word, step] : Steps()) lines.push_back(step.help);
  if (IsWindow(window) && FindGrid(window) != kNoWindow)
    for (const auto& [key, step] : GridSteps()) lines.push_back(step.help);
  for (std::string& line : ModelStepHelp(window)) lines.push_back(std::move(line));
  return lines;
}

HWND FindDriverControl(HWND window, std::string_view name) {
  // A shown control before a hidden one of the same name (a view's hidden scroll bar and a bar's
  // tree may share an id).
  const HWND shown = FindControl(window, name, true);
  return shown != kNoWindow ? shown : FindControl(window, name, false);
}

}  // namespace ui
