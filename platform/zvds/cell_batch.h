// Cells answered together in one pass over the facts. Each cell's categories become one slot per
// dimension (the leaves that the categories cover); every fact row is added into each slot
// combination it falls in, so the cost is one scan whatever the number of cells.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "zvds/cell_selection.h"
#include "zvds/cluster/cluster_facts.h"
#include "zvds/cube_model.h"
#include "zvds/currencies.h"
#include "zvds/exact_sum.h"
#include "zvds/zvds.h"

namespace zvds {

class AwaitedTasks;

// The most cells one call answers.
inline constexpr std::size_t kMaxCellsPerCall = std::size_t{1} << 22;

class CellBatch {
public:
  explicit CellBatch(const CubeModel& model);

  // Room for `cells` cells, when the caller knows how many it will add.
  void Reserve(std::size_t cells);
  // Adds a cell; money values are answered in the currency of `conversion`.
  void Add(const Selection& selection, const Conversion& conversion);
  // Cells built apart in batches of their own (parts of the same cube, not run) are taken after
  // this batch's in two steps: TakeSlots, one part after another in order, numbers a part's slots
  // into this batch's and makes room for its cells; Place then copies them in, parts at once on
  // several threads. The same cells and slots as adding them here one by one.
  struct Taken {
    std::size_t first = 0;                           // the part's first cell here
    std::vector<std::vector<std::uint32_t>> slot_of;  // per dimension: the part's slot -> ours
  };
  Taken TakeSlots(const CellBatch& part);
  void Place(const CellBatch& part, const Taken& taken);
  std::size_t size() const { return measures_.size(); }

  // Aggregates every cell: ZVDS_OK, or ZVDS_E_TOO_MANY_CELLS with the explanation.
  std::uint16_t Run(std::string& explanation);

private:
  // A measure's amount in a cell. Sums of integers, and what calculations make of them, are held
  // exactly as a fraction while it fits 128 bits; doubles, and what is worked out from them, as
  // a double.
  struct Amount {
    std::uint8_t status;
    double value = 0;  // when not exact
    bool exact = false;
    Wide numerator = 0;
    Wide denominator = 1;

    static Amount Exact(Wide numerator, Wide denominator);
    // The value as a double, rounded once.
    double Real() const;
    bool IsZero() const { return exact ? numerator == 0 : value == 0; }
  };
  static Amount Difference(const Amount& a, const Amount& b);
  static Amount Ratio(const Amount& a, const Amount& b);
  static std::optional<double> ConvertedValue(const Amount& amount, const Conversion& conversion);
  // The amount in units of 10^-scale in the currency of `conversion`, rounded halves away from
  // zero.
  static double ScaledUnits(const Amount& amount, std::int16_t scale, const Conversion& conversion);
  // The amount, or an overflow where a kind-1 result does not fit 32 bits at its scale.
  static Amount Ranged(const ZVDS_MEASURE& record, const Amount& amount);

public:
  // Answers the cells of a run batch one after another, working each measure out once per cell,
  // however many calculations share it. One a thread: several answer a batch at once.
  class Answers {
  public:
    explicit Answers(const CellBatch& batch);
    // The record of a cell.
    ZVDS_RESULT Of(std::size_t cell);

  private:
    friend class CellBatch;
    const CellBatch& batch_;
    std::vector<Amount> amounts_;              // by measure, for the cell being answered
    std::vector<std::size_t> amount_of_cell_;  // by measure: that cell's number + 1
    std::size_t answering_ = 0;                // the cell being answered, + 1
  };

  // The record of a cell, after Run.
  ZVDS_RESULT Result(std::size_t cell) const { return answers_->Of(cell); }

private:
  // Per dimension: the distinct category sets of the cells, each one slot.
  struct DimensionSlots {
    std::unordered_map<std::uint32_t, std::uint32_t> single;
    std::map<std::vector<std::uint32_t>, std::uint32_t> several;
    std::uint32_t last_single = kNone;  // the single category asked last, and its slot
    std::uint32_t last_slot = 0;
    std::vector<std::vector<std::uint32_t>> categories;  // by slot
  };
  // A dimension whose slots differ between rows: for each leaf ordinal the slots holding it, as
  // steps of the combination key. A listed spread (the scan reads its leaves' rows, LeafRows)
  // holds only its slots' leaves: `offsets` are by place in `listed`, and `inside` is empty.
  struct Spread {
    const OrdinalColumn* coordinates;
    std::vector<std::uint32_t> offsets;  // leaf ordinal (or place in `listed`) -> first step
    std::vector<std::uint64_t> steps;    // stride * slot
    std::vector<std::uint8_t> inside;    // leaf ordinal -> 1 when some slot holds it
    std::vector<std::uint32_t> listed;   // the leaf ordinals its slots hold, in order
    double coverage;                     // the share of leaves inside
    std::uint64_t stride;
    std::uint32_t dimension;
    std::uint32_t slots;
    std::uint32_t widest;                // the most slots holding one leaf
  };
  // Rows of the facts tested together in one step of a scan; of them those that fall in some
  // slot of every spread, with their leaf ordinals; and the entries they add into: one per row
  // and combination of slots of the spreads not left to the adding (Added), in row order (so that
  // every sum adds its rows in their order). Few enough that a block's arrays leave the
  // first-level cache to the sums they add into.
  static constexpr std::size_t kBlockRows = 256;
  struct Block {
    explicit Block(std::size_t spreads);
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> ordinals;  // of spread s at s * kBlockRows
    std::size_t count = 0;
    std::vector<std::uint64_t> keys;      // per entry: its combination (sparse sums: the index)
    std::vector<std::uint32_t> owners;    // per entry: the row's place in `rows`
    std::size_t entries = 0;
    std::vector<std::uint64_t> next_keys;  // room for a spread's expansion
    std::vector<std::uint32_t> next_owners;
    // The spreads expanded while adding, if any (no ordinals), with the rows' ordinals in them:
    // each entry into every slot of `outer` holding its row's leaf, and each of those into every
    // slot of `inner` (`outer` only with `inner`).
    struct Added {
      const std::uint32_t* ordinals = nullptr;
      const std::uint32_t* offsets = nullptr;  // the spread's
      const std::uint64_t* steps = nullptr;
    };
    Added outer, inner;
    std::vector<double> reals;            // per row: the value of the measure being added
    std::vector<std::int64_t> integers;
  };
  // The sums of one stored measure per slot combination, in memory of the batch's (Place).
  // 64-bit integers are summed in 128 bits, so that only a total past 64 bits overflows, whatever
  // the order of the rows; so are all integers a cluster sums, whose groups are not bounded to
  // fewer rows than 64 bits can sum. Doubles held as 32-bit integers over 10^decimals are summed
  // exactly as those integers, as 32-bit values are. Other doubles are summed with a compensation
  // (the rounding errors of their additions, added back at the end); what the compensation cannot
  // hold exactly (its own rounding errors), and the multiples of 2^1023 a running sum sets aside
  // where it would pass the largest double, are kept in an exact sum of its own (a rest), so that
  // every total is the exact sum of its values rounded once and only a total past the largest
  // double overflows.
  struct Sums {
    const FactColumn* facts = nullptr;
    bool doubles = false;               // doubles held as doubles
    bool wide = false;                  // integers summed in 128 bits
    std::optional<std::uint8_t> units;  // doubles held as integers over 10^units
    std::size_t size = 0;               // combinations
    std::int64_t* integers = nullptr;
    Wide* wides = nullptr;
    // Doubles: each combination's sum and its compensation side by side (one cache line for
    // both). Sums start at -0.0, which no sum of rows gives (their values are added as +0.0 when
    // zero): -0.0 is where no row holding a value was added.
    double* reals = nullptr;
    // Doubles: each combination's rest, kept apart from the sums as there is seldom any. Empty
    // until the first; the total's are made at once (BuildSums), as threads merge into its pieces.
    std::vector<std::unique_ptr<ExactSum>> rests;
    std::uint8_t* has_rows = nullptr;  // integers: 1 where some row holding a value was added

    // Sums of the same measure, with no memory yet.
    Sums EmptyLike() const;

    // The bytes of memory Place takes for `combinations`.
    std::size_t Bytes(std::size_t combinations) const;
    // Lays the arrays for `combinations` out from `memory` (Bytes of it), left as they were.
    void Place(std::byte* memory, std::size_t combinations);
    void Clear();
    // Whether some row holding a value was added into the combination `at`.
    bool Held(std::size_t at) const;
    // The total of doubles in the combination `at`: infinite where it passes the largest double.
    double RealTotal(std::size_t at) const;
    // Adds the block's rows into the combinations of its entries.
    void Add(Block& block);
    // Adds the sums of `others` in [begin, end), one after another in their order.
    void Merge(const std::vector<const Sums*>& others, std::size_t begin, std::size_t end);
    // Adds the sum of a cluster's rows into the combination `at`.
    void AddGroup(std::size_t at, const ClusterSum& group);
    // Makes room for every combination's rest.
    void MakeRests();
    const ExactSum* RestOf(std::size_t at) const {
      return rests.empty() ? nullptr : rests[at].get();
    }
    // The rest of the combination `at`, made when it has none.
    ExactSum& Rest(std::size_t at);
    // Adds `value` into the compensated sum of the combination `at`.
    void AddReal(std::size_t at, double value);
    // Adds the rounding error of an addition into its compensation.
    void AddError(std::size_t at, double error);
    // Adds what the compensation lost into the rest (apart from the hot path, as seldom needed).
    [[gnu::noinline]] void KeepLost(std::size_t at, double lost);
    // The same as AddReal, when the sum would pass the largest double.
    [[gnu::noinline]] void Spill(std::size_t at, double value);
  };
  using Partial = std::vector<Sums>;  // every needed measure's sums
  // Memory for the sums of many partials in one piece, in huge pages when it is large: a call of
  // a hundred thousand cells would otherwise fault its partials in page by page.
  struct SumsMemory {
    struct Free {
      void operator()(std::byte* bytes) const;
    };
    std::unique_ptr<std::byte, Free> bytes;
  };
  // Places a copy of `like`'s measures for the current combinations in fresh memory.
  static void PlaceSums(std::vector<Partial*> partials, const Partial& like, std::size_t size,
                        SumsMemory& memory);

  std::uint32_t SlotOf(std::uint32_t dimension, const std::vector<std::uint32_t>& categories);
  std::vector<std::uint32_t> LeavesOf(std::uint32_t dimension, std::uint32_t slot) const;
  bool BuildSpreads(std::string& explanation);
  // The dimension whose rows the scan reads from its LeafRows (kNone for none): the one whose
  // slots hold the smallest share of its leaves, when their rows are few against all the facts.
  std::uint32_t ListedDimension(const std::vector<std::vector<std::uint32_t>>& leaves_of,
                                const std::vector<std::size_t>& first_slot,
                                const std::vector<bool>& every_leaf);
  // Fills the spread's offsets, steps and widest from the leaves of each of its slots.
  static void PlaceSteps(Spread& spread, std::span<const std::vector<std::uint32_t>> leaves,
                         std::size_t leaf_count);
  void BuildSums();
  // The decimals of a stored measure's doubles held as 32-bit integers over 10^decimals, in
  // memory or (as the load found them) in the cluster; none for doubles held as doubles and for
  // the integer kinds.
  std::optional<std::uint8_t> UnitsOf(const FactColumn& column) const;
  void Scan();
  // Adds the partials of a round's chunks into the sums' combinations [begin, end), in chunk
  // order, each as soon as its chunk has ended; those that have ended by then are folded together.
  // The partial of the facts' first chunk (`first_round`) is the sums themselves.
  void MergeRound(std::span<const Partial> partials, const AwaitedTasks& round, bool first_round,
                  std::size_t begin, std::size_t end);
  // The same sums asked of the cluster that holds the facts, one query for the whole batch.
  std::uint16_t SumInCluster(std::string& explanation);
  ClusterBlock ClusterBlockOf() const;
  // Sums the rows [begin, end) into `sums`.
  void ScanRows(std::size_t begin, std::size_t end, Partial& sums) const;
  // Sums the rows of the listed spread's leaves, chunk by chunk as Scan does.
  void ScanListed();
  // Sums the listed rows `rows` into `sums`.
  void ScanListedRows(std::span<const std::uint32_t> rows, Partial& sums) const;
  // Tests the rows [begin, end), at most kBlockRows, spread by spread, the most selective first.
  void Select(std::size_t begin, std::size_t end, Block& block) const;
  // The same for listed rows, at most kBlockRows, which the listed spread holds.
  void SelectListed(std::span<const std::uint32_t> rows, Block& block) const;
  // Tests the block's `count` rows in the spreads from `s` on, then reads their ordinals.
  void Narrow(std::size_t s, std::size_t count, Block& block) const;
  // Writes the entries of the block's selected rows.
  void Expand(Block& block) const;
  std::uint64_t KeyOf(std::size_t cell) const;
  // The amount of a measure in the combination of the cell `answers` is answering.
  Amount Evaluate(std::uint32_t measure, std::uint32_t combination, Answers& answers) const;
  Amount Calculate(std::uint32_t measure, std::uint32_t combination, Answers& answers) const;
  // A calculated measure's result from its operands.
  Amount Worked(const ZVDS_MEASURE& record, std::uint32_t combination, Answers& answers) const;
  Amount Stored(std::uint32_t measure, std::uint32_t combination) const;
  ZVDS_RESULT Answer(std::size_t cell, Answers& answers) const;

  const CubeModel& model_;
  std::vector<DimensionSlots> dimensions_;
  // Per cell: its slot in every dimension (dimension-major rows of cells), measure, mark,
  // conversion.
  std::vector<std::uint32_t> cell_slots_;
  std::vector<std::uint32_t> measures_;
  std::vector<std::uint8_t> denied_;
  std::vector<Conversion> conversions_;

  std::vector<Spread> spreads_;  // the most selective first
  const LeafRows* leaf_rows_ = nullptr;  // the listed spread's dimension's, if one is listed
  bool dense_ = true;
  std::uint64_t combinations_ = 1;
  std::size_t block_rows_ = kBlockRows;  // fewer when a row adds into many combinations
  static constexpr std::size_t kNoSpread = ~std::size_t{0};
  // The spreads that Sums::Add expands, if any (dense sums: the last two of several slots).
  std::size_t outer_spread_ = kNoSpread;
  std::size_t inner_spread_ = kNoSpread;
  std::unordered_map<std::uint64_t, std::uint32_t> combination_of_;  // sparse: key -> index
  std::vector<std::uint32_t> sums_of_measure_;                        // measure -> Sums index
  Partial sums_;
  SumsMemory sums_memory_;
  std::unique_ptr<Answers> answers_;  // Result's, after Run
};

// True for a record holding the value 0.
bool IsZero(const ZVDS_RESULT& result);

}  // namespace zvds
