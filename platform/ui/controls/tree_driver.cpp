// The tree control under the driver's steps, which act as a person's mouse does.
#include "ui/controls/tree_ctrl.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "ui/window_table.h"

namespace ui {

namespace {

// The quotes mark where a path or id begins and ends in a failure text, since item texts may hold
// blanks.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Null when the window has no tree state or no item has the handle.
const TreeItem* Item(HWND tree, HTREEITEM handle) {
  const auto* state = FindState<TreeState>(tree);
  if (!state) return nullptr;
  for (const TreeItem& item : state->items)
    if (item.handle == handle) return &item;
  return nullptr;
}

// The item at the path, each closed item on the way opened by a click on its button; kNoTreeItem
// and why when the path leads nowhere.
HTREEITEM OpenTreePath(HWND tree, std::string_view path, std::string& failure) {
  HTREEITEM item = TVI_ROOT;
  std::string_view rest = path;
  // Each round takes one item's text and the "/" after it off the path: from "Years/2026/Q1",
  // `used` is 5 for "Years", so 6 characters go and "2026/Q1" is left to find under that item.
  for (std::size_t used = 0;; rest.remove_prefix(used + 1)) {
    // The item is looked up anew each round, because opening one may insert others. It is opened
    // before its children are searched, so that a tree filled as it opens has them by then. At the
    // top there is no item to open.
    if (const TreeItem* open = Item(tree, item); open && !open->expanded) {
      if (!ExpandTreeItem(tree, item, true)) {
        failure = "cannot open " + Quoted(TreeItemPath(tree, item));
        return kNoTreeItem;
      }
    }
    item = FindTreeChild(tree, item, rest, used);
    if (item == kNoTreeItem) {
      failure = "no item " + Quoted(path);
      return kNoTreeItem;
    }
    // The text reached the end of the path, so this is the item meant; it is returned without
    // being opened itself.
    if (used == rest.size()) return item;
  }
}

}  // namespace

std::string ExpandTreePath(HWND tree, std::string_view path) {
  std::string failure;
  SetFocus(tree);
  const HTREEITEM item = OpenTreePath(tree, path, failure);
  if (item == kNoTreeItem) return failure;
  const auto* state = FindState<TreeState>(tree);
  const TreeItem* found = Item(tree, item);
  // An open item is left alone, so asking twice does not close it.
  if (found->expanded) return "";
  if (!HasExpandButton(*state, *found) || !ExpandTreeItem(tree, item, true))
    return Quoted(path) + " has no children";
  return "";
}

std::string SelectTreePath(HWND tree, std::string_view path) {
  std::string failure;
  SetFocus(tree);
  const HTREEITEM item = OpenTreePath(tree, path, failure);
  if (item == kNoTreeItem) return failure;
  const auto* state = FindState<TreeState>(tree);
  if (state->selection == item) return "";  // a click on the selected item changes nothing
  if (!SelectTreeItem(tree, item)) return "the selection was refused";
  // The state is fetched again because handlers run during the click and may have destroyed the
  // tree or moved the selection; success means the item is still the selected one.
  state = FindState<TreeState>(tree);
  return state && state->selection == item ? "" : "the selection was refused";
}

std::optional<std::string> CTreeCtrl::TakeDriverStep(const std::vector<std::string>& words) {
  // No value means that the step is not for this tree; a string is its answer, empty when done.
  // The id is compared as text.
  if (words.size() < 2 || words[0] != "tree" || words[1] != std::to_string(GetDlgCtrlID()))
    return std::nullopt;
  // From here the step names this tree, so a bad form gets a reason. The path must come as one
  // word, the fourth.
  if (words.size() != 4 || (words[2] != "expand" && words[2] != "select"))
    return std::string("tree takes an id, expand or select, and a path");
  if (!ui::IsWindowEnabled(m_hWnd)) return "control " + Quoted(words[1]) + " is disabled";
  return words[2] == "expand" ? ExpandTreePath(m_hWnd, words[3]) : SelectTreePath(m_hWnd, words[3]);
}

std::vector<std::string> CTreeCtrl::DriverStepHelp() const {
  const std::string usage = "tree " + std::to_string(GetDlgCtrlID());
  return {usage + " expand PATH   the item's expand button clicked, PATH \"A/B\" as shown",
          usage + " select PATH   the item's label clicked"};
}

}  // namespace ui
