/*
 * Turns cell results into doubles, reads one cell per member in a single batch, and picks the
 * members with the largest or smallest values. MemberCells fills `values` in member order, the
 * parallel layout KeepExtremes indexes by; a cell without a usable number is nullopt and is not
 * ranked.
 */
#include "zvds/member_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zvds/cell_batch.h"
#include "zvds/cell_requests.h"

namespace zvds {

std::optional<double> ScaledValue(const ZVDS_RESULT& result) {
  if (result.status != ZVDS_CELL_VALUE) return std::nullopt;
  double value = 0;
  if (result.kind == ZVDS_VALUE_INT32) {
    std::int32_t integer = 0;
    std::memcpy(&integer, result.value, sizeof integer);
    value = integer;
  } else if (result.kind == ZVDS_VALUE_INT64) {
    std::int64_t integer = 0;
    std::memcpy(&integer, result.value, sizeof integer);
    value = static_cast<double>(integer);
  } else if (result.kind == ZVDS_VALUE_DOUBLE) {
    std::memcpy(&value, result.value, sizeof value);
    // A double is returned without applying the scale. NaN counts as no value, since it would
    // break the ordering that nth_element relies on.
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
  } else {
    return std::nullopt;
  }
  // Dividing by the power keeps 12345 at scale 2 equal to the double 123.45.
  if (result.scale > 0) return value / std::pow(10.0, result.scale);
  // A negative scale multiplies: 12 at scale -3 gives 12000, and scale 0 leaves the value as it
  // is.
  return value * std::pow(10.0, -result.scale);
}

std::uint16_t MemberCells(const CubeModel& model, const std::vector<std::uint32_t>& context,
                          const DisplayCurrencies& currencies, const Term& members,
                          std::vector<std::optional<double>>& values, std::string& explanation) {
  values.clear();
  if (members.size() > kMaxCellsPerCall) {
    explanation = "A value condition would read " + std::to_string(members.size()) +
                  " cells, more than the " + std::to_string(kMaxCellsPerCall) +
                  " one query may read.";
    return ZVDS_E_TOO_MANY_CELLS;
  }
  CellBatch batch(model);
  CellAdder cells(batch, model, context, currencies);
  std::vector<std::uint32_t> categories(1);
  for (std::uint32_t member : members) {
    categories[0] = member;
    cells.Add(categories);
  }
  if (const auto status = batch.Run(explanation)) return status;
  // Cells were added in member order, so result i is taken as the value of members[i].
  for (std::size_t i = 0; i < members.size(); ++i) values.push_back(ScaledValue(batch.Result(i)));
  return ZVDS_OK;
}

Term KeepExtremes(const Term& members, const std::vector<std::optional<double>>& values,
                  std::uint64_t count, bool largest) {
  std::vector<double> ranked;
  for (const auto& value : values)
    if (value) ranked.push_back(*value);
  Term kept;
  if (count == 0 || ranked.empty()) return kept;
  const std::size_t edge = static_cast<std::size_t>(std::min<std::uint64_t>(count, ranked.size()));
  const auto better = [largest](double a, double b) { return largest ? a > b : a < b; };
  // Only the value at the cut is needed, not a full sort. The early return makes `edge` at least
  // 1, so `edge - 1` cannot wrap.
  std::nth_element(ranked.begin(), ranked.begin() + (edge - 1), ranked.end(), better);
  const double last = ranked[edge - 1];
  // Ties with the last value are all kept, in member order, so more than `count` may come back:
  // the largest 2 of 5, 3, 3, 1 keep three members.
  for (std::size_t i = 0; i < members.size(); ++i)
    if (values[i] && !better(last, *values[i])) kept.push_back(members[i]);
  return kept;
}

}  // namespace zvds
