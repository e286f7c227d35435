#include "zvds/cell_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace zvds {
namespace {

// Dense sums are used while the slot combinations are this few (or few against the cells).
constexpr std::uint64_t kMaxDenseCombinations = std::uint64_t{1} << 20;

double PowerOfTen(int exponent) { return std::pow(10.0, exponent); }

ZVDS_RESULT Record(std::uint8_t status, std::uint16_t kind, std::int16_t scale) {
  ZVDS_RESULT result{};
  result.status = status;
  result.kind = kind;
  result.scale = scale;
  return result;
}

void PutInt32(ZVDS_RESULT& result, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) result.value[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void PutDouble(ZVDS_RESULT& result, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) result.value[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

CellBatch::CellBatch(const CubeModel& model)
    : model_(model), dimensions_(model.dimensions.size()) {}

std::uint32_t CellBatch::SlotOf(std::uint32_t dimension,
                                const std::vector<std::uint32_t>& categories) {
  DimensionSlots& slots = dimensions_[dimension];
  const auto next = static_cast<std::uint32_t>(slots.categories.size());
  if (categories.size() == 1) {
    const auto [it, added] = slots.single.emplace(categories.front(), next);
    if (added) slots.categories.push_back(categories);
    return it->second;
  }
  std::vector<std::uint32_t> key = categories;
  std::sort(key.begin(), key.end());
  const auto [it, added] = slots.several.emplace(key, next);
  if (added) slots.categories.push_back(std::move(key));
  return it->second;
}

void CellBatch::Add(const Selection& selection, double currency_factor) {
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d)
    cell_slots_.push_back(d == model_.measures_dimension ? 0 : SlotOf(d, selection.Of(d)));
  measures_.push_back(selection.Measure());
  denied_.push_back(selection.Denied() ? 1 : 0);
  factors_.push_back(currency_factor);
}

// The leaf ordinals a slot covers: the leaves below each of its categories (not through
// non-rollup categories, whose values stay out of their parents), those all of them share.
std::vector<std::uint32_t> CellBatch::LeavesOf(std::uint32_t dimension, std::uint32_t slot) {
  const auto& categories = dimensions_[dimension].categories[slot];
  const bool single = categories.size() == 1;
  std::vector<std::uint32_t> leaves;
  std::vector<std::uint32_t> hits(single ? 0 : model_.dimensions[dimension].leaves.size(), 0);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t category : categories) {
    ++walk_;  // a leaf reached twice through alternate paths counts once per category
    pending.assign(1, category);
    while (!pending.empty()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      if (walk_mark_[index] == walk_) continue;
      walk_mark_[index] = walk_;
      const Category& entry = model_.categories[index];
      if (entry.leaf_ordinal != kNone) {
        if (single)
          leaves.push_back(entry.leaf_ordinal);
        else
          ++hits[entry.leaf_ordinal];
      }
      for (const auto* list : {&entry.children, &entry.step_children})
        for (std::uint32_t child : *list)
          if (model_.categories[child].non_rollup == 0) pending.push_back(child);
    }
  }
  for (std::uint32_t ordinal = 0; ordinal < hits.size(); ++ordinal)
    if (hits[ordinal] == categories.size()) leaves.push_back(ordinal);
  return leaves;
}

bool CellBatch::BuildSpreads(std::string& explanation) {
  spreads_.clear();
  combinations_ = 1;
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d) {
    if (d == model_.measures_dimension) continue;
    const std::size_t leaf_count = model_.dimensions[d].leaves.size();
    const auto slot_count = static_cast<std::uint32_t>(dimensions_[d].categories.size());
    std::vector<std::vector<std::uint32_t>> leaves(slot_count);
    for (std::uint32_t slot = 0; slot < slot_count; ++slot) leaves[slot] = LeavesOf(d, slot);
    // One slot holding every leaf filters nothing: the dimension takes no part in the scan.
    if (slot_count == 1 && leaves[0].size() == leaf_count) continue;
    Spread spread;
    spread.coordinates = &model_.facts.coordinates[d];
    spread.dimension = d;
    spread.stride = combinations_;
    spread.offsets.assign(leaf_count + 1, 0);
    for (const auto& list : leaves)
      for (std::uint32_t ordinal : list) ++spread.offsets[ordinal + 1];
    for (std::size_t i = 1; i <= leaf_count; ++i) spread.offsets[i] += spread.offsets[i - 1];
    spread.slots.resize(spread.offsets[leaf_count]);
    std::vector<std::uint32_t> fill(spread.offsets.begin(), spread.offsets.end() - 1);
    for (std::uint32_t slot = 0; slot < slot_count; ++slot)
      for (std::uint32_t ordinal : leaves[slot]) spread.slots[fill[ordinal]++] = slot;
    if (__builtin_mul_overflow(combinations_, std::uint64_t{slot_count}, &combinations_) ||
        combinations_ > (std::uint64_t{1} << 62)) {
      explanation = "The cells combine too many categories to be answered together.";
      return false;
    }
    spreads_.push_back(std::move(spread));
  }
  return true;
}

std::uint64_t CellBatch::KeyOf(std::size_t cell) const {
  std::uint64_t key = 0;
  for (const Spread& spread : spreads_)
    key += spread.stride * cell_slots_[cell * dimensions_.size() + spread.dimension];
  return key;
}

void CellBatch::BuildSums() {
  // The stored measures the cells need, through the operands of calculated ones.
  sums_of_measure_.assign(model_.measures.size(), kNone);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t measure : measures_)
    if (measure != kNone) pending.push_back(measure);
  std::vector<bool> seen(model_.measures.size(), false);
  std::vector<std::uint32_t> stored;
  while (!pending.empty()) {
    const std::uint32_t measure = pending.back();
    pending.pop_back();
    if (seen[measure]) continue;
    seen[measure] = true;
    const ZVDS_MEASURE& record = model_.measures[measure].record;
    if (record.calculation == ZVDS_CALC_NONE) {
      stored.push_back(measure);
      continue;
    }
    for (std::uint32_t operand : {record.operand_a, record.operand_b})
      pending.push_back(
          model_.measure_by_category.at(model_.ids.at(operand).index));
  }
  const std::size_t size = dense_ ? combinations_ : combination_of_.size();
  for (const FactColumn& column : model_.facts.columns) {
    if (!seen[column.measure] || sums_of_measure_[column.measure] != kNone) continue;
    Sums sums;
    sums.facts = &column;
    sums.doubles = model_.measures[column.measure].record.value_kind == ZVDS_VALUE_DOUBLE;
    sums.checked = model_.measures[column.measure].record.value_kind == ZVDS_VALUE_INT64;
    if (sums.doubles)
      sums.reals.assign(size, 0.0);
    else
      sums.integers.assign(size, 0);
    sums.counts.assign(size, 0);
    if (sums.checked) sums.overflow.assign(size, 0);
    sums_of_measure_[column.measure] = static_cast<std::uint32_t>(sums_.size());
    sums_.push_back(std::move(sums));
  }
}

void CellBatch::Scan() {
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> expanded;
  for (std::size_t row = 0; row < model_.facts.rows; ++row) {
    keys.assign(1, 0);
    bool outside = false;
    for (const Spread& spread : spreads_) {
      const std::uint32_t ordinal = (*spread.coordinates)[row];
      const std::uint32_t begin = spread.offsets[ordinal];
      const std::uint32_t end = spread.offsets[ordinal + 1];
      if (begin == end) {
        outside = true;
        break;
      }
      if (end - begin == 1) {
        const std::uint64_t step = spread.stride * spread.slots[begin];
        for (std::uint64_t& key : keys) key += step;
        continue;
      }
      expanded.clear();
      for (std::uint64_t key : keys)
        for (std::uint32_t i = begin; i < end; ++i)
          expanded.push_back(key + spread.stride * spread.slots[i]);
      keys.swap(expanded);
    }
    if (outside) continue;
    for (std::uint64_t key : keys) {
      std::size_t at = key;
      if (!dense_) {
        const auto it = combination_of_.find(key);
        if (it == combination_of_.end()) continue;
        at = it->second;
      }
      for (Sums& sums : sums_) {
        if (!sums.facts->present[row]) continue;
        ++sums.counts[at];
        if (sums.doubles) {
          sums.reals[at] += sums.facts->doubles[row];
        } else if (!sums.checked) {
          sums.integers[at] += sums.facts->integers[row];  // 32-bit values: no overflow
        } else if (__builtin_add_overflow(sums.integers[at], sums.facts->integers[row],
                                          &sums.integers[at])) {
          sums.overflow[at] = 1;
        }
      }
    }
  }
}

std::uint16_t CellBatch::Run(std::string& explanation) {
  if (size() > kMaxCellsPerCall) {
    explanation = "More than " + std::to_string(kMaxCellsPerCall) + " cells were asked at once.";
    return ZVDS_E_TOO_MANY_CELLS;
  }
  walk_mark_.assign(model_.categories.size(), 0);
  walk_ = 0;
  if (!BuildSpreads(explanation)) return ZVDS_E_TOO_MANY_CELLS;
  dense_ = combinations_ <= std::max<std::uint64_t>(kMaxDenseCombinations, 4 * size());
  combination_of_.clear();
  if (!dense_)
    for (std::size_t cell = 0; cell < size(); ++cell)
      combination_of_.emplace(KeyOf(cell), static_cast<std::uint32_t>(combination_of_.size()));
  BuildSums();
  Scan();
  amounts_.assign(model_.measures.size(), Amount{});
  amount_of_cell_.assign(model_.measures.size(), 0);
  return ZVDS_OK;
}

CellBatch::Amount CellBatch::Stored(std::uint32_t measure, std::uint32_t combination) const {
  const Sums& sums = sums_[sums_of_measure_[measure]];
  if (sums.checked && sums.overflow[combination]) return {ZVDS_CELL_OVERFLOW, 0};
  if (sums.counts[combination] == 0) return {ZVDS_CELL_MISSING, 0};
  if (sums.doubles) return {ZVDS_CELL_VALUE, sums.reals[combination]};
  const ZVDS_MEASURE& record = model_.measures[measure].record;
  const double value = static_cast<double>(sums.integers[combination]);
  return {ZVDS_CELL_VALUE,
          record.value_kind == ZVDS_VALUE_INT32 ? value / PowerOfTen(record.scale) : value};
}

CellBatch::Amount CellBatch::Evaluate(std::uint32_t measure, std::uint32_t combination) const {
  if (amount_of_cell_[measure] == answering_) return amounts_[measure];
  amounts_[measure] = Calculate(measure, combination);
  amount_of_cell_[measure] = answering_;
  return amounts_[measure];
}

CellBatch::Amount CellBatch::Calculate(std::uint32_t measure, std::uint32_t combination) const {
  const Measure& entry = model_.measures[measure];
  if (model_.categories[entry.category].denied) return {ZVDS_CELL_NOT_AUTHORISED, 0};
  const ZVDS_MEASURE& record = entry.record;
  if (record.calculation == ZVDS_CALC_NONE) return Stored(measure, combination);
  auto operand = [&](std::uint32_t id) {
    return Evaluate(model_.measure_by_category.at(model_.ids.at(id).index), combination);
  };
  const Amount a = operand(record.operand_a);
  const Amount b = operand(record.operand_b);
  // The gravest status of the operands wins.
  for (std::uint8_t status :
       {ZVDS_CELL_NOT_AUTHORISED, ZVDS_CELL_OVERFLOW, ZVDS_CELL_DIVIDE_BY_ZERO})
    if (a.status == status || b.status == status) return {status, 0};
  if (record.calculation == ZVDS_CALC_DIFFERENCE) {
    // A missing operand counts as nothing, unless both are missing.
    if (a.status == ZVDS_CELL_MISSING && b.status == ZVDS_CELL_MISSING)
      return {ZVDS_CELL_MISSING, 0};
    return {ZVDS_CELL_VALUE, (a.status == ZVDS_CELL_VALUE ? a.value : 0) -
                                 (b.status == ZVDS_CELL_VALUE ? b.value : 0)};
  }
  if (a.status == ZVDS_CELL_MISSING || b.status == ZVDS_CELL_MISSING)
    return {ZVDS_CELL_MISSING, 0};
  if (b.value == 0) return {ZVDS_CELL_DIVIDE_BY_ZERO, 0};
  return {ZVDS_CELL_VALUE, a.value / b.value};
}

ZVDS_RESULT CellBatch::Result(std::size_t cell) const {
  const std::uint32_t measure = measures_[cell];
  if (measure == kNone) return Record(ZVDS_CELL_MISSING, ZVDS_VALUE_DOUBLE, 0);
  const ZVDS_MEASURE& record = model_.measures[measure].record;
  const bool integer = record.value_kind == ZVDS_VALUE_INT32;
  ZVDS_RESULT result = Record(ZVDS_CELL_VALUE, integer ? ZVDS_VALUE_INT32 : ZVDS_VALUE_DOUBLE,
                              integer ? record.scale : std::int16_t{0});
  if (denied_[cell]) return result.status = ZVDS_CELL_NOT_AUTHORISED, result;
  std::uint32_t combination = 0;
  if (dense_) {
    combination = static_cast<std::uint32_t>(KeyOf(cell));
  } else {
    combination = combination_of_.at(KeyOf(cell));
  }
  answering_ = cell + 1;
  const Amount amount = Evaluate(measure, combination);
  result.status = amount.status;
  if (amount.status != ZVDS_CELL_VALUE) return result;
  const double value = amount.value * factors_[cell];
  if (!integer) {
    if (!std::isfinite(value)) return result.status = ZVDS_CELL_OVERFLOW, result;
    PutDouble(result, value);
    return result;
  }
  const double scaled = std::nearbyint(value * PowerOfTen(record.scale));
  if (!(std::fabs(scaled) <= std::numeric_limits<std::int32_t>::max()))
    return result.status = ZVDS_CELL_OVERFLOW, result;
  PutInt32(result, static_cast<std::int32_t>(scaled));
  return result;
}

bool IsZero(const ZVDS_RESULT& result) {
  if (result.status != ZVDS_CELL_VALUE) return false;
  if (result.kind == ZVDS_VALUE_DOUBLE) {
    double value = 0;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | result.value[i];
    value = std::bit_cast<double>(bits);
    return value == 0;
  }
  return result.value[0] == 0 && result.value[1] == 0 && result.value[2] == 0 &&
         result.value[3] == 0;
}

}  // namespace zvds
