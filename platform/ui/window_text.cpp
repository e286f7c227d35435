#include "ui/window_text.h"

#include "ui/control_state.h"
#include "ui/controls/list_box.h"
#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/window_api.h"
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
    case BS_PUSHBUTTON: return "<" + text + ">";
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

std::string TabLine(const TabState& tab) {
  std::string line = "pages:";
  for (std::size_t i = 0; i < tab.items.size(); ++i) {
    line += i == 0 ? " " : " | ";
    if (static_cast<int>(i) == tab.selection) line += ">";
    line += tab.items[i];
  }
  return line;
}

void TreeLines(const TreeState& tree, HTREEITEM parent, int depth, std::string& out) {
  for (const TreeItem& item : tree.items) {
    if (item.parent != parent) continue;
    const bool has_children =
        std::any_of(tree.items.begin(), tree.items.end(),
                    [&](const TreeItem& e) { return e.parent == item.handle; });
    out += std::string(6 + 2 * static_cast<std::size_t>(depth), ' ');
    out += tree.selection == item.handle ? ">" : " ";
    out += !has_children ? "  " : item.expanded ? "- " : "+ ";
    out += item.text + "\n";
    if (item.expanded) TreeLines(tree, item.handle, depth + 1, out);
  }
}

void ControlLines(HWND control, std::string& out) {
  if (!IsWindowVisible(control)) return;
  if (GetClassName(control) == kDialogClass) {  // a page: its controls in their turn
    for (HWND child : GetChildren(control)) ControlLines(child, out);
    return;
  }
  const Window* window = FindWindow(control);
  std::string line;
  if (const auto* button = std::get_if<ButtonState>(&window->state))
    line = ButtonLine(control, *button);
  else if (std::holds_alternative<EditState>(window->state))
    line = "edit " + Quoted(window->text);
  else if (const auto* list = std::get_if<ListState>(&window->state))
    line = ListLine(*list, IsMultipleSelection(control));
  else if (std::holds_alternative<TreeState>(window->state))
    line = "tree:";
  else if (const auto* tab = std::get_if<TabState>(&window->state))
    line = TabLine(*tab);
  else
    line = window->text;
  const bool label = window->id == IDC_STATIC;
  out += "  " + (label ? std::string() : std::to_string(window->id) + " ") + line;
  if (!IsWindowEnabled(control)) out += " (disabled)";
  out += "\n";
  if (const auto* tree = std::get_if<TreeState>(&window->state))
    TreeLines(*tree, kNoTreeItem, 0, out);
}

}  // namespace

std::string DescribeWindow(HWND window) {
  if (!IsWindow(window)) return "";
  std::string out = "[" + GetWindowText(window) + "]\n";
  for (HWND control : GetChildren(window)) ControlLines(control, out);
  return out;
}

}  // namespace ui
