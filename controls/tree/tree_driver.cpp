// The tree on the text screen and under the driver's steps, which act as a person's mouse does.
#include <algorithm>

#include "tree/tree_ctrl.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/timers.h"

namespace {

// The client's text: a node shows it with one blank after it.
std::string ClientText(const CTreeNodeData& node) {
  std::string text = node.text;
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool HasChildren(const CTreeNodeData& node) { return !node.children.empty(); }

int Depth(const CTreeNodeData& node) {
  int depth = 0;
  for (const CTreeNodeData* up = node.parent; up; up = up->parent) ++depth;
  return depth;
}

// How long the mouse is held down on a node before its drag starts.
constexpr std::uint64_t kDragDelayMs = 200;

}  // namespace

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
  const ui::POINT point = ButtonPoint(node);
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONDOWN, point, ui::MK_LBUTTON);
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONUP, point);
}

void CZVTreeCtrl::ClickLabel(const CTreeNodeData& node, bool release) {
  const ui::POINT point = LabelPoint(node);
  ui::SendMouse(m_hWnd, ui::WM_LBUTTONDOWN, point, ui::MK_LBUTTON);
  if (release) ui::SendMouse(m_hWnd, ui::WM_LBUTTONUP, point);
}

CTreeNodeData* CZVTreeCtrl::OpenPath(const std::string& path, std::string& failure) {
  CTreeNodeData* node = root_.get();
  if (!node || node->hidden || path.empty()) {
    failure = "no node \"" + path + "\"";
    return nullptr;
  }
  for (std::size_t start = 0; node && start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (!node->expanded) {
      // Expanding may load or refresh the node: it is found again by its id.
      const std::int32_t id = node->node_id;
      ClickButton(*node);
      node = FindNode(id);
      if (!node || !node->expanded) {
        failure = "cannot open \"" + path.substr(0, start - 1) + "\"";
        return nullptr;
      }
    }
    const std::string text = path.substr(start, end - start);
    const auto child =
        std::find_if(node->children.begin(), node->children.end(),
                     [&](const auto& c) { return !c->IsPlaceholder() && ClientText(*c) == text; });
    node = child == node->children.end() ? nullptr : child->get();
    start = end + 1;
  }
  if (!node) failure = "no node \"" + path + "\"";
  return node;
}

std::vector<std::string> CZVTreeCtrl::DriverStepHelp() const {
  const std::string tree = "tree " + std::to_string(GetDlgCtrlID());
  return {tree + " expand PATH   the node's expand button clicked, PATH \"A/B\" below the root",
          tree + " select PATH   the node's label clicked",
          "drag " + tree + " PATH to <target>   the node dragged and dropped on the target"};
}

std::optional<std::string> CZVTreeCtrl::TakeDriverStep(const std::vector<std::string>& words) {
  const std::size_t at = !words.empty() && words[0] == "drag" ? 1 : 0;
  if (words.size() < at + 2 || words[at] != "tree" ||
      words[at + 1] != std::to_string(GetDlgCtrlID()))
    return std::nullopt;
  const bool drag = at == 1;
  if (words.size() != 4 || (!drag && words[2] != "expand" && words[2] != "select"))
    return std::string(drag ? "drag tree takes an id and a path"
                            : "tree takes an id, expand or select, and a path");
  std::string failure;
  CTreeNodeData* node = OpenPath(words.back(), failure);
  if (!node) return failure;
  const std::int32_t id = node->node_id;
  if (drag) {
    ClickLabel(*node, false);
    ui::AdvanceClock(kDragDelayMs);
  } else if (words[2] == "select") {
    ClickLabel(*node, true);
    if (const CTreeNodeData* clicked = FindNode(id); !clicked || !clicked->selected)
      return std::string("the selection was refused");
  } else if (!node->expanded) {
    if (!HasChildren(*node)) return "\"" + words.back() + "\" has no children";
    ClickButton(*node);
  }
  return std::string();
}
