// The tree on the text screen and under the driver's steps, which act as a person's mouse does.
#include <algorithm>
#include <map>
#include <string_view>

#include "tree/tree_ctrl.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/script_words.h"
#include "ui/timers.h"

namespace {

// The client's text: a node shows it with one blank after it.
std::string ClientText(const CTreeNodeData& node) {
  // At most one blank comes off, so a client text that itself ends in a blank keeps it. The empty
  // check must come first, since back() on an empty string is undefined.
  std::string text = node.text;
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A placeholder counts as a child, so a node whose children are still loading shows "+" and can be
// expanded.
bool HasChildren(const CTreeNodeData& node) { return !node.children.empty(); }

// Counts the parent links: 0 for the root, 2 for a grandchild of it, which ScreenLines then
// indents by four blanks.
int Depth(const CTreeNodeData& node) {
  int depth = 0;
  for (const CTreeNodeData* up = node.parent; up; up = up->parent) ++depth;
  return depth;
}

// The child whose text begins the rest of a path, the longest where several do (a node's own text
// may hold "/", as a subset member's path does).
CTreeNodeData* ChildBeginning(const CTreeNodeData& node, std::string_view rest) {
  CTreeNodeData* found = nullptr;
  std::size_t found_length = 0;
  for (const auto& child : node.children) {
    // A loading row stands for nodes that are not there yet, so a path cannot name it.
    if (child->IsPlaceholder()) continue;
    const std::string text = ClientText(*child);
    // With siblings "A" and "A/B", the rest "A/B/C" picks "A/B". The strict comparison keeps the
    // first of two siblings with the same text.
    if (ui::NameBeginsPath(rest, text) && (!found || text.size() > found_length)) {
      found = child.get();
      found_length = text.size();
    }
  }
  return found;
}

// How long the mouse is held down on a node before its drag starts.
constexpr std::uint64_t kDragDelayMs = 200;

// The gestures named before "tree ID", as the grid names its own.
const std::map<std::string, CZVTreeCtrl::Gesture>& LeadingGestures() {
  using Gesture = CZVTreeCtrl::Gesture;
  static const std::map<std::string, Gesture> gestures = {{"drag", Gesture::Drag},
                                                          {"dblclick", Gesture::DoubleClick},
                                                          {"context-menu", Gesture::RightClick}};
  return gestures;
}

}  // namespace

// A selected, expanded node 7 with the text "Sales", one level below the root, gives "  >- 7
// Sales".
std::vector<std::string> CZVTreeCtrl::ScreenLines() const {
  std::vector<std::string> lines{"tree:"};
  for (const CTreeNodeData* node : DisplayItems()) {
    if (node->IsPlaceholder()) continue;  // a row of children still loading
    const char* mark = !HasChildren(*node) ? "  " : node->expanded ? "- " : "+ ";
    lines.push_back(std::string(2 * static_cast<std::size_t>(Depth(*node)), ' ') +
                    (node->selected ? ">" : " ") + mark + std::to_string(node->node_id) + " " +
                    ClientText(*node));
  }
  return lines;
}

void CZVTreeCtrl::ClickButton(const CTreeNodeData& node) {
  // The point is worked out before the press, and the node is not read again, because handling the
  // press may change the tree.
  const ui::POINT point = ButtonPoint(node);
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONDOWN, point, ui::MK_LBUTTON);
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONUP, point);
}

void CZVTreeCtrl::HandLabel(const CTreeNodeData& node, Gesture gesture) {
  const ui::POINT point = LabelPoint(node);
  if (gesture == Gesture::RightClick) {
    // The menu the release opens may change the tree: nothing of it is read afterwards.
    ui::SendMouse(m_hWnd, ui::WM_RBUTTONDOWN, point, ui::MK_RBUTTON);
    ui::SendMouse(m_hWnd, ui::WM_RBUTTONUP, point);
    return;
  }
  // The held key goes with both the press and the release. MK_LBUTTON is added to the press alone,
  // since Windows reports the button as up in its release message.
  const ui::UINT keys = gesture == Gesture::CtrlClick    ? ui::MK_CONTROL
                        : gesture == Gesture::ShiftClick ? ui::MK_SHIFT
                                                         : 0;
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONDOWN, point, keys | ui::MK_LBUTTON);
  if (gesture == Gesture::Drag) return;  // held until the drag starts
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONUP, point, keys);
  if (gesture != Gesture::DoubleClick) return;
  // Windows sends a double click as down, up, double-click, up. The first pair went out above;
  // this is the second.
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONDBLCLK, point, ui::MK_LBUTTON);
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONUP, point);
}

CTreeNodeData* CZVTreeCtrl::OpenPath(const std::string& path, std::string& failure) {
  const auto missing = [&]() -> CTreeNodeData* {
    failure = "no node \"" + path + "\"";
    // A person reads the root as the path's first step.
    if (root_ && !root_->hidden)
      failure += " (paths start below the tree's root, \"" + ClientText(*root_) + "\")";
    return nullptr;
  };
  CTreeNodeData* node = root_.get();
  // The root cannot be named by a path, so an empty path is a failure and not the root.
  if (!node || node->hidden || path.empty()) return missing();
  for (std::size_t start = 0;;) {
    if (!node->expanded) {
      // Expanding may load or refresh the node: it is found again by its id.
      const std::int32_t id = node->node_id;
      ClickButton(*node);
      node = FindNode(id);
      // The node may be gone after the click, or still closed, for example when it has no children
      // to show.
      if (!node || !node->expanded) {
        failure = "cannot open \"" + path.substr(0, start - 1) + "\"";
        return nullptr;
      }
    }
    node = ChildBeginning(*node, std::string_view(path).substr(start));
    if (!node) return missing();
    // Steps over the text and the "/" after it. For "A/B", start goes from 0 to 2, then to 4,
    // which is past the size of 3, so B is the answer. Adding the text's own length keeps this
    // right for texts that hold "/".
    start += ClientText(*node).size() + 1;
    if (start > path.size()) return node;
  }
}

std::vector<std::string> CZVTreeCtrl::DriverStepHelp() const {
  const std::string tree = "tree " + std::to_string(GetDlgCtrlID());
  return {tree + " expand PATH   the node's expand button clicked, PATH \"A/B\" below the root",
          tree + " select PATH [ctrl|shift]   the node's label clicked, with Ctrl or Shift held",
          "dblclick " + tree + " PATH   a double click on the node's label",
          "context-menu " + tree +
              " PATH   a right click on the node (a menu it opens takes the next lines)",
          "drag " + tree + " PATH to <target>   the node dragged and dropped on the target"};
}

// Checks the word count and the verb, and gives nothing for a step it cannot read. It reads
// words[0] unchecked, so the caller must pass at least one word; TakeDriverStep has made sure of
// two.
std::optional<CZVTreeCtrl::Gesture> CZVTreeCtrl::GestureOf(const std::vector<std::string>& words) {
  static const std::map<std::string, Gesture> kHeld = {
      {"", Gesture::Click}, {"ctrl", Gesture::CtrlClick}, {"shift", Gesture::ShiftClick}};
  if (const auto leading = LeadingGestures().find(words[0]); leading != LeadingGestures().end())
    return words.size() == 4 ? std::optional(leading->second) : std::nullopt;
  if (words.size() == 4 && words[2] == "expand") return Gesture::Expand;
  if (words.size() < 4 || words.size() > 5 || words[2] != "select") return std::nullopt;
  // Without a fifth word the lookup uses "", which stands for a plain click.
  const auto held = kHeld.find(words.size() == 5 ? words[4] : "");
  return held == kHeld.end() ? std::nullopt : std::optional(held->second);
}

// No value means the step is not for this tree, an empty string means it was done, and other text
// tells why it failed.
std::optional<std::string> CZVTreeCtrl::TakeDriverStep(const std::vector<std::string>& words) {
  const bool leading = !words.empty() && LeadingGestures().contains(words[0]);
  // A leading gesture word moves "tree" and the id one place on.
  const std::size_t at = leading ? 1 : 0;
  if (words.size() < at + 2 || words[at] != "tree" ||
      words[at + 1] != std::to_string(GetDlgCtrlID()))
    return std::nullopt;
  const std::optional<Gesture> gesture = GestureOf(words);
  if (!gesture)
    return leading ? words[0] + " tree takes an id and a path"
                   : std::string(
                         "tree takes an id, expand or select, and a path; select may end "
                         "in ctrl or shift");
  // The path is the fourth word in both forms: "tree ID select PATH" and "drag tree ID PATH".
  // GestureOf has checked that it is there.
  const std::string& path = words[3];
  std::string failure;
  CTreeNodeData* node = OpenPath(path, failure);
  if (!node) return failure;
  const std::int32_t id = node->node_id;
  if (*gesture == Gesture::Expand) {
    // An open node counts as done and is not clicked again.
    if (node->expanded) return std::string();
    if (!HasChildren(*node)) return "\"" + path + "\" has no children";
    ClickButton(*node);
    return std::string();
  }
  // Whether the right click opened a menu shows in this count, so it must be read before the
  // click.
  const std::uint64_t menus = ui::ContextMenusOpened();
  HandLabel(*node, *gesture);
  if (*gesture == Gesture::RightClick && ui::ContextMenusOpened() == menus)
    return std::string("the right click opened no menu");
  if (*gesture == Gesture::Drag) {
    // HandLabel left the button down; moving the clock on by the delay lets the drag start.
    ui::AdvanceClock(kDragDelayMs);
  } else if (*gesture == Gesture::Click) {
    // The node is looked up again by id, as the click may have removed it. A Ctrl click is not
    // checked, because it may rightly deselect the node.
    if (const CTreeNodeData* clicked = FindNode(id); !clicked || !clicked->selected)
      return std::string("the selection was refused");
  }
  return std::string();
}
