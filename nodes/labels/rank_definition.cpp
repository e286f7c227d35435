/*
 * Copies, compares, releases and rebinds the settings of one rank, keeping what belongs to the
 * settings apart from what belongs to the single object that holds them.
 */
#include "nodes/labels/rank_definition.h"

#include <cassert>

CRankDefinition::CRankDefinition(const CRankDefinition& other)
    : title_(other.title_),
      axis_(other.axis_),
      show_ordinals_(other.show_ordinals_),
      highest_is_one_(other.highest_is_one_),
      sort_order_(other.sort_order_),
      auto_re_rank_(other.auto_re_rank_),
      query_context_(other.query_context_) {}

// The count tells how many holders this object has, so taking over the other's would make a later
// Release delete too early or not at all.
CRankDefinition& CRankDefinition::operator=(const CRankDefinition& other) {
  title_ = other.title_;
  axis_ = other.axis_;
  show_ordinals_ = other.show_ordinals_;
  highest_is_one_ = other.highest_is_one_;
  sort_order_ = other.sort_order_;
  auto_re_rank_ = other.auto_re_rank_;
  query_context_ = other.query_context_;
  return *this;
}

bool CRankDefinition::operator==(const CRankDefinition& other) const {
  return title_ == other.title_ && axis_ == other.axis_ && show_ordinals_ == other.show_ordinals_ &&
         highest_is_one_ == other.highest_is_one_ && sort_order_ == other.sort_order_ &&
         auto_re_rank_ == other.auto_re_rank_;
}

void CRankDefinition::Release() {
  assert(references_ > 0 && "released more often than referenced");
  // The object may be gone after this line, so nothing may touch a member below it.
  if (--references_ == 0) delete this;
}

std::int16_t CRankDefinition::UpdateFromCube(ZVDSCube* cube) {
  return static_cast<std::int16_t>(query_context_.Update(cube));
}
