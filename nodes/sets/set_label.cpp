// Member labels of a subset instance.
#include <algorithm>

#include "nodes/sets/set_node.h"

// Builds a subset's member labels and walks them. Going up, GetSetNode climbs from member to
// member until the subset node answers for itself; going down, a walk looks at the first child to
// tell whether the subset continues or the payload starts. GetAllSetLabelNodes relies on this, so
// members and payload must not be mixed below one parent. Insert and drill calls count members as
// levels on the way down and leave the members themselves as they are.
CSetLabel::CSetLabel() { SetType(kSetLabel); }

CSetLabel::CSetLabel(bool common, std::string_view title, std::string_view dimension_code,
                     std::string_view category_code, CLabelNode* parent, std::uint32_t category_id)
    : CSetLabel(common, title, dimension_code, category_code, kSetLabel, category_id, parent, false,
                nullptr) {}

CSetLabel::CSetLabel(bool common, std::string_view title, std::string_view dimension_code,
                     std::string_view category_code, Type kind, std::uint32_t category_id,
                     BaseTypeNode* parent, bool before, BaseTypeNode* sibling)
    : CLabelNode(common, false, true, dimension_code, category_code, category_id, title, kind,
                 parent, before, sibling, nullptr, false) {}

CSetLabel::CSetLabel(CSetLabel& source, BaseTypeNode* parent, bool before, BaseTypeNode* sibling)
    : CSetLabel(source, source.GetType(), parent, before, sibling) {}

CSetLabel::CSetLabel(CSetLabel& source, Type kind, BaseTypeNode* parent, bool before,
                     BaseTypeNode* sibling)
    : CLabelNode(source.IsCommon(), source.IsHidden(), source.IsInRankRange(),
                 source.GetDimCode(false), source.GetCatCode(false), source.GetCatID(),
                 source.GetTitle(), kind, parent, before, sibling, nullptr, false) {
  CopyReportAttributes(&source);
}

// Both tests are needed. CSetNode derives from CSetLabel, so the cast alone would take a nested
// subset node for a member; the cast in turn makes the static_casts of the callers valid.
bool CSetLabel::IsMember(const BaseTypeNode* node) {
  return node && node->GetType() == kSetLabel && dynamic_cast<const CSetLabel*>(node);
}

CSetNode* CSetLabel::GetSetNode() {
  auto* parent = dynamic_cast<CSetLabel*>(GetParent());
  return parent ? parent->GetSetNode() : nullptr;
}

bool CSetLabel::EndOfSet() {
  BaseTypeNode* first = nullptr;
  return GetChild(0, first) != kStatusOk || !IsMember(first);
}

// Follows first children: a member with a member below it and payload under that gives 1 + 1 = 2.
// A deeper second branch is not seen.
std::int32_t CSetLabel::CountLevelsInSet() {
  BaseTypeNode* first = nullptr;
  if (GetChild(0, first) == kStatusOk && IsMember(first)) {
    return 1 + static_cast<CSetLabel*>(first)->CountLevelsInSet();
  }
  return 1;
}

// On a subset node without members this returns the node itself, by which set_node.cpp recognises
// an empty instance.
CSetLabel* CSetLabel::GetEndOfSet() {
  if (EndOfSet()) return this;
  BaseTypeNode* first = nullptr;
  GetChild(0, first);
  return static_cast<CSetLabel*>(first)->GetEndOfSet();
}

void CSetLabel::GetAllSetLabelNodes(NodeArray& nodes) {
  nodes.push_back(this);
  // Without this stop the cast below would be applied to payload labels.
  if (EndOfSet()) return;
  for (CLabelNode* child : GetChildLabels()) {
    static_cast<CSetLabel*>(child)->GetAllSetLabelNodes(nodes);
  }
}

CLabelNode* CSetLabel::PlainCopy(CSetLabel& child, CLabelNode* target, BaseTypeNode* sibling) {
  auto* copy = new CLabelNode(child.IsCommon(), child.IsHidden(), child.IsInRankRange(),
                              child.GetDimCode(false), child.GetCatCode(false), child.GetCatID(),
                              child.GetTitle(), kLabel, target, false, sibling, nullptr, false);
  copy->CopyReportAttributes(&child);
  return copy;
}

// Members are copied, while payload labels are handed over themselves. For a member A with a
// member B that holds payload P, target gets a plain A, that copy gets a plain B, and P goes under
// it. The old members are not removed here.
void CSetLabel::ConvertSubsetToLabels(CLabelNode* target) {
  for (CLabelNode* child : GetChildLabels()) {
    if (IsMember(child)) {
      auto* member = static_cast<CSetLabel*>(child);
      member->ConvertSubsetToLabels(PlainCopy(*member, target, nullptr));
    } else {
      target->InsertChild(child, false, nullptr);
    }
  }
}

std::int16_t CSetLabel::InsertCategoryAt(std::int32_t current, std::int32_t level,
                                         std::int32_t child_index, CLabelNode* target,
                                         const NodeArray& labels, bool before) {
  if (current + 1 != level) {
    for (CLabelNode* child : GetChildLabels()) {
      child->InsertCategoryAt(current + 1, level, child_index, target, labels, before);
    }
    return 0;
  }
  const BaseTypeNode* parent = GetParent();
  BaseTypeNode* at_index = nullptr;
  CSetNode* subset = GetSetNode();
  // Acts just for the member that is its parent's child at child_index and matches the target;
  // otherwise the call ends without a change. The result is 0 in both cases, so it does not tell
  // whether labels were added.
  if (!parent || parent->GetChild(child_index, at_index) != kStatusOk || at_index != this ||
      GetCatID() != target->GetCatID() || (!IsCommon() && !CompareParentID(target)) ||
      !SharesPlaceWith(*target) || !subset || !subset->GetParentLabel()) {
    return 0;
  }
  // Each copy lands right beside the subset node, so after it the last goes first.
  NodeArray added = labels;
  // For labels X, Y after subset S: Y goes in first, giving S Y, then X, giving S X Y.
  if (!before) std::ranges::reverse(added);
  for (BaseTypeNode* node : added) {
    if (auto* label = ToLabel(node)) {
      subset->GetParentLabel()->AddSubTree(label, subset, false, before);
    }
  }
  return 0;
}

namespace {

// A member is passed by: the call goes on to its children unless they are on the target level.
template <class Call>
std::int16_t PassBy(CLabelNode& label, std::int32_t current, std::int32_t level, const Call& call) {
  // A subset node hands its level on unchanged, while a member adds one: from level 1 with target
  // 3, the first member level makes 2 and goes on, the second makes 3 and stops.
  if (label.GetParent()) ++current;
  if (current == level) return 0;
  for (CLabelNode* child : label.GetChildLabels()) call(*child, current);
  return 0;
}

}  // namespace

std::int16_t CSetLabel::DrillDown(std::int32_t current, std::int32_t level,
                                  std::int32_t child_index, CLabelNode* target,
                                  const NodeArray& categories) {
  return PassBy(*this, current, level, [&](CLabelNode& child, std::int32_t at) {
    child.DrillDown(at, level, child_index, target, categories);
  });
}

std::int16_t CSetLabel::DrillToLeaf(std::int32_t current, std::int32_t level,
                                    std::int32_t child_index, CLabelNode* target,
                                    const NodeArray& categories) {
  return PassBy(*this, current, level, [&](CLabelNode& child, std::int32_t at) {
    child.DrillToLeaf(at, level, child_index, target, categories);
  });
}

std::int16_t CSetLabel::DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                CLabelNode* target, ZVDSCategory* category) {
  if (GetParent()) ++current;
  if (current == level) return 0;
  // Drilling up removes siblings on the way, so each next child is taken after the call.
  BaseTypeNode* first = nullptr;
  if (GetChild(0, first) != kStatusOk) return 0;
  // The child must outlive its own call, as the next sibling is read from it.
  for (auto* child = ToLabel(first); child;
       child = child->GetNextSibling(false)) {
    child->DrillUp(current, level, child_index, target, category);
  }
  return 0;
}

// Through this virtual call a copy keeps its class; CSetNode overrides it to return a subset node
// with alias and cube.
CLabelNode* CSetLabel::MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) {
  return new CSetLabel(*this, parent, before, sibling);
}

CLabelNode* CSetLabel::MakeNode(BaseTypeNode* parent, Type kind, bool before,
                                BaseTypeNode* sibling) {
  return new CSetLabel(*this, kind, parent, before, sibling);
}
