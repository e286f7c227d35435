// The label manager's work with subsets: inserting them, breaking them into plain labels and
// deleting them, and the marking of the branches a save writes.
#include <algorithm>
#include <memory>

#include "nodes/labels/label_manager.h"
#include "nodes/sets/set_definition.h"
#include "nodes/sets/set_node.h"

namespace {

// Not proof that the tree changed: InsertSetAtLevel and the DeleteSubset that takes a place also
// return it when SetBreakWarning refuses the break.
constexpr std::int16_t kDone = 0;
constexpr std::int16_t kNothingThere = 3;

CSetLabel* AsMember(CLabelNode* label) { return dynamic_cast<CSetLabel*>(label); }

// The root has no parent and counts as index 0, which InsertSetAtLevel needs when it falls back to
// the root as its target.
std::int32_t ChildIndex(const CLabelNode* label) {
  const BaseTypeNode* parent = label->GetParent();
  return parent ? parent->GetChildIndex(label) : 0;
}

// Takes one instance off its axis; what hung below its members goes to `payload`.
void TakeOut(CSetNode* node, CLabelNode& payload) {
  node->DeleteSet(&payload);
  BaseTypeNode* parent = node->GetParent();
  parent->RemoveChild(parent->GetChildIndex(node), true);
}

}  // namespace

void CLabelManager::AssignFirstSerialisationBranches() {
  for (CLabelRoot* root : {column_root_.get(), row_root_.get()}) {
    const std::vector<CLabelNode*> children = root->GetChildLabels();
    for (std::size_t i = 0; i < children.size(); ++i) {
      // The root is the sole parent here, so 0 is passed as the parent index for every child. With
      // three children of which only the third is common, the first and third are marked; the
      // third then hands its own index 2 down as the parent index, so nothing below it is marked.
      children[i]->SetAsFirstSerialisationBranch(i == 0 || children[i]->IsCommon(), 0,
                                                 static_cast<std::int32_t>(i));
    }
  }
}

// Walks the label's whole level across the axis and appends to `nodes`, which keeps what it
// already held. Three members of one subset lead to the same set node, so it is added once.
void CLabelManager::GetSetNodesAtLevel(CSetLabel* label, NodeArray& nodes) {
  CLabelRoot* root = label ? label->GetLabelRoot() : nullptr;
  if (!root) return;
  NodeArray level;
  root->GetNodesAtLevel(level, label->GetLevel(), -1);
  for (BaseTypeNode* node : level) {
    CSetLabel* member = AsMember(ToLabel(node));
    CSetNode* subset = member ? member->GetSetNode() : nullptr;
    if (subset && std::ranges::find(nodes, subset) == nodes.end()) nodes.push_back(subset);
  }
}

// A common label, or `whole_level`, breaks every subset on the level; otherwise just the label's
// own goes. The subsets are gathered before the first conversion because converting changes the
// tree the walk reads, and the definitions are checked once, after the last.
void CLabelManager::BreakSet(CSetLabel* label, bool whole_level) {
  if (!label) return;
  NodeArray subsets;
  if (label->IsCommon() || whole_level) {
    GetSetNodesAtLevel(label, subsets);
  } else if (CSetNode* subset = label->GetSetNode()) {
    subsets.push_back(subset);
  }
  for (BaseTypeNode* node : subsets) {
    auto* subset = static_cast<CSetNode*>(node);
    subset->ConvertSubsetToLabels(subset->GetParentLabel());
  }
  CheckSetDefinitions();
}

// A plain label passes through untouched, and false means the break was refused with the tree
// unchanged. After a break the old pointer can't be relied on, so `label` is looked up again by
// its place; that lookup may yield null even though the result is true, so callers must test it.
bool CLabelManager::BreakForEdit(CLabelNode*& label, std::int32_t level, std::int32_t index,
                                 CLabelNode* root, bool suppress) {
  CSetLabel* member = AsMember(label);
  if (!member) return true;
  if (!SetBreakWarning()) return false;
  BreakSet(member, false);
  label = LabelAt(root, level, index, suppress);
  return true;
}

std::int16_t CLabelManager::InsertSetAtLevel(std::int32_t level, std::int32_t index, bool local,
                                             bool expand, CSetDefinition* subset, CLabelNode* root,
                                             bool suppress) {
  CLabelNode* target = LabelAt(root, level, index, suppress);
  // Level -1 names the root itself, accepted as the target only while the axis counts a single
  // leaf.
  if (!target && level == -1 && root->CountLeaves(suppress, false) == 1) target = root;
  if (!subset || !target) return kNothingThere;
  if (!BreakForEdit(target, level, index, root, suppress)) return kDone;
  if (!target) return kNothingThere;
  NodeArray ranks;
  // Ranks are collected before the insertion, and only when a common subset goes in below the
  // deepest level: with three levels, that is level 2. They are deleted once the new level is in
  // place.
  if (root->GetNumLevels() == level + 1 && !local) GetRankNodes(ranks, root, -1);
  auto scratch = MakeScratch(target);
  ZVDSCube* cube = target->GetCube();
  subset->EvaluateSet(cube);
  // The node is destroyed when this function returns, so the tree must not keep this pointer
  // itself.
  const std::unique_ptr<CSetNode> node(
      subset->GetSetNodePtr(cube, nullptr, !local, nullptr, false));
  root->InsertLevelAt(-1, level, ChildIndex(target), target, local, {node.get()}, expand,
                      scratch.get());
  for (BaseTypeNode* rank : ranks) {
    auto* label = static_cast<CLabelNode*>(rank);
    DeleteCategoryAt(label->GetLevel() - 1, ChildIndex(label), label, root, scratch.get());
  }
  DeleteDummyLevels(root);
  return kDone;
}

std::int16_t CLabelManager::InsertSetAt(std::int32_t level, std::int32_t index,
                                        CSetDefinition* subset, CLabelNode* root, bool suppress,
                                        bool before) {
  CLabelNode* target = LabelAt(root, level, index, suppress);
  if (!subset || !target || !target->GetParent()) return kNothingThere;
  // A refused break is reported as kNothingThere here, whereas InsertSetAtLevel answers kDone.
  if (!BreakBeside(target, level, index, root, suppress, before)) return kNothingThere;
  ZVDSCube* cube = target->GetCube();
  subset->EvaluateSet(cube);
  const std::unique_ptr<CSetNode> node(subset->GetSetNodePtr(cube, nullptr, false, nullptr, false));
  root->InsertCategoryAt(-1, level, ChildIndex(target), target, {node.get()}, before);
  return kDone;
}

// Labels beside a member go beside its whole subset, which needs no break when the member is at
// the subset's edge on that side; otherwise the subset is broken first.
bool CLabelManager::BreakBeside(CLabelNode*& target, std::int32_t level, std::int32_t index,
                                CLabelNode* root, bool suppress, bool before) {
  CSetLabel* member = AsMember(target);
  if (!member) return true;
  BaseTypeNode* parent = target->GetParent();
  // A member of a member is inside its subset, never at the edge.
  const bool at_edge =
      parent->GetType() == BaseTypeNode::kSetNode &&
      (before ? ChildIndex(target) == 0 : ChildIndex(target) + 1 == parent->CountChildren());
  // With four members, index 0 is the edge for inserting before and index 3 (3 + 1 == 4) for
  // inserting after. The target then stays a member of the unbroken subset.
  if (at_edge) return true;
  if (!BreakForEdit(target, level, index, root, suppress)) return false;
  return target && target->GetParent();
}

std::int16_t CLabelManager::DeleteSubset(std::int32_t level, std::int32_t index, ZVDSCube*,
                                         CLabelRoot* root, bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  if (!label) return kNothingThere;
  std::int16_t result = kNothingThere;
  if (CSetLabel* member = AsMember(label)) {
    if (SetBreakWarning()) DeleteInstances(member);
    CheckSetDefinitions();
    result = kDone;
  }
  // Runs for a plain label and after a refusal too; only a place without a label returns earlier.
  DeleteDummyLevels(root);
  return result;
}

// A common subset goes from every parent of its level, each parent taking its payload; a local
// one keeps its depth with dummies when it was its parent's only child below a label.
void CLabelManager::DeleteInstances(CSetLabel* member) {
  CSetNode* node = member->GetSetNode();
  if (!node || !node->GetParent()) return;
  if (node->IsCommon()) {
    NodeArray subsets;
    GetSetNodesAtLevel(member, subsets);
    for (BaseTypeNode* subset : subsets) {
      // The parent is fetched before TakeOut removes the subset, and each pass has its own payload
      // so that one parent's labels never reach another.
      CLabelNode* parent = static_cast<CSetNode*>(subset)->GetParentLabel();
      CLabelNode payload;
      TakeOut(static_cast<CSetNode*>(subset), payload);
      parent->CopyChildren(&payload, true);
    }
    return;
  }
  // The depth and the only-child test must be read while the subset is still in the tree. A parent
  // that has no parent itself is the root, where no depth is kept.
  const std::int32_t levels = node->CountLevelsInSet();
  CLabelNode* parent = node->GetParentLabel();
  const bool keep_depth = parent->GetChildLabels().size() == 1 && parent->GetParent();
  CLabelNode payload;
  TakeOut(node, payload);
  if (!keep_depth) return;
  CLabelNode* holder = parent;
  // One dummy per level the subset had: a two-level subset leaves two, and the payload goes below
  // the last node inserted.
  for (std::int32_t i = 0; i < levels; ++i) {
    holder = holder->InsertNode(parent, BaseTypeNode::kDummy, nullptr);
  }
  holder->CopyChildren(&payload, true);
}

// Deletes by definition instead of by place and asks for no break warning; the axis is squared
// afterwards.
void CLabelManager::DeleteSubset(CSetDefinition* subset, CLabelRoot* root, ZVDSCube* cube,
                                 bool suppress) {
  if (!root) return;
  root->DeleteSubset(subset, cube, suppress);
  MakeSquare(root->IsXAxis());
}

bool CLabelManager::CanDeleteSubset(std::int32_t level, std::int32_t index, CLabelRoot* root,
                                    bool suppress) {
  // A place without a label gives false as well, since the cast of a null pointer is null.
  return AsMember(LabelAt(root, level, index, suppress)) != nullptr;
}
