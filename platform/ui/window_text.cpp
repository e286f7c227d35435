#include "ui/window_text.h"

#include <algorithm>

#include "ui/control_state.h"
#include "ui/controls/list_box.h"
#include "ui/controls/list_view.h"
#include "ui/controls/tool_bar.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/window_api.h"
#include "ui/window_model.h"
#include "ui/window_table.h"

namespace ui {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ButtonLine(HWND control, const ButtonState& button) {
  const std::uint32_t kind = GetStyle(control) & BS_TYPEMASK;
  const std::string text = GetWindowText(control);
  static const char* const kBoxes[] = {"[ ]", "[x]", "[-]"};
  const char* box = button.check >= 0 && button.check <= 2 ? kBoxes[button.check] : "[?]";
  switch (kind) {
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW: return "<" + text + ">";
    case BS_DEFPUSHBUTTON: return "<" + text + "> (default)";
    case BS_GROUPBOX: return "-- " + text + " --";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return std::string(button.check ? "(o) " : "( ) ") + text;
    default: return std::string(box) + " " + text;
  }
}

std::string ListLine(const ListState& list, bool multiple) {
  const bool checks = list.check_style != 0;
  std::string line = "list:";
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    line += i == 0 ? " " : " | ";
    if (multiple ? list.items[i].selected : static_cast<int>(i) == list.selection) line += ">";
    if (checks) line += list.items[i].check ? "[x] " : "[ ] ";
    line += list.items[i].text;
  }
  return line;
}

// What a person typed into a combo box's edit, shown before its list.
std::string ComboEditText(HWND control) {
  return IsEditableCombo(control) ? "edit " + Quoted(GetWindowText(control)) + ", " : "";
}

std::string TabLine(const TabState& tab) {
  std::string line = "pages:";
  for (std::size_t i = 0; i < tab.items.size(); ++i) {
    line += i == 0 ? " " : " | ";
    if (static_cast<int>(i) == tab.selection) line += ">";
    line += tab.items[i];
  }
  return line;
}

// The texts joined as one row: "a | b | c".
std::string Row(const std::vector<std::string>& texts) {
  std::string row;
  for (std::size_t i = 0; i < texts.size(); ++i) row += (i == 0 ? "" : " | ") + texts[i];
  return row;
}

std::string ListViewLine(const ListViewState& view) {
  std::vector<std::string> headings;
  for (const ListViewColumn& column : view.columns) headings.push_back(column.heading);
  return "list view: " + Row(headings);
}

// Each item a line below the headings, its subitems beside it, the selected ones marked.
void ListViewItemLines(const ListViewState& view, std::string& out) {
  for (const ListViewItem& item : view.items)
    out +=
        std::string(6, ' ') + ((item.state & LVIS_SELECTED) ? ">" : " ") + Row(item.texts) + "\n";
}

// The tips are asked of the toolbar's parent, whose answer may change the window table: the
// buttons are a copy.
std::string ToolBarLine(HWND toolbar, const ToolBarState bar) {
  std::vector<std::string> buttons;
  for (const ToolButton& button : bar.buttons) {
    if (button.hidden) continue;
    if (button.id == 0) {
      buttons.push_back("--");
      continue;
    }
    std::string shown = std::to_string(button.id);
    if (const std::string tip = ToolBarButtonTip(toolbar, button.id); !tip.empty())
      shown += " " + Quoted(tip);
    if (button.checked) shown += " (checked)";
    if (!button.enabled) shown += " (disabled)";
    buttons.push_back(std::move(shown));
  }
  return "toolbar: " + Row(buttons);
}

// A spin button with a buddy shows its value there: the line gives the range only.
std::string SpinLine(const SpinState& spin) {
  const std::string range = std::to_string(spin.lower) + " to " + std::to_string(spin.upper);
  if (spin.buddy != kNoWindow) return "spin: " + range;
  return "spin: " + std::to_string(spin.position) + " (" + range + ")";
}

std::string ScrollBarLine(const ScrollState& bar) {
  return "scroll bar: " + std::to_string(bar.position) + " (" + std::to_string(bar.min) + " to " +
         std::to_string(bar.max) + ", page " + std::to_string(bar.page) + ")";
}

// The items of a menu, a line each at the indent, a popup's items below it further in.
void MenuLines(HMENU menu, std::size_t indent, std::string& out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT position = static_cast<UINT>(i);
    const UINT state = GetMenuState(menu, position, MF_BYPOSITION);
    out += std::string(indent, ' ');
    if (state & MF_SEPARATOR) {
      out += "----\n";
      continue;
    }
    std::string text = GetMenuString(menu, position, MF_BYPOSITION);
    if (const std::size_t tab = text.find('\t'); tab != std::string::npos)
      text.replace(tab, 1, "  ");  // the accelerator, apart
    if (state & MF_CHECKED) out += "[x] ";
    out += text;
    if (state & (MF_GRAYED | MF_DISABLED)) out += " (grayed)";
    out += "\n";
    if (state & MF_POPUP) MenuLines(GetSubMenu(menu, i), indent + 2, out);
  }
}

void TreeLines(const TreeState& tree, HTREEITEM parent, int depth, std::string& out) {
  for (const TreeItem& item : tree.items) {
    if (item.parent != parent) continue;
    out += std::string(6 + 2 * static_cast<std::size_t>(depth), ' ');
    out += tree.selection == item.handle ? ">" : " ";
    out += !HasExpandButton(tree, item) ? "  " : item.expanded ? "- " : "+ ";
    out += item.text + "\n";
    if (item.expanded) TreeLines(tree, item.handle, depth + 1, out);
  }
}

std::string StatusBarLine(const StatusBarState& bar) {
  std::vector<std::string> panes;
  for (const StatusPane& pane : bar.panes) panes.push_back(pane.text);
  return "status: " + Row(panes);
}

std::string GridLine(const GridState& grid) {
  return "grid: " + std::to_string(grid.rows) + " x " + std::to_string(grid.cols) + ", cell " +
         std::to_string(grid.row) + " " + std::to_string(grid.col) + ", selection " +
         std::to_string(std::min(grid.row, grid.row_sel)) + " " +
         std::to_string(std::min(grid.col, grid.col_sel)) + " to " +
         std::to_string(std::max(grid.row, grid.row_sel)) + " " +
         std::to_string(std::max(grid.col, grid.col_sel));
}

// Each row of the grid's table a line, its cells apart, the selected ones marked; the empty rows
// and cells past the last text are left out.
void GridRowLines(const GridState& grid, std::string& out) {
  const auto text = [&grid](std::int32_t r, std::int32_t c) -> const std::string& {
    static const std::string kNone;
    const std::size_t at = static_cast<std::size_t>(r) * grid.cols + c;
    return at < grid.texts.size() ? grid.texts[at] : kNone;
  };
  // Marked as the grid shows them: the selection while highlighted, the current cell while it has
  // its focus rectangle.
  const auto selected = [&grid](std::int32_t r, std::int32_t c) {
    if (r == grid.row && c == grid.col && grid.focus_rect != 0) return true;
    return grid.high_light != 0 && r >= std::min(grid.row, grid.row_sel) &&
           r <= std::max(grid.row, grid.row_sel) && c >= std::min(grid.col, grid.col_sel) &&
           c <= std::max(grid.col, grid.col_sel);
  };
  std::vector<std::string> lines;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    std::vector<std::string> cells;
    for (std::int32_t c = 0; c < grid.cols; ++c)
      cells.push_back((selected(r, c) ? ">" : "") + text(r, c));
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    lines.push_back(Row(cells));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) out += std::string(6, ' ') + line + "\n";
}

// A window that keeps its model in its own object draws itself: its own line, then its items.
bool ModelLines(HWND control, std::string& out) {
  const std::vector<std::string> lines = ModelScreenLines(control);
  if (lines.empty()) return false;
  out += "  " + std::to_string(GetDlgCtrlID(control)) + " " + lines.front();
  if (!IsWindowEnabled(control)) out += " (disabled)";
  out += "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) out += std::string(6, ' ') + lines[i] + "\n";
  return true;
}

// A window whose children are all owner-drawn buttons paints them itself, and its own lines show
// them.
bool PaintsItsChildren(HWND control) {
  return std::ranges::all_of(GetChildren(control), [](HWND child) {
    return FindState<ButtonState>(child) && (GetStyle(child) & BS_TYPEMASK) == BS_OWNERDRAW;
  });
}

void ControlLines(HWND control, std::string& out) {
  if (!IsWindowVisible(control)) return;
  const Window* window = FindWindow(control);
  // A page, or a window that only holds others (a frame, a docked bar, a control's own window):
  // its controls in their turn, under its title when it has one and what its object adds (a
  // view's place in a larger document).
  if (GetClassName(control) == kDialogClass ||
      (HoldsOthersOnly(control) && !PaintsItsChildren(control))) {
    if (GetClassName(control) != kDialogClass && !window->text.empty())
      out += "  " + window->text + ":\n";
    for (const std::string& line : ModelScreenLines(control)) out += "  " + line + "\n";
    for (HWND child : GetChildren(control)) ControlLines(child, out);
    return;
  }
  if (ModelLines(control, out)) return;
  std::string line;
  if (const auto* button = std::get_if<ButtonState>(&window->state))
    line = ButtonLine(control, *button);
  else if (std::holds_alternative<EditState>(window->state))
    line = "edit " + Quoted(window->text);
  else if (const auto* list = std::get_if<ListState>(&window->state))
    line = ComboEditText(control) + ListLine(*list, IsMultipleSelection(control));
  else if (std::holds_alternative<TreeState>(window->state))
    line = "tree:";
  else if (const auto* tab = std::get_if<TabState>(&window->state))
    line = TabLine(*tab);
  else if (const auto* view = std::get_if<ListViewState>(&window->state))
    line = ListViewLine(*view);
  else if (const auto* bar = std::get_if<ToolBarState>(&window->state))
    line = ToolBarLine(control, *bar);
  else if (const auto* bar = std::get_if<ScrollState>(&window->state))
    line = ScrollBarLine(*bar);
  else if (const auto* spin = std::get_if<SpinState>(&window->state))
    line = SpinLine(*spin);
  else if (const auto* bar = std::get_if<StatusBarState>(&window->state))
    line = StatusBarLine(*bar);
  else if (const auto* grid = std::get_if<GridState>(&window->state))
    line = GridLine(*grid);
  else
    line = window->text;
  window = FindWindow(control);  // a toolbar's parent was asked for its tips
  if (!window) return;
  // A text of several lines keeps to its control's place.
  for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 1))
    line.insert(at + 1, "    ");
  const bool label = window->id == IDC_STATIC;
  out += "  " + (label ? std::string() : std::to_string(window->id) + " ") + line;
  if (!IsWindowEnabled(control)) out += " (disabled)";
  out += "\n";
  if (const auto* tree = std::get_if<TreeState>(&window->state))
    TreeLines(*tree, kNoTreeItem, 0, out);
  if (const auto* view = std::get_if<ListViewState>(&window->state)) ListViewItemLines(*view, out);
  if (const auto* grid = std::get_if<GridState>(&window->state)) GridRowLines(*grid, out);
}

}  // namespace

std::string DescribeWindow(HWND window) {
  if (!IsWindow(window)) return "";
  std::string out = "[" + GetWindowText(window) + "]\n";
  if (GetContextHelpMode() == window)
    out += "  What's This?: the next click asks for help on what it clicks\n";
  // A context menu's window is its popup; another window shows its menu bar above its controls.
  if (const HMENU menu = GetMenu(window); menu != kNoMenu) {
    const bool context = GetClassName(window) == kMenuClass;
    if (!context) out += "  menu:\n";
    MenuLines(menu, context ? 2 : 4, out);
  }
  for (HWND control : GetChildren(window)) ControlLines(control, out);
  // The windows it keeps beside it (floating bars), each under its caption.
  for (HWND beside : GetShownOwnedWindows(window)) {
    out += "  [" + GetWindowText(beside) + "]" + (IsWindowEnabled(beside) ? "" : " (disabled)") +
           ":\n";
    for (HWND control : GetChildren(beside)) ControlLines(control, out);
  }
  return out;
}

}  // namespace ui
