// The fact rows of each leaf of a dimension, in row order. A call whose cells hold a few leaves
// of a big dimension reads the rows of those leaves instead of testing every fact row, so that
// its work follows the cells asked, not the cube.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zvds {

struct Facts;

class LeafRows {
public:
  LeafRows(const Facts& facts, std::uint32_t dimension, std::size_t leaves);

  // The rows whose leaf is `ordinal`, in row order.
  std::span<const std::uint32_t> Of(std::uint32_t ordinal) const {
    return {rows_.data() + offsets_[ordinal], rows_.data() + offsets_[ordinal + 1]};
  }

private:
  std::vector<std::uint32_t> offsets_;  // leaf ordinal -> its first row in rows_
  std::vector<std::uint32_t> rows_;
};

// Each dimension's LeafRows of one cube, made when a call first asks for it (4 bytes a fact row)
// and kept with the cube; calls on several threads may ask at once.
class LeafIndex {
public:
  const LeafRows& Of(const Facts& facts, std::uint32_t dimension, std::size_t leaves);

private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<LeafRows>> made_;  // by dimension
};

}  // namespace zvds
