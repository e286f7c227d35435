/*
 * Runs a selectable tree whose nodes the container supplies on demand and addresses by long ids.
 * The root owns its nodes through their child lists, while the focus and the anchor are plain
 * pointers into that tree, so whatever frees a node must clear them first. Opening a node fires a
 * request event, and AddChildren puts the delivered nodes in the place of the placeholder child.
 * Mouse and key input changes the nodes' selected flags, which the option rules then adjust. Rows
 * are not stored: they are worked out from the expanded and hidden flags whenever drawing
 * positions, hits or key moves need them.
 */
#include "tree/tree_ctrl.h"

#include <algorithm>

#include "common/control_arrays.h"
#include "common/control_drop_source.h"
#include "common/control_module.h"
#include "tree/tree_module.h"
#include "ui/cursor.h"
#include "ui/messages.h"
#include "ui/metrics.h"
#include "ui/window_api.h"
#include "win/interrupt.h"

namespace {

constexpr int kNoDropCursor = 203;
constexpr std::uint32_t kWsExClientEdge = 0x00000200;

// Hands back a reference to the array behind the argument, not a list of its ids, because
// GetSelectedNodes fills the same array that DeleteNodes reads.
ole::SafeArray& CatIdArray(const ole::Variant& argument) {
  ole::SafeArray& array =
      ByRefArray(argument, ole::VT_I4, 1001,
                 "Type Mismatch in Parameter. Pass the CatIDs long array by reference.");
  RequireOneDimension(array, 1004,
                      "Type Mismatch in Parameter. Pass a one-dimensional CatIDs array");
  return array;
}

// Counts the ancestors: the root is at 0, its children at 1, their children at 2.
int Level(const CTreeNodeData& node) {
  int level = 0;
  for (const CTreeNodeData* up = node.parent; up; up = up->parent) ++level;
  return level;
}

// A node counts as within its own subtree, and null is within none, so an unset focus or anchor
// can be passed.
bool IsWithin(const CTreeNodeData* node, const CTreeNodeData& subtree) {
  for (; node; node = node->parent)
    if (node == &subtree) return true;
  return false;
}

}  // namespace

CZVTreeCtrl::CZVTreeCtrl() : COleControl("ZVTree", zvtree::Module().PageClsid()) {
  using namespace ole;
  // One pointer to member serves both getter and setter. It is captured by value because the
  // stored functions outlive this constructor.
  const auto option = [this](const char* name, DISPID dispid, bool Options::*field) {
    Property(
        name, dispid, OfType<VT_BOOL>, [this, field] { return options_.*field; },
        [this, field](bool value) { SetOption(field, value); });
  };
  option("DeleteParent", kTreeDeleteParent, &Options::delete_parent);
  option("SelectChildren", kTreeSelectChildren, &Options::select_children);
  option("SelectableRoot", kTreeSelectableRoot, &Options::selectable_root);
  option("SingleParentSelection", kTreeSingleParentSelection, &Options::single_parent_selection);
  option("SelectParent", kTreeSelectParent, &Options::select_parent);
  Method("DeselectAll", kTreeDeselectAll, Returns<VT_EMPTY>, Params<>, &CZVTreeCtrl::DeselectAll);
  Method("DeleteNodes", kTreeDeleteNodes, Returns<VT_EMPTY>, Params<VT_VARIANT>,
         &CZVTreeCtrl::DeleteNodes);
  Method("Initialise", kTreeInitialise, Returns<VT_BOOL>, Params<VT_I4>, &CZVTreeCtrl::Initialise);
  Method("AddChildren", kTreeAddChildren, Returns<VT_EMPTY>,
         Params<VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>, &CZVTreeCtrl::AddChildren);
  Method("AddRoot", kTreeAddRoot, Returns<VT_EMPTY>, Params<VT_I4, VT_BSTR, VT_I4, VT_I4>,
         &CZVTreeCtrl::AddRoot);
  Method("GetSelectedNodes", kTreeGetSelectedNodes, Returns<VT_EMPTY>, Params<VT_VARIANT>,
         &CZVTreeCtrl::GetSelectedNodes);
  Method("RefreshNode", kTreeRefreshNode, Returns<VT_EMPTY>, Params<VT_I4, VT_BSTR, VT_I4, VT_I4>,
         &CZVTreeCtrl::RefreshNode);
  // The two by-reference parameters are outputs that GetNodeInfo writes through.
  Method("GetNodeInfo", kTreeGetNodeInfo, Returns<VT_EMPTY>,
         Params<VT_I4, VT_BYREF | VT_BSTR, VT_BYREF | VT_I4>, &CZVTreeCtrl::GetNodeInfo);

  MapMessage(ui::WM_LBUTTONDOWN, [this](ui::WPARAM keys, ui::LPARAM lparam) {
    OnPress(ui::PointFromLParam(lparam), static_cast<ui::UINT>(keys), true);
    return 0;
  });
  MapMessage(ui::WM_LBUTTONUP, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnLButtonUp(ui::PointFromLParam(lparam));
    return 0;
  });
  // Windows sends this in place of the second button-down, so OnPress does not run for it and no
  // drag is armed. Blocked also covers a null node, which makes the dereference valid.
  MapMessage(ui::WM_LBUTTONDBLCLK, [this](ui::WPARAM, ui::LPARAM lparam) {
    const Hit hit = HitTest(ui::PointFromLParam(lparam));
    if (!Blocked(hit.node)) Expand(*hit.node, !hit.node->expanded);
    return 0;
  });
  // The view's own right click: its release asks for the context menu at its point.
  MapMessage(ui::WM_RBUTTONUP, [this](ui::WPARAM, ui::LPARAM lparam) {
    // Button messages carry client coordinates and WM_CONTEXTMENU screen ones, hence the
    // conversion; OnContextMenu turns the point back for its hit test.
    const ui::POINT screen = ui::ClientToScreen(m_hWnd, ui::PointFromLParam(lparam));
    SendMessage(ui::WM_CONTEXTMENU, static_cast<ui::WPARAM>(m_hWnd),
                ui::MAKELPARAM(screen.x, screen.y));
    return 0;
  });
  MapMessage(ui::WM_CONTEXTMENU, [this](ui::WPARAM, ui::LPARAM lparam) {
    OnContextMenu(ui::PointFromLParam(lparam));
    return 0;
  });
  MapMessage(ui::WM_KEYDOWN, [this](ui::WPARAM key, ui::LPARAM) {
    OnKeyDown(static_cast<ui::UINT>(key));
    return 0;
  });
  MapMessage(ui::WM_SETFOCUS, [this](ui::WPARAM, ui::LPARAM) {
    // The root is not for the keyboard unless selectable; without children it keeps the focus.
    if (!options_.selectable_root && root_ && focused_ == root_.get() && !root_->children.empty())
      focused_ = root_->children.front().get();
    return 0;
  });
  MapMessage(ui::WM_TIMER, [this](ui::WPARAM id, ui::LPARAM) {
    if (id == kTreeDragTimer) OnDragTimer();
    return 0;
  });
}

// The present selection is left as it is; the new value counts from the next time the rules are
// applied.
void CZVTreeCtrl::SetOption(bool Options::*option, bool value) {
  options_.*option = value;
  SetModifiedFlag();
}

bool CZVTreeCtrl::Initialise(std::int32_t ctrl_id) {
  // The id goes out as the first argument of each event, so a container with several trees can
  // tell them apart.
  ctrl_id_ = ctrl_id;
  if (m_hWnd != ui::kNoWindow) ModifyStyleEx(0, kWsExClientEdge);
  return true;
}

// Visits a parent before its children and includes placeholders, collapsed branches and a hidden
// root. The visitor must not add or remove nodes, since the child lists are being iterated.
void CZVTreeCtrl::ForEachNode(const std::function<void(CTreeNodeData&)>& visit) const {
  const std::function<void(CTreeNodeData&)> walk = [&](CTreeNodeData& node) {
    visit(node);
    for (const auto& child : node.children) walk(*child);
  };
  if (root_) walk(*root_);
}

CTreeNodeData* CZVTreeCtrl::FindNode(std::int32_t node_id) const {
  CTreeNodeData* found = nullptr;
  ForEachNode([&](CTreeNodeData& node) {
    // Placeholders are passed over because InsertNode gives them no id of their own. With
    // duplicate ids the first in tree order wins.
    if (!found && !node.IsPlaceholder() && node.node_id == node_id) found = &node;
  });
  return found;
}

// The position in the result is the row on screen. With the root and its child A open, A holding
// A1 and followed by B, the rows are root 0, A 1, A1 2 and B 3. A hidden node takes its whole
// branch with it.
std::vector<CTreeNodeData*> CZVTreeCtrl::DisplayItems() const {
  std::vector<CTreeNodeData*> items;
  const std::function<void(CTreeNodeData&)> walk = [&](CTreeNodeData& node) {
    if (node.hidden) return;
    items.push_back(&node);
    if (node.expanded)
      for (const auto& child : node.children) walk(*child);
  };
  if (root_) walk(*root_);
  return items;
}

// Gives -1 for null and for a node that is hidden or inside a closed branch.
int CZVTreeCtrl::DisplayIndex(const CTreeNodeData* node) const {
  const std::vector<CTreeNodeData*> items = DisplayItems();
  const auto found = std::find(items.begin(), items.end(), node);
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// Images come in pairs, closed then open: a node with image 7 shows 8 while expanded. A
// placeholder shows its parent's picture.
std::int32_t CZVTreeCtrl::ShownImage(const CTreeNodeData& node) const {
  if (node.IsPlaceholder() && node.parent) return ShownImage(*node.parent);
  return node.image + (node.expanded ? 1 : 0);
}

// The centre of the expand button. A node not on display has row -1, which puts the point above
// the client area.
ui::POINT CZVTreeCtrl::ButtonPoint(const CTreeNodeData& node) const {
  return {Level(node) * kTreeIndent + kTreeGlyph / 2,
          DisplayIndex(&node) * ui::kItemHeight + ui::kItemHeight / 2};
}

// HitTest starts the label two glyph widths from the indent, and the button's centre is half a
// glyph in, so this point lies half a glyph and 2 pixels inside the label.
ui::POINT CZVTreeCtrl::LabelPoint(const CTreeNodeData& node) const {
  const ui::POINT button = ButtonPoint(node);
  return {button.x + 2 * kTreeGlyph + 2, button.y};
}

CZVTreeCtrl::Hit CZVTreeCtrl::HitTest(ui::POINT client) const {
  const std::vector<CTreeNodeData*> items = DisplayItems();
  // Checked before the division, which rounds towards zero and would turn a small negative y into
  // row 0.
  if (client.y < 0) return {};
  const int index = client.y / ui::kItemHeight;
  if (index >= static_cast<int>(items.size())) return {};
  CTreeNodeData* node = items[index];
  const std::int32_t x = client.x - Level(*node) * kTreeIndent;
  const std::int32_t label_end = 2 * kTreeGlyph + ui::GetTextExtent(node->text).cx;
  HitPart part = HitPart::None;
  // Measured from the node's indent, the first glyph width is the button, the second the icon and
  // the rest, up to the text's end, the label. A node without children has no button, so that
  // strip counts as a miss.
  if (x >= 0 && x < kTreeGlyph)
    part = node->children.empty() ? HitPart::None : HitPart::Button;
  else if (x >= kTreeGlyph && x < 2 * kTreeGlyph)
    part = HitPart::Icon;
  else if (x >= 2 * kTreeGlyph && x < label_end)
    part = HitPart::Label;
  if (part == HitPart::None) return {};
  return {node, index, part};
}

// A null parent makes the node the root and frees the tree that was there, so the caller must
// first clear the focus and the anchor, as AddRoot does. The returned pointer is not owning and
// lasts until the node is removed.
CTreeNodeData* CZVTreeCtrl::InsertNode(std::int32_t node_id, const std::string& text,
                                       std::int32_t flags, CTreeNodeData* parent,
                                       std::int32_t image, const CTreeNodeData* after) {
  auto node = std::make_unique<CTreeNodeData>();
  node->parent = parent;
  // The added space is part of the stored text: it widens the label's hit area and is in what
  // GetNodeInfo returns.
  node->text = text + " ";
  node->kind = parent ? NodeKind::Child : NodeKind::Root;
  node->node_id = node_id;
  node->flags = flags;
  node->image = image;
  // The placeholder gives a node with unloaded children one child, without which it would have no
  // button and Expand would ignore it.
  if ((flags & kNodeUnloadedChildren) != 0) {
    auto placeholder = std::make_unique<CTreeNodeData>();
    placeholder->parent = node.get();
    placeholder->text = node->text;
    placeholder->kind = NodeKind::Placeholder;
    placeholder->flags = flags;
    placeholder->image = image;
    node->children.push_back(std::move(placeholder));
  }
  CTreeNodeData* inserted = node.get();
  if (!parent) {
    root_ = std::move(node);
    return inserted;
  }
  // Without a node to follow it goes last, found without a look at its siblings.
  auto place = parent->children.end();
  if (after) {
    const auto found =
        std::ranges::find(parent->children, after, &std::unique_ptr<CTreeNodeData>::get);
    if (found != parent->children.end()) place = found + 1;
  }
  parent->children.insert(place, std::move(node));
  return inserted;
}

void CZVTreeCtrl::RemoveNode(CTreeNodeData& node) {
  // Both pointers are tested while the subtree still exists, since IsWithin climbs through the
  // parents of nodes about to be freed.
  if (IsWithin(focused_, node)) focused_ = nullptr;
  if (IsWithin(anchor_, node)) anchor_ = nullptr;
  if (!node.parent) {
    root_.reset();
    return;
  }
  auto& siblings = node.parent->children;
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [&](const auto& child) { return child.get() == &node; }));
}

void CZVTreeCtrl::FireExpandChildren(CTreeNodeData& node) {
  if (node.children_requested) return;
  // Set before the event, so that opening the same node from inside the container's handler does
  // not ask twice.
  node.children_requested = true;
  FireEvent(kTreeExpandChildren, {ctrl_id_, node.node_id});
  // A list Ctrl-C stopped came without children: the node stays closed, to be asked again.
  if (win::InterruptTaken() && node.children.size() == 1 &&
      node.children.front()->IsPlaceholder()) {
    node.children_requested = false;
    node.expanded = false;
  }
}

void CZVTreeCtrl::Expand(CTreeNodeData& node, bool expand) {
  if (node.expanded == expand || node.children.empty()) return;
  if (&node == root_.get()) focused_ = &node;
  // Set before OnItemExpanded, which reads the flag and may lead to its being taken back when the
  // request is interrupted.
  node.expanded = expand;
  OnItemExpanded(node);
  Invalidate();
}

void CZVTreeCtrl::OnItemExpanded(CTreeNodeData& node) {
  if (!node.expanded) return;
  // The selection rule reaches down through open nodes only, so a selected node with children
  // already requested passes its selection on now. On a first opening AddChildren does this when
  // the children arrive.
  if (options_.select_children && node.selected && node.children_requested) {
    ApplySelectChildren(node);
    if (!node.children.empty()) ApplySingleParentSelection(*node.children.front());
    return;
  }
  FireExpandChildren(node);
}

void CZVTreeCtrl::AddRoot(std::int32_t node_id, const ole::BStr& title, std::int32_t flags,
                          std::int32_t image) {
  // Cleared first because InsertNode frees the old tree these point into.
  focused_ = anchor_ = nullptr;
  CTreeNodeData* root = InsertNode(node_id, title.Text(), flags, nullptr, image, nullptr);
  // Asked for before Expand, which ignores a node without children: a root that came without the
  // unloaded-children flag would otherwise not be asked about.
  FireExpandChildren(*root);
  if (root_.get() != root) return;  // the container replaced the root meanwhile
  Expand(*root, true);
  DeselectAll();
  // A root with nothing under it is hidden, leaving no rows at all, until AddChildren brings it a
  // child.
  if (root->children.empty()) {
    root->hidden = true;
    anchor_ = nullptr;
  }
}

void CZVTreeCtrl::AddChildren(std::int32_t node_id, const ole::Variant& node_ids,
                              const ole::Variant& texts, const ole::Variant& flags,
                              const ole::Variant& images) {
  if (!root_) return;
  if (CTreeNodeData* node = FindNode(node_id)) {
    // The placeholder goes even when the arrays turn out empty or unequal, so an empty delivery
    // leaves the node without children and without a button.
    if (node->children.size() == 1 && node->children.front()->IsPlaceholder())
      RemoveNode(*node->children.front());
    const ole::SafeArray* ids = ArrayOf(node_ids);
    const ole::SafeArray* text_array = ArrayOf(texts);
    const ole::SafeArray* flag_array = ArrayOf(flags);
    const ole::SafeArray* image_array = ArrayOf(images);
    const std::uint32_t count = ArrayCount(ids);
    // All or nothing: three ids with two texts insert no node.
    const bool matching = count > 0 && ArrayCount(text_array) == count &&
                          ArrayCount(flag_array) == count && ArrayCount(image_array) == count;
    CTreeNodeData* last = nullptr;
    for (std::uint32_t i = 0; matching && i < count; ++i)
      last = InsertNode(LongAt(ids, i, 0), TextAt(text_array, i), LongAt(flag_array, i, 0), node,
                        LongAt(image_array, i, 0), nullptr);
    // New children of a selected node take part in the rules. The last one stands for the batch,
    // as its siblings and parent count as its family.
    if (node->selected && last) {
      ApplySelectChildren(*node);
      ApplySingleParentSelection(*last);
    }
  }
  if (!root_->children.empty() && root_->hidden) {
    root_->hidden = false;
    if (options_.selectable_root) {
      anchor_ = root_.get();
      root_->selected = true;
    } else {
      // Set directly and not through Expand, so no request for children goes out from here.
      // Without it the new children would have no rows.
      root_->expanded = true;
      root_->selected = false;
      root_->children.front()->selected = false;
      anchor_ = root_->children.front().get();
    }
  }
  Invalidate();
}

void CZVTreeCtrl::DeleteNodes(const ole::Variant& node_ids) {
  const ole::SafeArray& ids = CatIdArray(node_ids);
  if (!root_) return;
  for (std::uint32_t i = 0; i < ids.ElementCount(); ++i) {
    // Looked up afresh for each id, because an earlier deletion may have taken this node along.
    CTreeNodeData* node = FindNode(LongAt(&ids, i, 0));
    if (!node || node == root_.get()) continue;
    // With this option the named node's parent goes instead, unless that is the root. If 5 and 6
    // are both under 3, id 5 removes 3 with its whole branch and id 6 is then not found.
    if (options_.delete_parent && node->parent != root_.get()) node = node->parent;
    if (node->parent->children.back().get() == node) {
      // The row above comes before the node's own subtree, so the new anchor survives the removal
      // below.
      const std::vector<CTreeNodeData*> items = DisplayItems();
      const int index = DisplayIndex(node);
      if (index > 0) anchor_ = items[index - 1];
    }
    RemoveNode(*node);
  }
  if (root_->children.empty()) {
    root_->hidden = true;
    anchor_ = nullptr;
  }
  Invalidate();
}

void CZVTreeCtrl::DeselectAll() {
  ForEachNode([](CTreeNodeData& node) { node.selected = false; });
  Invalidate();
}

void CZVTreeCtrl::GetSelectedNodes(const ole::Variant& node_ids) {
  ole::SafeArray& array = CatIdArray(node_ids);
  std::vector<ole::Variant> selected;
  ForEachNode([&](CTreeNodeData& node) {
    // A placeholder can become selected through its parent but has no id to report. Selected nodes
    // in closed branches are included.
    if (node.selected && !node.IsPlaceholder()) selected.emplace_back(node.node_id);
  });
  FillArray(array, selected);
}

void CZVTreeCtrl::RefreshNode(std::int32_t node_id, const ole::BStr& title, std::int32_t flags,
                              std::int32_t image) {
  CTreeNodeData* old = FindNode(node_id);
  if (!old || !old->parent) return;
  const bool expanded = old->expanded;
  // The new node goes in right behind the old one before that is removed, which keeps its place
  // among the siblings. The old node's children and selection are not carried over.
  CTreeNodeData* fresh = InsertNode(node_id, title.Text(), flags, old->parent, image, old);
  RemoveNode(*old);
  if (expanded) {
    Expand(*fresh, true);
    // A node refreshed without unloaded children has nothing to expand, yet the client still
    // owes it its children.
    FireExpandChildren(*fresh);
  }
  Invalidate();
}

void CZVTreeCtrl::GetNodeInfo(std::int32_t node_id, ole::BStr& text, std::int32_t& flags) {
  const CTreeNodeData* node = FindNode(node_id);
  // An unknown id leaves both outputs as the caller set them.
  if (!node) return;
  text = ole::BStr(node->text);
  flags = node->flags;
}

void CZVTreeCtrl::ApplySelectChildren(CTreeNodeData& node) {
  if (!options_.select_children) return;
  if (node.selected) {
    // The walk covers the whole tree and meets parents first, so one pass carries selection down
    // through every open level and stops at closed nodes. Deselecting, below, clears just the
    // direct children.
    ForEachNode([](CTreeNodeData& item) {
      if (item.selected && item.expanded)
        for (const auto& child : item.children) child->selected = true;
    });
  } else if (node.expanded) {
    for (const auto& child : node.children) child->selected = false;
  }
}

void CZVTreeCtrl::ApplySingleParentSelection(CTreeNodeData& node) {
  if (!options_.single_parent_selection) return;
  const CTreeNodeData* parent = node.parent;
  ForEachNode([&](CTreeNodeData& other) {
    if (!other.selected || &other == &node || &other == parent) return;
    // Selection survives on the node, its parent, its siblings and its children. With A1 as the
    // node, its sibling A2 stays and B1 under B is cleared. While the root is not selectable,
    // nodes directly under it do not keep each other selected.
    const bool family = other.parent == parent || other.parent == &node;
    const bool top_level = other.parent == root_.get();
    if (!family || (top_level && !options_.selectable_root)) other.selected = false;
  });
}

void CZVTreeCtrl::ApplySelectParent(CTreeNodeData& node) {
  CTreeNodeData* parent = node.parent;
  if (!options_.select_parent || !parent) return;
  // Losing one child takes the parent out; with two of three children selected, adding the third
  // brings it in. The rule climbs one level and does not go on to the grandparent.
  if (!node.selected) {
    parent->selected = false;
  } else if (!parent->selected && !Blocked(parent) &&
             std::all_of(parent->children.begin(), parent->children.end(),
                         [](const auto& child) { return child->selected; })) {
    parent->selected = true;
  }
}

// The parent rule comes last because it looks at the siblings' flags, which the two rules before
// it may change.
void CZVTreeCtrl::ApplyRules(CTreeNodeData& node) {
  ApplySelectChildren(node);
  ApplySingleParentSelection(node);
  ApplySelectParent(node);
}

// Only the rule for children runs here; the parent's selection is not worked out from this node.
void CZVTreeCtrl::SelectOnly(CTreeNodeData& node) {
  DeselectAll();
  node.selected = true;
  focused_ = &node;
  ApplySelectChildren(node);
}

// Null counts as blocked, so a caller that gets false may dereference the node.
bool CZVTreeCtrl::Blocked(const CTreeNodeData* node) const {
  return !node || (node == root_.get() && !options_.selectable_root);
}

void CZVTreeCtrl::OnPress(ui::POINT client, ui::UINT keys, bool left) {
  const Hit hit = HitTest(client);
  if (Blocked(hit.node)) return;
  SetFocus();
  if (hit.part == HitPart::Button) {
    // Only the left button toggles; a context-menu request there leaves the selection alone.
    if (left) Expand(*hit.node, !hit.node->expanded);
  } else {
    CTreeNodeData& node = *hit.node;
    if ((keys & ui::MK_CONTROL) != 0) {
      node.selected = !node.selected;
      focused_ = &node;
      ApplyRules(node);
      anchor_ = &node;
    } else if ((keys & ui::MK_SHIFT) != 0 && focused_) {
      // The range runs from the focused row to the clicked one in either direction: focus on 2 and
      // a click on 5 select 2 to 5. A focus that is not on display gives -1, which the loop skips.
      // The focus then moves to the clicked row, where the next range starts.
      const std::vector<CTreeNodeData*> items = DisplayItems();
      const int from = DisplayIndex(focused_);
      DeselectAll();
      for (int i = std::min(from, hit.index); i <= std::max(from, hit.index); ++i)
        if (i >= 0 && !Blocked(items[i])) items[i]->selected = true;
      focused_ = &node;
      ApplyRules(node);
    } else {
      // Remembered for OnLButtonUp, which narrows the selection if the release is on the same row.
      // Ctrl and Shift presses do not set it, so their result is not narrowed that way.
      pressed_index_ = hit.index;
      // A selected item keeps the selection, so that several can be dragged together.
      if (node.selected)
        anchor_ = &node;
      else
        SelectOnly(node);
    }
    FireEvent(kTreeSelectionChange, {ctrl_id_});
  }
  Invalidate();
  if (!left) return;
  // The drag starts when the button is still down after 200 milliseconds; an earlier release
  // disarms it.
  drag_armed_ = true;
  SetTimer(kTreeDragTimer, 200);
}

void CZVTreeCtrl::OnLButtonUp(ui::POINT client) {
  drag_armed_ = false;
  KillTimer(kTreeDragTimer);
  const Hit hit = HitTest(client);
  if (hit.node && (hit.part == HitPart::Icon || hit.part == HitPart::Label) && !Blocked(hit.node)) {
    // Completes what OnPress put off: with rows 2, 3 and 4 selected, a press and release on 3
    // without a drag leaves 3 alone.
    if (hit.index == pressed_index_) SelectOnly(*hit.node);
    FireEvent(kTreeSelectionChange, {ctrl_id_});
  }
  pressed_index_ = -1;
  Invalidate();
}

void CZVTreeCtrl::OnContextMenu(ui::POINT screen) {
  const ui::POINT client = ui::ScreenToClient(m_hWnd, screen);
  if (Blocked(HitTest(client).node)) return;
  // The press goes first so that the container's menu finds the clicked node selected. Passing no
  // keys keeps it out of the Ctrl and Shift branches, and a selection of several that includes the
  // node is kept.
  OnPress(client, 0, false);
  FireEvent(kTreeRMC, {ctrl_id_, screen.x, screen.y});
}

void CZVTreeCtrl::OnKeyDown(ui::UINT key) {
  const std::vector<CTreeNodeData*> items = DisplayItems();
  int index = DisplayIndex(focused_);
  CTreeNodeData* first_child =
      root_ && !root_->children.empty() ? root_->children.front().get() : nullptr;
  const bool guard_root = !options_.selectable_root;
  // The row above the first child is the root, which may not take the focus here.
  if (guard_root && key == VK_UP && focused_ && focused_ == first_child) return;
  // Left closes a top-level node and stops there, before any further handling of the key.
  if (guard_root && key == VK_LEFT && focused_ && focused_->parent == root_.get()) {
    Expand(*focused_, false);
    return;
  }
  if (guard_root && key == VK_HOME) {
    // A root without children keeps the focus where it is: it has no first child to take it.
    if (first_child) index = DisplayIndex(first_child);
  } else if (key == VK_UP && index > 0) {
    --index;
  } else if (key == VK_DOWN && index + 1 < static_cast<int>(items.size())) {
    ++index;
  } else if (key == VK_HOME && !items.empty()) {
    index = 0;
  } else if (key == VK_END && !items.empty()) {
    index = static_cast<int>(items.size()) - 1;
  } else if ((key == VK_RIGHT || key == VK_LEFT) && focused_) {
    // Opening or closing leaves the index alone, so the focus stays on the node.
    Expand(*focused_, key == VK_RIGHT);
  }
  // Moving the focus selects the item it lands on alone, silently.
  if (index >= 0 && index < static_cast<int>(items.size()) && items[index] != focused_) {
    DeselectAll();
    focused_ = items[index];
    focused_->selected = true;
  }
  // Nothing is removed here; the container decides and can call DeleteNodes.
  if (key == VK_DELETE) FireEvent(kTreeDelete, {ctrl_id_});
  const bool moves = key == ui::VK_RETURN || key == VK_END || key == VK_HOME || key == VK_LEFT ||
                     key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
  if (moves && focused_) ApplyRules(*focused_);
  Invalidate();
}

void CZVTreeCtrl::OnDragTimer() {
  // Stopped first to make the timer fire once per press, not again while the drag is running.
  KillTimer(kTreeDragTimer);
  if (!drag_armed_) return;
  FireEvent(kTreeBeginDrag, {ctrl_id_});
  // The call returns once the drag is over, dropped or cancelled, so the end event follows in both
  // cases. No node data is passed to the source; the container can read the selection through
  // GetSelectedNodes.
  CControlDropSource(kNoDropCursor).DoDragDrop(ui::DROPEFFECT_COPY);
  FireEvent(kTreeEndDrag, {ctrl_id_});
  drag_armed_ = false;
}
