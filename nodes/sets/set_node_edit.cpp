// Editing whole subset instances: rebuilding, deleting, breaking into plain labels, and the
// deletes of the label model that meet a subset node.
#include <map>
#include <memory>

#include "nodes/sets/set_definition.h"
#include "nodes/sets/set_node.h"

namespace {

// Before a sub-tree leaves the axis: the root must not keep a governing rank from it.
void LeaveAxis(CLabelNode& node, CLabelRoot* root) {
  if (root) root->CheckDeletedNodeForGoverningRank(&node);
}

std::string MemberKey(const CLabelNode& member) {
  return member.GetCatCode(false) + member.GetDimCode(false);
}

void RemoveFromParent(BaseTypeNode& node) {
  BaseTypeNode* parent = node.GetParent();
  parent->RemoveChild(parent->GetChildIndex(&node), true);
}

}  // namespace

void CSetNode::DeleteSet(CLabelNode* scratch) {
  if (scratch) scratch->RemoveAllChildren();
  if (!GetParent()) return;
  CLabelRoot* root = GetLabelRoot();
  CLabelNode* deepest = GetEndOfSet();
  for (CLabelNode* payload : deepest->GetChildLabels()) {
    LeaveAxis(*payload, root);
    if (scratch) scratch->InsertChild(payload, false, nullptr);
  }
  for (CLabelNode* child : GetChildLabels()) LeaveAxis(*child, root);
  RemoveAllChildren();
}

void CSetNode::UpdateSets(std::string title, CSetDefinition* subset, ZVDSCube* cube) {
  if (GetParent() && subset && GetTitle() == title) {
    const bool common = IsCommon();
    std::map<std::string, std::unique_ptr<CLabelNode>> saved;
    NodeArray members;
    GetAllSetLabelNodes(members);
    for (BaseTypeNode* node : members) {
      auto copy = std::make_unique<CLabelNode>();
      *copy = *static_cast<CLabelNode*>(node);
      saved[MemberKey(*copy)] = std::move(copy);
    }
    CLabelNode payload;
    DeleteSet(&payload);
    subset->EvaluateSet(cube);
    std::unique_ptr<CSetNode> fresh(subset->GetSetNodePtr(cube, nullptr, common, nullptr, false));
    CopyChildren(fresh.get(), true);
    SetTitle(subset->GetTitle());
    members.clear();
    GetAllSetLabelNodes(members);
    for (BaseTypeNode* node : members) {
      auto* member = static_cast<CLabelNode*>(node);
      if (const auto found = saved.find(MemberKey(*member)); found != saved.end()) {
        member->CopyReportAttributes(found->second.get());
      }
    }
    // Every leaf gets the payload, hidden and out-of-rank ones too, so the axis stays square.
    NodeArray leaves;
    CLabelNode::GetLeaves(leaves, false, true, true);
    for (BaseTypeNode* leaf : leaves) static_cast<CLabelNode*>(leaf)->CopyTree(&payload, nullptr);
    alias_ = subset->GetUserAlias();
  }
  CLabelNode::UpdateSets(std::move(title), subset, cube);
}

void CSetNode::DeleteSubset(CSetDefinition* subset, ZVDSCube* cube, bool flag) {
  const std::int32_t levels = CountLevelsInSet();
  CLabelNode* parent = GetParentLabel();
  if (!parent || !subset) return;
  if (GetTitle() != subset->GetTitle()) {
    CLabelNode::DeleteSubset(subset, cube, flag);
    return;
  }
  CLabelNode payload;
  DeleteSet(&payload);
  if (parent->GetParent()) {
    // The payload keeps its depth: below a chain of dummies for the subset's other levels.
    CLabelNode* holder = parent;
    for (std::int32_t i = 1; i < levels; ++i) {
      holder = holder->InsertNode(parent, kDummy, holder == parent ? this : nullptr);
    }
    holder->CopyChildren(&payload, true);
    if (holder != parent) holder->DeleteSubset(subset, cube, flag);
  }
  RemoveFromParent(*this);
}

void CSetNode::ConvertSubsetToLabels(CLabelNode* target) {
  if (!target) return;
  const std::vector<CLabelNode*> children = GetChildLabels();
  // Each member's copy lands right after the node, so the last goes first.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (!IsMember(*child)) continue;
    auto* member = static_cast<CSetLabel*>(*child);
    member->ConvertSubsetToLabels(PlainCopy(*member, target, this));
  }
  // What is not a member goes to the end of the target, in its order.
  for (CLabelNode* child : children) {
    if (!IsMember(child)) target->InsertChild(child, false, nullptr);
  }
  if (GetParent()) RemoveFromParent(*this);
}

std::int16_t CSetNode::DeleteLevelAt(std::int32_t current, std::int32_t level, CLabelNode* target,
                                     CLabelNode* scratch) {
  if (current == level) return 0;
  CLabelNode* first = GetChildLabels().empty() ? nullptr : GetChildLabels().front();
  CLabelNode* first_child =
      first && !first->GetChildLabels().empty() ? first->GetChildLabels().front() : nullptr;
  CLabelRoot* root = GetLabelRoot();
  if (level == current + 1 && first_child && first_child->IsCommon() && root &&
      root->EveryWhereOfType(root->GetType(), -1, level + 1)) {
    // The members' level goes; the common level below them takes its place once.
    CLabelNode holder;
    holder.CopyChildren(first, true);
    for (CLabelNode* child : GetChildLabels()) LeaveAxis(*child, root);
    RemoveAllChildren();
    CopyTree(&holder, nullptr);
    return 0;
  }
  // The members stand at the node's own position: with current + 1 they are the deleted level.
  if (level == current + 1 && scratch) {
    DeleteChildLevel(current, level, target, *scratch);
    return 0;
  }
  for (CLabelNode* child : GetChildLabels()) child->DeleteLevelAt(current, level, target, scratch);
  return 0;
}

std::int16_t CSetNode::InsertDummyNodeEx(CLabelNode* parent) {
  CLabelNode* own_parent = GetParentLabel();
  if (!own_parent) return 0;
  if (!parent) return kStatusFailure;
  NodeArray members;
  GetAllSetLabelNodes(members);
  for (BaseTypeNode* node : members) {
    auto* member = static_cast<CSetLabel*>(node);
    if (!member->EndOfSet()) continue;
    CLabelNode below;
    below.CopyChildren(member, true);
    CLabelNode* dummy = member->InsertDummyNode(member, member->IsCommon(), nullptr);
    dummy->CopyChildren(&below, true);
  }
  parent->CopyTree(own_parent, own_parent);
  return 0;
}
