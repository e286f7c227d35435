/*
 * Groups the fact row numbers by leaf in one flat array with an offset per leaf, building each
 * dimension's index under a lock when first asked.
 */
#include "zvds/leaf_rows.h"

#include "zvds/cube_model.h"

namespace zvds {

// A counting sort of the rows by leaf: rows stay in order within each leaf.
LeafRows::LeafRows(const Facts& facts, std::uint32_t dimension, std::size_t leaves)
    : offsets_(leaves + 1, 0), rows_(facts.rows) {
  facts.coordinates[dimension].Visit([&](const auto* ordinals) {
    // Counting one slot up lets the running sum yield starts: ordinals 1, 0, 1 over two leaves
    // give 0, 1, 2, then 0, 1, 3.
    for (std::size_t row = 0; row < facts.rows; ++row) ++offsets_[ordinals[row] + 1];
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) offsets_[leaf + 1] += offsets_[leaf];
    std::vector<std::uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t row = 0; row < facts.rows; ++row)
      rows_[fill[ordinals[row]]++] = static_cast<std::uint32_t>(row);
  });
}

const LeafRows& LeafIndex::Of(const Facts& facts, std::uint32_t dimension, std::size_t leaves) {
  const std::lock_guard lock(mutex_);
  if (made_.size() <= dimension) made_.resize(dimension + 1);
  // The unique_ptr keeps references already handed out valid when `made_` grows.
  if (!made_[dimension]) made_[dimension] = std::make_unique<LeafRows>(facts, dimension, leaves);
  return *made_[dimension];
}

}  // namespace zvds
