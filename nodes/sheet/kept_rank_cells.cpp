/*
 * Serves cell values from a map keyed by the raw bytes of each expression. Keep copies a block of
 * expressions and cuts it into keys that are views into that copy; Answer cuts its request the
 * same way and looks up each piece. In both, records follow the order of the expressions.
 */
#include "nodes/sheet/kept_rank_cells.h"

#include "nodes/sheet/cell_expression.h"

namespace {

// Calls `each` with the bytes of every expression in turn (its "28 ID" members, then "27 1")
// while it answers true; whether every expression was taken.
template <typename Each>
bool ForEachExpression(const std::vector<std::uint8_t>& expressions, Each each) {
  // Stepping over whole members keeps an ID byte of 27 or 28 from being read as a tag; two members
  // and the end make 5 + 5 + 2 = 12 bytes.
  constexpr std::size_t kMemberBytes = 5, kEndBytes = 2;
  std::size_t start = 0, at = 0;
  while (at < expressions.size()) {
    if (expressions[at] == cell_expression::kTupleMember) {
      at += kMemberBytes;
      continue;
    }
    at += kEndBytes;
    if (!each(std::string_view(reinterpret_cast<const char*>(expressions.data()) + start,
                               at - start)))
      return false;
    start = at;
  }
  return true;
}

}  // namespace

void KeptRankCells::Clear() {
  context_.clear();
  cells_.clear();
  expressions_.clear();
}

bool KeptRankCells::Answer(std::string_view context, const std::vector<std::uint8_t>& expressions,
                           std::vector<ZVDS_RESULT>& records) const {
  if (cells_.empty() || context != context_) return false;
  std::size_t next = 0;
  const bool all = ForEachExpression(expressions, [&](std::string_view expression) {
    // The caller sizes `records` to the number of expressions; a surplus on either side makes the
    // answer false.
    const auto kept = next < records.size() ? cells_.find(expression) : cells_.end();
    if (kept == cells_.end()) return false;
    records[next++] = kept->second;
    return true;
  });
  return all && next == records.size();
}

void KeptRankCells::Keep(std::string_view context, const std::vector<std::uint8_t>& expressions,
                         const std::vector<ZVDS_RESULT>& records) {
  if (context != context_) {
    Clear();
    context_ = context;
  }
  // When the outer vector grows, the blocks are moved and their buffers stay put, so existing keys
  // remain valid.
  const std::vector<std::uint8_t>& kept = expressions_.emplace_back(expressions);
  cells_.reserve(cells_.size() + records.size());
  std::size_t next = 0;
  ForEachExpression(kept, [&](std::string_view expression) {
    if (next == records.size()) return false;
    // A repeated expression gets the new value but keeps its old key, so older blocks must live
    // until Clear.
    cells_.insert_or_assign(expression, records[next++]);
    return true;
  });
}
