// The cells a sheet's ranks asked of the data server at its last update, kept by cell expression.
// An update after a step that changes no value (a hide changes only which labels are shown) takes
// its ranks' cells from here instead of asking every shown row's cell again: under the same filter
// context, and the cube not opened again since, the data server would answer the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zvds/zvds.h"

class KeptRankCells {
public:
  // Forgets every cell: the filter context changed, the cube was opened again, or an update that
  // may change values begins (its ranks keep what they ask anew).
  void Clear();

  // Fills `records` with the kept answers of the expressions (one after another, each "28 ID" ...
  // "27 1"), asked under `context`; false when any of them is not kept, `records` then undefined.
  bool Answer(std::string_view context, const std::vector<std::uint8_t>& expressions,
              std::vector<ZVDS_RESULT>& records) const;

  // Keeps the data server's answers to the expressions, asked under `context`; the cells of
  // another context are forgotten first.
  void Keep(std::string_view context, const std::vector<std::uint8_t>& expressions,
            const std::vector<ZVDS_RESULT>& records);

  std::size_t size() const { return cells_.size(); }

private:
  std::string context_;
  // The expressions kept, one block a Keep; the map's keys point into them.
  std::vector<std::vector<std::uint8_t>> expressions_;
  std::unordered_map<std::string_view, ZVDS_RESULT> cells_;
};
