// The categories a cell covers, per dimension: the query context with the cell's own categories
// laid over it. Of two categories of one dimension the descendant wins; unrelated ones are both
// kept and the cell covers the leaves they share.
#pragma once

#include <cstdint>
#include <vector>

#include "zvds/cube_model.h"

namespace zvds {

class Selection {
public:
  // Every dimension at its root.
  explicit Selection(const CubeModel& model);

  // Takes another selection's categories into this one's memory.
  void Assign(const Selection& other) { per_dim_ = other.per_dim_; }

  // The listed categories (model indexes) replace, per dimension they name, what was selected.
  void Overlay(const std::vector<std::uint32_t>& categories);

  // The selected categories of a dimension (index), never empty.
  const std::vector<std::uint32_t>& Of(std::uint32_t dimension) const { return per_dim_[dimension]; }

  // The measure of the cell (index into model.measures), kNone when its measures category has
  // no measure at or below it.
  std::uint32_t Measure() const;

  // True when a selected category may not be read.
  bool Denied() const;

private:
  const CubeModel* model_;
  std::vector<std::vector<std::uint32_t>> per_dim_;
  std::vector<std::vector<std::uint32_t>> named_;  // Overlay's, kept for its memory
};

// True when `lower` lies below `upper` through primary or step children.
bool IsBelow(const CubeModel& model, std::uint32_t lower, std::uint32_t upper);

}  // namespace zvds
