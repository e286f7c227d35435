/*
 * Resolves positions on the two label axes of a crosstab and applies layout changes to them. An
 * editing call first turns a level and leaf index into a label through LabelAt. Where a subset
 * stands in the way it is broken with the user's consent, and the label is looked up again because
 * breaking replaces labels. The change is then passed to the axis root with the label and its
 * index among its siblings, often with a scratch label that receives what is removed. Each manager
 * owns one root per axis, and copying, transposing and taking axes work on those roots.
 */
#include "nodes/labels/label_manager.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/set_node.h"

namespace {

constexpr std::int16_t kDone = 0;
// Also the answer when the user refuses to break a subset in InsertCategoryAt, DrillLabels and
// ToLeaf. InsertLevelAt and DeleteLevelAt answer kDone to a refusal instead.
constexpr std::int16_t kNothingThere = 3;

std::unique_ptr<CLabelRoot> MakeRoot(ZVDSCube* cube, bool x_axis) {
  return std::make_unique<CLabelRoot>(cube, false, false, "", "", 0, "", x_axis, nullptr, false,
                                      nullptr);
}

// A label without a parent, such as an axis root, counts as index 0, so InsertLevelAt can pass the
// root as its target.
std::int32_t ChildIndex(const CLabelNode* label) {
  const BaseTypeNode* parent = label->GetParent();
  return parent ? parent->GetChildIndex(label) : 0;
}

// Temporary labels for the categories among `nodes`; the tree receives copies of them.
std::vector<std::unique_ptr<CLabelNode>> LabelsFor(const NodeArray& nodes, bool common) {
  // Null entries and nodes that are not categories are skipped, while order and duplicates are
  // kept. The result can therefore be empty for a non-empty input, which is why callers test it
  // before inserting.
  std::vector<std::unique_ptr<CLabelNode>> labels;
  for (BaseTypeNode* node : nodes) {
    if (!node || node->GetType() != BaseTypeNode::kCategory) continue;
    labels.push_back(std::make_unique<CLabelNode>(common, false, true,
                                                  static_cast<ZVDSCategory*>(node),
                                                  BaseTypeNode::kLabel, nullptr, false, nullptr,
                                                  nullptr));
  }
  return labels;
}

// The pointers are borrowed: `labels` must outlive every use of the returned array.
NodeArray Pointers(const std::vector<std::unique_ptr<CLabelNode>>& labels) {
  NodeArray nodes;
  for (const auto& label : labels) nodes.push_back(label.get());
  return nodes;
}

}  // namespace

CLabelManager::CLabelManager(ZVDSCube* cube)
    : column_root_(MakeRoot(cube, true)), row_root_(MakeRoot(cube, false)) {}

CLabelManager::~CLabelManager() = default;

// ---------------------------------------------------------------------------------------------
// Whole axes

std::int16_t CLabelManager::Init(ZVDSCube* cube) {
  if (!cube || cube->GetNumDimensions() < 2) return kNothingThere;
  BaseTypeNode* columns = nullptr;
  BaseTypeNode* rows = nullptr;
  cube->GetChild(1, columns);
  cube->GetChild(0, rows);
  // Level -1 with index 0 addresses the root, so the dimension goes directly below it. A dimension
  // pointer still null is dropped by LabelsFor and inserts nothing.
  InsertLevelAt(-1, 0, false, true, {columns}, column_root_.get(), false);
  InsertLevelAt(-1, 0, false, true, {rows}, row_root_.get(), false);
  return kDone;
}

CLabelRoot* CLabelManager::GetRootNode(int axis) const {
  return axis == 1 ? column_root_.get() : row_root_.get();
}

CLabelManager& CLabelManager::operator=(CLabelManager& other) {
  if (this == &other) return *this;
  // The source's rank nodes are listed now and the copy's later by the same walk, so that entry i
  // of one list is the partner of entry i of the other.
  NodeArray old_columns, old_rows;
  // Hidden ranks too: the copy keeps their ordinals and whether one of them governs.
  other.GetRankNodes(old_columns, other.column_root_.get(), -1, true);
  other.GetRankNodes(old_rows, other.row_root_.get(), -1, true);
  for (auto [own, theirs] : {std::pair{column_root_.get(), other.column_root_.get()},
                             std::pair{row_root_.get(), other.row_root_.get()}}) {
    // Clears the present tree before the root's fields and then its descendants are copied over.
    own->RemoveAllChildren();
    *own = *theirs;
    own->CopyTree(theirs, nullptr);
  }
  NodeArray new_columns, new_rows;
  GetRankNodes(new_columns, column_root_.get(), -1, true);
  GetRankNodes(new_rows, row_root_.get(), -1, true);
  // The pairing below indexes the new list with positions of the old one, so it is done only when
  // both have the same length.
  if (old_columns.size() == new_columns.size()) {
    // Column ranks order the labels of the row axis, so their ordinals are rekeyed there. The row
    // ranks below are the mirror case.
    RekeyRankData(old_columns, new_columns, row_root_.get());
    // The governing rank is carried over by place, not by pointer: if the source's is entry 2 of
    // its list, the copy's becomes entry 2 of the new list. One that is not listed, or none at
    // all, gives null.
    const auto governing =
        std::ranges::find(old_columns, other.column_root_->GetRootGoverningRank());
    column_root_->SetRootGoverningRank(
        governing == old_columns.end()
            ? nullptr
            : ToLabel(new_columns[static_cast<std::size_t>(governing - old_columns.begin())]));
  }
  if (old_rows.size() == new_rows.size()) {
    RekeyRankData(old_rows, new_rows, column_root_.get());
    const auto governing = std::ranges::find(old_rows, other.row_root_->GetRootGoverningRank());
    row_root_->SetRootGoverningRank(
        governing == old_rows.end()
            ? nullptr
            : ToLabel(new_rows[static_cast<std::size_t>(governing - old_rows.begin())]));
  }
  BranchRankData();
  return *this;
}

void CLabelManager::RekeyRankData(const NodeArray& old_ranks, const NodeArray& new_ranks,
                                  CLabelRoot* axis) {
  // Maps each source rank's serial number to its copy's, since the copied ordinals are still keyed
  // by the source's serials.
  std::unordered_map<std::uint64_t, std::uint64_t> partners;
  for (std::size_t i = 0; i < old_ranks.size(); ++i) {
    partners.emplace(static_cast<CRankNode*>(old_ranks[i])->GetSerial(),
                     static_cast<CRankNode*>(new_ranks[i])->GetSerial());
  }
  for (BaseTypeNode* leaf : OrdinalLeaves(axis)) {
    // The copy's own map, rekeyed where it lies: a ranked report's every leaf has one, and each
    // step copies the report twice. The partners are the source's live rank nodes.
    if (CLabelNode* label = static_cast<CLabelNode*>(leaf)->FindAncestor(nullptr))
      label->RekeyRankData(partners);
  }
}

bool CLabelManager::operator==(CLabelManager& other) {
  return *column_root_ == *other.column_root_ && *row_root_ == *other.row_root_;
}

void CLabelManager::TransposeLabels(ZVDSCube*) {
  // Only the owning pointers change places, so pointers to labels stay valid. Each root carries
  // its own X-axis flag, which must be set again to match its new place.
  std::swap(column_root_, row_root_);
  column_root_->SetAsXAxis(true);
  row_root_->SetAsXAxis(false);
}

// The other manager is left with two empty axes rather than none, so that it stays usable.
void CLabelManager::TakeLabels(CLabelManager* other) {
  ZVDSCube* cube = other->column_root_->GetCube();
  // Assigning destroys the axis this manager held before, so pointers to its labels end here.
  column_root_ = std::exchange(other->column_root_, MakeRoot(cube, true));
  row_root_ = std::exchange(other->row_root_, MakeRoot(cube, false));
}

void CLabelManager::TakeGoverningRanks(CLabelManager* other) {
  // The pointers go across unchanged, unlike in operator=, which translates them to the copy's
  // nodes. The rank nodes must therefore stay alive as long as this manager refers to them.
  column_root_->SetRootGoverningRank(other->column_root_->GetRootGoverningRank());
  row_root_->SetRootGoverningRank(other->row_root_->GetRootGoverningRank());
}

std::int16_t CLabelManager::UpdateLabelTrees(ZVDSCube* cube) {
  // Both axes are updated before the results are combined. Joining the two calls directly with ||
  // would skip the rows whenever the columns failed.
  const bool columns_failed = column_root_->UpdateLabels(cube) != 0;
  const bool rows_failed = row_root_->UpdateLabels(cube) != 0;
  return columns_failed || rows_failed ? kNothingThere : kDone;
}

void CLabelManager::GetLabelsOfType(BaseTypeNode::Type type, NodeArray& nodes, bool columns,
                                    bool rows) {
  if (columns) column_root_->GetNodesOfType(type, nodes);
  if (rows) row_root_->GetNodesOfType(type, nodes);
}

BaseTypeNode::Type CLabelManager::ValidateLabel(CLabelNode* node) {
  // A type of 0 means the label is not on that axis, so the rows are tried next.
  const BaseTypeNode::Type type = column_root_->Validate(node);
  return type != 0 ? type : row_root_->Validate(node);
}

std::int16_t CLabelManager::GenerateTempNodeIndices() {
  for (CLabelRoot* root : {column_root_.get(), row_root_.get()}) {
    // Numbering restarts on each axis, so a temporary index identifies a label only together with
    // its axis. It has to be generated before GetLabelNodeByTempIndex can find anything by it.
    std::int32_t counter = 0;
    root->UpdateTempIndex(counter);
  }
  return kDone;
}

CLabelNode* CLabelManager::GetLabelNodeByTempIndex(bool column_axis, std::int32_t index) {
  return GetRootNode(column_axis ? 1 : 0)->GetChildByTempIndex(index);
}

std::int32_t CLabelManager::GetLeafPos(BaseTypeNode* node) {
  if (!node) return -1;
  BaseTypeNode* leaf = node;
  // GetChild answers 0 while there is a first child, so this follows first children down to a
  // leaf. A node that is already a leaf stays as it is.
  for (BaseTypeNode* child = nullptr; leaf->GetChild(0, child) == 0;) leaf = child;
  for (CLabelRoot* root : {column_root_.get(), row_root_.get()}) {
    std::int32_t count = 0;
    bool found = false;
    root->GetLeafPos(leaf, count, found);
    // The count includes the leaf itself: if it is the third one, count is 3 and the position is
    // 2.
    if (found) return count - 1;
  }
  return -1;
}

std::int32_t CLabelManager::GetRankNodes(NodeArray& nodes, CLabelNode* axis,
                                         std::int32_t max_level, bool include_hidden) {
  return axis ? axis->GetRankLeaves(false, true, &nodes, include_hidden, max_level) : 0;
}

// ---------------------------------------------------------------------------------------------
// Positions and helpers

CLabelNode* CLabelManager::LabelAt(CLabelNode* root, std::int32_t level, std::int32_t index,
                                   bool suppress) const {
  if (!root) return nullptr;
  CLabelNode* label = nullptr;
  // A layout kept by the owner is asked first, and its answer is final even when the label is
  // null. Such a layout must follow every change to the tree, because edits look labels up again
  // after breaking a subset. Without one, the tree itself is searched.
  if (LaidOutLabelAt(root, level, index, suppress, label)) return label;
  return root->GetNode(level, index, suppress, -1, -1, false);
}

std::unique_ptr<CLabelNode> CLabelManager::MakeScratch(const CLabelNode* target) {
  // For a null target or one without a parent the scratch label stays blank. Whoever holds it
  // decides how long the removed labels live.
  auto scratch = std::make_unique<CLabelNode>();
  if (const CLabelNode* parent = target ? ToLabel(target->GetParent()) : nullptr) {
    *scratch = *parent;
  }
  return scratch;
}

void CLabelManager::DeleteDummyLevels(CLabelNode* root) {
  auto scratch = std::make_unique<CLabelNode>();
  // The level number advances only when a level is kept, because the next level slides into the
  // place of a deleted one. If levels 1 and 2 of four are all dummies, level 1 is deleted twice
  // and the former level 3 is then tested as level 1.
  for (std::int32_t level = 0; level < root->GetNumLevels();) {
    if (root->EveryWhereOfType(BaseTypeNode::kDummy, -1, level)) {
      root->DeleteLevelAt(-1, level, nullptr, scratch.get());
    } else {
      ++level;
    }
  }
}

ZVDSCategory* CLabelManager::CategoryOf(CLabelNode* label, ZVDSCube* cube) {
  return cube ? cube->GetCategoryNodeFromID(label->GetCatID()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Inserting

std::int16_t CLabelManager::InsertLevelAt(std::int32_t level, std::int32_t index, bool local,
                                          bool expand, const NodeArray& categories,
                                          CLabelNode* root, bool suppress) {
  CLabelNode* target = LabelAt(root, level, index, suppress);
  if (!target) {
    // When nothing is found at level -1, the root itself serves as target, provided the axis
    // counts exactly one leaf.
    if (level != -1 || root->CountLeaves(suppress, false) != 1) return kNothingThere;
    target = root;
  }
  // Only a common level below a subset's deepest members leaves the subset whole.
  if (auto* member = dynamic_cast<CSetLabel*>(target); member && (local || !member->EndOfSet())) {
    // BreakForEdit replaces `target` through the reference. A refusal leaves the axis unchanged
    // and counts as done, while a null target means that the position no longer exists.
    if (!BreakForEdit(target, level, index, root, suppress)) return kDone;
    if (!target) return kNothingThere;
  }
  NodeArray ranks;
  // Collected before the insertion, so the list holds only ranks that were there already, down to
  // one level below the target. They are removed after the new level is in.
  if (level != -1 && !local) GetRankNodes(ranks, root, level + 1);
  auto scratch = MakeScratch(target);

  NodeArray given = categories;
  if (local && given.size() == 1 && given[0] && given[0]->GetType() == BaseTypeNode::kCategory &&
      static_cast<ZVDSCategory*>(given[0])->GetDimCode() == target->GetDimCode(false)) {
    // A category of the target's own dimension dropped below it expands the target itself.
    given[0] = CategoryOf(target, root->GetCube());
    // Expansion is forced whatever the caller passed. If the cube lacks the target's category,
    // given[0] is now null and LabelsFor leaves it out.
    expand = true;
  }
  const auto labels = LabelsFor(given, !local);
  if (!labels.empty()) {
    root->InsertLevelAt(-1, level, ChildIndex(target), target, local, Pointers(labels), expand,
                        scratch.get());
  }
  for (BaseTypeNode* rank : ranks) {
    // Level and child index are read afresh for each rank, since the insertion and earlier
    // deletions can move it. The shared scratch label collects what is removed until the loop is
    // over.
    auto* label = static_cast<CLabelNode*>(rank);
    DeleteCategoryAt(label->GetLevel() - 1, ChildIndex(label), label, root, scratch.get());
  }
  return kDone;
}

std::int16_t CLabelManager::InsertCategoryAt(std::int32_t level, std::int32_t index,
                                             const NodeArray& categories, CLabelNode* root,
                                             bool suppress, bool before) {
  CLabelNode* target = LabelAt(root, level, index, suppress);
  // The root has no siblings, so nothing can be put beside it.
  if (!target || !target->GetParent()) return kNothingThere;
  if (!BreakBeside(target, level, index, root, suppress, before)) return kNothingThere;
  // The new labels take over the target's common flag, read only now because BreakBeside may have
  // put another label in `target`.
  const auto labels = LabelsFor(categories, target->IsCommon());
  if (!labels.empty()) {
    root->InsertCategoryAt(-1, level, ChildIndex(target), target, Pointers(labels), before);
  }
  return kDone;
}

// ---------------------------------------------------------------------------------------------
// Deleting

std::int16_t CLabelManager::DeleteLevelAt(std::int32_t level, std::int32_t index, ZVDSCube*,
                                          CLabelNode* root, bool suppress) {
  CLabelNode* target = LabelAt(root, level, index, suppress);
  if (!target || !target->GetParent()) return kNothingThere;
  // Every subset on the level is broken, after one question.
  NodeArray on_level;
  root->GetNodesAtLevel(on_level, target->GetLevel(), -1);
  for (BaseTypeNode* node : on_level) {
    auto* member = dynamic_cast<CSetLabel*>(node);
    if (!member) continue;
    if (!SetBreakWarning()) return kDone;
    // One call breaks every subset on the level, so the loop must stop after it. The pointers left
    // in `on_level` may refer to labels that the break replaced.
    BreakSet(member, true);
    target = LabelAt(root, level, index, suppress);
    if (!target || !target->GetParent()) return kNothingThere;
    break;
  }
  // Made only after any break, so that it takes its fields from the parent of the final target.
  auto scratch = MakeScratch(target);
  root->DeleteLevelAt(-1, level, target, scratch.get());
  return kDone;
}

std::int16_t CLabelManager::DeleteCategoryAt(std::int32_t level, std::int32_t child_index,
                                             CLabelNode* label, CLabelNode* root,
                                             CLabelNode* collector) {
  // The removed labels gather under a scratch label of this call's own and are handed to
  // `collector` before that label is destroyed on return.
  auto scratch = MakeScratch(label);
  root->DeleteCategoryAt(-1, level, child_index, label, nullptr, scratch.get());
  collector->CopyChildren(scratch.get(), true);
  return kDone;
}

// ---------------------------------------------------------------------------------------------
// Drilling and hiding

std::int16_t CLabelManager::DrillLabels(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                                        CLabelNode* root, bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  if (!label || !label->GetParent() || label->IsOfType(BaseTypeNode::kSetNode) ||
      label->IsOfType(BaseTypeNode::kRankNode)) {
    return kNothingThere;
  }
  ZVDSCategory* category = CategoryOf(label, cube);
  if (!category) return kNothingThere;
  NodeArray children;
  // A category without subcategories has nothing to drill into. Testing this before BreakForEdit
  // spares the user a question about a subset that would not change.
  if (category->CountChildren(BaseTypeNode::kCategory, &children) == 0) return kDone;
  if (!BreakForEdit(label, level, index, root, suppress)) return kNothingThere;
  if (!label || !label->GetParent()) return kNothingThere;

  std::int16_t result = kDone;
  // A next sibling that is a child of the category shows that the label is already drilled down in
  // place. With Year followed by Q1, drilling Year folds the quarters away; with Year followed by
  // another year, its children are added. A rank node as next sibling does not count as a child.
  const CLabelNode* next = label->GetNextSibling(false);
  if (next && !next->IsOfType(BaseTypeNode::kRankNode) &&
      category->HasChild(next->GetCatID(), false)) {
    result = root->DrillUp(-1, level, ChildIndex(label), label, category);
  } else {
    result = root->DrillDown(-1, level, ChildIndex(label), label, children);
  }
  // Either direction can leave a level holding nothing but dummies, so the axis is tidied in both
  // cases.
  DeleteDummyLevels(root);
  return result;
}

bool CLabelManager::CanDrillDown(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                                 CLabelNode* root, bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  // A pure query, so it asks no question and breaks no subset.
  if (!label || label == root || label->IsOfType(BaseTypeNode::kDummy | BaseTypeNode::kRankNode)) {
    return false;
  }
  ZVDSCategory* category = CategoryOf(label, cube);
  return category && category->CountChildren(BaseTypeNode::kCategory) > 0;
}

// Despite its name this changes nothing. It applies a next-sibling test like the one by which
// DrillLabels chooses its direction, and the folding itself happens there.
bool CLabelManager::DrillUp(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                            CLabelNode* root, bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  if (!label || label->IsOfType(BaseTypeNode::kDummy) || !label->GetParent() || !cube) {
    return false;
  }
  const CLabelNode* next = label->GetNextSibling(false);
  return next && cube->IsChildOf(next->GetCatID(), label->GetCatID());
}

std::int16_t CLabelManager::ToLeaf(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                                   CLabelNode* root, bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  if (!label || !label->GetParent() ||
      label->IsOfType(BaseTypeNode::kSetNode | BaseTypeNode::kRankNode)) {
    return kNothingThere;
  }
  if (!BreakForEdit(label, level, index, root, suppress)) return kNothingThere;
  if (!label || !label->GetParent()) return kNothingThere;
  // Looked up after the break, so that the category belongs to the label now at the position.
  ZVDSCategory* category = CategoryOf(label, cube);
  if (!category) return kNothingThere;
  NodeArray leaves;
  category->GetLeaves(BaseTypeNode::kCategory, leaves);
  return root->DrillToLeaf(-1, level, ChildIndex(label), label, leaves);
}

std::int16_t CLabelManager::SetHiddenSel(std::int32_t level, std::int32_t index, CLabelNode* root,
                                         bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  if (!label) return kNothingThere;
  // Subsets are not broken for hiding or unhiding, so no question is asked on either path.
  return root->SetHiddenSel(-1, level, ChildIndex(label), label, true);
}

std::int16_t CLabelManager::SetHiddenUnSel(std::int32_t level, std::int32_t index,
                                           CLabelNode* root, bool suppress) {
  CLabelNode* label = LabelAt(root, level, index, suppress);
  if (!label) return kNothingThere;
  return root->SetHiddenUnSel(-1, level, ChildIndex(label), label);
}

void CLabelManager::MakeSquare(bool column_axis) {
  CLabelRoot* root = GetRootNode(column_axis ? 1 : 0);
  NodeArray leaves;
  root->GetLeaves(leaves, false, false, false);
  std::int32_t deepest = 0;
  // The full depth must be known before any leaf is padded, hence two passes over the same list.
  // It stays 0 for an axis without leaves.
  for (BaseTypeNode* leaf : leaves) deepest = std::max(deepest, leaf->GetLevel());
  for (BaseTypeNode* leaf : leaves) {
    auto* label = static_cast<CLabelNode*>(leaf);
    // A leaf at level 1 on an axis whose deepest leaf is at level 3 gets two dummies, at levels 2
    // and 3. Continuing from the label just inserted chains them one below the other, each with
    // the common flag of the label above.
    for (std::int32_t level = label->GetLevel(); level < deepest; ++level) {
      label = label->InsertDummyNode(label, label->IsCommon(), nullptr);
    }
  }
  // The deepest leaves may be dummies themselves, so padding down to them can complete levels that
  // hold nothing else. These are dropped only once all leaves are padded.
  DeleteDummyLevels(root);
}
