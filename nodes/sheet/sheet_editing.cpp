// Editing a crosstab from worksheet cells: a cell is turned into a position (level, index) on one
// axis, or on both for a data cell, the label manager's layout operation runs there and, when it
// did something, the sheet is marked changed and updated.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "nodes/cube/node_status.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/set_node.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/interrupt.h"
#include "win/wait_cursor.h"

namespace {

// The single-cell commands compare an operation's result with exactly this value before they
// commit, so a status other than these two also leaves the sheet unmarked and not updated.
constexpr std::int16_t kDone = 0;
constexpr std::int16_t kNothingDone = 3;

// Both labels of a data cell: 3 only when neither operation did anything.
std::int16_t BothResults(std::int16_t column, std::int16_t row) {
  // One changed axis is enough to need an update: 0 and 3 give 0, while 3 and 3 give 3.
  return column == kNothingDone && row == kNothingDone ? kNothingDone : kDone;
}

bool AnyKind(std::int32_t kind, std::initializer_list<std::int32_t> kinds) {
  return std::ranges::find(kinds, kind) != kinds.end();
}

// A placeholder below a shorter branch is the only child of the label it stands for: hiding it
// hides that label. A hidden placeholder under a shown label is not saved, so the report would
// read back with the branch shown.
CLabelRoot::LevelLabels::value_type HiddenInPlaceOf(std::int32_t level, CLabelNode* label) {
  // The climb lowers the level with each step, so the returned pair still belongs together: a
  // placeholder at level 2, below a placeholder at level 1, below an ordinary label at level 0,
  // gives level 0 and that label.
  while (label->GetType() == BaseTypeNode::kDummy) {
    CLabelNode* parent = label->GetParentLabel();
    // A placeholder directly under the axis root or under a subset's node is kept as it is, since
    // neither of those is an ordinary label that could be hidden in its place.
    if (!parent || !parent->GetParent() || parent->GetType() == BaseTypeNode::kSetNode) break;
    label = parent;
    --level;
  }
  return {level, label};
}

// The label's index among its parent's children; 0 for a root.
std::int32_t ChildIndexOf(const CLabelNode* label) {
  const BaseTypeNode* parent = label->GetParent();
  return parent ? parent->GetChildIndex(label) : 0;
}

// The labels of an axis found by their place as CLabelNode::GetNode finds them, each label's
// children with the leaves they cover summed once, so that the labels of a long selection cost a
// search per level each rather than a walk of the axis each.
class AxisPlaces {
public:
  AxisPlaces(CLabelNode& root, bool suppress) : root_(root), suppress_(suppress) {}

  // The search starts at level -1 because the root takes no level, and with -1 as the last leaf
  // passed, so the first leaf has index 0. An index past the last leaf, or a level its branch
  // doesn't reach, gives null.
  CLabelNode* At(std::int32_t level, std::int32_t index) {
    return Find(root_, level, index, -1, -1);
  }

private:
  // The children a walk passes through, and the leaves covered up to the end of each.
  struct Counted {
    // The two vectors run in parallel. Children covering 2, 3 and 1 leaves give the ends 2, 5 and
    // 6, counted from the start of this label's own span.
    bool leaf = false;
    std::vector<CLabelNode*> children;
    std::vector<std::int32_t> ends;
  };

  const Counted& CountedOf(CLabelNode& label) {
    // An entry is kept for the life of the object and not recounted, so the axis must not change
    // while one is in use. GetSelectedNodes makes a fresh pair for each call and only reads the
    // axes.
    auto [at, fresh] = counted_.try_emplace(&label);
    if (!fresh) return at->second;
    const std::vector<CLabelNode*> children = label.GetChildLabels();
    // This is decided before suppressed children are skipped: a label whose children are all
    // suppressed is no leaf. Its lists stay empty and the search below it ends with null.
    at->second.leaf = children.empty();
    std::int32_t leaves = 0;
    for (CLabelNode* child : children) {
      // Suppressed children take no place on the sheet, so counting them would shift the index of
      // the labels after them.
      if (suppress_ && (child->AllKidsSuppressed() || child->IsSuppressed())) continue;
      leaves += child->CountLeaves(suppress_, false);
      at->second.children.push_back(child);
      at->second.ends.push_back(leaves);
    }
    return at->second;
  }

  // `current` is the level of the parent and `before` the index of the last leaf ahead of this
  // label. With root children covering 2, 3 and 1 leaves, index 3 looks for 3 - (-1) = 4, the
  // first end reaching 4 is 5, and the second child is entered with `before` = -1 + 2 = 1.
  CLabelNode* Find(CLabelNode& label, std::int32_t level, std::int32_t index, std::int32_t current,
                   std::int32_t before) {
    // A subset's instance finds its own way.
    if (label.GetType() == BaseTypeNode::kSetNode)
      return label.GetNode(level, index, suppress_, current, before, false);
    if (label.GetParent()) ++current;
    const Counted& counted = CountedOf(label);
    // A leaf covers one place, the one after `before`, and answers only for its own level. A
    // deeper level asked for at that index finds no label.
    if (counted.leaf) return current == level && before + 1 == index ? &label : nullptr;
    if (label.IsHidden()) return nullptr;
    // A child without leaves repeats the end before it: with ends 2, 2 and 5, looking for 3 passes
    // over the first two and lands on the child that holds the leaf.
    const auto end = std::ranges::lower_bound(counted.ends, index - before);
    if (end == counted.ends.end()) return nullptr;
    // The span was checked first, so any index under a label finds that label: a heading across
    // three leaves is returned for all three indexes.
    if (current == level) return &label;
    const auto child = end - counted.ends.begin();
    return Find(*counted.children[child], level, index, current,
                child == 0 ? before : before + counted.ends[child - 1]);
  }

  CLabelNode& root_;
  bool suppress_;
  std::unordered_map<const CLabelNode*, Counted> counted_;
};

}  // namespace

// Where a drop inserts: beside the label at the position, or a new level below the label at the
// position (under every label of that level, or with `local` under that label alone).
struct CSheetManager::DropPlace {
  // A kind of drop that doesn't fit the cell leaves kNowhere, and InsertAtDrop then inserts
  // nothing.
  enum Kind { kNowhere, kBeside, kLevel } kind = kNowhere;
  int axis = kRowAxis;
  // For kLevel this is the level above the new one, so a new level on top of level 0 is given as
  // -1.
  std::int32_t level = 0;
  std::int32_t index = 0;
  // Read for kLevel alone, as `before` is read for kBeside alone.
  bool local = false;
  bool before = false;
};

// ---------------------------------------------------------------------------------------------
// Cells and positions

CSheetManager::CellPositions CSheetManager::PositionsOfCell(std::int32_t column, std::int32_t row) {
  // Only the fields of the cell's region are filled; the others keep their defaults, so callers
  // must look at the region first. If column labels start at row 2, column 3, the cell in column
  // 5, row 2 has level 0 and index 2. On the row axis the two coordinates change roles.
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  CellPositions cell;
  cell.region = GetRegion(column, row);
  switch (cell.region) {
    case kColumnLabels:
      cell.axis = kColumnAxis, cell.level = row - x_row, cell.index = column - x_column;
      break;
    case kRowLabels:
      cell.axis = kRowAxis, cell.level = column - y_column, cell.index = row - y_row;
      break;
    case kDataCells:
      // A data cell stands for the innermost label of each axis. The level counts are those left
      // by the last writing of the labels, so the position matches the sheet as written, not an
      // axis changed since then.
      cell.column_level = x_num_rows_ - 1, cell.column_index = column - x_column;
      cell.row_level = y_num_columns_ - 1, cell.row_index = row - y_row;
      break;
    default: break;
  }
  return cell;
}

// Indexes count shown leaves, so every lookup by position has to use the same setting as the
// writing of the labels; with another one the same index could name a different label.
bool CSheetManager::AxisSuppress(int axis) const {
  return axis == kColumnAxis ? GetSuppressColumns() : GetSuppressRows();
}

// `outside` is handed back for a cell that is neither label nor data, and so decides whether the
// caller commits there: kDone leads to an update, kNothingDone does not.
std::int16_t CSheetManager::AtCellLabels(std::int32_t column, std::int32_t row,
                                         LabelOperation operation, ZVDSCube* cube,
                                         std::int16_t outside) {
  const CellPositions cell = PositionsOfCell(column, row);
  switch (cell.region) {
    case kColumnLabels:
    case kRowLabels: return (this->*operation)(cell.axis, cell.level, cell.index, cube);
    case kDataCells: return AtDataCellLabels(column, row, operation, cube);
    default: return outside;
  }
}

// The region is not checked here: the caller must know that this is a data cell, otherwise the
// operation runs with default positions. Both positions are worked out once, before the column
// operation can change the layout.
std::int16_t CSheetManager::AtDataCellLabels(std::int32_t column, std::int32_t row,
                                             LabelOperation operation, ZVDSCube* cube) {
  const CellPositions cell = PositionsOfCell(column, row);
  // The column label first, then the row label.
  const std::int16_t columns =
      (this->*operation)(kColumnAxis, cell.column_level, cell.column_index, cube);
  // The column result was stored beforehand because C++ leaves the order of two calls within one
  // argument list open.
  return BothResults(columns, (this->*operation)(kRowAxis, cell.row_level, cell.row_index, cube));
}

bool CSheetManager::AnyCellLabel(std::int32_t column, std::int32_t row, LabelTest test,
                                 ZVDSCube* cube) {
  const CellPositions cell = PositionsOfCell(column, row);
  switch (cell.region) {
    case kColumnLabels:
    case kRowLabels: return (this->*test)(cell.axis, cell.level, cell.index, cube);
    case kDataCells:
      // The test stops at the first yes: the row label isn't asked once the column label agrees.
      return (this->*test)(kColumnAxis, cell.column_level, cell.column_index, cube) ||
             (this->*test)(kRowAxis, cell.row_level, cell.row_index, cube);
    default: return false;
  }
}

void CSheetManager::Commit(ZVDSCube* cube, bool localise) {
  SetSheetDirty(true);
  UpDate(cube, nullptr, localise);
}

void CSheetManager::CommitShownLabels(ZVDSCube* cube) {
  // The destructor lowers the flag again even when the update throws, so it holds for this one
  // commit. It is set to false rather than to its earlier value, so these guards must not be
  // nested.
  struct Unchanged {
    bool& flag;
    explicit Unchanged(bool& f) : flag(f) { flag = true; }
    ~Unchanged() { flag = false; }
  } unchanged(values_unchanged_);
  Commit(cube);
}

// ---------------------------------------------------------------------------------------------
// Tests for the server's commands

bool CSheetManager::CanDelete(std::int32_t row, std::int32_t column) {
  // Takes the row before the column, as CanDrillDown, DrillToLeaf, DrillDataToLeaf and
  // CanDeleteSubset do, while the other commands take the column first. Both are plain integers,
  // so the compiler doesn't notice a swap.
  switch (GetRegion(column, row)) {
    case kColumnLabels:
    case kRowLabels: return true;
    case kDataCells:
      // Deleting at a data cell acts on a label of each axis, so both axes need at least one
      // level.
      return GetRootNode(kColumnAxis)->GetNumLevels() > 0 &&
             GetRootNode(kRowAxis)->GetNumLevels() > 0;
    default: return false;
  }
}

bool CSheetManager::CanDrillDownAt(int axis, std::int32_t level, std::int32_t index,
                                   ZVDSCube* cube) {
  // The class name is needed: CanDrillDown alone would find this class's own member, which takes a
  // worksheet cell instead of a position.
  return CLabelManager::CanDrillDown(level, index, cube, GetRootNode(axis), AxisSuppress(axis));
}

bool CSheetManager::CanDrillUpAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube* cube) {
  return CLabelManager::DrillUp(level, index, cube, GetRootNode(axis), AxisSuppress(axis));
}

bool CSheetManager::CanDrillDown(std::int32_t row, std::int32_t column, ZVDSCube* cube) {
  return AnyCellLabel(column, row, &CSheetManager::CanDrillDownAt, cube);
}

bool CSheetManager::CanDrillUp(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  return AnyCellLabel(column, row, &CSheetManager::CanDrillUpAt, cube);
}

bool CSheetManager::CanDrop(std::int32_t column, std::int32_t row, std::int32_t kind) {
  int axis = kRowAxis;
  std::int32_t level = 0, index = 0;
  CLabelNode* label = LabelAtCell(column, row, axis, level, index);
  if (!label) return false;
  // The kinds that put a level below the label's level, and those that put one above it.
  const bool below = axis == kColumnAxis ? AnyKind(kind, {64, 128}) : AnyKind(kind, {1, 2});
  const bool above = axis == kColumnAxis ? AnyKind(kind, {16, 32}) : AnyKind(kind, {4, 8});
  CLabelRoot* root = GetRootNode(axis);
  // A new level can't go where the branch has already ended in placeholders. Kind 64 on a column
  // label at level 1 is refused if that label has a placeholder child or if level 2 holds nothing
  // but placeholders.
  if (below && (label->HasChildOfType(BaseTypeNode::kDummy, false) ||
                root->EveryWhereOfType(BaseTypeNode::kDummy, -1, level + 1))) {
    return false;
  }
  // The same rule one level higher: a level above is refused when the label itself is a
  // placeholder or its whole level consists of them. Kinds that insert beside a label meet neither
  // test and are allowed.
  if (above && (label->IsOfType(BaseTypeNode::kDummy) ||
                root->EveryWhereOfType(BaseTypeNode::kDummy, -1, level))) {
    return false;
  }
  return true;
}

bool CSheetManager::CanUnhide() {
  return GetRootNode(kColumnAxis)->AnyHidden() || GetRootNode(kRowAxis)->AnyHidden();
}

// ---------------------------------------------------------------------------------------------
// Commands on one cell

std::int16_t CSheetManager::DrillAt(int axis, std::int32_t level, std::int32_t index,
                                    ZVDSCube* cube) {
  return DrillLabels(level, index, cube, GetRootNode(axis), AxisSuppress(axis));
}

std::int16_t CSheetManager::ToLeafAt(int axis, std::int32_t level, std::int32_t index,
                                     ZVDSCube* cube) {
  return ToLeaf(level, index, cube, GetRootNode(axis), AxisSuppress(axis));
}

std::int16_t CSheetManager::DeleteLevelAtAxis(int axis, std::int32_t level, std::int32_t index,
                                              ZVDSCube* cube) {
  return DeleteLevelAt(level, index, cube, GetRootNode(axis), AxisSuppress(axis));
}

// The unnamed cube is not used; it is there so that the signature fits LabelOperation and
// AtCellLabels can call this like the drills.
std::int16_t CSheetManager::HideSelAt(int axis, std::int32_t level, std::int32_t index, ZVDSCube*) {
  return SetHiddenSel(level, index, GetRootNode(axis), AxisSuppress(axis));
}

std::int16_t CSheetManager::HideUnSelAt(int axis, std::int32_t level, std::int32_t index,
                                        ZVDSCube*) {
  return SetHiddenUnSel(level, index, GetRootNode(axis), AxisSuppress(axis));
}

std::int16_t CSheetManager::Drill(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  win::WaitCursor wait;
  // This has to come before the operation: kDone is passed as the result for a cell without
  // labels, so a cell outside would otherwise cause an update.
  if (GetRegion(column, row) == kOutside) return kDone;
  // The update after a drill writes the user's own locale form.
  if (AtCellLabels(column, row, &CSheetManager::DrillAt, cube, kDone) == kDone) Commit(cube, true);
  // The caller gets kDone even when nothing was drilled; the operation's own result decides only
  // whether the sheet is updated.
  return kDone;
}

// Neither marks nor updates the sheet, unlike Drill: it returns the combined result of both axes
// and leaves the update to its caller. DrillDataToLeaf, DeleteDataLevelsAt, HideSelData and
// HideUnSelData work the same way.
std::int16_t CSheetManager::DrillData(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  return AtDataCellLabels(column, row, &CSheetManager::DrillAt, cube);
}

std::int16_t CSheetManager::DrillToLeaf(std::int32_t row, std::int32_t column, ZVDSCube* cube) {
  win::WaitCursor wait;
  if (AtCellLabels(column, row, &CSheetManager::ToLeafAt, cube, kDone) == kDone) Commit(cube);
  return kDone;
}

std::int16_t CSheetManager::DrillDataToLeaf(std::int32_t row, std::int32_t column, ZVDSCube* cube) {
  return AtDataCellLabels(column, row, &CSheetManager::ToLeafAt, cube);
}

std::int16_t CSheetManager::DeleteLevel(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  if (GetRegion(column, row) == kOutside) return kNothingDone;
  // kNothingDone is passed for a cell without labels, so such a cell leaves the sheet unmarked
  // here, where the drills and hides pass kDone.
  if (AtCellLabels(column, row, &CSheetManager::DeleteLevelAtAxis, cube, kNothingDone) == kDone) {
    Commit(cube);
  }
  return kDone;
}

std::int16_t CSheetManager::DeleteDataLevelsAt(std::int32_t column, std::int32_t row,
                                               ZVDSCube* cube) {
  return AtDataCellLabels(column, row, &CSheetManager::DeleteLevelAtAxis, cube);
}

std::int16_t CSheetManager::HideSelection(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  if (AtCellLabels(column, row, &CSheetManager::HideSelAt, cube, kDone) == kDone)
    CommitShownLabels(cube);
  return kDone;
}

std::int16_t CSheetManager::HideSelData(std::int32_t column, std::int32_t row) {
  // A null cube is fine here because HideSelAt ignores it; an operation that uses the cube could
  // not be run this way.
  return AtDataCellLabels(column, row, &CSheetManager::HideSelAt, nullptr);
}

std::int16_t CSheetManager::HideUnSelection(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  if (AtCellLabels(column, row, &CSheetManager::HideUnSelAt, cube, kDone) == kDone)
    CommitShownLabels(cube);
  return kDone;
}

std::int16_t CSheetManager::HideUnSelData(std::int32_t column, std::int32_t row) {
  return AtDataCellLabels(column, row, &CSheetManager::HideUnSelAt, nullptr);
}

// Works on both whole axes, whatever is selected. It uses the plain Commit, so values_unchanged_
// is not raised for this update as it is when labels are hidden.
void CSheetManager::UnHide(ZVDSCube* cube) {
  GetRootNode(kColumnAxis)->SetHiddenAll(false);
  GetRootNode(kRowAxis)->SetHiddenAll(false);
  Commit(cube);
}

// ---------------------------------------------------------------------------------------------
// Dropping

CSheetManager::DropPlace CSheetManager::PlaceOfDrop(std::int32_t kind, std::int32_t column,
                                                    std::int32_t row) {
  // Turns the drop's kind and cell into a place without changing anything, so the position refers
  // to the axis as it stands before the insertion.
  const CellPositions cell = PositionsOfCell(column, row);
  DropPlace place;
  place.axis = cell.axis;
  place.index = cell.index;
  const auto beside = [&](bool before) {
    place.kind = DropPlace::kBeside, place.level = cell.level, place.before = before;
  };
  const auto level = [&](std::int32_t below, bool local) {
    place.kind = DropPlace::kLevel, place.level = below, place.local = local;
  };
  // The same kind means different things on the two axes: 64 adds a level below a column label but
  // goes beside a row label. Kinds matched by none of the tests keep kNowhere.
  if (cell.region == kColumnLabels) {
    if (AnyKind(kind, {1, 2})) beside(false);
    if (kind == 8) beside(true);
    // A level above the label is expressed as one below the level before it: kind 32 on a label at
    // level 1 gives level 0 with `local` set, and on a label at level 0 it gives -1.
    if (AnyKind(kind, {16, 32})) level(cell.level - 1, kind == 32);
    if (AnyKind(kind, {64, 128})) level(cell.level, kind == 128);
  } else if (cell.region == kRowLabels) {
    if (AnyKind(kind, {1, 2})) level(cell.level, kind == 2);
    if (kind == 4) level(cell.level - 1, false);
    if (kind == 32) beside(true);
    if (AnyKind(kind, {64, 128})) beside(false);
  } else if (cell.region == kDataCells && (kind == 4 || kind == 16)) {
    // A new level on the row axis (kind 4) or the column axis (16), placed by the cell's own
    // coordinates.
    std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
    GetXStart(x_row, x_column);
    GetYStart(y_row, y_column);
    place.axis = kind == 4 ? kRowAxis : kColumnAxis;
    place.index = kind == 4 ? std::max(0, row - y_row) : std::max(0, column - x_column);
    level(kind == 4 ? column - 1 : row - 1, false);
  }
  return place;
}

std::int16_t CSheetManager::InsertAtDrop(std::int32_t kind, std::int32_t column, std::int32_t row,
                                         const NodeArray* categories, CSetDefinition* subset) {
  // One of `categories` and `subset` is expected: a non-null `categories` wins and the subset is
  // then not looked at.
  const DropPlace place = PlaceOfDrop(kind, column, row);
  CLabelRoot* root = GetRootNode(place.axis);
  const bool suppress = AxisSuppress(place.axis);
  if (place.kind == DropPlace::kBeside) {
    return categories ? InsertCategoryAt(place.level, place.index, *categories, root, suppress,
                                         place.before)
                      : InsertSetAt(place.level, place.index, subset, root, suppress, place.before);
  }
  if (place.kind == DropPlace::kLevel) {
    return categories ? InsertLevelAt(place.level, place.index, place.local, false, *categories,
                                      root, suppress)
                      : InsertSetAtLevel(place.level, place.index, place.local, false, subset, root,
                                         suppress);
  }
  return kNothingDone;
}

std::int16_t CSheetManager::DropOnto(std::int32_t kind, std::int32_t column, std::int32_t row,
                                     const NodeArray& nodes) {
  // An empty drop counts as done and returns before the sheet is marked or updated.
  if (nodes.empty()) return kDone;
  // The cube isn't passed in but found as the root above the first node. Nodes whose root is not a
  // cube are turned down before anything is inserted.
  auto* cube = nodes.front() ? dynamic_cast<ZVDSCube*>(nodes.front()->GetRootNode()) : nullptr;
  if (!cube) return kNothingDone;
  InsertAtDrop(kind, column, row, &nodes, nullptr);
  Commit(cube);
  return kDone;
}

std::int16_t CSheetManager::DropOnto(std::int32_t kind, std::int32_t column, std::int32_t row,
                                     CSetDefinition* subset, ZVDSCube* cube) {
  if (!subset || !cube) return kNothingDone;
  // kDone is 0, so any other result ends the drop here and is passed on, with the sheet neither
  // marked nor updated.
  if (const std::int16_t result = InsertAtDrop(kind, column, row, nullptr, subset)) return result;
  SetSheetDirty(true);
  // Runs between the insertion and the update, which is why the steps of Commit are written out
  // here.
  CheckSetDefinitions();
  UpDate(cube, nullptr, false);
  return kDone;
}

// ---------------------------------------------------------------------------------------------
// Ranges

std::int16_t CSheetManager::GetSelectedNodes(const CellRect& range, ZVDSCube*,
                                             LevelNodes& column_labels, LevelNodes& row_labels,
                                             bool common) {
  // One lookup per axis serves the whole range, so each label's leaves are summed once however
  // many cells are selected. Nothing in the loop may change the axes.
  AxisPlaces column_places(*GetRootNode(kColumnAxis), AxisSuppress(kColumnAxis));
  AxisPlaces row_places(*GetRootNode(kRowAxis), AxisSuppress(kRowAxis));
  const auto select = [&](int axis, std::int32_t level, std::int32_t index, bool with_parent) {
    CLabelNode* label = (axis == kColumnAxis ? column_places : row_places).At(level, index);
    // An axis without labels gives a data cell level -1 and index 0, and that finds the axis root
    // itself. `with_parent` keeps the root out of the selection, where hiding or deleting would
    // act on it.
    if (!label || (with_parent && !label->GetParent())) return;
    (axis == kColumnAxis ? column_labels : row_labels).push_back({level, label});
  };
  // Cells outside the crosstab stand for no label: only the part inside is looked at.
  if (range.left > range.right || range.top > range.bottom) return kDone;
  // The clipping would swap reversed edges and make a real range of them, so an empty range has to
  // be turned away before it.
  const std::optional<CellRect> cells = ClipToCrossTabRect(range);
  if (!cells) return kDone;
  // Labels are added once per cell, so the lists can hold duplicates: a block of 3 columns by 4
  // rows of data adds each column label four times and each row label three times. Callers must
  // cope with that.
  for (std::int32_t column = cells->left; column <= cells->right; ++column) {
    for (std::int32_t row = cells->top; row <= cells->bottom; ++row) {
      // The lists may be partly filled at this point, so a caller that must not act on half a
      // selection has to check the result.
      if (win::InterruptRequested()) return kStatusInterrupted;
      const CellPositions cell = PositionsOfCell(column, row);
      if (cell.region == kColumnLabels || cell.region == kRowLabels) {
        select(cell.axis, cell.level, cell.index, false);
      } else if (cell.region == kDataCells) {
        select(kColumnAxis, cell.column_level, cell.column_index, true);
        select(kRowAxis, cell.row_level, cell.row_index, true);
      }
    }
  }
  // Done after the loop, so the search for common instances runs once per axis over the finished
  // list instead of once per cell.
  if (common) {
    AddCommonInstances(kColumnAxis, column_labels);
    AddCommonInstances(kRowAxis, row_labels);
  }
  return kDone;
}

void CSheetManager::AddCommonInstances(int axis, LevelNodes& labels) {
  // The instances found go into a list of their own and are added at the end, so they are not used
  // as targets themselves.
  CLabelRoot::LevelLabels targets, instances;
  for (const LevelNodeStruct& entry : labels) targets.emplace_back(entry.level, entry.label);
  GetRootNode(axis)->AppendCommonNodes(targets, instances);
  for (const auto& [level, label] : instances) labels.push_back({level, label});
}

std::int16_t CSheetManager::HideSelectionRange(const CellRect& range, ZVDSCube* cube) {
  LevelNodes columns, rows;
  // After an interruption nothing has been hidden yet, so giving up here leaves both axes as they
  // were.
  if (GetSelectedNodes(range, cube, columns, rows, false) != kDone) return kNothingDone;
  {
    win::WaitCursor wait;
    for (const int axis : {kColumnAxis, kRowAxis}) {
      CLabelRoot::LevelLabels targets;
      for (const LevelNodeStruct& entry : axis == kColumnAxis ? columns : rows)
        targets.push_back(HiddenInPlaceOf(entry.level, entry.label));
      GetRootNode(axis)->HideSelected(targets);
    }
  }
  CommitShownLabels(cube);
  return kDone;
}

std::int16_t CSheetManager::HideUnSelectionRange(const CellRect& range, ZVDSCube* cube) {
  LevelNodes columns, rows;
  // Asks for the common instances too, so that other places of a selected label are shown again
  // along with it.
  if (GetSelectedNodes(range, cube, columns, rows, true) != kDone) return kNothingDone;
  // An axis is hidden as a whole first and the picked labels are shown again afterwards. An axis
  // without a pick is skipped: a selection of column labels alone would otherwise leave no rows.
  if (!columns.empty()) GetRootNode(kColumnAxis)->SetHidden(true);
  if (!rows.empty()) GetRootNode(kRowAxis)->SetHidden(true);
  for (const LevelNodes* selected : {&columns, &rows}) {
    for (const LevelNodeStruct& entry : *selected) entry.label->SetHidden(false);
  }
  CommitShownLabels(cube);
  return kDone;
}

void CSheetManager::DeleteSelectedLabels(int axis, LevelNodes& labels, ZVDSCube* cube) {
  // Deepest labels go first, so a label is handled before the one it hangs under: levels 0, 2 and
  // 1 are worked through as 2, 1 and 0. Labels of equal level keep the order of selection.
  std::ranges::stable_sort(labels, std::ranges::greater{}, &LevelNodeStruct::level);
  CLabelRoot* root = GetRootNode(axis);
  auto scratch = std::make_unique<CLabelNode>();
  for (const LevelNodeStruct& entry : labels) {
    // A label selected twice, or taken along with one deleted before it, is no longer on the
    // axis: it waits under the scratch label and is not looked at again.
    if (!root->Validate(entry.label)) continue;
    // The child index is looked up at the moment of deletion, because each deletion moves the
    // later siblings up: once child 1 is gone, the former child 2 is child 1.
    DeleteCategoryAt(entry.level, ChildIndexOf(entry.label), entry.label, root, scratch.get());
  }
  // The deleted labels had to stay alive for the checks in the loop. From here on the pointers in
  // `labels` may no longer be used.
  scratch.reset();
  // Deletions can leave a level with nothing but placeholders, and such a level is removed. Going
  // from the deepest up keeps the numbers still to come valid: removing level 2 of three leaves 0
  // and 1 in place.
  for (std::int32_t level = root->GetNumLevels() - 1; level >= 0; --level) {
    if (root->EveryWhereOfType(BaseTypeNode::kDummy, -1, level)) {
      DeleteLevelAt(level, 0, cube, root, AxisSuppress(axis));
    }
  }
}

std::int16_t CSheetManager::DeleteCategoryRange(const CellRect& range, ZVDSCube* cube) {
  // Subsets are broken before the labels are collected, since breaking one turns its members into
  // labels and pointers gathered earlier could be stale. If the user declines the warning, nothing
  // has been touched.
  if (RangeContainsSubsets(range)) {
    if (!SetBreakWarning()) return kNothingDone;
    BreakSubsetRange(range);
  }
  LevelNodes columns, rows;
  GetSelectedNodes(range, cube, columns, rows, false);
  DeleteSelectedLabels(kColumnAxis, columns, cube);
  DeleteSelectedLabels(kRowAxis, rows, cube);
  Commit(cube);
  return kDone;
}

std::optional<CellRect> CSheetManager::ClipToCrossTabRect(const CellRect& range) {
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  // The rows are counted only as far as the range reaches: the viewport at the top of a big
  // crosstab does not walk it to its end.
  const std::int32_t rows = CrosstabRowsUpTo(std::max(range.top, range.bottom) - x_row + 1);
  // All four edges are inclusive: with the first column at 1 and five columns, the right edge is 1
  // + 5 - 1 = 5. For a range ending at row 9 and a crosstab starting at row 2, 9 - 2 + 1 = 8 rows
  // are asked for, which reach row 9 if they exist.
  const CellRect crosstab{y_column, x_row, y_column + GetCrosstabCols() - 1, x_row + rows - 1};
  // Taking the smaller and larger of each pair lets a range dragged backwards be clipped like any
  // other.
  const CellRect clipped{std::max(std::min(range.left, range.right), crosstab.left),
                         std::max(std::min(range.top, range.bottom), crosstab.top),
                         std::min(std::max(range.left, range.right), crosstab.right),
                         std::min(std::max(range.top, range.bottom), crosstab.bottom)};
  if (clipped.left > clipped.right || clipped.top > clipped.bottom) return std::nullopt;
  return clipped;
}

// ---------------------------------------------------------------------------------------------
// Subsets

namespace {

CSetLabel* AsMember(CLabelNode* label) { return dynamic_cast<CSetLabel*>(label); }

// Counts the ancestors, so the root has depth 0 and a larger number lies deeper.
std::int32_t TreeDepth(const BaseTypeNode* node) {
  std::int32_t depth = 0;
  for (const BaseTypeNode* parent = node->GetParent(); parent; parent = parent->GetParent()) {
    ++depth;
  }
  return depth;
}

}  // namespace

CSheetManager::CellPositions CSheetManager::SubsetPositionsOfCell(std::int32_t column,
                                                                  std::int32_t row) {
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  CellPositions cell = PositionsOfCell(column, row);
  // For data cells the innermost levels come from the distance between the two label blocks rather
  // than from the written counts: column labels starting at row 2 and row labels at row 4 leave
  // two levels, so the last is 4 - 2 - 1 = 1.
  cell.column_level = y_row - x_row - 1;
  cell.row_level = x_column - y_column - 1;
  return cell;
}

bool CSheetManager::CanDeleteSubset(std::int32_t row, std::int32_t column) {
  const CellPositions cell = SubsetPositionsOfCell(column, row);
  const auto member = [this](int axis, std::int32_t level, std::int32_t index) {
    return CLabelManager::CanDeleteSubset(level, index, GetRootNode(axis), AxisSuppress(axis));
  };
  switch (cell.region) {
    case kColumnLabels:
    case kRowLabels: return member(cell.axis, cell.level, cell.index);
    case kDataCells:
      // One deletable subset on either axis is enough, in line with DeleteSubset, which tries both
      // axes for a data cell.
      return member(kColumnAxis, cell.column_level, cell.column_index) ||
             member(kRowAxis, cell.row_level, cell.row_index);
    default: return false;
  }
}

std::int16_t CSheetManager::DeleteSubset(std::int32_t column, std::int32_t row, ZVDSCube* cube) {
  const CellPositions cell = SubsetPositionsOfCell(column, row);
  const auto remove = [this, cube](int axis, std::int32_t level, std::int32_t index) {
    return CLabelManager::DeleteSubset(level, index, cube, GetRootNode(axis), AxisSuppress(axis));
  };
  std::int16_t result = kNothingDone;
  switch (cell.region) {
    case kColumnLabels:
    case kRowLabels: result = remove(cell.axis, cell.level, cell.index); break;
    case kDataCells: {
      // The update follows a subset deleted on either axis, not only on the row axis.
      const std::int16_t columns = remove(kColumnAxis, cell.column_level, cell.column_index);
      result = BothResults(columns, remove(kRowAxis, cell.row_level, cell.row_index));
      break;
    }
    default: break;
  }
  if (result == kDone) UpDate(cube, nullptr, false);
  return kDone;
}

bool CSheetManager::ContainsSubset(BaseTypeNode* node) {
  if (!node) return false;
  const auto* label = ToLabel(node);
  // A hidden or suppressed subset doesn't count itself, but the search still goes on below it,
  // where a shown one may be found.
  if (node->GetType() == BaseTypeNode::kSetNode && label && !label->IsHidden() &&
      !label->IsSuppressed()) {
    return true;
  }
  // The own list walked in place: a ranked axis of many labels is asked this at every update.
  return std::ranges::any_of(node->OwnChildren(),
                             [](const auto& child) { return ContainsSubset(child.get()); });
}

bool CSheetManager::AxisContainsSingleSubset(CLabelRoot* root) {
  if (!root) return false;
  // The first and the last label alone, found in the own list: a ranked axis of many labels is
  // asked this at every update.
  const auto children = root->OwnChildren();
  // The own list can hold nodes that are no labels, so its plain first and last entries can't be
  // relied on.
  const auto is_label = [](const auto& child) { return child->AsLabel() != nullptr; };
  const auto first = std::ranges::find_if(children, is_label);
  if (first == children.end()) return false;
  // The reverse search can't run off the list, because the search from the front has already found
  // a label.
  const auto last = std::find_if(children.rbegin(), children.rend(), is_label);
  auto* first_set = dynamic_cast<CSetNode*>(first->get());
  auto* last_set = dynamic_cast<CSetNode*>(last->get());
  // A lone subset is first and last at once and passes. An ordinary label at either end makes its
  // cast null and the answer false.
  return first_set && last_set && first_set->GetSetNode() == last_set->GetSetNode();
}

bool CSheetManager::RangeContainsSubsets(const CellRect& range) {
  LevelNodes columns, rows;
  GetSelectedNodes(range, nullptr, columns, rows, false);
  const auto member = [](const LevelNodeStruct& entry) { return AsMember(entry.label) != nullptr; };
  return std::ranges::any_of(columns, member) || std::ranges::any_of(rows, member);
}

// Changes the axes without marking or updating the sheet; DeleteCategoryRange commits once after
// its deletions.
std::int16_t CSheetManager::BreakSubsetRange(const CellRect& range) {
  LevelNodes columns, rows;
  GetSelectedNodes(range, nullptr, columns, rows, false);
  NodeArray subsets;
  const auto add = [&subsets](BaseTypeNode* subset) {
    // Several selected members lead to the same subset. It may be listed once only, since
    // converting it a second time would work on a node that has already been broken up.
    if (subset && std::ranges::find(subsets, subset) == subsets.end()) subsets.push_back(subset);
  };
  for (const LevelNodes* selected : {&columns, &rows}) {
    for (const LevelNodeStruct& entry : *selected) {
      CSetLabel* member = AsMember(entry.label);
      CSetNode* subset = member ? member->GetSetNode() : nullptr;
      if (!subset) continue;
      add(subset);
      // A common subset is broken together with the others found at its level, even those outside
      // the range.
      if (!subset->IsCommon()) continue;
      NodeArray level;
      GetSetNodesAtLevel(member, level);
      for (BaseTypeNode* other : level) add(other);
    }
  }
  BreakSetNodes(std::move(subsets));
  CheckSetDefinitions();
  return kDone;
}

void CSheetManager::BreakSetNodes(NodeArray subsets) {
  // A subset may hang below another one's members: the deeper is broken first, so that breaking
  // the one above (which copies what hangs below it) never leaves a listed node destroyed.
  std::ranges::stable_sort(subsets, std::ranges::greater{}, &TreeDepth);
  for (BaseTypeNode* node : subsets) {
    // The cast is unchecked, so the list may hold only subset nodes.
    auto* subset = static_cast<CSetNode*>(node);
    subset->ConvertSubsetToLabels(subset->GetParentLabel());
  }
}
