// The list a rank pass works on: one element per leaf of the ranked axis, with the leaf's cube
// value at the rank's row or column and the ordinal the value earned.
#pragma once

#include <cstdint>
#include <vector>

#include "common/cell_result.h"

class CLabelNode;

struct RANKELEMENT {
  CResult result;
  // 1 for the best value; -1 while the element has none.
  std::int32_t ordinal = -1;
  // A leaf of the ranked axis (not owned).
  CLabelNode* label = nullptr;
};

using RankList = std::vector<RANKELEMENT>;
