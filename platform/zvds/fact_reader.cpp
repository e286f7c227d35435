#include "zvds/fact_reader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "win/code_page.h"
#include "win/interrupt.h"
#include "zvds/cube_loader.h"

namespace zvds {
namespace {

constexpr auto Bit(int type) { return 1u << type; }
constexpr unsigned kIntegerOrNull = Bit(SQLITE_INTEGER) | Bit(SQLITE_NULL);
constexpr unsigned kNumberOrNull = kIntegerOrNull | Bit(SQLITE_FLOAT);

// A range of row IDs holds at least this many before the table is split further.
constexpr std::int64_t kRowsPerRange = 16384;
// Ranges per thread, so that a thread slowed by others on the machine holds up little.
constexpr std::size_t kRangesPerThread = 16;

// Rows read between two looks at a request to stop (a few milliseconds' work).
constexpr std::size_t kRowsBetweenLooks = 4096;

// An image's rows are counted against a table whose row IDs span at most this many: counting
// them takes a few milliseconds (a million took 54 ms, a fifth of a warm open of that size), so
// bigger tables are checked against the span alone.
constexpr std::uint64_t kCountedSpan = 65'536;

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A column of the cube's own may take one or two of the row ID's three names: the first free
// one, empty when each is taken.
std::string RowIdName(const std::set<std::string>& lower_case_columns) {
  for (const char* name : {"rowid", "_rowid_", "oid"})
    if (!lower_case_columns.count(name)) return name;
  return "";
}

// The first and the last row ID of the fact table, each in a query of its own: SQLite seeks the
// first and the last row for a lone min() or max(), but scans the table for both in one. Empty
// without row IDs.
Statement RowIdSpan(Database& db, const std::string& row_id) {
  if (row_id.empty()) return Statement();
  std::string error;
  return db.Prepare(
      "SELECT (SELECT min(" + row_id + ") FROM fact), (SELECT max(" + row_id + ") FROM fact)",
      error);
}

// A dimension's leaf ordinals by category ID: an array over the span of its leaves' IDs where
// they lie close together, a hash otherwise.
class LeafMap {
public:
  LeafMap(const CubeModel& model, const Dimension& dimension) {
    if (dimension.leaves.empty()) return;
    std::uint32_t low = 0xFFFFFFFF, high = 0;
    for (std::uint32_t leaf : dimension.leaves) {
      low = std::min(low, model.categories[leaf].id);
      high = std::max(high, model.categories[leaf].id);
    }
    const std::uint64_t span = std::uint64_t{high} - low + 1;
    if (span <= 4 * dimension.leaves.size() + 4096) {
      base_ = low;
      dense_.assign(span, kNone);
      for (std::uint32_t leaf : dimension.leaves)
        dense_[model.categories[leaf].id - low] = model.categories[leaf].leaf_ordinal;
    } else {
      for (std::uint32_t leaf : dimension.leaves)
        sparse_.emplace(model.categories[leaf].id, model.categories[leaf].leaf_ordinal);
    }
  }

  // The leaf ordinal of a category ID, kNone when it is no leaf of the dimension.
  std::uint32_t Find(std::int64_t id) const {
    if (!sparse_.empty()) {
      if (id <= 0 || id >= 0xFFFFFFFF) return kNone;
      const auto it = sparse_.find(static_cast<std::uint32_t>(id));
      return it == sparse_.end() ? kNone : it->second;
    }
    const std::uint64_t at = static_cast<std::uint64_t>(id) - base_;
    return at < dense_.size() ? dense_[at] : kNone;
  }

private:
  std::int64_t base_ = 0;
  std::vector<std::uint32_t> dense_;
  std::unordered_map<std::uint32_t, std::uint32_t> sparse_;
};

// What went wrong first in a range: the row (counted within the range) and the explanation,
// which "Fact row N" begins once N is known.
struct RangeFailure {
  std::uint16_t status = ZVDS_OK;
  std::size_t row = 0;
  bool names_row = false;
  std::string text;
};

// What a range found in one measure column so far.
struct ColumnState {
  bool missing = false;       // a value is missing: the range writes presence bytes
  bool real = false;          // a double is no integer over a power of ten: held as doubles
  std::uint8_t decimals = 0;  // doubles held as integers over 10^decimals
};

struct Range {
  std::int64_t first = 0, last = 0;  // row IDs, inclusive
  std::size_t offset = 0;            // where its rows go in the columns
  std::size_t capacity = 0;
  std::size_t rows = 0;              // read
  std::vector<ColumnState> columns;  // per measure column
  RangeFailure failure;
  bool done = false;  // read whole
};

// The 32-bit integer over the fewest powers of ten from 10^decimals on that gives back exactly
// `value` (the same bits, so every sum of it is the same; a zero of either sign is 0, as sums add
// every zero as +0.0); false when there is none.
bool DecimalOf(double value, std::uint8_t& decimals, std::int32_t& integer) {
  if (value == 0) {
    integer = 0;
    return true;
  }
  for (int d = decimals; d <= kMaxDecimals; ++d) {
    const double scaled = std::nearbyint(value * kPowersOfTen[d]);
    // The lowest 32-bit integer is one too (-21474836.48 in cents).
    if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return false;
    const auto candidate = static_cast<std::int32_t>(scaled);
    if (std::bit_cast<std::uint64_t>(candidate / kPowersOfTen[d]) ==
        std::bit_cast<std::uint64_t>(value)) {
      decimals = static_cast<std::uint8_t>(d);
      integer = candidate;
      return true;
    }
  }
  return false;
}

// Multiplies `count` integers by 10^by; false, with none changed, when one would pass 32 bits.
// An integer k over 10^d and k * 10^by over 10^(d + by) are the same double: both quotients
// are exact operands divided once, rounded from the same real number.
bool Rescale(std::int32_t* integers, std::size_t count, int by) {
  std::int64_t largest = 0;
  for (std::size_t i = 0; i < count; ++i)
    largest = std::max<std::int64_t>(largest, std::abs(std::int64_t{integers[i]}));
  const auto factor = static_cast<std::int64_t>(kPowersOfTen[by]);
  if (largest * factor > INT32_MAX) return false;
  for (std::size_t i = 0; i < count; ++i)
    integers[i] = static_cast<std::int32_t>(integers[i] * factor);
  return true;
}

// Turns a range's integers over 10^decimals into the doubles they stand for.
void ToDoubles(FactColumn& column, std::size_t offset, std::size_t count, std::uint8_t decimals) {
  for (std::size_t i = offset; i < offset + count; ++i)
    column.doubles.Writable()[i] = column.integers32[i] / kPowersOfTen[decimals];
}

template <typename T>
void MoveRows(ColumnArray<T>& values, std::size_t from, std::size_t to, std::size_t count) {
  if (values.empty() || from == to || count == 0) return;
  std::memmove(values.Writable() + to, values.Writable() + from, count * sizeof(T));
}

class FactTableReader {
public:
  FactTableReader(const FactTableSource& source, CubeModel& model)
      : source_(source), model_(model) {}

  std::uint16_t Read(std::string& explanation);

private:
  bool Fail(std::uint16_t status, std::string text) {
    status_ = status;
    explanation_ = std::move(text);
    return false;
  }
  bool PlanColumns();
  bool PlanRanges();
  bool CountRows(std::size_t& rows);
  void Allocate(std::size_t rows);
  void ReadRanges();
  void ReadRangesOn(Database& db);
  void ReadRange(Statement& stmt, Range& range);
  void ReadRows(Statement& stmt, Range& range);
  bool ReadRow(Statement& stmt, Range& range, std::vector<sqlite3_value*>& values);
  void StoreReal(FactColumn& column, Range& range, ColumnState& state, double value);
  bool KindFailure(Statement& stmt, Range& range, int column, int type);
  bool RowFailure(Range& range, std::uint16_t status, std::string text, bool names_row);
  void NoteFailure(std::size_t range);
  void Report(const Range& range);
  void Spill(std::size_t finished);
  bool TakeBackSpilled();
  bool Finish();
  void Settle(std::size_t column);
  void Compact();

  const FactTableSource& source_;
  CubeModel& model_;
  std::uint16_t status_ = ZVDS_OK;
  std::string explanation_;

  std::set<std::string> table_columns_;  // lower case
  std::string select_;                   // the columns, in the order read
  std::vector<std::uint32_t> dims_;
  std::vector<LeafMap> leaf_maps_;  // per entry of dims_
  std::vector<unsigned> allowed_;   // per column read: the storage types it may hold
  std::string row_id_;
  std::vector<Range> ranges_;
  std::atomic<std::size_t> next_range_{0};
  std::atomic<std::size_t> first_failed_{~std::size_t{0}};
  std::mutex progress_mutex_;
  std::uint64_t planned_ = 0;
  std::uint64_t read_ = 0;
  // Ordinals written into the column image: the first `spilled_` ranges, `spilled_rows_` rows.
  bool spilling_ = false;
  bool spill_failed_ = false;
  std::mutex spill_mutex_;
  std::size_t spilled_ = 0;
  std::uint64_t spilled_rows_ = 0;
};

bool FactTableReader::PlanColumns() {
  std::string error;
  Statement info = source_.db->Prepare("PRAGMA table_info(fact)", error);
  if (!info)
    return Fail(ZVDS_E_CORRUPT_CUBE,
                "The cube file's tables do not follow the cube format: " + error + ".");
  std::set<std::string> names;
  for (int rc; (rc = info.Step()) == SQLITE_ROW;) {
    if (info.Type(1) != SQLITE_TEXT)
      return Fail(ZVDS_E_CORRUPT_CUBE, "The fact table has a column without a name.");
    const std::string name(info.Text(1));
    names.insert(name);
    table_columns_.insert(LowerCase(name));
  }
  if (names.empty()) return Fail(ZVDS_E_CORRUPT_CUBE, "The cube file has no fact table.");
  auto add_column = [&](const std::string& name, unsigned allowed) {
    const std::string utf8 = win::Windows1252ToUtf8(name);
    if (!names.count(utf8))
      return Fail(ZVDS_E_CORRUPT_CUBE, "The fact table has no column " + utf8 + ".");
    select_ += (select_.empty() ? "" : ", ") + QuoteIdentifier(utf8);
    allowed_.push_back(allowed);
    return true;
  };
  model_.facts.coordinates.resize(model_.dimensions.size());
  for (std::uint32_t d = 0; d < model_.dimensions.size(); ++d) {
    if (d == model_.measures_dimension) continue;
    const Dimension& dimension = model_.dimensions[d];
    const auto leaves = static_cast<std::uint32_t>(dimension.leaves.size());
    model_.facts.coordinates[d] = OrdinalColumn(leaves ? leaves - 1 : 0);
    if (!add_column(dimension.fact_column, Bit(SQLITE_INTEGER))) return false;
    dims_.push_back(d);
    leaf_maps_.emplace_back(model_, dimension);
  }
  for (std::uint32_t m = 0; m < model_.measures.size(); ++m) {
    const Measure& measure = model_.measures[m];
    if (measure.record.calculation != ZVDS_CALC_NONE) continue;
    const bool real = measure.record.value_kind == ZVDS_VALUE_DOUBLE;
    if (!add_column(measure.fact_column, real ? kNumberOrNull : kIntegerOrNull)) return false;
    model_.facts.columns.emplace_back().measure = m;
  }
  if (select_.empty()) select_ = "1";
  return true;
}

// Ranges of row IDs, each at most as many rows as IDs it spans: the columns are allocated for
// the span and the rows of each range moved together afterwards. A table without row IDs, or
// whose IDs spread wider than a cube's rows may be, is counted first and read as one range.
bool FactTableReader::PlanRanges() {
  row_id_ = RowIdName(table_columns_);
  Statement span = RowIdSpan(*source_.db, row_id_);
  if (span && span.Step() == SQLITE_ROW) {
    if (span.IsNull(0)) return true;  // no rows
    const std::int64_t first = span.Int(0), last = span.Int(1);
    const std::uint64_t width =
        static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first) + 1;
    if (width != 0 && width <= kMaxFactRows) {
      const std::size_t threads =
          source_.workers && source_.connect ? source_.workers->threads() : 1;
      const std::size_t count =
          std::clamp<std::size_t>(width / kRowsPerRange, 1, threads * kRangesPerThread);
      for (std::size_t i = 0; i < count; ++i) {
        Range range;
        range.offset = width * i / count;
        range.capacity = width * (i + 1) / count - range.offset;
        range.first = first + static_cast<std::int64_t>(range.offset);
        range.last = range.first + static_cast<std::int64_t>(range.capacity) - 1;
        ranges_.push_back(std::move(range));
      }
      return true;
    }
  }
  row_id_.clear();
  std::size_t rows = 0;
  if (!CountRows(rows)) return false;
  ranges_.emplace_back().capacity = rows;
  return true;
}

bool FactTableReader::CountRows(std::size_t& rows) {
  std::string error;
  Statement count = source_.db->Prepare("SELECT count(*) FROM fact", error);
  if (!count || count.Step() != SQLITE_ROW) {
    std::string text;
    const std::uint16_t status = StepFailure(source_.db->get(), text);
    return Fail(status, std::move(text));
  }
  if (count.Int(0) > static_cast<std::int64_t>(kMaxFactRows))
    return Fail(ZVDS_E_CUBE_TOO_LARGE,
                "The cube has more than " + std::to_string(kMaxFactRows) + " fact rows.");
  rows = static_cast<std::size_t>(count.Int(0));
  return true;
}

void FactTableReader::Allocate(std::size_t rows) {
  for (std::uint32_t d : dims_)
    model_.facts.coordinates[d].VisitArray([&](auto& values) { values.Allocate(rows); });
  for (FactColumn& column : model_.facts.columns) {
    // Doubles are read as integers while they can be; both arrays cost only what is written, and
    // the one not needed is released once every range is read.
    const std::uint16_t kind = model_.measures[column.measure].record.value_kind;
    if (kind == ZVDS_VALUE_DOUBLE) column.doubles.Allocate(rows);
    if (kind == ZVDS_VALUE_INT64)
      column.integers.Allocate(rows);
    else
      column.integers32.Allocate(rows);
    column.present.Allocate(rows);
  }
  for (Range& range : ranges_) range.columns.assign(model_.facts.columns.size(), ColumnState{});
}

bool FactTableReader::RowFailure(Range& range, std::uint16_t status, std::string text,
                                 bool names_row) {
  range.failure = {status, range.rows, names_row, std::move(text)};
  return false;
}

bool FactTableReader::KindFailure(Statement& s, Range& range, int column, int type) {
  const unsigned allowed = allowed_[static_cast<std::size_t>(column)];
  const char* wanted = allowed == Bit(SQLITE_INTEGER) ? "an integer"
                       : allowed == kIntegerOrNull    ? "an integer or nothing"
                                                      : "a number or nothing";
  return RowFailure(
      range, ZVDS_E_CORRUPT_CUBE,
      " holds " + StoredValueText(s.get(), column) + " in its column " +
          std::string(s.Name(column)) + ", where " + wanted + " belongs." +
          (type == SQLITE_TEXT
               ? TextWhereNumberBelongs(s.get(), column, (allowed & Bit(SQLITE_NULL)) != 0)
               : ""),
      true);
}

// Writes a double of the range's next row: as an integer over a power of ten while every one so
// far has been one, else as a double.
void FactTableReader::StoreReal(FactColumn& column, Range& range, ColumnState& state,
                                double value) {
  const std::size_t row = range.offset + range.rows;
  if (!state.real) {
    std::uint8_t decimals = state.decimals;
    std::int32_t integer = 0;
    if (DecimalOf(value, decimals, integer) &&
        (decimals == state.decimals || Rescale(column.integers32.Writable() + range.offset,
                                               range.rows, decimals - state.decimals))) {
      state.decimals = decimals;
      column.integers32.Writable()[row] = integer;
      return;
    }
    ToDoubles(column, range.offset, range.rows, state.decimals);
    state.real = true;
  }
  column.doubles.Writable()[row] = value;
}

// Each value is taken from SQLite once (`values` has room for every column), and every storage
// type is checked before any value is used, as for the cube's other tables.
bool FactTableReader::ReadRow(Statement& s, Range& range, std::vector<sqlite3_value*>& values) {
  const std::size_t row = range.offset + range.rows;
  for (std::size_t column = 0; column < allowed_.size(); ++column) {
    values[column] = sqlite3_column_value(s.get(), static_cast<int>(column));
    const int type = sqlite3_value_type(values[column]);
    if (!(allowed_[column] & Bit(type)))
      return KindFailure(s, range, static_cast<int>(column), type);
  }
  std::size_t column = 0;
  for (std::size_t i = 0; i < dims_.size(); ++i, ++column) {
    const std::uint32_t ordinal = leaf_maps_[i].Find(sqlite3_value_int64(values[column]));
    if (ordinal == kNone)
      return RowFailure(range, ZVDS_E_CORRUPT_CUBE,
                        " does not name a leaf category of dimension " +
                            win::Windows1252ToUtf8(model_.dimensions[dims_[i]].code) + ".",
                        true);
    model_.facts.coordinates[dims_[i]].VisitArray([&](auto& ordinals) {
      ordinals.Writable()[row] =
          static_cast<std::remove_reference_t<decltype(ordinals[0])>>(ordinal);
    });
  }
  for (std::size_t c = 0; c < model_.facts.columns.size(); ++c, ++column) {
    FactColumn& fact = model_.facts.columns[c];
    const std::uint16_t kind = model_.measures[fact.measure].record.value_kind;
    const bool present = sqlite3_value_type(values[column]) != SQLITE_NULL;
    ColumnState& state = range.columns[c];
    if (!present && !state.missing) {
      // Presence bytes are written from a range's first missing value on.
      std::memset(fact.present.Writable() + range.offset, 1, range.rows);
      state.missing = true;
    }
    if (state.missing) fact.present.Writable()[row] = present ? 1 : 0;
    if (kind == ZVDS_VALUE_DOUBLE) {
      const double value = present ? sqlite3_value_double(values[column]) : 0.0;
      if (!std::isfinite(value))
        return RowFailure(range, ZVDS_E_CORRUPT_CUBE, " holds a value that is not a finite number.",
                          true);
      StoreReal(fact, range, state, value);
      continue;
    }
    const std::int64_t value = present ? sqlite3_value_int64(values[column]) : 0;
    if (kind == ZVDS_VALUE_INT64) {
      fact.integers.Writable()[row] = value;
    } else if (value < INT32_MIN || value > INT32_MAX) {
      return RowFailure(range, ZVDS_E_CORRUPT_CUBE,
                        " holds a value too large for a 32-bit measure.", true);
    } else {
      fact.integers32.Writable()[row] = static_cast<std::int32_t>(value);
    }
  }
  return true;
}

// Ranges read side by side on other threads lie next to each other in memory, and so did their
// columns' states: the counts and states each row writes made those cache lines bounce between
// the processors. A range is read into a copy of its own; only what the read changes is written
// back (`done` belongs to the spill, under its lock).
void FactTableReader::ReadRange(Statement& stmt, Range& range) {
  Range own = range;
  ReadRows(stmt, own);
  range.rows = own.rows;
  range.columns = std::move(own.columns);
  range.failure = std::move(own.failure);
}

void FactTableReader::ReadRows(Statement& stmt, Range& range) {
  std::vector<sqlite3_value*> values(allowed_.size());
  for (;;) {
    // A range stopped by Ctrl-C fails the load as a broken row does: no range after it is read.
    if (range.rows % kRowsBetweenLooks == 0 && win::InterruptRequested()) {
      RowFailure(range, ZVDS_E_CANCELLED, kLoadInterrupted, false);
      return;
    }
    const int rc = stmt.Step();
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) {
      std::string text;
      const std::uint16_t status = StepFailure(sqlite3_db_handle(stmt.get()), text);
      RowFailure(range, status, std::move(text), false);
      return;
    }
    // Only a file changed while it is read gives more rows than its span or count.
    if (range.rows == range.capacity) {
      RowFailure(range, ZVDS_E_CORRUPT_CUBE, "The fact table changed while it was read.", false);
      return;
    }
    if (!ReadRow(stmt, range, values)) return;
    ++range.rows;
  }
}

// Takes ranges in order until none is left or one before them failed: the first failure in the
// table's order is then known, whichever thread met it.
void FactTableReader::ReadRangesOn(Database& db) {
  std::string error;
  const std::string where =
      row_id_.empty() ? "" : " WHERE " + row_id_ + " BETWEEN ?1 AND ?2 ORDER BY " + row_id_;
  Statement stmt = db.Prepare("SELECT " + select_ + " FROM fact" + where, error);
  for (std::size_t i = next_range_++; i < ranges_.size() && i < first_failed_; i = next_range_++) {
    Range& range = ranges_[i];
    if (!stmt) {
      RowFailure(range, ZVDS_E_CORRUPT_CUBE,
                 "The cube file's tables do not follow the cube format: " + error + ".", false);
    } else {
      sqlite3_reset(stmt.get());
      if (!row_id_.empty()) {
        sqlite3_bind_int64(stmt.get(), 1, range.first);
        sqlite3_bind_int64(stmt.get(), 2, range.last);
      }
      ReadRange(stmt, range);
    }
    Report(range);
    if (range.failure.status != ZVDS_OK)
      NoteFailure(i);
    else
      Spill(i);
  }
}

void FactTableReader::ReadRanges() {
  const bool threaded =
      source_.workers && source_.connect && ranges_.size() > 1 && source_.workers->threads() > 1;
  if (!threaded) return ReadRangesOn(*source_.db);
  const std::size_t tasks = std::min(source_.workers->threads(), ranges_.size());
  source_.workers->Run(tasks, [&](std::size_t task) {
    if (task == 0) return ReadRangesOn(*source_.db);
    Database db;
    std::string error;
    if (source_.connect(db, error)) return ReadRangesOn(db);
    // Without a connection of its own the task leaves its ranges to the others.
  });
}

// Lowers the first failed range to `range` unless one before it failed already.
void FactTableReader::NoteFailure(std::size_t range) {
  std::size_t seen = first_failed_;
  while (range < seen && !first_failed_.compare_exchange_weak(seen, range)) {
  }
}

void FactTableReader::Report(const Range& range) {
  if (!source_.progress) return;
  const std::lock_guard lock(progress_mutex_);
  read_ += range.capacity;
  source_.progress(read_, planned_);
}

// Writes the ordinals of each range whose rows' places are known (every range before it is read)
// into the column image, in the table's order, and gives their memory back. After a failed write
// the rest stay in memory.
void FactTableReader::Spill(std::size_t finished) {
  if (!spilling_) return;
  const std::lock_guard lock(spill_mutex_);
  ranges_[finished].done = true;
  for (; spilled_ < ranges_.size() && ranges_[spilled_].done; ++spilled_) {
    const Range& range = ranges_[spilled_];
    for (std::uint32_t d : dims_)
      model_.facts.coordinates[d].VisitArray([&](auto& values) {
        const int width = sizeof values[0];
        spill_failed_ = spill_failed_ || !source_.image->WriteOrdinals(d, spilled_rows_,
                                                                       values.data() + range.offset,
                                                                       range.rows * width, width);
      });
    if (spill_failed_) break;
    for (std::uint32_t d : dims_)
      model_.facts.coordinates[d].VisitArray([&](auto& values) {
        ReleaseColumnPart(values.Writable() + range.offset, range.capacity * sizeof values[0]);
      });
    spilled_rows_ += range.rows;
  }
}

// After a failed write into the image: reads back the ordinals written, so that the model holds
// every one again, and leaves no image.
bool FactTableReader::TakeBackSpilled() {
  bool read = true;
  for (std::uint32_t d : dims_)
    model_.facts.coordinates[d].VisitArray([&](auto& values) {
      const int width = sizeof values[0];
      read = read &&
             source_.image->ReadOrdinals(d, 0, values.Writable(), spilled_rows_ * width, width);
    });
  source_.image->Discard();
  spilling_ = false;
  return read || Fail(ZVDS_E_CORRUPT_CUBE,
                      "The cube's facts could not be read back from the cache folder.");
}

// Moves every range's rows next to those before it; ordinals written into the image stay there.
void FactTableReader::Compact() {
  std::size_t rows = 0;
  for (std::size_t r = 0; r < ranges_.size(); ++r) {
    const Range& range = ranges_[r];
    for (std::uint32_t d : dims_)
      model_.facts.coordinates[d].VisitArray([&](auto& values) {
        if (!spilling_ || r >= spilled_) MoveRows(values, range.offset, rows, range.rows);
      });
    for (FactColumn& column : model_.facts.columns) {
      MoveRows(column.integers32, range.offset, rows, range.rows);
      MoveRows(column.integers, range.offset, rows, range.rows);
      MoveRows(column.doubles, range.offset, rows, range.rows);
      MoveRows(column.present, range.offset, rows, range.rows);
    }
    rows += range.rows;
  }
  for (std::uint32_t d : dims_)
    model_.facts.coordinates[d].VisitArray([&](auto& values) { values.Truncate(rows); });
  for (FactColumn& column : model_.facts.columns) {
    column.integers32.Truncate(rows);
    column.integers.Truncate(rows);
    column.doubles.Truncate(rows);
    column.present.Truncate(rows);
  }
  model_.facts.rows = rows;
}

bool FactTableReader::Finish() {
  std::size_t before = 0;
  for (const Range& range : ranges_) {
    const RangeFailure& failure = range.failure;
    if (failure.status != ZVDS_OK)
      return Fail(failure.status,
                  failure.names_row
                      ? "Fact row " + std::to_string(before + failure.row + 1) + failure.text
                      : failure.text);
    before += range.rows;
  }
  for (std::size_t c = 0; c < model_.facts.columns.size(); ++c) Settle(c);
  Compact();
  return !spill_failed_ || TakeBackSpilled();
}

// Gives a measure column one form for all ranges: presence bytes in every range when one misses a
// value, else none; doubles as integers over one power of ten when every range could hold them
// so, else as doubles.
void FactTableReader::Settle(std::size_t c) {
  FactColumn& column = model_.facts.columns[c];
  const bool missing = std::any_of(ranges_.begin(), ranges_.end(),
                                   [&](const Range& r) { return r.columns[c].missing; });
  for (const Range& range : ranges_)
    if (missing && !range.columns[c].missing)
      std::memset(column.present.Writable() + range.offset, 1, range.rows);
  if (!missing) column.present.Release();
  if (model_.measures[column.measure].record.value_kind != ZVDS_VALUE_DOUBLE) return;
  bool real = false;
  std::uint8_t decimals = 0;
  for (const Range& range : ranges_) {
    real = real || range.columns[c].real;
    decimals = std::max(decimals, range.columns[c].decimals);
  }
  for (Range& range : ranges_) {
    ColumnState& state = range.columns[c];
    if (real || state.decimals == decimals) continue;
    if (Rescale(column.integers32.Writable() + range.offset, range.rows, decimals - state.decimals))
      state.decimals = decimals;
    else
      real = true;
  }
  if (!real) {
    column.decimals = decimals;
    column.doubles.Release();
    return;
  }
  for (const Range& range : ranges_)
    if (!range.columns[c].real)
      ToDoubles(column, range.offset, range.rows, range.columns[c].decimals);
  column.integers32.Release();
}

std::uint16_t FactTableReader::Read(std::string& explanation) {
  if (!PlanColumns() || (source_.rows == FactRows::kRead && !PlanRanges())) {
    explanation = explanation_;
    return status_;
  }
  if (source_.rows == FactRows::kSkip) return ZVDS_OK;
  for (const Range& range : ranges_) planned_ += range.capacity;
  Allocate(planned_);
  spilling_ = source_.image && source_.image->Plan(model_, planned_);
  ReadRanges();
  if (!Finish()) {
    explanation = explanation_;
    return status_;
  }
  return ZVDS_OK;
}

}  // namespace

bool FactTableMayHold(Database& db, std::uint64_t rows) {
  std::string error;
  std::set<std::string> columns;
  Statement info = db.Prepare("PRAGMA table_info(fact)", error);
  while (info && info.Step() == SQLITE_ROW) columns.insert(LowerCase(std::string(info.Text(1))));
  Statement span = RowIdSpan(db, RowIdName(columns));
  if (span && span.Step() == SQLITE_ROW) {
    if (span.IsNull(0)) return rows == 0;
    const std::uint64_t width =
        static_cast<std::uint64_t>(span.Int(1)) - static_cast<std::uint64_t>(span.Int(0)) + 1;
    // A width of 0 is the whole range of 64-bit IDs.
    if (width != 0 && rows > width) return false;
    if (width == 0 || width > kCountedSpan) return true;
  }
  Statement count = db.Prepare("SELECT count(*) FROM fact", error);
  return count && count.Step() == SQLITE_ROW &&
         count.Int(0) == static_cast<std::int64_t>(rows);
}

std::uint16_t ReadFactTable(const FactTableSource& source, CubeModel& model,
                            std::string& explanation) {
  return FactTableReader(source, model).Read(explanation);
}

}  // namespace zvds
