// Drilling, hiding and deleting labels. The operations with a current level are position walks
// started on an axis root with current -1: they act on the target level on the target and on
// every label that stands for the same position (common: any parent; local: parents of the
// target's parent's category).
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/label_node.h"

namespace {

CLabelNode* ChildAt(const BaseTypeNode& node, std::int32_t index) {
  BaseTypeNode* child = nullptr;
  if (node.GetChild(index, child) != kStatusOk) return nullptr;
  return ToLabel(child);
}

// A position walk's level for `label`: one below its parent's; the root stays at `current`.
std::int32_t LevelOf(const BaseTypeNode& label, std::int32_t current) {
  return label.GetParent() ? current + 1 : current;
}

// The label is its parent's child at `child_index` (a root always passes).
bool AtChildIndex(CLabelNode& label, std::int32_t child_index) {
  const BaseTypeNode* parent = label.GetParent();
  return !parent || ChildAt(*parent, child_index) == &label;
}

// Same category as the target in the target's kind of place and, for a local label, under a
// parent of the target's parent's category.
bool StandsForTarget(CLabelNode& label, const CLabelNode& target) {
  return label.GetCatID() == target.GetCatID() &&
         (label.IsCommon() || label.CompareParentID(&target)) && label.SharesPlaceWith(target);
}

bool FirstChildIsCommon(const CLabelNode& label) {
  const CLabelNode* first = ChildAt(label, 0);
  return first && first->IsCommon();
}

// Before a label leaves its axis, so that the root never points at a rank node that is parked
// or destroyed.
void LeaveAxis(CLabelNode& label) {
  if (CLabelRoot* root = label.GetLabelRoot()) root->CheckDeletedNodeForGoverningRank(&label);
}

void Park(CLabelNode& label, CLabelNode& scratch) {
  LeaveAxis(label);
  scratch.InsertChild(&label, false, nullptr);
}

// The categories a drill adds: rollup children only, unless (drilling down) all are alternate
// drill paths.
std::vector<ZVDSCategory*> DrillCategories(const NodeArray& nodes, bool to_leaf) {
  std::vector<ZVDSCategory*> categories;
  for (BaseTypeNode* node : nodes) {
    if (auto* category = dynamic_cast<ZVDSCategory*>(node)) categories.push_back(category);
  }
  const bool all_non_rollup = std::ranges::all_of(
      categories, [](const ZVDSCategory* category) { return category->IsNonRollup(); });
  if (!to_leaf && all_non_rollup) return categories;
  std::erase_if(categories, [](const ZVDSCategory* category) { return category->IsNonRollup(); });
  return categories;
}

// The following siblings that descend from `category`: its children drilled down in place, and
// theirs where a child was drilled down in turn. A rank node ends them.
std::vector<CLabelNode*> DrilledSiblings(CLabelNode& label, const ZVDSCategory& category) {
  std::vector<CLabelNode*> drilled;
  for (CLabelNode* next = label.GetNextSibling(false); next; next = next->GetNextSibling(false)) {
    if (next->GetType() == BaseTypeNode::kRankNode || !category.HasChild(next->GetCatID(), true)) {
      break;
    }
    drilled.push_back(next);
  }
  return drilled;
}

// The labels earlier drills show beside a label, each found by the shown label it was reached
// through: a category two paths reach (a step parent) is shown on one of them only.
struct ShownLabels {
  std::map<std::pair<const CLabelNode*, std::uint32_t>, CLabelNode*> below;
  std::set<std::uint32_t> ids;
};

// Each drilled sibling hangs below the nearest label before it whose category it descends from
// (the drilled label itself at the least): the siblings stand in outline order.
ShownLabels ShownBeside(CLabelNode& label, ZVDSCube& cube, const ZVDSCategory& category) {
  ShownLabels shown;
  std::vector<std::pair<CLabelNode*, const ZVDSCategory*>> above{{&label, &category}};
  for (CLabelNode* sibling : DrilledSiblings(label, category)) {
    const std::uint32_t id = sibling->GetCatID();
    while (above.size() > 1 && !above.back().second->HasChild(id, true)) above.pop_back();
    shown.below.emplace(std::pair{above.back().first, id}, sibling);
    shown.ids.insert(id);
    if (const ZVDSCategory* own = cube.GetCategoryNodeFromID(id)) above.emplace_back(sibling, own);
  }
  return shown;
}

// One entry of a drill's outline: a category, with its label when an earlier drill shows it.
struct OutlineEntry {
  ZVDSCategory* category;
  CLabelNode* shown;
};

// What a drill's outline walk takes: the sorted IDs of the categories the drill adds, which of
// them are placed, and which shown labels were met.
struct OutlineWalk {
  const std::vector<std::uint32_t>& added;
  const ShownLabels& shown;
  std::vector<bool> placed;
  std::set<const CLabelNode*> met;
};

// The categories below `category` that a drill shows, in outline order (a parent before its
// children), reached through the shown label `through`: the added categories not shown yet, each
// once where it is first met, and the labels shown below `through`. Alternate drill paths are
// not walked unless the drill adds them.
void DrillOutline(ZVDSCategory& category, const CLabelNode& through, OutlineWalk& walk,
                  std::vector<OutlineEntry>& outline) {
  NodeArray children;
  category.CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* node : children) {
    auto* child = dynamic_cast<ZVDSCategory*>(node);
    if (!child) continue;
    const std::uint32_t id = child->GetCategoryID();
    const auto added = std::ranges::lower_bound(walk.added, id);
    const bool adds = added != walk.added.end() && *added == id;
    if (child->IsNonRollup() && !adds) continue;
    const auto shown = walk.shown.below.find({&through, id});
    if (shown != walk.shown.below.end() && walk.met.insert(shown->second).second) {
      outline.push_back({child, shown->second});
      DrillOutline(*child, *shown->second, walk, outline);
      continue;
    }
    if (adds && !walk.shown.ids.contains(id)) {
      const auto index = static_cast<std::size_t>(added - walk.added.begin());
      if (!walk.placed[index]) outline.push_back({child, nullptr});
      walk.placed[index] = true;
    }
    DrillOutline(*child, through, walk, outline);
  }
}

// A drill of a label that shows descendants beside it (DrillToLeaf always, DrillDown after a
// drill to the leaves): the categories join what earlier drills show, each after the shown labels
// it was reached through and none of them twice, so that every category shows once under its
// parent. Each new label follows the one before it, or the shown label met last; the labels are
// made at the end of the list and the list is put in that order once, since placing each where
// it goes would move every label after it.
void DrillIntoOutline(CLabelNode& label, CLabelNode& parent,
                      const std::vector<ZVDSCategory*>& categories) {
  ZVDSCube* cube = label.GetCube();
  ZVDSCategory* category = cube ? cube->GetCategoryNodeFromID(label.GetCatID()) : nullptr;
  if (!category) return;
  const ShownLabels shown = ShownBeside(label, *cube, *category);
  std::vector<std::uint32_t> added;
  added.reserve(categories.size());
  for (const ZVDSCategory* each : categories) added.push_back(each->GetCategoryID());
  std::ranges::sort(added);
  OutlineWalk walk{added, shown, std::vector<bool>(added.size()), {}};
  std::vector<OutlineEntry> outline;
  DrillOutline(*category, label, walk, outline);
  cube->ReserveXCodes(outline.size());
  NodeArray order;
  parent.CountChildren(BaseTypeNode::kAnyType, &order);
  // The new labels that follow each label already in the list.
  std::map<const BaseTypeNode*, NodeArray> after;
  const bool copy_children = FirstChildIsCommon(label);
  CLabelNode* anchor = &label;
  CLabelNode* previous = &label;
  for (const OutlineEntry& item : outline) {
    if (item.shown) {
      anchor = previous = item.shown;
      continue;
    }
    CLabelNode drilled(label.IsCommon(), label.IsHidden(), label.IsInRankRange(), item.category,
                       label.GetType(), nullptr, false, nullptr, nullptr);
    previous = parent.AppendSubTree(&drilled, copy_children, previous);
    after[anchor].push_back(previous);
  }
  if (after.empty()) return;
  NodeArray placed;
  placed.reserve(parent.CountChildren());
  for (BaseTypeNode* child : order) {
    placed.push_back(child);
    if (const auto run = after.find(child); run != after.end())
      placed.insert(placed.end(), run->second.begin(), run->second.end());
  }
  parent.ReorderChildren(placed);
}

// Whether descendants of the label's category stand beside it, as a drill to the leaves left
// them.
bool ShowsDescendantsBeside(CLabelNode& label) {
  ZVDSCube* cube = label.GetCube();
  const ZVDSCategory* category = cube ? cube->GetCategoryNodeFromID(label.GetCatID()) : nullptr;
  return category && !DrilledSiblings(label, *category).empty();
}

// DrillDown and DrillToLeaf at the target level.
void DrillInPlace(CLabelNode& label, std::int32_t child_index, CLabelNode& target,
                  const NodeArray& nodes, bool to_leaf) {
  CLabelNode* parent = label.GetParentLabel();
  if (!parent || !AtChildIndex(label, child_index) || label.GetCatID() != target.GetCatID()) {
    return;
  }
  if (label.GetType() == BaseTypeNode::kDummy) label.ChangeToType(BaseTypeNode::kLabel);
  if (!label.IsCommon() && !label.CompareParentID(&target)) return;
  const std::vector<ZVDSCategory*> categories = DrillCategories(nodes, to_leaf);
  // A subset node puts what is added to it beside itself, in its own parent's list.
  const bool beside_subset = parent->IsOfType(BaseTypeNode::kSetNode);
  if (to_leaf || (!beside_subset && ShowsDescendantsBeside(label))) {
    DrillIntoOutline(label, *parent, categories);
    return;
  }
  // Each made at the end of the list, in order, and the run of them put right after the label at
  // once: placing each after the one before would move the label's later siblings each time. A
  // copy of the label's common level below the one before is the label's own.
  const bool copy_children = FirstChildIsCommon(label);
  CLabelNode* previous = &label;
  CLabelNode* first = nullptr;
  for (ZVDSCategory* category : categories) {
    CLabelNode drilled(label.IsCommon(), label.IsHidden(), label.IsInRankRange(), category,
                       label.GetType(), nullptr, false, nullptr, nullptr);
    previous = beside_subset ? parent->AddSubTree(&drilled, previous, copy_children, false)
                             : parent->AppendSubTree(&drilled, copy_children, previous);
    if (!first) first = previous;
  }
  if (first && !beside_subset) parent->SpliceTailAfter(first, &label);
}

// Removes what earlier drills put beside the label.
void RemoveDrilledSiblings(CLabelNode& label, const ZVDSCategory& category) {
  CLabelNode* parent = label.GetParentLabel();
  const std::vector<CLabelNode*> drilled = DrilledSiblings(label, category);
  for (CLabelNode* next : drilled) LeaveAxis(*next);
  // They follow the label one after another.
  parent->RemoveChildren(parent->GetChildIndex(&label) + 1,
                         static_cast<std::int32_t>(drilled.size()));
}

// DeleteLevelAt on a label of the deleted level: what hangs below it is lifted to its place.
// `siblings` counts the parent's children that are not parked yet, the label among them.
void Lift(CLabelNode& label, CLabelNode& parent, std::size_t siblings) {
  if (label.GetType() != BaseTypeNode::kDummy &&
      label.HasChildOfType(BaseTypeNode::kDummy, false)) {
    // Only an only child keeps its branch, below a dummy that keeps the parent's depth.
    CLabelNode* first = ChildAt(label, 0);
    if (siblings == 1 && first) {
      CLabelNode* dummy = parent.InsertDummyNode(&parent, parent.IsCommon(), nullptr);
      dummy->CopyTree(first, &label);
    }
  } else {
    parent.CopyTree(&label, &label);
  }
}

void LiftAndPark(CLabelNode& label, CLabelNode& parent, CLabelNode& scratch) {
  Lift(label, parent, static_cast<std::size_t>(parent.CountChildren()));
  Park(label, scratch);
}

// A common level below the deleted one is the same under every deleted label: one copy stays.
void MergeCommonLevel(CLabelNode& label) {
  // The deleted level and what the holder takes are destroyed below: none may stay governing.
  for (CLabelNode* child : label.GetChildLabels()) LeaveAxis(*child);
  CLabelNode* first = ChildAt(label, 0);
  CLabelNode holder;
  holder.CopyChildren(first, true);
  label.RemoveAllChildren();
  label.CopyTree(&holder, nullptr);
}

// DeleteCategoryAt on the label to delete: the axis keeps its depth and its local members.
void RemoveCategory(CLabelNode& label, CLabelNode& parent, CLabelNode& scratch) {
  if (parent.CountChildren() == 1) {
    CLabelNode* dummy = parent.InsertDummyNode(&parent, true, nullptr);
    dummy->CopyChildren(&label, true);
  } else {
    std::vector<CLabelNode*> children = label.GetChildLabels();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (!(*child)->IsCommon() && (*child)->GetType() != BaseTypeNode::kDummy) {
        (*child)->InsertDummyNodeEx(&parent);
      }
    }
  }
  Park(label, scratch);
}

}  // namespace

std::int16_t CLabelNode::ExpandChildren() {
  CLabelNode* parent = GetParentLabel();
  ZVDSCube* cube = GetCube();
  if (!parent || !cube) return kStatusOk;
  ZVDSCategory* category = cube->GetCategoryNodeFromID(GetCatID());
  if (!category) return kStatusOk;
  NodeArray children;
  category->CountChildren(kAnyType, &children);
  // Each inserted after the one before, in the cube's order: behind the axis's last label that
  // appends, where inserting each right after this label would move all the others each time.
  BaseTypeNode* previous = this;
  for (BaseTypeNode* child : children) {
    if (child->IsNonRollup()) continue;
    if (CLabelNode* label = parent->InsertNode(common_, GetType(), child, false, previous)) {
      label->CopyTree(this, nullptr);
      previous = label;
    }
  }
  return kStatusOk;
}

std::int16_t CLabelNode::DrillDown(std::int32_t current, std::int32_t level,
                                   std::int32_t child_index, CLabelNode* target,
                                   const NodeArray& categories) {
  if (!target) return kStatusFailure;
  current = LevelOf(*this, current);
  if (current == level) {
    DrillInPlace(*this, child_index, *target, categories, false);
    return kStatusOk;
  }
  for (CLabelNode* child : GetChildLabels()) {
    child->DrillDown(current, level, child_index, target, categories);
  }
  return kStatusOk;
}

std::int16_t CLabelNode::DrillToLeaf(std::int32_t current, std::int32_t level,
                                     std::int32_t child_index, CLabelNode* target,
                                     const NodeArray& categories) {
  if (!target) return kStatusFailure;
  current = LevelOf(*this, current);
  if (current == level) {
    DrillInPlace(*this, child_index, *target, categories, true);
    return kStatusOk;
  }
  for (CLabelNode* child : GetChildLabels()) {
    child->DrillToLeaf(current, level, child_index, target, categories);
  }
  return kStatusOk;
}

std::int16_t CLabelNode::DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                 CLabelNode* target, ZVDSCategory* category) {
  if (!target) return kStatusFailure;
  current = LevelOf(*this, current);
  if (current != level) {
    // Each next child taken after the call, so that siblings it removed are not visited.
    for (CLabelNode* child = ChildAt(*this, 0); child; child = child->GetNextSibling(false)) {
      child->DrillUp(current, level, child_index, target, category);
    }
    return kStatusOk;
  }
  CLabelNode* parent = GetParentLabel();
  if (!parent || !category || GetType() == kDummy || !AtChildIndex(*this, child_index) ||
      GetCatID() != target->GetCatID() || (!common_ && !CompareParentID(target))) {
    return kStatusOk;
  }
  RemoveDrilledSiblings(*this, *category);
  // A label that repeated its parent's category one level down is a placeholder again.
  if (!target->IsCommon() && target->GetCatID() == parent->GetCatID()) {
    target->ChangeToType(kDummy);
  }
  return kStatusOk;
}

std::int16_t CLabelNode::SetHiddenSel(std::int32_t current, std::int32_t level,
                                      std::int32_t child_index, CLabelNode* target, bool hidden) {
  if (!target) return kStatusFailure;
  current = LevelOf(*this, current);
  if (current != level) {
    for (CLabelNode* child : GetChildLabels()) {
      child->SetHiddenSel(current, level, child_index, target, hidden);
    }
    return kStatusOk;
  }
  if (!AtChildIndex(*this, child_index) || !StandsForTarget(*this, *target)) return kStatusOk;
  SetHidden(hidden);
  if (!hidden) {
    SetParentVisible();
    SetChildrenVisible();
  }
  return kStatusOk;
}

void CLabelRoot::HideSelected(const LevelLabels& targets) {
  // A label hides when it stands for one of the targets in its place.
  std::map<LevelPlace, std::vector<CLabelNode*>> wanted;
  for (const auto& [level, target] : targets) wanted[PlaceOf(level, *target)].push_back(target);
  // A subset's instance takes no level of its own, as in SetHiddenSel.
  const auto visit = [&](const auto& self, CLabelNode& label, std::int32_t current) -> void {
    if (label.GetType() != kSetNode) {
      current = LevelOf(label, current);
      const auto found = wanted.find(PlaceOf(current, label));
      if (found != wanted.end() &&
          std::ranges::any_of(found->second, [&](const CLabelNode* target) {
            return StandsForTarget(label, *target);
          }))
        label.SetHidden(true);
    }
    for (CLabelNode* child : label.GetChildLabels()) self(self, *child, current);
  };
  visit(visit, *this, -1);
}

std::int16_t CLabelNode::SetHiddenUnSel(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target) {
  if (!target) return kStatusFailure;
  current = LevelOf(*this, current);
  if (current != level) {
    for (CLabelNode* child : GetChildLabels()) {
      child->SetHiddenUnSel(current, level, child_index, target);
    }
    return kStatusOk;
  }
  const BaseTypeNode* parent = GetParent();
  const CLabelNode* at_index = parent ? ChildAt(*parent, child_index) : nullptr;
  if ((at_index && at_index != this) || GetCatID() != target->GetCatID()) SetHidden(true);
  return kStatusOk;
}

void CLabelNode::SetHidden(bool hidden) {
  hidden_ = hidden;
  if (!hidden) {
    SetParentVisible();
    return;
  }
  for (CLabelNode* child : GetChildLabels()) child->SetHidden(true);
}

// Showing the parent shows its ancestors in turn.
void CLabelNode::SetParentVisible() {
  if (CLabelNode* parent = GetParentLabel()) parent->SetHidden(false);
}

void CLabelNode::SetChildrenVisible() {
  for (CLabelNode* child : GetChildLabels()) {
    child->SetHidden(false);
    child->SetChildrenVisible();
  }
}

void CLabelNode::SetHiddenAll(bool hidden) {
  SetHidden(hidden);
  for (CLabelNode* child : GetChildLabels()) child->SetHiddenAll(hidden);
}

std::int16_t CLabelNode::HideLevelAt(std::int32_t current, std::int32_t level, bool hidden) {
  current = LevelOf(*this, current);
  if (current == level) {
    SetHidden(hidden);
    return kStatusOk;
  }
  for (CLabelNode* child : GetChildLabels()) child->HideLevelAt(current, level, hidden);
  return kStatusOk;
}

std::int16_t CLabelNode::DeleteLevelAt(std::int32_t current, std::int32_t level, CLabelNode* target,
                                       CLabelNode* scratch) {
  if (!scratch) return kStatusFailure;
  current = LevelOf(*this, current);
  CLabelNode* parent = GetParentLabel();
  if (current == level) {
    if (parent) LiftAndPark(*this, *parent, *scratch);
    return kStatusOk;
  }
  const CLabelNode* first = ChildAt(*this, 0);
  const CLabelNode* grandchild = first ? ChildAt(*first, 0) : nullptr;
  if (level == current + 1 && grandchild && grandchild->IsCommon()) {
    MergeCommonLevel(*this);
    return kStatusOk;
  }
  if (level == current + 1) {
    DeleteChildLevel(current, level, target, *scratch);
    return kStatusOk;
  }
  for (CLabelNode* child : GetChildLabels()) child->DeleteLevelAt(current, level, target, scratch);
  return kStatusOk;
}

// The parked labels leave the list together, as parking each by itself would move the rest of
// the list. They leave before a label that does not leave with the level takes its turn, so that
// it sees the axis as parking one by one leaves it.
void CLabelNode::DeleteChildLevel(std::int32_t current, std::int32_t level, CLabelNode* target,
                                  CLabelNode& scratch) {
  NodeArray parked;
  const auto leave = [&] {
    scratch.TakeChildren(*this, parked);
    parked.clear();
  };
  for (CLabelNode* child : GetChildLabels()) {
    if (!child->LeavesWithItsLevel()) {
      leave();
      child->DeleteLevelAt(current, level, target, &scratch);
      continue;
    }
    Lift(*child, *this, static_cast<std::size_t>(CountChildren()) - parked.size());
    LeaveAxis(*child);
    parked.push_back(child);
  }
  leave();
}

std::int16_t CLabelNode::DeleteCategoryAt(std::int32_t current, std::int32_t level,
                                          std::int32_t child_index, CLabelNode* target,
                                          CLabelNode* candidate, CLabelNode* scratch) {
  if (!target || !scratch) return kStatusFailure;
  current = LevelOf(*this, current);
  if (current != level) {
    CLabelNode* own_candidate = ChildAt(*this, child_index);
    for (CLabelNode* child : GetChildLabels()) {
      child->DeleteCategoryAt(current, level, child_index, target, own_candidate, scratch);
    }
    return kStatusOk;
  }
  CLabelNode* parent = GetParentLabel();
  if (parent && candidate == this && StandsForTarget(*this, *target)) {
    RemoveCategory(*this, *parent, *scratch);
  }
  return kStatusOk;
}

std::int16_t CLabelNode::InsertDummyNodeEx(CLabelNode* grandparent) {
  CLabelNode* parent = GetParentLabel();
  if (!parent) return kStatusOk;
  // Without a grandparent the lifted copy would belong to nobody.
  if (!grandparent) return kStatusFailure;
  CLabelNode* copy = MakeNode(grandparent, false, parent);
  CLabelNode* dummy = copy->InsertDummyNode(copy, copy->IsCommon(), nullptr);
  dummy->CopyChildren(this, true);
  return kStatusOk;
}
