#include "zvds/cell_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "zvds/engine.h"
#include "zvds/faults.h"

namespace zvds {
namespace {

// Dense sums are used while the slot combinations are this few (or few against the cells): each
// thread's partial sums take as many entries, so this bounds them for calls of a few cells.
constexpr std::uint64_t kMaxDenseCombinations = std::uint64_t{1} << 16;
std::uint64_t dense_limit_for_tests = 0;  // 0: none
bool plain_double_sums_for_tests = false;
bool units_as_doubles_for_tests = false;

// The facts are summed in chunks of this many rows, each chunk in blocks whose rows are first
// tested in every dimension and then added; a round sums kChunksPerThread chunks a thread, each
// into partial sums of its own that the next round reuses, so that a call holds partial sums for
// its cells' combinations a few times per thread, whatever the number of facts. They are merged
// in pieces of at most kMergeCombinations, one a thread at least.
constexpr std::size_t kChunkRows = std::size_t{1} << 15;
constexpr std::size_t kChunksPerThread = 2;
constexpr std::size_t kMergeCombinations = std::size_t{1} << 10;
// A piece merges the partials that have ended by then together, at most this many, a tile of this
// many combinations at a time: reading one partial after another, each from another thread's
// cache, waited on one line at a time.
constexpr std::size_t kMergeGroup = 8;
constexpr std::size_t kMergeTile = 64;
// A round takes more chunks while their partial sums stay within this many bytes: each round is
// a run of the threads (its chunks, then their merges), which costs more than a small partial.
// A double's sum takes 16 bytes (its compensation beside it).
constexpr std::size_t kRoundPartialBytes = std::size_t{20} << 20;
// The walks below this many slots or more are shared by the threads.
constexpr std::size_t kParallelSlots = 16;
// A dimension's rows are read from its LeafRows, rather than every row tested, when its slots
// hold at most this share of its leaves and their rows at most this share of all the facts.
constexpr std::size_t kListedShare = 32;
// A block is cut to fewer rows when its rows could add into more entries than this.
constexpr std::size_t kBlockEntries = std::size_t{1} << 14;

double PowerOfTen(int exponent) { return std::pow(10.0, exponent); }

// A leaf's place in a listed spread's sorted leaves.
std::uint32_t PlaceIn(const std::vector<std::uint32_t>& listed, std::uint32_t ordinal) {
  return static_cast<std::uint32_t>(std::lower_bound(listed.begin(), listed.end(), ordinal) -
                                    listed.begin());
}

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

bool FitsInt32(double scaled) {
  return scaled >= std::numeric_limits<std::int32_t>::min() &&
         scaled <= std::numeric_limits<std::int32_t>::max();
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
    // Cells come row by row: most ask for the category the cell before them asked for.
    if (categories.front() == slots.last_single) return slots.last_slot;
    const auto [it, added] = slots.single.try_emplace(categories.front(), next);
    if (added) slots.categories.push_back(categories);
    slots.last_single = categories.front();
    slots.last_slot = it->second;
    return it->second;
  }
  std::vector<std::uint32_t> key = categories;
  std::sort(key.begin(), key.end());
  const auto [it, added] = slots.several.try_emplace(key, next);
  if (added) slots.categories.push_back(std::move(key));
  return it->second;
}

void CellBatch::Reserve(std::size_t cells) {
  cell_slots_.reserve(cells * dimensions_.size());
  measures_.reserve(cells);
  denied_.reserve(cells);
  conversions_.reserve(cells);
}

void CellBatch::Add(const Selection& selection, const Conversion& conversion) {
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d)
    cell_slots_.push_back(d == model_.measures_dimension ? 0 : SlotOf(d, selection.Of(d)));
  measures_.push_back(selection.Measure());
  denied_.push_back(selection.Denied() ? 1 : 0);
  conversions_.push_back(conversion);
}

CellBatch::Taken CellBatch::TakeSlots(const CellBatch& part) {
  // New slots are numbered in the part's order, that of their first cells.
  Taken taken;
  taken.first = size();
  taken.slot_of.resize(dimensions_.size());
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d)
    for (const auto& categories : part.dimensions_[d].categories)
      taken.slot_of[d].push_back(SlotOf(d, categories));
  const std::size_t cells = size() + part.size();
  cell_slots_.resize(cells * dimensions_.size());
  measures_.resize(cells);
  denied_.resize(cells);
  conversions_.resize(cells);
  return taken;
}

void CellBatch::Place(const CellBatch& part, const Taken& taken) {
  const std::size_t count = dimensions_.size();
  std::uint32_t* slots = cell_slots_.data() + taken.first * count;
  for (std::size_t cell = 0; cell < part.size(); ++cell)
    for (std::uint32_t d = 0; d < count; ++d)
      slots[cell * count + d] = d == model_.measures_dimension
                                    ? 0
                                    : taken.slot_of[d][part.cell_slots_[cell * count + d]];
  std::copy(part.measures_.begin(), part.measures_.end(), measures_.begin() + taken.first);
  std::copy(part.denied_.begin(), part.denied_.end(), denied_.begin() + taken.first);
  std::copy(part.conversions_.begin(), part.conversions_.end(),
            conversions_.begin() + taken.first);
}

namespace {

// Per thread: the last walk of the thread's that reached each category, so that no call clears
// them (a walk's number is new to every category).
struct WalkMarks {
  std::vector<std::uint32_t> marks;
  std::uint32_t walk = 0;

  void Begin(std::size_t categories) {
    if (++walk == 0) {  // the numbers wrapped around
      std::fill(marks.begin(), marks.end(), 0);
      walk = 1;
    }
    if (marks.size() < categories) marks.resize(categories, 0);
  }
  // False when the walk has reached the category before.
  bool Reach(std::uint32_t category) { return std::exchange(marks[category], walk) != walk; }
};
thread_local WalkMarks walk_marks;

}  // namespace

// The leaf ordinals a slot covers: the leaves below each of its categories (not through
// non-rollup categories, whose values stay out of their parents), those all of them share.
std::vector<std::uint32_t> CellBatch::LeavesOf(std::uint32_t dimension, std::uint32_t slot) const {
  const auto& categories = dimensions_[dimension].categories[slot];
  const bool single = categories.size() == 1;
  std::vector<std::uint32_t> leaves;
  std::vector<std::uint32_t> hits(single ? 0 : model_.dimensions[dimension].leaves.size(), 0);
  const auto reach = [&](std::uint32_t ordinal) {
    if (single)
      leaves.push_back(ordinal);
    else
      ++hits[ordinal];
  };
  std::vector<std::uint32_t> pending;
  for (std::uint32_t category : categories) {
    const Category& top = model_.categories[category];
    if (top.first_leaf_below != kNone) {  // its leaves lie together: no walk
      const auto& tree = model_.dimensions[dimension].tree_leaves;
      std::for_each_n(tree.begin() + top.first_leaf_below, top.leaves_below, reach);
      continue;
    }
    // A leaf reached twice through alternate paths counts once per category.
    walk_marks.Begin(model_.categories.size());
    pending.assign(1, category);
    while (!pending.empty()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      if (!walk_marks.Reach(index)) continue;
      const Category& entry = model_.categories[index];
      if (entry.leaf_ordinal != kNone) reach(entry.leaf_ordinal);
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
  // The leaves of every slot of every dimension, but for a dimension whose one slot is a category
  // that plainly holds all its leaves: it filters nothing, and listing them would cost a call a
  // pass over a big dimension's leaves.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;  // dimension, slot
  std::vector<std::size_t> first_slot(dimensions_.size());
  std::vector<bool> every_leaf(dimensions_.size(), false);
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d) {
    first_slot[d] = slots.size();
    if (d == model_.measures_dimension) continue;
    const auto& categories = dimensions_[d].categories;
    if (categories.size() == 1 && categories.front().size() == 1) {
      const Category& only = model_.categories[categories.front().front()];
      every_leaf[d] =
          only.first_leaf_below != kNone && only.leaves_below == model_.dimensions[d].leaves.size();
    }
    if (every_leaf[d]) continue;
    for (std::uint32_t slot = 0; slot < categories.size(); ++slot) slots.emplace_back(d, slot);
  }
  std::vector<std::vector<std::uint32_t>> leaves_of(slots.size());
  const auto work_out = [&](std::size_t i) {
    leaves_of[i] = LeavesOf(slots[i].first, slots[i].second);
  };
  // The leaves of plain categories are copied here, sooner than the threads would take them; the
  // others' walks are shared, a slot a task taken in turn (a thread that walks a broad category
  // takes fewer).
  std::vector<std::size_t> walked;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto& categories = dimensions_[slots[i].first].categories[slots[i].second];
    if (std::all_of(categories.begin(), categories.end(), [&](std::uint32_t category) {
          return model_.categories[category].first_leaf_below != kNone;
        }))
      work_out(i);
    else
      walked.push_back(i);
  }
  if (walked.size() < kParallelSlots)
    for (std::size_t i : walked) work_out(i);
  else
    Engine::Get().Workers().Run(walked.size(), [&](std::size_t k) { work_out(walked[k]); });
  spreads_.clear();
  combinations_ = 1;
  const std::uint32_t listed = ListedDimension(leaves_of, first_slot, every_leaf);
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d) {
    if (d == model_.measures_dimension || every_leaf[d]) continue;
    const std::size_t leaf_count = model_.dimensions[d].leaves.size();
    const auto slot_count = static_cast<std::uint32_t>(dimensions_[d].categories.size());
    const std::span<const std::vector<std::uint32_t>> leaves(leaves_of.data() + first_slot[d],
                                                             slot_count);
    // One slot holding every leaf filters nothing: the dimension takes no part in the scan.
    if (slot_count == 1 && leaves[0].size() == leaf_count) continue;
    Spread spread;
    spread.coordinates = &model_.facts.coordinates[d];
    spread.dimension = d;
    spread.stride = combinations_;
    spread.slots = slot_count;
    if (d == listed) {
      for (const auto& slot : leaves)
        spread.listed.insert(spread.listed.end(), slot.begin(), slot.end());
      std::sort(spread.listed.begin(), spread.listed.end());
      spread.listed.erase(std::unique(spread.listed.begin(), spread.listed.end()),
                          spread.listed.end());
    }
    PlaceSteps(spread, leaves, leaf_count);
    if (__builtin_mul_overflow(combinations_, std::uint64_t{slot_count}, &combinations_) ||
        combinations_ > (std::uint64_t{1} << 62)) {
      explanation = "The cells combine too many categories to be answered together.";
      return false;
    }
    spreads_.push_back(std::move(spread));
  }
  // Testing the dimension that lets the fewest rows through first spares most rows the others.
  std::stable_sort(spreads_.begin(), spreads_.end(),
                   [](const Spread& a, const Spread& b) { return a.coverage < b.coverage; });
  std::size_t entries_per_row = 1;
  for (const Spread& spread : spreads_)
    entries_per_row = std::min(kBlockEntries, entries_per_row * std::max(spread.widest, 1u));
  block_rows_ = std::clamp<std::size_t>(kBlockEntries / entries_per_row, 1, kBlockRows);
  return true;
}

std::uint32_t CellBatch::ListedDimension(const std::vector<std::vector<std::uint32_t>>& leaves_of,
                                         const std::vector<std::size_t>& first_slot,
                                         const std::vector<bool>& every_leaf) {
  leaf_rows_ = nullptr;
  if (model_.cluster) return kNone;
  std::uint32_t best = kNone;
  std::size_t best_entries = 0, best_leaves = 0;
  for (std::uint32_t d = 0; d < dimensions_.size(); ++d) {
    if (d == model_.measures_dimension || every_leaf[d]) continue;
    std::size_t entries = 0;
    for (std::size_t slot = 0; slot < dimensions_[d].categories.size(); ++slot)
      entries += leaves_of[first_slot[d] + slot].size();
    const std::size_t leaves = model_.dimensions[d].leaves.size();
    // The smallest share entries / leaves, compared without division.
    if (leaves != 0 && entries * kListedShare <= leaves &&
        (best == kNone || entries * best_leaves < best_entries * leaves)) {
      best = d;
      best_entries = entries;
      best_leaves = leaves;
    }
  }
  if (best == kNone) return kNone;
  const LeafRows& rows = model_.leaf_rows->Of(model_.facts, best, best_leaves);
  std::size_t count = 0;
  for (std::size_t slot = 0; slot < dimensions_[best].categories.size(); ++slot)
    for (std::uint32_t ordinal : leaves_of[first_slot[best] + slot])
      count += rows.Of(ordinal).size();
  // A leaf in several slots is counted once for each: the rows are fewer than this.
  if (count * kListedShare > model_.facts.rows) return kNone;
  leaf_rows_ = &rows;
  return best;
}

void CellBatch::PlaceSteps(Spread& spread, std::span<const std::vector<std::uint32_t>> leaves,
                           std::size_t leaf_count) {
  const bool listed = !spread.listed.empty();
  const std::size_t places = listed ? spread.listed.size() : leaf_count;
  const auto place = [&](std::uint32_t ordinal) {
    return listed ? PlaceIn(spread.listed, ordinal) : ordinal;
  };
  spread.offsets.assign(places + 1, 0);
  for (const auto& slot : leaves)
    for (std::uint32_t ordinal : slot) ++spread.offsets[place(ordinal) + 1];
  std::size_t inside = places;
  if (!listed) {
    spread.inside.reserve(leaf_count);
    inside = 0;
    for (std::size_t i = 0; i < leaf_count; ++i) {
      spread.inside.push_back(spread.offsets[i + 1] != 0);
      inside += spread.inside.back();
    }
  }
  spread.coverage = leaf_count ? static_cast<double>(inside) / leaf_count : 0;
  spread.widest = 0;
  for (std::size_t i = 0; i < places; ++i) {
    spread.widest = std::max(spread.widest, spread.offsets[i + 1]);
    spread.offsets[i + 1] += spread.offsets[i];
  }
  spread.steps.resize(spread.offsets[places]);
  std::vector<std::uint32_t> fill(spread.offsets.begin(), spread.offsets.end() - 1);
  for (std::uint32_t slot = 0; slot < leaves.size(); ++slot)
    for (std::uint32_t ordinal : leaves[slot])
      spread.steps[fill[place(ordinal)]++] = spread.stride * slot;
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
      pending.push_back(model_.measure_by_category.at(model_.ids.at(operand).index));
  }
  Partial needed;
  for (const FactColumn& column : model_.facts.columns) {
    if (!seen[column.measure] || sums_of_measure_[column.measure] != kNone) continue;
    Sums& sums = needed.emplace_back();
    sums.facts = &column;
    const std::uint16_t kind = model_.measures[column.measure].record.value_kind;
    sums.units = plain_double_sums_for_tests || units_as_doubles_for_tests ? std::nullopt
                                                                          : UnitsOf(column);
    sums.doubles = kind == ZVDS_VALUE_DOUBLE && !sums.units;
    // A cluster's group may hold more rows than an integer sum of 64 bits can take.
    sums.wide = kind == ZVDS_VALUE_INT64 || (model_.cluster && !sums.doubles);
    sums_of_measure_[column.measure] = static_cast<std::uint32_t>(needed.size() - 1);
  }
  PlaceSums({&sums_}, needed, dense_ ? combinations_ : combination_of_.size(), sums_memory_);
  for (Sums& sums : sums_) {
    sums.Clear();
    if (sums.doubles) sums.MakeRests();
  }
}

std::optional<std::uint8_t> CellBatch::UnitsOf(const FactColumn& column) const {
  return model_.cluster ? model_.cluster->UnitsOf(column.measure)
                        : model_.UnitsInMemory(column);
}

void CellBatch::SumsMemory::Free::operator()(std::byte* bytes) const { std::free(bytes); }

void CellBatch::PlaceSums(std::vector<Partial*> partials, const Partial& like, std::size_t size,
                          SumsMemory& memory) {
  std::size_t bytes = 0;
  for (const Sums& sums : like) bytes += sums.Bytes(size);
  memory.bytes.reset(static_cast<std::byte*>(AllocateColumn(bytes * partials.size())));
  std::byte* at = memory.bytes.get();
  for (Partial* partial : partials) {
    partial->clear();
    for (const Sums& sums : like) {
      Sums& into = partial->emplace_back(sums.EmptyLike());
      into.Place(at, size);
      at += into.Bytes(size);
    }
  }
}

namespace {

// Each array starts on its own cache line.
constexpr std::size_t kLine = 64;
std::size_t Lines(std::size_t bytes) { return (bytes + kLine - 1) / kLine * kLine; }

// A double sum's spills are multiples of this: a running sum is kept below 2^1024.
constexpr double kSpill = 0x1p1023;

// The exact rounding error of `next`, the sum of `a` and `b` within a double's range (Knuth's
// two-sum: the same error as Neumaier's, but without a comparison in the hot path).
inline double RoundingError(double a, double b, double next) {
  const double added = next - a;
  return (a - (next - added)) + (b - added);
}

}  // namespace

CellBatch::Sums CellBatch::Sums::EmptyLike() const {
  Sums sums;
  sums.facts = facts;
  sums.doubles = doubles;
  sums.wide = wide;
  sums.units = units;
  return sums;
}

std::size_t CellBatch::Sums::Bytes(std::size_t combinations) const {
  if (doubles) return Lines(combinations * 16);
  return Lines(combinations * (wide ? 16 : 8)) + Lines(combinations);
}

void CellBatch::Sums::Place(std::byte* memory, std::size_t combinations) {
  size = combinations;
  integers = nullptr;
  wides = nullptr;
  reals = nullptr;
  rests.clear();
  has_rows = nullptr;
  if (doubles) {
    reals = reinterpret_cast<double*>(memory);
    return;
  }
  if (wide)
    wides = reinterpret_cast<Wide*>(memory);
  else
    integers = reinterpret_cast<std::int64_t*>(memory);
  has_rows = reinterpret_cast<std::uint8_t*>(memory + Lines(size * (wide ? 16 : 8)));
}

void CellBatch::Sums::Clear() {
  if (doubles) {
    for (std::size_t at = 0; at < size; ++at) {
      reals[2 * at] = -0.0;
      reals[2 * at + 1] = 0.0;
    }
    rests.clear();  // made again at the next rest
    return;
  }
  if (wide)
    std::fill_n(wides, size, 0);
  else
    std::fill_n(integers, size, 0);
  std::fill_n(has_rows, size, 0);
}

bool CellBatch::Sums::Held(std::size_t at) const {
  return doubles ? !(reals[2 * at] == 0 && std::signbit(reals[2 * at]) && !RestOf(at))
                 : has_rows[at] != 0;
}

double CellBatch::Sums::RealTotal(std::size_t at) const {
  const double sum = reals[2 * at], compensation = reals[2 * at + 1];
  const ExactSum* rest = RestOf(at);
  // Without a rest the compensation holds every rounding error exactly: one addition rounds the
  // exact total once.
  if (!rest || !std::isfinite(sum)) return sum + compensation;
  ExactSum total = *rest;
  total.Add(sum);
  total.Add(compensation);
  return total.Nearest();
}

void CellBatch::Sums::MakeRests() {
  if (rests.empty()) rests.resize(size);
}

ExactSum& CellBatch::Sums::Rest(std::size_t at) {
  MakeRests();
  if (!rests[at]) rests[at] = std::make_unique<ExactSum>();
  return *rests[at];
}

void CellBatch::Sums::AddReal(std::size_t at, double value) {
  double& sum = reals[2 * at];
  const double next = sum + value;
  if (!(std::fabs(next) <= std::numeric_limits<double>::max())) [[unlikely]]
    return Spill(at, value);
  const double error = RoundingError(sum, value, next);
  sum = next;
  AddError(at, error);
}

void CellBatch::Sums::AddError(std::size_t at, double error) {
  // The compensation's own addition is exact unless the errors span more than a double holds
  // (1e100 beside 1): what it loses then goes to the rest.
  double& compensation = reals[2 * at + 1];
  const double next = compensation + error;
  const double lost = RoundingError(compensation, error, next);
  compensation = next;
  if (lost != 0) [[unlikely]]
    KeepLost(at, lost);
}

void CellBatch::Sums::KeepLost(std::size_t at, double lost) { Rest(at).Add(lost); }

// The addition that passes the largest double: 2^1023 of its sign is taken out of each operand
// at or past it (exactly, as each lies within a factor of two of it) into the rest, and what is
// left adds within range. An infinite operand makes the sum infinite.
void CellBatch::Sums::Spill(std::size_t at, double value) {
  double& sum = reals[2 * at];
  if (!std::isfinite(sum) || !std::isfinite(value)) {
    sum += value;
    return;
  }
  const double spill = std::copysign(kSpill, value);
  for (double* operand : {&sum, &value}) {
    if (std::fabs(*operand) < kSpill) continue;
    *operand -= spill;
    Rest(at).Add(spill);
  }
  // Both operands of one sign now lie below 2^1023: their sum is at most the largest double.
  const double next = sum + value;
  const double error = RoundingError(sum, value, next);
  sum = next;
  AddError(at, error);
}

void CellBatch::Sums::Add(Block& block) {
  // Calls `add(key, row)` for each entry whose row holds a value, in order; the spreads left to
  // the adding turn each entry into one per slot combination holding its row's leaves here, so
  // that the widest expansions are never written out.
  const auto for_entries = [&](auto&& add) {
    const std::uint32_t* owners = block.owners.data();
    const std::uint64_t* keys = block.keys.data();
    // Read through locals: the byte stores of `add` may alias anything they would reload.
    const std::size_t entries = block.entries;
    const std::uint32_t* rows = block.rows.data();
    const std::uint8_t* present = facts->present.data();
    const Block::Added outer = block.outer, inner = block.inner;
    const auto each = [&](auto all_present, auto levels) {
      for (std::size_t e = 0; e < entries; ++e) {
        const std::uint32_t owner = owners[e];
        if (!all_present && !present[rows[owner]]) continue;
        const std::uint64_t key = keys[e];
        if constexpr (levels == 0) {
          add(key, owner);
        } else {
          const std::uint32_t inner_leaf = inner.ordinals[owner];
          const std::uint32_t first = inner.offsets[inner_leaf];
          const std::uint32_t end = inner.offsets[inner_leaf + 1];
          const auto add_inner = [&](std::uint64_t base) {
            for (std::uint32_t f = first; f < end; ++f) add(base + inner.steps[f], owner);
          };
          if constexpr (levels == 1) {
            add_inner(key);
          } else {
            const std::uint32_t outer_leaf = outer.ordinals[owner];
            const std::uint32_t outer_end = outer.offsets[outer_leaf + 1];
            for (std::uint32_t f = outer.offsets[outer_leaf]; f < outer_end; ++f)
              add_inner(key + outer.steps[f]);
          }
        }
      }
    };
    const auto with_levels = [&](auto all_present) {
      if (!inner.ordinals)
        each(all_present, std::integral_constant<int, 0>{});
      else if (!outer.ordinals)
        each(all_present, std::integral_constant<int, 1>{});
      else
        each(all_present, std::integral_constant<int, 2>{});
    };
    if (facts->present.empty())
      with_levels(std::true_type{});
    else
      with_levels(std::false_type{});
  };
  // Reads the value of each row of the block into `values`, as `convert` gives it.
  const auto gather = [&](const auto* column, auto& values, auto&& convert) {
    if (values.size() < block.count) values.resize(kBlockRows);
    for (std::size_t i = 0; i < block.count; ++i) values[i] = convert(column[block.rows[i]]);
  };
  std::uint8_t* held = has_rows;  // integers only
  if (doubles) {
    // Doubles held as integers come here only for the benchmarks (SumDoublesPlainly,
    // SumUnitsAsDoubles).
    if (facts->doubles.empty()) {
      const double power = kPowersOfTen[facts->decimals];
      gather(facts->integers32.data(), block.reals,
             [power](std::int32_t value) { return value / power; });
    } else {
      gather(facts->doubles.data(), block.reals, [](double value) { return value + 0.0; });
    }
    double* sum = reals;
    const double* values = block.reals.data();
    if (plain_double_sums_for_tests)
      for_entries([&](std::uint64_t at, std::uint32_t i) { sum[2 * at] += values[i]; });
    else
      for_entries([&](std::uint64_t at, std::uint32_t i) { AddReal(at, values[i]); });
  } else if (!wide) {
    // 32-bit values: no overflow.
    gather(facts->integers32.data(), block.integers,
           [](std::int32_t value) { return std::int64_t{value}; });
    std::int64_t* sum = integers;
    const std::int64_t* values = block.integers.data();
    for_entries([&](std::uint64_t at, std::uint32_t i) {
      sum[at] += values[i];
      held[at] = 1;
    });
  } else {
    gather(facts->integers.data(), block.integers, [](std::int64_t value) { return value; });
    Wide* sum = wides;
    const std::int64_t* values = block.integers.data();
    for_entries([&](std::uint64_t at, std::uint32_t i) {
      sum[at] += values[i];
      held[at] = 1;
    });
  }
}

void CellBatch::Sums::Merge(const std::vector<const Sums*>& others, std::size_t begin,
                            std::size_t end) {
  // A tile at a time, taken from every other in turn: their memory, written by other threads, is
  // read as several streams at once, and each sum still adds the others in their order.
  for (std::size_t tile = begin; tile < end; tile += kMergeTile) {
    const std::size_t last = std::min(end, tile + kMergeTile);
    for (const Sums* other : others) {
      if (doubles) {
        for (std::size_t at = tile; at < last; ++at) {
          AddReal(at, other->reals[2 * at]);
          AddError(at, other->reals[2 * at + 1]);
        }
        if (!other->rests.empty())
          for (std::size_t at = tile; at < last; ++at)
            if (const ExactSum* rest = other->RestOf(at)) Rest(at).Add(*rest);
        continue;
      }
      for (std::size_t at = tile; at < last; ++at) has_rows[at] |= other->has_rows[at];
      if (wide) {
        for (std::size_t at = tile; at < last; ++at) wides[at] += other->wides[at];
      } else {
        for (std::size_t at = tile; at < last; ++at) integers[at] += other->integers[at];
      }
    }
  }
}

void CellBatch::Sums::AddGroup(std::size_t at, const ClusterSum& group) {
  if (!group.count) return;
  if (doubles) {
    // Exact already: it goes to the rest whole (which also tells that rows were added).
    ExactSum& rest = Rest(at);
    for (const ClusterPart& part : group.parts) rest.Add(part.integer, part.exponent);
    return;
  }
  has_rows[at] = 1;
  wides[at] += group.integer;
}

void CellBatch::Select(std::size_t begin, std::size_t end, Block& block) const {
  std::uint32_t* rows = block.rows.data();
  std::size_t count = 0;
  // Spreads are tested from the most selective; those holding every leaf keep every row.
  std::size_t s = 0;
  if (spreads_.empty() || spreads_.front().coverage == 1) {
    for (std::size_t row = begin; row < end; ++row) rows[count++] = static_cast<std::uint32_t>(row);
  } else {
    const std::uint8_t* inside = spreads_.front().inside.data();
    spreads_.front().coordinates->Visit([&](const auto* ordinals) {
      for (std::size_t row = begin; row < end; ++row) {
        rows[count] = static_cast<std::uint32_t>(row);
        count += inside[ordinals[row]];
      }
    });
    s = 1;
  }
  Narrow(s, count, block);
}

void CellBatch::SelectListed(std::span<const std::uint32_t> rows, Block& block) const {
  std::copy(rows.begin(), rows.end(), block.rows.begin());
  Narrow(0, rows.size(), block);
}

void CellBatch::Narrow(std::size_t s, std::size_t count, Block& block) const {
  std::uint32_t* rows = block.rows.data();
  for (; s < spreads_.size() && count && spreads_[s].coverage < 1; ++s) {
    if (!spreads_[s].listed.empty()) continue;  // its rows are the only ones read
    const std::uint8_t* inside = spreads_[s].inside.data();
    spreads_[s].coordinates->Visit([&](const auto* ordinals) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < count; ++i) {
        rows[kept] = rows[i];
        kept += inside[ordinals[rows[i]]];
      }
      count = kept;
    });
  }
  // Only spreads of several slots add to the combination: the others only test. A listed
  // spread's steps are found by the leaf's place in its list.
  for (std::size_t s = 0; s < spreads_.size(); ++s) {
    const Spread& spread = spreads_[s];
    if (spread.slots == 1) continue;
    std::uint32_t* into = block.ordinals.data() + s * kBlockRows;
    spread.coordinates->Visit([&](const auto* ordinals) {
      for (std::size_t i = 0; i < count; ++i) into[i] = ordinals[rows[i]];
    });
    if (spread.listed.empty()) continue;
    for (std::size_t i = 0; i < count; ++i) into[i] = PlaceIn(spread.listed, into[i]);
  }
  block.count = count;
}

CellBatch::Block::Block(std::size_t spreads)
    : rows(kBlockRows), ordinals(spreads * kBlockRows) {}

void CellBatch::Expand(Block& block) const {
  std::size_t entries = block.count;
  if (block.keys.size() < entries) {
    block.keys.resize(kBlockRows);
    block.owners.resize(kBlockRows);
  }
  for (std::size_t i = 0; i < entries; ++i) {
    block.keys[i] = 0;
    block.owners[i] = static_cast<std::uint32_t>(i);
  }
  block.outer = block.inner = {};
  for (std::size_t s = 0; s < spreads_.size(); ++s) {
    const Spread& spread = spreads_[s];
    if (spread.slots == 1) continue;  // its one slot's step is 0
    if (s == outer_spread_ || s == inner_spread_) {
      (s == outer_spread_ ? block.outer : block.inner) = {
          block.ordinals.data() + s * kBlockRows, spread.offsets.data(), spread.steps.data()};
      continue;
    }
    const std::uint32_t* ordinals = block.ordinals.data() + s * kBlockRows;
    const std::uint32_t* offsets = spread.offsets.data();
    const std::uint64_t* steps = spread.steps.data();
    std::uint64_t* keys = block.keys.data();
    const std::uint32_t* owners = block.owners.data();
    if (spread.widest == 1) {  // every selected row is in one slot: its entries stay
      for (std::size_t e = 0; e < entries; ++e) keys[e] += steps[offsets[ordinals[owners[e]]]];
      continue;
    }
    // Each entry becomes one per slot holding its row's leaf, in place of it.
    std::size_t room = entries * spread.widest;
    if (block.next_keys.size() < room) {
      block.next_keys.resize(room);
      block.next_owners.resize(room);
    }
    std::size_t next = 0;
    for (std::size_t e = 0; e < entries; ++e) {
      const std::uint32_t owner = owners[e];
      const std::uint32_t ordinal = ordinals[owner];
      for (std::uint32_t f = offsets[ordinal]; f < offsets[ordinal + 1]; ++f) {
        block.next_keys[next] = keys[e] + steps[f];
        block.next_owners[next++] = owner;
      }
    }
    block.keys.swap(block.next_keys);
    block.owners.swap(block.next_owners);
    entries = next;
  }
  if (!dense_) {
    // Only the combinations some cell asks for are summed, by their index.
    std::size_t kept = 0;
    for (std::size_t e = 0; e < entries; ++e) {
      const auto it = combination_of_.find(block.keys[e]);
      if (it == combination_of_.end()) continue;
      block.keys[kept] = it->second;
      block.owners[kept++] = block.owners[e];
    }
    entries = kept;
  }
  block.entries = entries;
}

void CellBatch::ScanRows(std::size_t begin, std::size_t end, Partial& sums) const {
  Block block(spreads_.size());
  for (std::size_t first = begin; first < end; first += block_rows_) {
    Select(first, std::min(end, first + block_rows_), block);
    Expand(block);
    for (Sums& measure : sums) measure.Add(block);
  }
}

void CellBatch::ScanListedRows(std::span<const std::uint32_t> rows, Partial& sums) const {
  Block block(spreads_.size());
  for (std::size_t first = 0; first < rows.size(); first += block_rows_) {
    SelectListed(rows.subspan(first, std::min(block_rows_, rows.size() - first)), block);
    Expand(block);
    for (Sums& measure : sums) measure.Add(block);
  }
}

// The rows of the listed leaves, few, summed on this thread. Each chunk's rows are summed apart
// and added in chunk order, as Scan adds them (a chunk without rows adds nothing), so every sum
// is the same bit for bit; the first chunk with rows is summed into the sums themselves, as Scan
// sums the first chunk.
void CellBatch::ScanListed() {
  std::vector<std::uint32_t> rows;
  for (const Spread& spread : spreads_)
    for (std::uint32_t ordinal : spread.listed) {
      const auto of = leaf_rows_->Of(ordinal);
      rows.insert(rows.end(), of.begin(), of.end());
    }
  std::sort(rows.begin(), rows.end());
  const std::size_t size = sums_.front().size;
  Partial partial;
  SumsMemory memory;
  for (auto first = rows.begin(); first != rows.end();) {
    const std::uint64_t chunk_end = (std::uint64_t{*first} / kChunkRows + 1) * kChunkRows;
    const auto end = std::lower_bound(first, rows.end(), chunk_end);
    const std::span<const std::uint32_t> chunk(first, end);
    if (first == rows.begin()) {
      ScanListedRows(chunk, sums_);
    } else {
      if (partial.empty()) PlaceSums({&partial}, sums_, size, memory);
      for (Sums& sums : partial) sums.Clear();
      ScanListedRows(chunk, partial);
      for (std::size_t m = 0; m < sums_.size(); ++m) sums_[m].Merge({&partial[m]}, 0, size);
    }
    first = end;
  }
}

// The facts are cut into chunks of a fixed size, each summed on its own and added to the total in
// chunk order, so every sum (doubles included) comes out the same whatever the number of threads.
// A round is one run of the threads: its chunks, then the pieces of the sums that their partials
// are merged into, each partial as soon as its chunk has ended, instead of waking the threads
// again.
void CellBatch::Scan() {
  const std::size_t rows = model_.facts.rows;
  const std::size_t chunks = std::max<std::size_t>(1, (rows + kChunkRows - 1) / kChunkRows);
  if (sums_.empty()) return;  // no cell reads a stored measure
  if (leaf_rows_) return ScanListed();
  if (chunks == 1) return ScanRows(0, rows, sums_);
  WorkerPool& workers = Engine::Get().Workers();
  const std::size_t size = sums_.front().size;
  std::size_t partial_bytes = 1;
  for (const Sums& sums : sums_) partial_bytes += sums.Bytes(size);
  const std::size_t per_round = std::min(
      chunks, std::max(kChunksPerThread * workers.threads(), kRoundPartialBytes / partial_bytes));
  std::vector<Partial> partials(per_round);
  std::vector<Partial*> places;
  for (Partial& partial : partials) places.push_back(&partial);
  SumsMemory memory;
  PlaceSums(places, sums_, size, memory);
  // Every thread takes a piece, each of whole cache lines, even when the sums are few.
  const std::size_t piece = std::min(
      kMergeCombinations, ((size + workers.threads() - 1) / workers.threads() + 15) / 16 * 16);
  const std::size_t pieces = (size + piece - 1) / piece;
  for (std::size_t first = 0; first < chunks; first += per_round) {
    const std::size_t count = std::min(per_round, chunks - first);
    AwaitedTasks round(count);
    workers.Run(count + pieces, [&](std::size_t task) {
      if (task >= count) {
        const std::size_t begin = (task - count) * piece;
        MergeRound({partials.data(), count}, round, first == 0, begin,
                   std::min(begin + piece, size));
        return;
      }
      round.Run(task, [&] {
        const std::size_t chunk = first + task;
        Partial& into = chunk == 0 ? sums_ : partials[task];
        // Cleared by the thread that sums into it, in parallel and into its own cache.
        if (chunk != 0)
          for (Sums& sums : into) sums.Clear();
        ScanRows(chunk * kChunkRows, std::min(rows, (chunk + 1) * kChunkRows), into);
      });
    });
  }
}

void CellBatch::MergeRound(std::span<const Partial> partials, const AwaitedTasks& round,
                           bool first_round, std::size_t begin, std::size_t end) {
  std::vector<const Sums*> others;
  for (std::size_t p = 0; p < partials.size();) {
    if (!round.WaitFor(p)) return;
    std::size_t next = p + 1;
    while (next < partials.size() && next - p < kMergeGroup && round.Ended(next)) ++next;
    for (std::size_t m = 0; m < sums_.size(); ++m) {
      others.clear();
      for (std::size_t q = first_round && p == 0 ? 1 : p; q < next; ++q)
        others.push_back(&partials[q][m]);
      sums_[m].Merge(others, begin, end);
    }
    p = next;
  }
}

ClusterBlock CellBatch::ClusterBlockOf() const {
  ClusterBlock block;
  for (const Sums& sums : sums_) block.measures.push_back(sums.facts->measure);
  for (const Spread& spread : spreads_) {
    ClusterSpread& into = block.spreads.emplace_back();
    into.dimension = spread.dimension;
    const auto& leaves = model_.dimensions[spread.dimension].leaves;
    for (std::uint32_t ordinal = 0; ordinal < leaves.size(); ++ordinal) {
      if (!spread.inside[ordinal]) continue;
      into.leaf_ids.push_back(model_.categories[leaves[ordinal]].id);
      into.steps.emplace_back(spread.steps.begin() + spread.offsets[ordinal],
                              spread.steps.begin() + spread.offsets[ordinal + 1]);
    }
  }
  return block;
}

std::uint16_t CellBatch::SumInCluster(std::string& explanation) {
  if (sums_.empty()) return ZVDS_OK;  // no cell reads a stored measure
  std::vector<ClusterRow> rows;
  if (const auto status = model_.cluster->Sum(model_, ClusterBlockOf(), rows, explanation))
    return status;
  for (const ClusterRow& row : rows) {
    std::size_t at = row.key;
    if (!dense_) {
      const auto it = combination_of_.find(row.key);
      if (it == combination_of_.end()) continue;  // a combination no cell asks for
      at = it->second;
    } else if (row.key >= combinations_) {
      continue;
    }
    for (std::size_t m = 0; m < sums_.size(); ++m) sums_[m].AddGroup(at, row.sums[m]);
  }
  return ZVDS_OK;
}

std::uint16_t CellBatch::Run(std::string& explanation) {
  const std::size_t limit = CellLimitOverride() ? CellLimitOverride() : kMaxCellsPerCall;
  if (size() > limit) {
    explanation = "More than " + std::to_string(limit) + " cells were asked at once.";
    return ZVDS_E_TOO_MANY_CELLS;
  }
  if (!BuildSpreads(explanation)) return ZVDS_E_TOO_MANY_CELLS;
  dense_ = combinations_ <= (dense_limit_for_tests
                                ? dense_limit_for_tests
                                : std::max<std::uint64_t>(kMaxDenseCombinations, 4 * size()));
  combination_of_.clear();
  if (!dense_)
    for (std::size_t cell = 0; cell < size(); ++cell)
      combination_of_.emplace(KeyOf(cell), static_cast<std::uint32_t>(combination_of_.size()));
  // Dense sums expand their last two spreads of several slots while adding (a crosstab's rows and
  // columns); sparse ones need every entry's whole key first, to find its index.
  outer_spread_ = inner_spread_ = kNoSpread;
  for (std::size_t s = 0; dense_ && s < spreads_.size(); ++s)
    if (spreads_[s].slots > 1) outer_spread_ = std::exchange(inner_spread_, s);
  BuildSums();
  if (!model_.cluster)
    Scan();
  else if (const auto status = SumInCluster(explanation))
    return status;
  answers_ = std::make_unique<Answers>(*this);
  return ZVDS_OK;
}

CellBatch::Amount CellBatch::Amount::Exact(Wide numerator, Wide denominator) {
  Amount amount{ZVDS_CELL_VALUE};
  amount.exact = true;
  amount.numerator = numerator;
  amount.denominator = denominator;
  return amount;
}

double CellBatch::Amount::Real() const {
  return exact ? NearestDouble(numerator, denominator) : value;
}

CellBatch::Amount CellBatch::Stored(std::uint32_t measure, std::uint32_t combination) const {
  const Sums& sums = sums_[sums_of_measure_[measure]];
  if (!sums.Held(combination)) return {ZVDS_CELL_MISSING};
  // A sum past the range of its measure's values overflows, in its cell and as an operand.
  if (sums.doubles) {
    const double total = sums.RealTotal(combination);
    if (!std::isfinite(total)) return {ZVDS_CELL_OVERFLOW};
    return {ZVDS_CELL_VALUE, total};
  }
  const Wide total = sums.wide ? sums.wides[combination] : sums.integers[combination];
  // Doubles held as integers: their exact total over 10^decimals, rounded once. Even a total of
  // 128 bits is far within a double's range.
  if (sums.units) return {ZVDS_CELL_VALUE, NearestDouble(total, *TenToThe(*sums.units))};
  if (model_.measures[measure].record.value_kind == ZVDS_VALUE_INT64) {
    if (total < INT64_MIN || total > INT64_MAX) return {ZVDS_CELL_OVERFLOW};
    return Amount::Exact(total, 1);
  }
  if (total < INT32_MIN || total > INT32_MAX) return {ZVDS_CELL_OVERFLOW};
  const auto units = static_cast<std::int64_t>(total);
  // units / 10^scale; a negative scale stands for tens, hundreds...
  const std::int16_t scale = model_.measures[measure].record.scale;
  const auto power = TenToThe(std::abs(scale));
  if (!power) return {ZVDS_CELL_VALUE, static_cast<double>(units) / PowerOfTen(scale)};
  return scale >= 0 ? Amount::Exact(units, *power) : Amount::Exact(units * *power, 1);
}

namespace {

Wide CommonDivisor(Wide a, Wide b) {
  if (a < 0) a = -a;
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

}  // namespace

CellBatch::Amount CellBatch::Difference(const Amount& a, const Amount& b) {
  // A missing operand counts as nothing.
  const Amount nothing = Amount::Exact(0, 1);
  const Amount& left = a.status == ZVDS_CELL_VALUE ? a : nothing;
  const Amount& right = b.status == ZVDS_CELL_VALUE ? b : nothing;
  if (left.exact && right.exact) {
    // Over the least common denominator: both sides' scales, never rounded.
    const Wide common = CommonDivisor(left.denominator, right.denominator);
    const Wide left_factor = right.denominator / common;
    const Wide right_factor = left.denominator / common;
    Wide denominator = 0, left_part = 0, right_part = 0, numerator = 0;
    if (!__builtin_mul_overflow(left.denominator, left_factor, &denominator) &&
        !__builtin_mul_overflow(left.numerator, left_factor, &left_part) &&
        !__builtin_mul_overflow(right.numerator, right_factor, &right_part) &&
        !__builtin_sub_overflow(left_part, right_part, &numerator))
      return Amount::Exact(numerator, denominator);
  }
  return {ZVDS_CELL_VALUE, left.Real() - right.Real()};
}

CellBatch::Amount CellBatch::Ratio(const Amount& a, const Amount& b) {
  if (b.IsZero()) return {ZVDS_CELL_DIVIDE_BY_ZERO};
  if (a.exact && b.exact) {
    Wide numerator = 0, denominator = 0;
    if (!__builtin_mul_overflow(a.numerator, b.denominator, &numerator) &&
        !__builtin_mul_overflow(a.denominator, b.numerator, &denominator)) {
      if (denominator < 0) numerator = -numerator, denominator = -denominator;
      return Amount::Exact(numerator, denominator);
    }
  }
  const double ratio = a.Real() / b.Real();
  if (!std::isfinite(ratio)) return {ZVDS_CELL_OVERFLOW};
  return {ZVDS_CELL_VALUE, ratio};
}

CellBatch::Amount CellBatch::Evaluate(std::uint32_t measure, std::uint32_t combination,
                                      Answers& answers) const {
  if (answers.amount_of_cell_[measure] == answers.answering_) return answers.amounts_[measure];
  answers.amounts_[measure] = Calculate(measure, combination, answers);
  answers.amount_of_cell_[measure] = answers.answering_;
  return answers.amounts_[measure];
}

CellBatch::Amount CellBatch::Calculate(std::uint32_t measure, std::uint32_t combination,
                                       Answers& answers) const {
  const Measure& entry = model_.measures[measure];
  if (model_.categories[entry.category].denied) return {ZVDS_CELL_NOT_AUTHORISED};
  const ZVDS_MEASURE& record = entry.record;
  if (record.calculation == ZVDS_CALC_NONE) return Stored(measure, combination);
  return Ranged(record, Worked(record, combination, answers));
}

CellBatch::Amount CellBatch::Worked(const ZVDS_MEASURE& record, std::uint32_t combination,
                                    Answers& answers) const {
  auto operand = [&](std::uint32_t id) {
    return Evaluate(model_.measure_by_category.at(model_.ids.at(id).index), combination, answers);
  };
  const Amount a = operand(record.operand_a);
  const Amount b = operand(record.operand_b);
  // The gravest status of the operands wins.
  for (std::uint8_t status :
       {ZVDS_CELL_NOT_AUTHORISED, ZVDS_CELL_OVERFLOW, ZVDS_CELL_DIVIDE_BY_ZERO})
    if (a.status == status || b.status == status) return {status};
  if (record.calculation == ZVDS_CALC_DIFFERENCE) {
    // A missing operand counts as nothing, unless both are missing.
    if (a.status == ZVDS_CELL_MISSING && b.status == ZVDS_CELL_MISSING) return {ZVDS_CELL_MISSING};
    return Difference(a, b);
  }
  if (a.status == ZVDS_CELL_MISSING || b.status == ZVDS_CELL_MISSING) return {ZVDS_CELL_MISSING};
  return Ratio(a, b);
}

// A kind-1 result past 32 bits at its scale overflows where it is worked out, before any
// conversion, as a stored sum does: a calculation over it answers the overflow too.
CellBatch::Amount CellBatch::Ranged(const ZVDS_MEASURE& record, const Amount& amount) {
  if (record.value_kind != ZVDS_VALUE_INT32 || amount.status != ZVDS_CELL_VALUE) return amount;
  if (!FitsInt32(ScaledUnits(amount, record.scale, Conversion{}))) return {ZVDS_CELL_OVERFLOW};
  return amount;
}

// Exactly where the amount is, so that a half of the last digit always rounds the same way;
// halves away from zero, as values are shown.
double CellBatch::ScaledUnits(const Amount& amount, std::int16_t scale,
                              const Conversion& conversion) {
  const auto exact =
      amount.exact ? ConvertedUnits(amount.numerator, amount.denominator, scale, conversion)
                   : std::nullopt;
  return exact ? static_cast<double>(*exact)
               : std::round(amount.Real() * conversion.factor * PowerOfTen(scale));
}

CellBatch::Answers::Answers(const CellBatch& batch)
    : batch_(batch),
      amounts_(batch.model_.measures.size()),
      amount_of_cell_(batch.model_.measures.size(), 0) {}

ZVDS_RESULT CellBatch::Answers::Of(std::size_t cell) { return batch_.Answer(cell, *this); }

// An amount answered as a double in its display currency, rounded once from its exact value or
// by the exact ratio of the rates; nothing where that ratio cannot be used.
std::optional<double> CellBatch::ConvertedValue(const Amount& amount,
                                                const Conversion& conversion) {
  if (amount.exact) return ConvertedAmount(amount.numerator, amount.denominator, conversion);
  if (conversion.numerator == conversion.denominator) return amount.value;
  return ConvertedAmount(amount.value, conversion);
}

ZVDS_RESULT CellBatch::Answer(std::size_t cell, Answers& answers) const {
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
  answers.answering_ = cell + 1;
  const Amount amount = Evaluate(measure, combination, answers);
  result.status = amount.status;
  if (amount.status != ZVDS_CELL_VALUE) return result;
  const Conversion& conversion = conversions_[cell];
  if (!integer) {
    const double converted =
        ConvertedValue(amount, conversion).value_or(amount.Real() * conversion.factor);
    if (!std::isfinite(converted)) return result.status = ZVDS_CELL_OVERFLOW, result;
    PutDouble(result, converted);
    return result;
  }
  const double scaled = ScaledUnits(amount, record.scale, conversion);
  if (!FitsInt32(scaled)) return result.status = ZVDS_CELL_OVERFLOW, result;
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

namespace testing {

void SumSparselyAbove(std::uint64_t combinations) { dense_limit_for_tests = combinations; }

void SumDoublesPlainly(bool plainly) { plain_double_sums_for_tests = plainly; }

void SumUnitsAsDoubles(bool as_doubles) { units_as_doubles_for_tests = as_doubles; }

}  // namespace testing

}  // namespace zvds
