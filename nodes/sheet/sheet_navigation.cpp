// Navigation of the cube's category tree from a sheet: what is in the filter context, and a
// category's ancestors, children, parents and siblings, each named by its node ID with its title
// and flags. An ID is looked up in the handle table for a live category of the sheet's own cube
// before anything is read through it.
#include <algorithm>

#include "nodes/cube/node_status.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/ole_exception.h"
#include "win/interrupt.h"

namespace {

constexpr std::uint16_t kInvalidNodeCode = 3;
constexpr const char* kInvalidNodeText = "Invalid node ID (pointer).";

ZVDSCategory* AsCategory(BaseTypeNode* node) {
  return node && node->GetType() == BaseTypeNode::kCategory ? static_cast<ZVDSCategory*>(node)
                                                            : nullptr;
}

// The flags a category has of itself, wherever it is listed.
std::int32_t OwnFlags(const ZVDSCategory& node) {
  std::int32_t flags = 0;
  if (node.GetNumParents() > 1) flags |= CSheetManager::kManyParents;
  if (node.IsNonRollup()) flags |= CSheetManager::kNonRollup;
  return flags;
}

// Whether the node has two category children or more; a long list of children is not walked
// for each of them that is listed.
bool HasTwoCategories(BaseTypeNode& node) {
  if (ZVDSCategory* category = AsCategory(&node)) category->ExpandAllChildren();
  BaseTypeNode* child = nullptr;
  int found = 0;
  for (std::int32_t i = 0; found < 2 && node.GetChild(i, child) == kStatusOk; ++i)
    if (child->IsOfType(BaseTypeNode::kCategory)) ++found;
  return found == 2;
}

// Whether the category has children, told by its record, so that listing a category's children
// fetches none of theirs.
bool HasCategories(const ZVDSCategory& node) {
  const ZVDS_CATEGORY& record = node.GetCategory();
  return record.child_count > 0 || record.step_child_count > 0;
}

}  // namespace

ZVDSCategory* CSheetManager::NodeOfID(std::int32_t id) {
  ZVDSCategory* node = ole::HandleTable::Instance().Find<ZVDSCategory>(id);
  ZVDSCube* cube = GetRootNode(kColumnAxis)->GetCube();
  if (!node || !cube || node->GetRootNode() != cube) {
    throw ole::DispatchException(kInvalidNodeCode, kInvalidNodeText);
  }
  return node;
}

void CSheetManager::AddNodeInfo(NodeInfoList& nodes, ZVDSCategory* node, std::int32_t extra_flags) {
  std::int32_t flags = 0;
  GetNodeInfo(node->GetNodeID(), nullptr, &flags);
  nodes.ids.push_back(node->GetNodeID());
  nodes.titles.push_back(node->GetTitle());
  nodes.flags.push_back(flags | extra_flags);
}

std::int32_t CSheetManager::GetNodeInfo(std::int32_t id, std::string* title, std::int32_t* flags) {
  ZVDSCategory* node = NodeOfID(id);
  if (title) *title = node->GetTitle();
  if (!flags) return 0;
  *flags = OwnFlags(*node);
  if (node->IsCalculated()) *flags |= kCalculated;
  BaseTypeNode* parent = node->GetParent();
  if (parent && HasTwoCategories(*parent)) *flags |= kHasSiblings;
  if (HasCategories(*node)) *flags |= kHasChildren;
  if (parent && parent->GetType() != BaseTypeNode::kCube) *flags |= kBelowDimension;
  return 0;
}

std::int32_t CSheetManager::GetContextInfo(NodeInfoList& nodes) {
  nodes = {};
  const std::vector<ZVDSCategory*>& slots = context_.GetCategories();
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (!slots[slot]) continue;
    AddNodeInfo(nodes, slots[slot], kInContext);
    // The default stands in for a category the cube no longer has: its popup offers the
    // default's neighbourhood, under the title a label of a lost category shows.
    if (context_.IsMissing(slot)) nodes.titles.back() = "n/a";
  }
  return 0;
}

bool CSheetManager::StandsInForLostCategory(std::int32_t id) const {
  const std::vector<ZVDSCategory*>& slots = context_.GetCategories();
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (slots[slot] && slots[slot]->GetNodeID() == id && context_.IsMissing(slot)) return true;
  }
  return false;
}

std::int32_t CSheetManager::GetAncestors(std::int32_t id, NodeInfoList& nodes) {
  ZVDSCategory* node = NodeOfID(id);
  nodes = {};
  std::vector<ZVDSCategory*> ancestors;
  for (ZVDSCategory* parent = AsCategory(node->GetParent()); parent;
       parent = AsCategory(parent->GetParent())) {
    ancestors.push_back(parent);
  }
  std::ranges::reverse(ancestors);
  for (ZVDSCategory* ancestor : ancestors) {
    AddNodeInfo(nodes, ancestor, ancestor == ancestors.back() ? kDirectParent : 0);
  }
  return 0;
}

std::int32_t CSheetManager::GetChildren(std::int32_t id, NodeInfoList& nodes) {
  ZVDSCategory* node = NodeOfID(id);
  nodes = {};
  NodeArray children;
  node->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children) {
    // Ctrl-C stops a long list before it is answered: the tree asks again at the next expand.
    if (win::InterruptRequested()) {
      nodes = {};
      return kStatusInterrupted;
    }
    AddNodeInfo(nodes, AsCategory(child), 0);
  }
  return 0;
}

std::int32_t CSheetManager::GetParents(std::int32_t id, bool alternates, NodeInfoList& nodes) {
  ZVDSCategory* node = NodeOfID(id);
  nodes = {};
  ZVDSCategory* tree_parent = AsCategory(node->GetParent());
  std::vector<ZVDSCategory*> parents;
  if (!alternates) {
    if (tree_parent) parents.push_back(tree_parent);
  } else if (node->GetNumParents() > 0) {
    auto* cube = static_cast<ZVDSCube*>(node->GetRootNode());
    cube->GetParentNodes(node, false, parents, node->GetNumParents());
    const auto first = std::ranges::find(parents, tree_parent);
    if (first != parents.end()) parents.erase(first);
  }
  for (ZVDSCategory* parent : parents) {
    if (!parent) continue;
    nodes.ids.push_back(parent->GetNodeID());
    nodes.titles.push_back(parent->GetTitle());
    nodes.flags.push_back(OwnFlags(*parent));
  }
  return 0;
}

std::int32_t CSheetManager::GetSiblings(std::int32_t id, NodeInfoList& nodes, bool include_self) {
  ZVDSCategory* node = NodeOfID(id);
  nodes = {};
  BaseTypeNode* parent = node->GetParent();
  if (!parent) return 0;
  NodeArray children;
  parent->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children) {
    if (child != node || include_self) AddNodeInfo(nodes, AsCategory(child), 0);
  }
  return 0;
}
