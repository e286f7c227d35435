// The walks of a cube's category tree that subset programs are made of. They follow the tree as
// browsing shows it: a category's primary children, then its step children (alternate drill
// paths). Every walk answers category indexes of the model in tree order (depth first, children
// in order), each category once, and counts its work so that a program's cost stays bounded.
#pragma once

#include <cstdint>
#include <vector>

#include "zvds/cube_model.h"

namespace zvds {

// Category indexes of the model, in order, without repeats.
using Term = std::vector<std::uint32_t>;

// A level of one dimension.
struct LevelPlace {
  std::uint32_t dimension = kNone;  // index
  std::uint32_t depth = 0;
};

class CategoryWalks {
public:
  CategoryWalks(const CubeModel& model, std::uint64_t work_limit);

  // Work done so far (categories visited, characters compared); a walk stops early once it
  // passes the limit, and its answer is then incomplete.
  std::uint64_t& work() { return work_; }
  bool OverLimit() const { return work_ > limit_; }

  // The categories on `level` at or below `root`: on each path down, the first one met.
  Term OnLevel(std::uint32_t root, LevelPlace level);
  // The leaves at or below `root`, whatever their depth (`root` itself when it has no children).
  Term Leaves(std::uint32_t root);
  // `root` and every category below it.
  Term Subtree(std::uint32_t root);
  // Per member, its ancestor-or-self on `level` along its primary parents; none when that chain
  // passes the level by.
  Term AncestorsOnLevel(const Term& members, LevelPlace level);
  // Per member, the roots of the drill paths that lead to it: on each way up (primary parent,
  // then step parents) the first root of an alternate drill path, else the dimension root.
  Term DrillPathRoots(const Term& members);
  // The members that are (keep true) or are not (keep false) one of `categories` or below one.
  Term AtOrBelow(const Term& members, const Term& categories, bool keep);

private:
  template <class Visit>
  void Preorder(std::uint32_t root, Visit visit);
  void NewWalk();
  bool Mark(std::uint32_t index);  // false when this walk met the category before
  bool HasChildren(const Category& category) const;

  const CubeModel& model_;
  std::uint64_t limit_;
  std::uint64_t work_ = 0;
  std::vector<std::uint32_t> marks_;  // per category: the last walk that met it
  std::uint32_t walk_ = 0;
};

}  // namespace zvds
