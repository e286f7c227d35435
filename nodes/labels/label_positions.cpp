// Levels, positions, leaves and the insertion of levels and categories.
#include <algorithm>
#include <map>
#include <memory>

#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/set_node.h"

namespace {

// The position test of a walk: the label is its parent's child at the child index (a root passes).
bool IsAtChildIndex(const CLabelNode& label, std::int32_t child_index) {
  const BaseTypeNode* parent = label.GetParent();
  BaseTypeNode* child = nullptr;
  return !parent || (parent->GetChild(child_index, child) == kStatusOk && child == &label);
}

bool CountsAsLeaf(const CLabelNode& label, bool all_ranks) {
  return !label.IsHidden() && (all_ranks || label.IsInRankRange());
}

// The sum of `count` over the children whose leaves a label passes on: none below a hidden label
// or, unless all ranks count, below a label out of rank or whose children all are; suppressed ones
// left out on request. The sum ends once it reaches `limit`; `count` is told what is left of it.
template <class Count>
std::int32_t SumOverCountedChildren(const CLabelNode& label, bool suppress, bool all_ranks,
                                    std::int32_t limit, const Count& count) {
  if (label.IsHidden()) return 0;
  if (!all_ranks && (!label.IsInRankRange() || label.AllKidsNotInRankRange())) return 0;
  std::int32_t sum = 0;
  for (CLabelNode* child : label.ChildLabels()) {
    if (sum >= limit) break;
    if (!suppress || !child->IsSuppressed()) sum += count(*child, limit - sum);
  }
  return sum;
}

std::vector<CLabelNode*> AsLabels(const NodeArray& nodes) {
  std::vector<CLabelNode*> labels;
  for (BaseTypeNode* node : nodes) {
    if (auto* label = ToLabel(node)) labels.push_back(label);
  }
  return labels;
}

std::int32_t DeepestLevels(const NodeArray& labels) {
  std::int32_t depth = 0;
  for (CLabelNode* label : AsLabels(labels)) depth = std::max(depth, label->GetNumLevels());
  return depth;
}

// A position walk: below the target level it passes the operation on to every child and answers
// false; on the target level it answers true.
template <class PassOn>
bool OnTargetLevel(CLabelNode& label, std::int32_t& current, std::int32_t level,
                   const PassOn& pass_on) {
  if (label.GetParent()) ++current;
  if (current == level) return true;
  for (CLabelNode* child : label.GetChildLabels()) pass_on(*child, current);
  return false;
}

// A label on the target level that stands for the target: the target's category at the target's
// position in the target's kind of place, and for a local label under a parent of the target's
// parent's category.
bool StandsForTarget(const CLabelNode& label, std::int32_t child_index, const CLabelNode& target) {
  return IsAtChildIndex(label, child_index) && label.GetCatID() == target.GetCatID() &&
         (label.IsCommon() || label.CompareParentID(&target)) && label.SharesPlaceWith(target);
}

// Categories go beside a label, so only one with a parent takes them.
bool IsCategoryInsertionPoint(const CLabelNode& label, std::int32_t child_index,
                              const CLabelNode& target) {
  return label.GetParentLabel() && StandsForTarget(label, child_index, target);
}

// A dummy on an insertion point becomes the label it stands for; answers whether it was one.
bool MakeReal(CLabelNode& label) {
  if (label.GetType() != BaseTypeNode::kDummy) return false;
  label.ChangeToType(BaseTypeNode::kLabel);
  return true;
}

// Copies of the labels beside `label`, in the given order, each carrying the common level below
// `label` or dummies down to the axis depth.
void AddBeside(CLabelNode& label, std::vector<CLabelNode*> labels, bool before) {
  const CLabelNode* first = label.GetFirstChildLabel();
  const bool copy_children = first && first->IsCommon();
  // Each copy lands right after `label`, so the last goes first.
  if (!before) std::ranges::reverse(labels);
  for (CLabelNode* added : labels) {
    label.GetParentLabel()->AddSubTree(added, &label, copy_children, before);
  }
}

// A label shallower than the inserted labels gets a chain of dummies below each of its leaves
// (hidden and out-of-rank ones too), so that all its branches reach their depth.
void PadToDepth(CLabelNode& label, std::int32_t depth) {
  const std::int32_t missing = depth - label.GetNumLevels();
  if (missing <= 0) return;
  NodeArray leaves;
  label.GetLeaves(leaves, false, true, true);
  for (BaseTypeNode* leaf : leaves) {
    auto* last = static_cast<CLabelNode*>(leaf);
    for (std::int32_t i = 0; i < missing; ++i) last = last->InsertDummyNode(last, false, nullptr);
  }
}

bool Excluded(const CLabelNode& label, bool include_suppressed, bool include_hidden,
              bool suppress) {
  return (!include_hidden && label.IsHidden()) ||
         (suppress && !include_suppressed && label.IsSuppressed());
}

// The labels on `level` that stand at the child index, found by a walk from the root.
void CollectAtPosition(CLabelNode& label, std::int32_t current, std::int32_t level,
                       std::int32_t child_index, std::vector<CLabelNode*>& found) {
  const auto pass_on = [&](CLabelNode& child, std::int32_t at) {
    CollectAtPosition(child, at, level, child_index, found);
  };
  if (OnTargetLevel(label, current, level, pass_on) && IsAtChildIndex(label, child_index)) {
    found.push_back(&label);
  }
}

}  // namespace

// Empty subset instances hold no level of their own while other labels follow them: one that
// takes no place, or one without children, is passed over.
CLabelNode* CLabelNode::GetFirstBranch() const {
  CLabelNode* first = nullptr;
  BaseTypeNode* node = nullptr;
  for (std::int32_t i = 0; GetChild(i, node) == kStatusOk; ++i) {
    auto* child = ToLabel(node);
    if (!child) continue;
    if (!first) first = child;
    if (child->GetType() != kSetNode) return child;
    auto* subset = dynamic_cast<CSetNode*>(child);
    if (child->GetFirstChildLabel() && (!subset || subset->IsBranchVisible())) return child;
  }
  return first;
}

std::int32_t CLabelNode::GetNumLevels() {
  CLabelNode* first = GetFirstBranch();
  return first ? 1 + first->GetNumLevels() : 1;
}

std::int32_t CLabelRoot::GetNumLevels() {
  CLabelNode* first = GetFirstBranch();
  return first ? first->GetNumLevels() : 0;
}

CLabelNode* CLabelNode::GetNode(std::int32_t level, std::int32_t index, bool suppress,
                                std::int32_t current, std::int32_t before, bool exact) {
  if (GetParent()) ++current;
  if (!HasChildLabels()) return current == level && before + 1 == index ? this : nullptr;
  if (IsHidden()) return nullptr;
  const std::int32_t first_leaf = before + 1;
  for (CLabelNode* child : ChildLabels()) {
    if (suppress && (child->AllKidsSuppressed() || child->IsSuppressed())) continue;
    const std::int32_t next = before + child->CountLeaves(suppress, false);
    if (next < index) {
      before = next;
    } else if (current != level) {
      return child->GetNode(level, index, suppress, current, before, exact);
    } else {
      return !exact || first_leaf == index ? this : nullptr;
    }
  }
  return nullptr;
}

std::int32_t CLabelNode::CountLeavesUpTo(bool suppress, bool all_ranks, std::int32_t limit) {
  if (!HasChildLabels()) return CountsAsLeaf(*this, all_ranks) ? 1 : 0;
  return SumOverCountedChildren(*this, suppress, all_ranks, limit,
                                [&](CLabelNode& child, std::int32_t left) {
                                  return child.CountLeavesUpTo(suppress, all_ranks, left);
                                });
}

std::int32_t CLabelNode::CountRankLeaves(bool suppress, bool all_ranks) {
  if (!HasChildLabels()) {
    return CountsAsLeaf(*this, all_ranks) && IsLeafRanked(nullptr, true) ? 1 : 0;
  }
  return SumOverCountedChildren(
      *this, suppress, all_ranks, std::numeric_limits<std::int32_t>::max(),
      [&](CLabelNode& child, std::int32_t) { return child.CountRankLeaves(suppress, all_ranks); });
}

std::int32_t CLabelNode::GetLeaves(NodeArray& leaves, bool suppress, bool all_ranks,
                                   bool include_hidden) {
  const std::size_t before = leaves.size();
  if (!HasChildLabels()) {
    if ((include_hidden || !IsHidden()) && (all_ranks || IsInRankRange())) leaves.push_back(this);
  } else if ((include_hidden || !IsHidden()) &&
             (all_ranks || (IsInRankRange() && !AllKidsNotInRankRange()))) {
    for (CLabelNode* child : ChildLabels()) {
      if (!(suppress && child->IsSuppressed())) {
        child->GetLeaves(leaves, suppress, all_ranks, include_hidden);
      }
    }
  }
  return static_cast<std::int32_t>(leaves.size() - before);
}

std::int32_t CLabelNode::GetRankLeaves(bool suppress, bool all_ranks, NodeArray* nodes,
                                       bool include_hidden, std::int32_t max_level) {
  NodeArray leaves;
  GetLeaves(leaves, suppress, all_ranks, include_hidden);
  // The leaves share this label's axis: its depth is asked once, not for every leaf.
  const std::int32_t deepest = AxisDepth();
  std::int32_t count = 0;
  for (BaseTypeNode* leaf : leaves) {
    if (leaf->GetLevel() != deepest) continue;
    CRankNode* rank = static_cast<CLabelNode*>(leaf)->RankStoodFor();
    if (!rank) continue;
    if (max_level >= 0 && rank->GetLevel() > max_level) continue;
    if (nodes) nodes->push_back(rank);
    ++count;
  }
  return count;
}

bool CLabelNode::IsLeafRanked(CRankNode** rank, bool deepest_only) {
  if (rank) *rank = nullptr;
  if (deepest_only && GetLevel() != AxisDepth()) return false;
  CRankNode* ranked = RankStoodFor();
  if (rank) *rank = ranked;
  return ranked != nullptr;
}

std::int32_t CLabelNode::AxisDepth() {
  CLabelNode* top = this;
  while (top->GetParentLabel()) top = top->GetParentLabel();
  return top->GetNumLevels();
}

CRankNode* CLabelNode::RankStoodFor() {
  CLabelNode* ancestor = FindAncestor(nullptr);
  return ancestor && ancestor->GetType() == kRankNode ? dynamic_cast<CRankNode*>(ancestor)
                                                      : nullptr;
}

bool CLabelNode::AllKidsNotInRankRange() const {
  if (!HasChildLabels()) return !in_rank_;
  return std::ranges::none_of(ChildLabels(), [](const CLabelNode* c) { return c->in_rank_; });
}

bool CLabelNode::AllKidsSuppressed() const {
  return HasChildLabels() && std::ranges::none_of(ChildLabels(), [](const CLabelNode* c) {
           return !c->suppressed_ && !c->hidden_ && !c->AllKidsSuppressed();
         });
}

bool CLabelNode::AllKidsHidden() const {
  return HasChildLabels() && std::ranges::none_of(ChildLabels(), [](const CLabelNode* c) {
           return !c->hidden_ && !c->AllKidsHidden();
         });
}

bool CLabelNode::AnyHidden() const {
  return hidden_ ||
         std::ranges::any_of(ChildLabels(), [](const CLabelNode* c) { return c->AnyHidden(); });
}

std::int16_t CLabelNode::GetChildren(NodeArray& nodes, bool include_suppressed, bool include_hidden,
                                     bool suppress) {
  for (CLabelNode* child : GetChildLabels()) {
    if (Excluded(*child, include_suppressed, include_hidden, suppress)) continue;
    nodes.push_back(child);
    child->GetChildren(nodes, include_suppressed, include_hidden, suppress);
  }
  return 0;
}

CLabelNode* CLabelNode::GetNextSibling(bool visible_only) {
  auto* next = ToLabel(BaseTypeNode::GetNextSibling());
  if (visible_only && next && (next->IsSuppressed() || next->IsHidden())) return nullptr;
  return next;
}

CLabelNode* CLabelNode::FindAncestor(CLabelNode** first_child) {
  if (GetType() == kDummy) {
    CLabelNode* parent = GetParentLabel();
    return parent ? parent->FindAncestor(first_child) : nullptr;
  }
  if (first_child) *first_child = GetFirstChildLabel();
  return this;
}

namespace {

// The subset instance a member belongs to; null for any other label (a subset node included).
const CLabelNode* InstanceOf(const CLabelNode& label) {
  if (label.GetType() == BaseTypeNode::kSetNode || !dynamic_cast<const CSetLabel*>(&label)) {
    return nullptr;
  }
  const BaseTypeNode* node = label.GetParent();
  while (node && node->GetType() != BaseTypeNode::kSetNode) node = node->GetParent();
  return dynamic_cast<const CLabelNode*>(node);
}

// The parent a label stands under: a subset node takes no level, so its parent is its members'.
const BaseTypeNode* ParentThroughSubset(const CLabelNode& label) {
  const BaseTypeNode* parent = label.GetParent();
  return parent && parent->GetType() == BaseTypeNode::kSetNode ? parent->GetParent() : parent;
}

}  // namespace

bool CLabelNode::SharesPlaceWith(const CLabelNode& target) const {
  if (this == &target) return true;
  const CLabelNode* instance = InstanceOf(*this);
  const CLabelNode* target_instance = InstanceOf(target);
  if (!instance != !target_instance) return false;
  if (instance && instance->GetTitle() != target_instance->GetTitle()) return false;
  return ParentThroughSubset(*this) != ParentThroughSubset(target);
}

bool CLabelNode::CompareParentID(const CLabelNode* other) const {
  const CLabelNode* parent = GetParentLabel();
  const CLabelNode* other_parent = other->GetParentLabel();
  if (!parent || !other_parent) return !parent && !other_parent;
  return parent->GetCatID() == other_parent->GetCatID();
}

void CLabelNode::UpdateTempIndex(std::int32_t& counter) {
  temp_index_ = ++counter;
  for (CLabelNode* child : GetChildLabels()) child->UpdateTempIndex(counter);
}

CLabelNode* CLabelNode::GetChildByTempIndex(std::int32_t index) {
  if (temp_index_ == index) return this;
  for (CLabelNode* child : GetChildLabels()) {
    if (CLabelNode* found = child->GetChildByTempIndex(index)) return found;
  }
  return nullptr;
}

std::int16_t CLabelNode::InsertLevelAt(std::int32_t current, std::int32_t level,
                                       std::int32_t child_index, CLabelNode* target, bool local,
                                       const NodeArray& labels, bool expand, CLabelNode* scratch) {
  const auto pass_on = [&](CLabelNode& child, std::int32_t at) {
    child.InsertLevelAt(at, level, child_index, target, local, labels, expand, scratch);
  };
  if (!OnTargetLevel(*this, current, level, pass_on)) return 0;
  const std::int32_t depth = DeepestLevels(labels);
  // No labels, no level: inserting none would only drop the children below.
  if (depth == 0) return 0;
  CLabelNode* node = this;
  if (local) {
    // At a dummy target the new level takes the place of the dummy level, so only dummies stand
    // for it there: the other labels of the level gain one level less (InsertDummyNodes).
    const bool dummy_target = target->GetType() == kDummy;
    if (!StandsForTarget(*this, child_index, *target) || dummy_target != (GetType() == kDummy)) {
      InsertDummyNodes(depth, target, false);
      return 0;
    }
    CLabelNode* first_child = nullptr;
    if (dummy_target) node = FindAncestor(&first_child);
    if (first_child) node->RemoveChildFromTree(first_child, scratch);
  }
  node->InsertSubTree(labels);
  if (CLabelNode* first = node->GetFirstChildLabel(); expand && first) first->ExpandChildren();
  return 0;
}

std::int16_t CLabelNode::InsertCategoryAt(std::int32_t current, std::int32_t level,
                                          std::int32_t child_index, CLabelNode* target,
                                          const NodeArray& labels, CLabelNode* kind_template) {
  const auto pass_on = [&](CLabelNode& child, std::int32_t at) {
    child.InsertCategoryAt(at, level, child_index, target, labels, kind_template);
  };
  if (!OnTargetLevel(*this, current, level, pass_on)) return 0;
  if (GetType() != kRankNode && IsCategoryInsertionPoint(*this, child_index, *target)) {
    const Type kind = MakeReal(*this) ? kLabel : kind_template->GetType();
    std::vector<std::unique_ptr<CLabelNode>> copies;
    for (CLabelNode* label : AsLabels(labels)) {
      copies.emplace_back(label->MakeNode(nullptr, kind, false, this));
    }
    std::vector<CLabelNode*> added;
    for (const auto& copy : copies) added.push_back(copy.get());
    AddBeside(*this, added, false);
  }
  PadToDepth(*this, DeepestLevels(labels));
  return 0;
}

std::int16_t CLabelNode::InsertCategoryAt(std::int32_t current, std::int32_t level,
                                          std::int32_t child_index, CLabelNode* target,
                                          const NodeArray& labels, bool before) {
  const auto pass_on = [&](CLabelNode& child, std::int32_t at) {
    child.InsertCategoryAt(at, level, child_index, target, labels, before);
  };
  if (!OnTargetLevel(*this, current, level, pass_on)) return 0;
  if (IsCategoryInsertionPoint(*this, child_index, *target)) {
    // The inserted labels follow a dummy made real.
    if (MakeReal(*this)) before = false;
    AddBeside(*this, AsLabels(labels), before);
  }
  PadToDepth(*this, DeepestLevels(labels));
  return 0;
}

void CLabelNode::InsertDummyNodes(std::int32_t levels, CLabelNode* target, bool common) {
  CLabelNode model(common, hidden_, in_rank_, dimension_code_, category_code_, GetCatID(),
                   GetTitle(), kDummy, nullptr, false, nullptr, nullptr, false);
  const NodeArray chain{&model};
  // A dummy target brings its own level along.
  std::int32_t count = target->GetType() == kDummy ? levels - 1 : levels;
  for (CLabelNode* label = this; label && count > 0; --count) {
    label->InsertSubTree(chain);
    label = label->GetFirstChildLabel();
  }
}

CLabelRoot::LevelPlace CLabelRoot::PlaceOf(std::int32_t level, const CLabelNode& label) {
  const BaseTypeNode* parent = label.GetParent();
  return {level, parent ? parent->GetChildIndex(&label) : 0, label.GetCatID()};
}

void CLabelRoot::AppendCommonNodes(const LevelLabels& targets, LevelLabels& instances) {
  // The places of the common targets: what an instance has to share with one.
  std::map<LevelPlace, std::vector<const CLabelNode*>> wanted;
  for (const auto& [level, target] : targets)
    if (target->IsCommon()) wanted[PlaceOf(level, *target)].push_back(target);
  if (wanted.empty()) return;
  const auto visit = [&](const auto& self, CLabelNode& label, std::int32_t current) -> void {
    if (label.GetParent()) ++current;
    const auto found = wanted.find(PlaceOf(current, label));
    if (found != wanted.end() && std::ranges::any_of(found->second, [&](const CLabelNode* target) {
          return label.SharesPlaceWith(*target);
        }))
      instances.emplace_back(current, &label);
    for (CLabelNode* child : label.GetChildLabels()) self(self, *child, current);
  };
  visit(visit, *this, -1);
}

std::int16_t CLabelRoot::GetCommonNodes(std::int32_t level, std::int32_t child_index,
                                        CLabelNode* target, NodeArray& nodes,
                                        bool include_suppressed, bool include_hidden,
                                        bool with_children, bool suppress) {
  nodes.clear();
  if (!target->IsCommon()) {
    if (with_children) target->GetChildren(nodes, include_suppressed, include_hidden, suppress);
    return 0;
  }
  std::vector<CLabelNode*> instances;
  CollectAtPosition(*this, -1, level, child_index, instances);
  for (CLabelNode* label : instances) {
    if (label->GetCatID() != target->GetCatID() ||
        Excluded(*label, include_suppressed, include_hidden, suppress)) {
      continue;
    }
    nodes.push_back(label);
    if (with_children) label->GetChildren(nodes, include_suppressed, include_hidden, suppress);
  }
  return 0;
}
