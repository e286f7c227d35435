/*
 * Builds a cube's category tree piece by piece: a category that has children on the data server
 * starts with one placeholder child, and the first walk that counts its children swaps the
 * placeholder for the fetched categories. Searches, leaf and level walks run on top of that
 * expansion, while the loaded-only paths stop at a placeholder. The connection and the dimension
 * root are found by climbing the parent links, so a category must hang below a cube before it can
 * fetch. Each new category reports itself to that cube, whose index of loaded nodes then answers
 * questions of ancestry.
 */
#include "nodes/cube/zvds_category.h"

#include <algorithm>
#include <vector>

#include "common/zvds_wrappers.h"
#include "nodes/cube/zvds_cube.h"

namespace {

// The program listing a category's children, primary then step children:
// 100 ID 150 ID 112 1 0 (IDs four bytes, low byte first).
std::vector<std::uint8_t> ChildrenProgram(std::uint32_t id) {
  // For ID 4660 (0x1234) the program is 13 bytes: 100, 52, 18, 0, 0, 150, 52, 18, 0, 0, 112, 1, 0.
  std::vector<std::uint8_t> program;
  auto put_id = [&] {
    for (int shift = 0; shift < 32; shift += 8) {
      program.push_back(static_cast<std::uint8_t>(id >> shift));
    }
  };
  program.push_back(100);
  put_id();
  program.push_back(150);
  put_id();
  program.insert(program.end(), {112, 1, 0});
  return program;
}

constexpr std::uint32_t kExpandOptions = 0x58000;

// Null for a null node, the cube or a placeholder, so that climbs and child lookups can test the
// result instead of the type.
ZVDSCategory* AsCategory(BaseTypeNode* node) {
  return node && node->GetType() == BaseTypeNode::kCategory ? static_cast<ZVDSCategory*>(node)
                                                            : nullptr;
}

}  // namespace

ZVDSCategory::ZVDSCategory(std::string_view title, ZVDSNode* parent, const ZVDS_CATEGORY& record,
                           std::string_view category_code, std::string_view dimension_code)
    : ZVDSNode(title, kCategory, parent),
      record_(record),
      category_code_(category_code),
      dimension_code_(dimension_code) {
  // The base constructor has already linked the node below its parent, so the climb to the
  // dimension root works here. A dimension root finds itself, has no code to copy yet, and asks
  // the server.
  if (dimension_code_.empty()) {
    if (ZVDSCategory* root = GetDimensionRoot(); root && root != this) {
      dimension_code_ = root->GetDimCode();
    } else {
      GetCategoryText(GetConnection(), record_.dimension_id, ZVDS_TEXT_CODE, dimension_code_);
    }
  }
  // Added before any real child can be, which keeps it at index 0, the one place HasPlaceholder
  // looks.
  if (record_.child_count > 0 || record_.step_child_count > 0) new ZVDSDummyChild(this);
  // Comes last, so that the cube sees the category with its record and both codes filled in.
  if (ZVDSCube* cube = CubeAbove()) cube->CategoryAdded(*this);
}

ZVDSCube* ZVDSCategory::CubeAbove() const {
  BaseTypeNode* root = const_cast<ZVDSCategory*>(this)->GetRootNode();
  return root->GetType() == kCube ? static_cast<ZVDSCube*>(root) : nullptr;
}

// The node ID is left out: a handle names one node, so each side of the assignment keeps its own.
ZVDSCategory& ZVDSCategory::operator=(const ZVDSCategory& other) {
  ZVDSNode::operator=(other);
  record_ = other.record_;
  category_code_ = other.category_code_;
  dimension_code_ = other.dimension_code_;
  return *this;
}

// The expansion's status is dropped here; after a failed fetch the count is simply 0. Callers that
// need the reason call ExpandAllChildren themselves.
std::int32_t ZVDSCategory::CountChildren(std::int32_t mask, NodeArray* children) {
  ExpandAllChildren();
  return BaseTypeNode::CountChildren(mask, children);
}

std::uint16_t ZVDSCategory::GetText(std::uint16_t kind, std::string& text, bool dimension) const {
  if (kind == ZVDS_TEXT_CODE) {
    text = dimension ? dimension_code_ : category_code_;
  } else if (kind == ZVDS_TEXT_LABEL && !dimension) {
    text = GetTitle();
  }
  return kStatusOk;
}

// Levels are looked up through the same call as categories, with the level's ID in the category's
// place.
std::string ZVDSCategory::LevelText(std::uint16_t kind) const {
  std::string text;
  GetCategoryText(GetConnection(), record_.level_id, kind, text);
  return text;
}

std::string ZVDSCategory::GetLevelCode() const { return LevelText(ZVDS_TEXT_CODE); }
std::string ZVDSCategory::GetLevelLabel() const { return LevelText(ZVDS_TEXT_LABEL); }

std::uint16_t ZVDSCategory::GetConnection() const {
  for (const BaseTypeNode* node = GetParent(); node; node = node->GetParent()) {
    if (node->GetType() == kCube) return static_cast<const ZVDSCube*>(node)->GetConnection();
  }
  return 0;
}

bool ZVDSCategory::IsMeasure(bool own_flag_only) {
  if (record_.flags & ZVDS_CAT_MEASURE) return true;
  // Only a category directly below the cube is judged by its first child; a folder deeper in the
  // measures dimension answers by its own flag. Counting the children may fetch them.
  if (own_flag_only || !GetParent() || GetParent()->GetType() != kCube) return false;
  BaseTypeNode* first = nullptr;
  if (CountChildren() == 0 || GetChild(0, first) != kStatusOk) return false;
  const ZVDSCategory* child = AsCategory(first);
  return child && (child->record_.flags & ZVDS_CAT_MEASURE) != 0;
}

ZVDSCategory* ZVDSCategory::GetDimensionRoot() {
  // Stops either just below a cube or at the top of a tree without one; in the second case the
  // node has no parent and the answer is null.
  BaseTypeNode* node = this;
  while (node->GetParent() && node->GetParent()->GetType() != kCube) node = node->GetParent();
  return node->GetParent() ? AsCategory(node) : nullptr;
}

ZVDSCategory* ZVDSCategory::GetDrillPath() {
  // Starts at the parent, so a category that is itself the root of an alternate path gets the path
  // around it, not itself.
  for (BaseTypeNode* node = GetParent(); node; node = node->GetParent()) {
    ZVDSCategory* category = AsCategory(node);
    if (!category) break;
    if (category->IsNonRollup()) return category;
  }
  return GetDimensionRoot();
}

bool ZVDSCategory::HasPlaceholder() const {
  BaseTypeNode* first = nullptr;
  return GetChild(0, first) == kStatusOk && first->GetType() == kDummy;
}

std::uint16_t ZVDSCategory::ExpandAllChildren() {
  if (record_.child_count == 0 && record_.step_child_count == 0) return kStatusOk;
  if (GetConnection() == 0) return kStatusNoConnection;
  // Calls the base count by name: the override would call back into this method without end.
  if (BaseTypeNode::CountChildren() == 0) return kStatusNoChildNodes;
  if (!HasPlaceholder()) return kStatusOk;
  // The placeholder goes before the fetch, so the new children start at index 0. If the fetch then
  // fails the category is left with no child, and later calls answer 43 without asking the server
  // again.
  RemoveChild(0, true);
  return ExpandAllWithQueryEx();
}

std::uint16_t ZVDSCategory::ExpandAllWithQueryEx() {
  ZVDSCube* cube = static_cast<ZVDSCube*>(GetRootNode());
  if (!cube || cube->GetType() != kCube || cube->GetConnection() == 0) return kStatusNoConnection;
  const std::vector<std::uint8_t> program = ChildrenProgram(record_.category_id);
  QueryAnswer answer(cube->GetConnection());
  const std::uint16_t status =
      cube->QueryEx(nullptr, program.data(), kExpandOptions, nullptr, answer.get(), true);
  if (status != ZVDS_OK) return status;
  const ZVDS_QX& qx = *answer;
  // The texts come in pairs, code then label: the third category (i = 2) takes its code from
  // texts[4] and its title from texts[5]. The empty dimension code makes each child copy that of
  // the dimension root.
  for (std::uint32_t i = 0; i < qx.count; ++i) {
    new ZVDSCategory(qx.texts[2 * i + 1].text, this, qx.block->categories[i], qx.texts[2 * i].text,
                     "");
  }
  return status;
}

// This category, then its children, then each child's subtree in turn.
template <class Match>
ZVDSCategory* ZVDSCategory::Find(const Match& match, bool fetch) {
  if (match(*this)) return this;
  if (!fetch && HasPlaceholder()) return nullptr;
  NodeArray children;
  if (fetch) {
    CountChildren(kCategory, &children);
  } else {
    BaseTypeNode::CountChildren(kCategory, &children);
  }
  // All children are tested before any grandchild, so a near match wins over a deeper one in an
  // earlier branch. Each child is tested again when its own search starts, so a match function
  // must bear a second call for the same category.
  for (BaseTypeNode* child : children) {
    if (match(*static_cast<ZVDSCategory*>(child))) return static_cast<ZVDSCategory*>(child);
  }
  for (BaseTypeNode* child : children) {
    if (ZVDSCategory* found = static_cast<ZVDSCategory*>(child)->Find(match, fetch)) return found;
  }
  return nullptr;
}

// This category, then each child's subtree in turn, fetching as it goes.
template <class Match>
ZVDSCategory* ZVDSCategory::FindDepthFirst(const Match& match) {
  if (match(*this)) return this;
  NodeArray children;
  CountChildren(kCategory, &children);
  // Unlike Find, finishes the first child's whole subtree before looking at the second child.
  for (BaseTypeNode* child : children) {
    if (ZVDSCategory* found = static_cast<ZVDSCategory*>(child)->FindDepthFirst(match)) {
      return found;
    }
  }
  return nullptr;
}

// An ID that is not below this category costs a fetch of the whole subtree before null comes back.
ZVDSCategory* ZVDSCategory::GetCategoryNodeFromID(std::uint32_t id) {
  return Find([id](const ZVDSCategory& c) { return c.GetCategoryID() == id; }, true);
}

void ZVDSCategory::VisitLoaded(const std::function<void(ZVDSCategory&)>& visit) {
  // The match never succeeds, which drives the search through everything loaded.
  Find(
      [&](ZVDSCategory& c) {
        visit(c);
        return false;
      },
      false);
}

ZVDSCategory* ZVDSCategory::GetCategoryNodeFromCode(std::string_view dimension_code,
                                                    std::string_view category_code) {
  return Find(
      [&](const ZVDSCategory& c) {
        return c.dimension_code_ == dimension_code && c.category_code_ == category_code;
      },
      true);
}

ZVDSCategory* ZVDSCategory::QuickGetNodeFromCode(std::string_view dimension_code,
                                                 std::string_view category_code) {
  return Find(
      [&](const ZVDSCategory& c) {
        return c.dimension_code_ == dimension_code && c.category_code_ == category_code;
      },
      false);
}

ZVDSCategory* ZVDSCategory::GetCategoryFromLevelID(std::uint32_t level_id) {
  return FindDepthFirst([level_id](const ZVDSCategory& c) { return c.GetLevelID() == level_id; });
}

ZVDSCategory* ZVDSCategory::GetCategoryFromLevelCode(
    std::string_view level_code, std::optional<std::string_view> dimension_code) {
  return FindDepthFirst([&](const ZVDSCategory& c) {
    // The dimension code is compared first, as it is held here, while the level's code has to be
    // looked up for each category tested.
    return (!dimension_code || c.dimension_code_ == *dimension_code) &&
           c.GetLevelCode() == level_code;
  });
}

ZVDSCategory* ZVDSCategory::GetCategoryFromLevelLabel(
    std::string_view level_label, std::optional<std::string_view> dimension_code) {
  return FindDepthFirst([&](const ZVDSCategory& c) {
    return (!dimension_code || c.dimension_code_ == *dimension_code) &&
           c.GetLevelLabel() == level_label;
  });
}

bool ZVDSCategory::HasChild(std::uint32_t id, bool deep) const {
  ZVDSCube* cube = CubeAbove();
  ZVDSCategory* root = const_cast<ZVDSCategory*>(this)->GetDimensionRoot();
  if (!cube || !root) return false;
  // From each node of the category upward, which is as short as the tree is deep, rather than
  // through the subtree, which is as large as the dimension.
  return std::ranges::any_of(cube->LoadedNodes(*root, id), [&](const ZVDSCategory* node) {
    // The climb begins at the parent, so a category does not count as its own child. Without
    // `deep` only that first step is compared.
    for (const BaseTypeNode* above = node->GetParent(); above; above = above->GetParent()) {
      if (above == this) return true;
      if (!deep) return false;
    }
    return false;
  });
}

std::int32_t ZVDSCategory::GetLeaves(std::int32_t mask, NodeArray& leaves) {
  NodeArray children;
  CountChildren(kAnyType, &children);
  for (BaseTypeNode* child : children) {
    // An alternate drill path is skipped with everything below it.
    if (child->IsNonRollup() || !child->IsOfType(mask)) continue;
    // After the expansion above every child is a category.
    ZVDSCategory* category = AsCategory(child);
    // Counting fetches the child's own children, so a leaf is known only after the server was
    // asked; a child whose fetch failed holds none and is taken as a leaf.
    if (category && category->CountChildren(mask) > 0) {
      category->GetLeaves(mask, leaves);
    } else {
      leaves.push_back(child);
    }
  }
  // The size of the whole list, entries it held before the call included.
  return static_cast<std::int32_t>(leaves.size());
}

std::uint16_t ZVDSCategory::GetDescendants(NodeArray& nodes, std::uint32_t level_id,
                                           bool include_self) {
  if (include_self) nodes.push_back(this);
  if (level_id == kChildrenLevel) {
    CountChildren(kCategory, &nodes);
  } else if (level_id == kLeavesLevel) {
    if (CountChildren(kCategory) == 0) {
      nodes.push_back(this);
    } else {
      GetLeaves(kCategory, nodes);
    }
  } else if (GetLevelID() == level_id) {
    // The first category on the level along this path; appended already when asked for itself.
    if (!include_self) nodes.push_back(this);
  } else {
    // Each path is followed down until it meets the level and is not searched below that point.
    // The recursion passes false so that categories passed on the way are not added.
    NodeArray children;
    CountChildren(kCategory, &children);
    for (BaseTypeNode* child : children)
      static_cast<ZVDSCategory*>(child)->GetDescendants(nodes, level_id, false);
  }
  return kStatusOk;
}

std::uint16_t ZVDSCategory::GetLevels(NodeArray& nodes) {
  const std::uint16_t connection = GetConnection();
  const std::uint32_t ids[] = {record_.category_id};
  std::vector<std::uint32_t> levels(10);
  std::uint16_t count = 0;
  std::uint16_t status =
      zvdsGetChildLevels(connection, ids, 1, levels.data(), 10, &count);
  // The count can exceed the room given: if 14 levels are reported for 10 places, the list grows
  // to 14 and the call is repeated. A second count other than 14 means the answer no longer fits
  // the request, and fails.
  if (status == ZVDS_OK && count > 10) {
    const std::uint16_t asked = count;
    levels.assign(asked, 0);
    status = zvdsGetChildLevels(connection, ids, 1, levels.data(), asked, &count);
    if (status == ZVDS_OK && count != asked) return kStatusFailure;
  }
  if (status != ZVDS_OK) return status;
  levels.resize(std::min<std::size_t>(count, levels.size()));
  for (const std::uint32_t level : levels) {
    if (level == 0) break;
    // A level on which no category is found below this one adds nothing. The search is depth first
    // and may fetch.
    if (ZVDSCategory* first = GetCategoryFromLevelID(level)) nodes.push_back(first);
  }
  return status;
}
