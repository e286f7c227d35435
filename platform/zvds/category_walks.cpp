/*
 * Gathers lists of category indexes by walking a cube's categories down through children and step
 * children, or up through parents. A category can be reached by several ways, so walks mark what
 * they have met in marks_, which they share; one walk must end before the next begins. Steps add
 * up in work_ across calls, and nothing here resets it. Once OverLimit() holds, walks stop early
 * and a returned list may be incomplete.
 */
#include "zvds/category_walks.h"

#include <unordered_set>

namespace zvds {

CategoryWalks::CategoryWalks(const CubeModel& model, std::uint64_t work_limit)
    : model_(model), limit_(work_limit) {}

// Raising the number makes all old marks stale without clearing them: a category marked 4 counts
// as unmarked in walk 5. When the counter wraps to 0 the marks are cleared, since old numbers
// would come round again. Walks start at 1, so 0 means never marked.
void CategoryWalks::NewWalk() {
  if (marks_.empty() || ++walk_ == 0) {
    marks_.assign(model_.categories.size(), 0);
    walk_ = 1;
  }
}

bool CategoryWalks::Mark(std::uint32_t index) {
  if (marks_[index] == walk_) return false;
  marks_[index] = walk_;
  return true;
}

bool CategoryWalks::HasChildren(const Category& category) const {
  return !category.children.empty() || !category.step_children.empty();
}

// Depth first from `root`; `visit` answers whether to go below the category it is shown.
template <class Visit>
void CategoryWalks::Preorder(std::uint32_t root, Visit visit) {
  NewWalk();
  std::vector<std::uint32_t> pending{root};
  while (!pending.empty() && !OverLimit()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    ++work_;
    // Marks are set on taking a category off the stack, so one may wait there several times but is
    // shown to `visit` once. This also ends a walk whose links form a loop.
    if (!Mark(index) || !visit(index)) continue;
    const Category& category = model_.categories[index];
    // Pushed in reverse, step children first, because the stack hands back the last one first.
    // Children a, b and step child c are pushed as c, b, a and visited as a, b, c.
    pending.insert(pending.end(), category.step_children.rbegin(), category.step_children.rend());
    pending.insert(pending.end(), category.children.rbegin(), category.children.rend());
    work_ += category.children.size() + category.step_children.size();
  }
}

// Stops descending at the wanted depth, so nothing below it is visited. A root already deeper than
// the level, or one of another dimension, gives an empty list.
Term CategoryWalks::OnLevel(std::uint32_t root, LevelPlace level) {
  Term members;
  if (model_.categories[root].dimension != level.dimension) return members;
  Preorder(root, [&](std::uint32_t index) {
    const std::uint32_t depth = model_.categories[index].depth;
    if (depth == level.depth) members.push_back(index);
    return depth < level.depth;
  });
  return members;
}

// A root without children or step children is its own single leaf.
Term CategoryWalks::Leaves(std::uint32_t root) {
  Term members;
  Preorder(root, [&](std::uint32_t index) {
    if (!HasChildren(model_.categories[index])) members.push_back(index);
    return true;
  });
  return members;
}

Term CategoryWalks::Subtree(std::uint32_t root) {
  Term members;
  Preorder(root, [&](std::uint32_t index) {
    members.push_back(index);
    return true;
  });
  return members;
}

// Climbs by parent only, not by step parents. One walk covers all members, so an ancestor they
// share is listed once. A member already on the level stands for itself, and one above it adds
// nothing.
Term CategoryWalks::AncestorsOnLevel(const Term& members, LevelPlace level) {
  Term ancestors;
  NewWalk();
  for (std::uint32_t index : members) {
    if (OverLimit()) break;
    if (model_.categories[index].dimension != level.dimension) continue;
    while (index != kNone && model_.categories[index].depth > level.depth) {
      index = model_.categories[index].parent;
      ++work_;
    }
    if (index != kNone && model_.categories[index].depth == level.depth && Mark(index))
      ancestors.push_back(index);
  }
  return ancestors;
}

Term CategoryWalks::DrillPathRoots(const Term& members) {
  Term roots;
  std::unordered_set<std::uint32_t> found;
  for (std::uint32_t member : members) {
    // Each member needs a fresh walk, because its climb may cross categories an earlier member has
    // marked. Duplicates between members are kept out by `found` instead.
    NewWalk();
    std::vector<std::uint32_t> pending{member};
    while (!pending.empty() && !OverLimit()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      ++work_;
      if (!Mark(index)) continue;
      const Category& category = model_.categories[index];
      // A nonzero non_rollup ends the climb at an ancestor but not at the member itself, which is
      // still followed upwards.
      const bool path_root = index != member && category.non_rollup != 0;
      if (path_root || category.parent == kNone) {
        if (found.insert(index).second) roots.push_back(index);
        continue;
      }
      pending.insert(pending.end(), category.step_parents.rbegin(), category.step_parents.rend());
      pending.push_back(category.parent);
    }
  }
  return roots;
}

// With keep true the members at or below one of the categories remain, with keep false the others
// do; their order is preserved.
Term CategoryWalks::AtOrBelow(const Term& members, const Term& categories, bool keep) {
  const std::unordered_set<std::uint32_t> tops(categories.begin(), categories.end());
  Term kept;
  for (std::uint32_t member : members) {
    if (OverLimit()) break;
    NewWalk();
    bool below = false;
    std::vector<std::uint32_t> pending{member};
    // The limit is tested between members and not inside a climb, so each member is judged on a
    // climb that has run to its end.
    while (!below && !pending.empty()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      ++work_;
      if (!Mark(index)) continue;
      below = tops.count(index) != 0;
      const Category& category = model_.categories[index];
      pending.insert(pending.end(), category.step_parents.begin(), category.step_parents.end());
      if (category.parent != kNone) pending.push_back(category.parent);
    }
    if (below == keep) kept.push_back(member);
  }
  return kept;
}

}  // namespace zvds
