// The subset node: construction, and the walks that pass through it without taking a level.
#include "nodes/sets/set_node.h"

#include <algorithm>

namespace {

// Lets calls on an axis pass the subset node as if its members hung from its parent. Insert, drill
// and hide walks go through PassThrough, which gives the children the level it received. Position
// search, leaf counts and leaf lists first ask IsBranchVisible, so they agree on whether an empty
// instance has a place; a change to one of them has to keep that agreement. Requests to add labels
// beside the node go to its parent label.
constexpr std::uint32_t kNoCategory = 0xFFFFFFFF;

// A subset node without members (its deepest member is itself).
bool IsEmptyInstance(CSetNode& node) { return node.GetEndOfSet() == &node; }

// Real labels hang below the node's dummies: its first child is a dummy, and so is each first
// child down to one that is not.
bool CarriesLabelsBelowDummies(const CLabelNode& node) {
  CLabelNode* child = node.GetFirstChildLabel();
  if (!child || child->GetType() != BaseTypeNode::kDummy) return false;
  while (child && child->GetType() == BaseTypeNode::kDummy) child = child->GetFirstChildLabel();
  return child != nullptr;
}

// A walk that passes through: the children get the same current level; nothing on the target.
template <class Call>
std::int16_t PassThrough(CSetNode& node, std::int32_t current, std::int32_t level,
                         std::int16_t on_target, const Call& call) {
  // With current 1 and target 2, the children get 1 and make the step to 2 themselves. Their
  // return values are dropped; on_target is 0 for inserting and deleting, and kStatusFailure for
  // drilling and hiding.
  if (current == level) return on_target;
  for (CLabelNode* child : node.GetChildLabels()) call(*child);
  return 0;
}

}  // namespace

CSetNode::CSetNode(ZVDSCube* cube, bool common, std::string_view name, CLabelNode* parent)
    : CSetLabel(common, name, "", "", kSetNode, kNoCategory, parent, false, nullptr), cube_(cube) {}

CSetNode::CSetNode(bool common, std::string_view name, CLabelNode* parent)
    : CSetNode(parent ? parent->GetCube() : nullptr, common, name, parent) {}

CSetNode::CSetNode(ZVDSCube* cube, bool common, std::string_view name, CLabelNode* parent,
                   CLabelNode* sibling, bool before)
    : CSetLabel(common, name, "", "", kSetNode, 0, parent, before, sibling), cube_(cube) {}

CSetNode::CSetNode(CSetNode& source, BaseTypeNode* parent, bool before, BaseTypeNode* sibling)
    : CSetNode(source, source.GetType(), parent, before, sibling) {}

// The alias and the cube are this class's own data, which the CSetLabel copy does not know. Source
// and copy share the cube pointer.
CSetNode::CSetNode(CSetNode& source, Type kind, BaseTypeNode* parent, bool before,
                   BaseTypeNode* sibling)
    : CSetLabel(source, kind, parent, before, sibling),
      alias_(source.alias_),
      cube_(source.GetCube()) {}

// Goes straight to CLabelNode, as CSetLabel adds no data of its own.
CSetNode& CSetNode::operator=(const CSetNode& other) {
  CLabelNode::operator=(other);
  alias_ = other.alias_;
  cube_ = other.cube_;
  return *this;
}

CLabelNode* CSetNode::MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) {
  return new CSetNode(*this, parent, before, sibling);
}

CLabelNode* CSetNode::MakeNode(BaseTypeNode* parent, Type kind, bool before,
                               BaseTypeNode* sibling) {
  return new CSetNode(*this, kind, parent, before, sibling);
}

std::int32_t CSetNode::GetLevel() const { return GetParent() ? GetParent()->GetLevel() : 0; }

std::int32_t CSetNode::GetNumLevels() {
  CLabelNode* first = GetFirstBranch();
  return first ? first->GetNumLevels() : 0;
}

// The title does show in the path although the node takes no level: below "A.B" a subset S gives
// "A.B.S", and below an empty path just "S".
std::string CSetNode::GetExtendedCatTitle() {
  CLabelNode* parent = GetParentLabel();
  const std::string above = parent ? parent->GetExtendedCatTitle() : std::string();
  return above.empty() ? GetTitle() : above + "." + GetTitle();
}

void CSetNode::GetNodesAtLevel(NodeArray& nodes, std::int32_t level, std::int32_t current) {
  if (level == current) return;
  for (CLabelNode* child : GetChildLabels()) child->GetNodesAtLevel(nodes, level, current);
}

bool CSetNode::EveryWhereOfType(Type type, std::int32_t level, std::int32_t target) {
  if (level == target) return false;
  NodeArray children;
  // Without children there is nothing to confirm the type, so the answer is false.
  if (CountChildren(kAnyType, &children) == 0) return false;
  for (BaseTypeNode* child : children) {
    if (!child->EveryWhereOfType(type, level, target)) return false;
  }
  return true;
}

std::int16_t CSetNode::InsertLevelAt(std::int32_t current, std::int32_t level,
                                     std::int32_t child_index, CLabelNode* target, bool local,
                                     const NodeArray& labels, bool expand, CLabelNode* scratch) {
  return PassThrough(*this, current, level, 0, [&](CLabelNode& child) {
    child.InsertLevelAt(current, level, child_index, target, local, labels, expand, scratch);
  });
}

std::int16_t CSetNode::InsertCategoryAt(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target,
                                        const NodeArray& labels, CLabelNode* kind_template) {
  return PassThrough(*this, current, level, 0, [&](CLabelNode& child) {
    child.InsertCategoryAt(current, level, child_index, target, labels, kind_template);
  });
}

std::int16_t CSetNode::InsertCategoryAt(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target,
                                        const NodeArray& labels, bool before) {
  // With current 1 and target 2, a member right below finds itself on the target level, and
  // CSetLabel::InsertCategoryAt adds the labels beside this node.
  return PassThrough(*this, current, level, 0, [&](CLabelNode& child) {
    child.InsertCategoryAt(current, level, child_index, target, labels, before);
  });
}

std::int16_t CSetNode::DrillDown(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                 CLabelNode* target, const NodeArray& categories) {
  return PassThrough(*this, current, level, kStatusFailure, [&](CLabelNode& child) {
    child.DrillDown(current, level, child_index, target, categories);
  });
}

std::int16_t CSetNode::DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                               CLabelNode* target, ZVDSCategory* category) {
  return PassThrough(*this, current, level, kStatusFailure, [&](CLabelNode& child) {
    child.DrillUp(current, level, child_index, target, category);
  });
}

std::int16_t CSetNode::DrillToLeaf(std::int32_t current, std::int32_t level,
                                   std::int32_t child_index, CLabelNode* target,
                                   const NodeArray& categories) {
  return PassThrough(*this, current, level, kStatusFailure, [&](CLabelNode& child) {
    child.DrillToLeaf(current, level, child_index, target, categories);
  });
}

std::int16_t CSetNode::SetHiddenSel(std::int32_t current, std::int32_t level,
                                    std::int32_t child_index, CLabelNode* target, bool hidden) {
  return PassThrough(*this, current, level, kStatusFailure, [&](CLabelNode& child) {
    child.SetHiddenSel(current, level, child_index, target, hidden);
  });
}

std::int16_t CSetNode::SetHiddenUnSel(std::int32_t current, std::int32_t level,
                                      std::int32_t child_index, CLabelNode* target) {
  return PassThrough(*this, current, level, kStatusFailure, [&](CLabelNode& child) {
    child.SetHiddenUnSel(current, level, child_index, target);
  });
}

std::int16_t CSetNode::DeleteCategoryAt(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target, CLabelNode*,
                                        CLabelNode* scratch) {
  // The index counts among this node's children, so the caller's candidate is ignored and the
  // child found here is passed down instead.
  BaseTypeNode* own = nullptr;
  GetChild(child_index, own);
  auto* candidate = ToLabel(own);
  return PassThrough(*this, current, level, 0, [&](CLabelNode& child) {
    child.DeleteCategoryAt(current, level, child_index, target, candidate, scratch);
  });
}

std::int16_t CSetNode::UpdateLabels(ZVDSCube* cube) {
  for (CLabelNode* child : GetChildLabels()) child->UpdateLabels(cube);
  return 0;
}

// The label's search without taking a level. An empty instance stands as one leaf on the level
// its members would take.
CLabelNode* CSetNode::GetNode(std::int32_t level, std::int32_t index, bool suppress,
                              std::int32_t current, std::int32_t before, bool exact) {
  if (!IsBranchVisible()) return nullptr;
  const std::vector<CLabelNode*> children = GetChildLabels();
  // The leaves passed so far are in before, and index starts at 1: an empty instance reached with
  // before 2 is leaf 3.
  if (children.empty()) return current + 1 == level && before + 1 == index ? this : nullptr;
  if (IsHidden()) return nullptr;
  for (CLabelNode* child : children) {
    if (suppress && (child->AllKidsSuppressed() || child->IsSuppressed())) continue;
    const std::int32_t next = before + child->CountLeaves(suppress, false);
    // Looking for leaf 4 among children with 2 and 3 leaves: the first gives next 2, so before
    // becomes 2; the second gives 5 and so holds the leaf. It is asked with before 2 and goes on
    // counting from there.
    if (next < index) {
      before = next;
    } else if (current != level) {
      return child->GetNode(level, index, suppress, current, before, exact);
    } else {
      // On the target level the node answers for the leaves of its child; an exact search accepts
      // just the first of them, which is leaf 3 in that example.
      return !exact || before + 1 == index ? this : nullptr;
    }
  }
  return nullptr;
}

// An invisible branch counts 0 here and in CountRankLeaves, adds nothing in GetLeaves and is not
// found by GetNode. If one of them differed, the positions after the branch would shift.
std::int32_t CSetNode::CountLeavesUpTo(bool suppress, bool all_ranks, std::int32_t limit) {
  return IsBranchVisible() ? CLabelNode::CountLeavesUpTo(suppress, all_ranks, limit) : 0;
}

std::int32_t CSetNode::CountRankLeaves(bool suppress, bool all_ranks) {
  return IsBranchVisible() ? CLabelNode::CountRankLeaves(suppress, all_ranks) : 0;
}

std::int32_t CSetNode::GetLeaves(NodeArray& leaves, bool suppress, bool all_ranks,
                                 bool include_hidden) {
  return IsBranchVisible() ? CLabelNode::GetLeaves(leaves, suppress, all_ranks, include_hidden) : 0;
}

// An empty instance among labels that take a place takes none: it has no member to hold a
// payload, and a payload right below it would stand a level too high. Where nothing beside it
// takes a place, the first one stands for the branch: its payload takes its place, and without
// one it keeps the nearest label above it a leaf (on an axis's top level there is none, and the
// axis has no labels).
bool CSetNode::IsBranchVisible() {
  CLabelNode* parent = GetParentLabel();
  // A node with members, or without a parent, has its place whatever stands beside it.
  if (!parent || !IsEmptyInstance(*this)) return true;
  if (CarriesLabelsBelowDummies(*this)) return true;
  const std::vector<CLabelNode*> siblings = parent->GetChildLabels();
  // The list includes this node, which does not crowd itself: the tests above have shown it to be
  // empty and without labels below dummies. A plain label, or a subset node that differs in either
  // point, does crowd it.
  const bool crowded = std::ranges::any_of(siblings, [](CLabelNode* sibling) {
    auto* subset = dynamic_cast<CSetNode*>(sibling);
    return !subset || !IsEmptyInstance(*subset) || CarriesLabelsBelowDummies(*subset);
  });
  // The list cannot be empty, as this node is a child of parent. Of several empty instances the
  // first alone goes on.
  if (crowded || siblings.front() != this) return false;
  if (GetFirstChildLabel()) return true;
  // Take two empty instances without payload below a label L: the first gets here, finds L and is
  // visible, while the second was refused above. Directly under the axis root both are refused.
  // Enclosing subset nodes are climbed over, since they take no place of their own.
  for (CLabelNode* above = parent; above; above = above->GetParentLabel()) {
    if (above->GetType() != kSetNode) return !dynamic_cast<CLabelRoot*>(above);
  }
  return false;
}

// The node itself adds nothing: two levels of members give 2, and payload right below the node
// gives 0.
std::int32_t CSetNode::CountLevelsInSet() {
  BaseTypeNode* first = nullptr;
  if (GetChild(0, first) == kStatusOk && IsMember(first)) {
    return static_cast<CSetLabel*>(first)->CountLevelsInSet();
  }
  return 0;
}

void CSetNode::GetAllSetLabelNodes(NodeArray& nodes) {
  BaseTypeNode* first = nullptr;
  // The first child speaks for the rest: where it is payload, the children must not be cast to
  // members.
  if (GetChild(0, first) != kStatusOk || !IsMember(first)) return;
  for (CLabelNode* child : GetChildLabels()) {
    static_cast<CSetLabel*>(child)->GetAllSetLabelNodes(nodes);
  }
}

// The sibling and the copy flag passed in are ignored: the label goes beside this node, so the
// subset is not split. Without a parent nothing is added and the result is null.
CLabelNode* CSetNode::AddSubTree(CLabelNode* label, BaseTypeNode*, bool, bool before) {
  CLabelNode* parent = GetParentLabel();
  return parent ? parent->AddSubTree(label, this, false, before) : nullptr;
}

void CSetNode::InsertSubTree(const NodeArray& labels) {
  if (CLabelNode* parent = GetParentLabel()) parent->InsertSubTree(labels);
}
