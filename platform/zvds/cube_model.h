// A cube held in memory: loaded whole when it opens, then read by every call. Categories,
// dimensions and measures refer to each other by index into the model's vectors; IDs are for the
// callers. Facts are stored by column, one per dimension and one per stored measure, so that one
// pass over them aggregates any cell.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zvds/leaf_rows.h"
#include "zvds/zvds.h"

namespace zvds {

inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Sums of 64-bit values and exact fractions are worked out in 128 bits.
using Wide = __int128;

class ClusterFacts;

struct Level {
  std::uint32_t id = 0;
  std::string code;
  std::string label;
};

struct Dimension {
  std::uint32_t id = 0;
  std::string code;
  std::string label;
  bool measures = false;
  std::vector<Level> levels;         // by depth: levels[0] is the root's
  std::uint32_t root = kNone;        // category index
  std::uint32_t category_count = 0;
  std::string fact_column;           // the fact column of its leaf IDs; empty for measures
  std::vector<std::uint32_t> leaves; // category indexes of its leaves, by leaf ordinal
  // The leaf ordinals in the order of a walk of the primary tree: the leaves below a plain
  // category lie together in it (Category::first_leaf_below).
  std::vector<std::uint32_t> tree_leaves;
  std::unordered_map<std::string, std::uint32_t> categories_by_code;
};

struct Category {
  std::uint32_t id = 0;
  std::uint32_t dimension = kNone;   // index
  std::uint32_t depth = 0;           // of its level
  std::uint32_t parent = kNone;      // index of the primary parent
  std::uint32_t flags = 0;           // ZVDS_CAT_*
  std::int16_t non_rollup = 0;
  bool denied = false;               // values may not be read: marked, or below a marked category
  std::uint32_t leaf_ordinal = kNone;  // its place in the dimension's leaves; kNone for others
  // A plain category (nothing below it has step children or is non-rollup) adds up the leaves
  // [first_leaf_below, first_leaf_below + leaves_below) of its dimension's tree_leaves;
  // first_leaf_below is kNone for the others, whose leaves are found by walking below them.
  std::uint32_t first_leaf_below = kNone;
  std::uint32_t leaves_below = 0;
  std::string code;
  std::string label;
  std::vector<std::uint32_t> children;       // primary, in order
  std::vector<std::uint32_t> step_children;  // through alternate drill paths, in order
  std::vector<std::uint32_t> step_parents;
};

struct Measure {
  std::uint32_t category = kNone;    // index
  ZVDS_MEASURE record{};
  std::string format;
  std::string fact_column;           // stored measures; empty for calculated ones
};

struct Currency {
  ZVDS_CURRENCY record{};
  std::string code;
  std::string symbol;
  std::string name;
};

struct DrillTarget {
  std::uint32_t type = 0;
  std::uint32_t scope = 0;
  std::uint32_t measure_id = 0;      // 0: every measure
  std::uint32_t category_id = 0;     // 0: every cell
  std::string identifier;
  std::string description;
  std::string properties;
  std::string open_text;
  std::string info;
  std::int64_t position = 0;
  // Cells within these categories (category_id and the drill_target_category rows) list a
  // scope-3 target.
  std::vector<std::uint32_t> categories;
};

// Uninitialised memory for a fact column of `bytes`, released by free(); large columns lie in huge
// pages where the system offers them, so that writing them faults a page in 512 times less often.
void* AllocateColumn(std::size_t bytes);
// Gives the whole pages among `bytes` of a column back to the system: they read as zeros after.
void ReleaseColumnPart(void* bytes, std::size_t count);

// The values of one fact column, one per row: an array of the model's own (allocated whole, before
// the rows are read into it), or borrowed from a mapped column image that the facts keep open.
template <typename T>
class ColumnArray {
public:
  // Room for `rows` values, left uninitialised: the loader writes every one it keeps.
  void Allocate(std::size_t rows) {
    owned_.reset(static_cast<T*>(AllocateColumn(rows * sizeof(T))));
    data_ = owned_.get();
    size_ = rows;
  }
  void Borrow(const T* values, std::size_t rows) {
    owned_.reset();
    data_ = values;
    size_ = rows;
  }
  // Keeps the first `rows` values.
  void Truncate(std::size_t rows) { size_ = std::min(size_, rows); }
  void Release() { Borrow(nullptr, 0); }

  T* Writable() { return owned_.get(); }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t row) const { return data_[row]; }

private:
  struct Free {
    void operator()(T* values) const { std::free(values); }
  };
  std::unique_ptr<T, Free> owned_;
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};

// Leaf ordinals of one dimension, one per fact row, each held in the fewest bytes (1, 2 or 4)
// that hold the dimension's largest, so that a pass over the facts reads as few bytes as it can.
class OrdinalColumn {
public:
  explicit OrdinalColumn(std::uint32_t largest = 0xFFFFFFFF)
      : width_(largest <= 0xFF ? 1 : largest <= 0xFFFF ? 2 : 4) {}

  int width() const { return width_; }
  std::uint32_t operator[](std::size_t row) const {
    return width_ == 1 ? bytes_[row] : width_ == 2 ? shorts_[row] : longs_[row];
  }
  // Calls `use` with the column's values as an array of their own width.
  template <typename Use>
  void Visit(Use&& use) const {
    if (width_ == 1)
      use(bytes_.data());
    else if (width_ == 2)
      use(shorts_.data());
    else
      use(longs_.data());
  }
  // Calls `use` with the array of the column's own width.
  template <typename Use>
  void VisitArray(Use&& use) {
    if (width_ == 1)
      use(bytes_);
    else if (width_ == 2)
      use(shorts_);
    else
      use(longs_);
  }

private:
  int width_;
  ColumnArray<std::uint8_t> bytes_;
  ColumnArray<std::uint16_t> shorts_;
  ColumnArray<std::uint32_t> longs_;
};

// Powers of ten by exponent: exact doubles, so that a value held as an integer over one of them
// divides back to the very same double.
inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
inline constexpr int kMaxDecimals = 9;

// One stored measure's values, one per fact row. Doubles that are each exactly an integer over a
// power of ten (money in cents, say) are held as that 32-bit integer and the power's exponent,
// in half the bytes; `present` is held only when a value is missing, then 0 for each missing one.
struct FactColumn {
  std::uint32_t measure = kNone;         // index
  ColumnArray<std::int32_t> integers32;  // value kind 1, or kind 3 over 10^decimals
  ColumnArray<std::int64_t> integers;    // value kind 2
  ColumnArray<double> doubles;           // value kind 3 as they are
  ColumnArray<std::uint8_t> present;     // empty: no value is missing
  std::uint8_t decimals = 0;             // kind 3 held in integers32

  bool Present(std::size_t row) const { return present.empty() || present[row]; }
  // The value of an integer kind.
  std::int64_t Integer(std::size_t row) const {
    return integers.empty() ? integers32[row] : integers[row];
  }
  // The value of kind 3.
  double Real(std::size_t row) const {
    return doubles.empty() ? integers32[row] / kPowersOfTen[decimals] : doubles[row];
  }
};

struct Facts {
  std::size_t rows = 0;
  // Per dimension (index), the leaf ordinal of each row; empty for the measures dimension.
  std::vector<OrdinalColumn> coordinates;
  std::vector<FactColumn> columns;
  // The mapped column image the columns borrow from, when they came from one.
  std::shared_ptr<const void> image;
};

struct CubeModel {
  std::uint32_t format_version = 0;
  std::string label;
  std::string server_type;
  std::uint32_t stamp = 0;
  std::uint32_t default_currency_id = 0;
  std::uint32_t parent_text_id = 0;   // 0: not a sub-cube
  std::uint32_t measures_dimension = kNone;  // index

  std::vector<Dimension> dimensions;
  std::vector<Category> categories;
  std::vector<Measure> measures;
  std::vector<Currency> currencies;
  std::vector<DrillTarget> drill_targets;
  Facts facts;
  // The rows of each leaf, made as calls first need them (local facts only).
  std::unique_ptr<LeafIndex> leaf_rows = std::make_unique<LeafIndex>();
  // Set when the facts live in a cluster table: cells are summed there, and `facts` holds only
  // the stored measures' columns, without rows.
  std::shared_ptr<const ClusterFacts> cluster;

  // Every ID of the cube: what it names and the index there.
  enum class Kind : std::uint8_t { Dimension, Level, Category, Currency, CellFormat, Text };
  struct Entry {
    Kind kind;
    std::uint32_t index;   // levels: dimension index * 256 + depth
  };
  std::unordered_map<std::uint32_t, Entry> ids;
  std::unordered_map<std::uint32_t, std::uint32_t> measure_by_category;  // category -> measure
  std::unordered_map<std::uint32_t, std::string> cell_formats;           // id -> format
  struct Text {
    std::uint16_t kind;
    std::string text;
  };
  std::unordered_map<std::uint32_t, Text> texts;                         // text references

  const Category* FindCategory(std::uint32_t id) const;
  const Dimension* FindDimension(std::uint32_t id) const;
  const Level* FindLevel(std::uint32_t id) const;
  // The text of an ID of one kind; false when the ID has no such text.
  bool FindText(std::uint32_t id, std::uint16_t kind, std::string& text) const;
  // The 28-byte record of a category, as the calls give it.
  ZVDS_CATEGORY Record(const Category& category) const;
  // The decimals of a stored measure's doubles held in memory as 32-bit integers over
  // 10^decimals; none for doubles held as doubles and for the integer kinds.
  std::optional<std::uint8_t> UnitsInMemory(const FactColumn& column) const;
};

}  // namespace zvds
