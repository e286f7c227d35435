#include "zvds/cluster/cluster_facts.h"

#include <algorithm>
#include <bit>
#include <map>

#include "win/code_page.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// A statement may carry leaf lists this long.
constexpr char kMaxQueryBytes[] = "268435456";

std::string List(const std::vector<std::uint64_t>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

std::string Column(const std::string& name) {
  return QuoteClusterName(win::Windows1252ToUtf8(name));
}

// For a spread: the combination steps of a fact row's leaf, one entry per slot holding it, as
// an index into the distinct step lists (0 for a leaf no cell covers).
std::string StepsOf(const ClusterSpread& spread, const std::string& column) {
  std::map<std::vector<std::uint64_t>, std::uint64_t> lists;
  std::vector<std::uint64_t> ids(spread.leaf_ids.begin(), spread.leaf_ids.end());
  std::vector<std::uint64_t> numbers;
  std::string all = "[";
  for (const auto& steps : spread.steps) {
    const auto [it, added] = lists.emplace(steps, lists.size() + 1);
    if (added) all += (all.size() > 1 ? "," : "") + List(steps);
    numbers.push_back(it->second);
  }
  const std::string number =
      "transform(toUInt64(" + column + "), " + List(ids) + ", " + List(numbers) + ", toUInt64(0))";
  return "arrayElement(CAST(" + all + "] AS Array(Array(UInt64))), " + number + ")";
}

// The values of a measure in the group, in fact row order, named `name` for later use.
std::string InRowOrder(const std::string& column, const std::string& name) {
  return "(arrayMap(zvds_t -> zvds_t.2, arraySort(groupArrayIf((toUInt64(" +
         QuoteClusterName(kFactRowColumn) + "), toFloat64(assumeNotNull(" + column +
         "))), isNotNull(" + column + ")))) AS " + name + ")";
}

// The compensation of a compensated (Neumaier) sum of the values in row order: the rounding error
// of each addition to the running sum before it, added up in order.
std::string CompensationOf(const std::string& values) {
  return "arraySum(arrayMap((zvds_p, zvds_x, zvds_s) -> if(abs(zvds_p) >= abs(zvds_x), "
         "(zvds_p - zvds_s) + zvds_x, (zvds_x - zvds_s) + zvds_p), "
         "arrayPopBack(arrayPushFront(arrayCumSum(" +
         values + "), toFloat64(0))), " + values + ", arrayCumSum(" + values + ")))";
}

// An integer column's sum in 128 bits: a group may hold more rows than a sum of 64 bits takes
// without wrapping around.
std::string WideSum(const std::string& integers) {
  return "sum(toDecimal128(ifNull(" + integers + ", 0), 0))";
}

class Reader {
public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  bool Fits(std::size_t size) const { return bytes_.size() - at_ >= size; }
  std::uint64_t Unsigned(std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
      value |= std::uint64_t{static_cast<std::uint8_t>(bytes_[at_ + i])} << (8 * i);
    at_ += size;
    return value;
  }

private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

ClusterFacts::ClusterFacts(std::shared_ptr<const ClusterClient> client, std::string server,
                           std::string table, long timeout_ms)
    : client_(std::move(client)),
      server_(std::move(server)),
      table_(std::move(table)),
      timeout_ms_(timeout_ms) {}

std::uint16_t ClusterFacts::Run(const std::string& sql, bool shard_groups, std::string& body,
                                std::string& explanation) const {
  Settings settings{{"wait_end_of_query", "1"},
                    {"max_query_size", kMaxQueryBytes},
                    {"max_execution_time", std::to_string((timeout_ms_ + 999) / 1000)}};
  // Each run of rows lies on one shard: its groups are complete there.
  if (shard_groups) settings.emplace_back("distributed_group_by_no_merge", "1");
  std::string error;
  if (client_->Run(sql, settings, timeout_ms_, body, error)) return ZVDS_OK;
  explanation = "The cluster of server \"" + server_ + "\" gave no facts of table " + table_ +
                ": " + error + ".";
  return ZVDS_E_READ_FAILED;
}

std::uint16_t ClusterFacts::CountRows(std::uint64_t& rows, std::string& explanation) const {
  std::string body;
  const std::string sql = "SELECT toUInt64(count()) FROM " + QuoteClusterName(client_->database()) +
                          "." + QuoteClusterName(table_) + " FORMAT RowBinary";
  if (const auto status = Run(sql, false, body, explanation)) return status;
  Reader reader(body);
  if (body.size() != 8) return UnknownForm("the row count", explanation);
  rows = reader.Unsigned(8);
  return ZVDS_OK;
}

std::uint16_t ClusterFacts::ReadUnits(const CubeModel& model, std::string& explanation) {
  const std::string units = QuoteClusterName(client_->database()) + "." +
                            QuoteClusterName(ClusterUnitsTableOf(table_));
  std::string body;
  if (const auto status = Run("EXISTS TABLE " + units + " FORMAT RowBinary", false, body,
                              explanation))
    return status;
  if (body.size() != 1) return UnknownForm("whether it has a table of units", explanation);
  units_.clear();
  if (body[0] == 0) return ZVDS_OK;
  const std::string sql = "SELECT zvds_measure, zvds_decimals FROM " + units + " FORMAT RowBinary";
  if (const auto status = Run(sql, false, body, explanation)) return status;
  if (body.size() % 5 != 0) return UnknownForm("its units", explanation);
  Reader reader(body);
  while (!reader.AtEnd()) {
    const auto id = static_cast<std::uint32_t>(reader.Unsigned(4));
    const auto decimals = static_cast<std::uint8_t>(reader.Unsigned(1));
    const auto entry = model.ids.find(id);
    const auto measure = entry != model.ids.end() && entry->second.kind == CubeModel::Kind::Category
                             ? model.measure_by_category.find(entry->second.index)
                             : model.measure_by_category.end();
    if (measure == model.measure_by_category.end() || decimals > kMaxDecimals ||
        model.measures[measure->second].record.value_kind != ZVDS_VALUE_DOUBLE)
      return UnknownForm("its units", explanation);
    units_[measure->second] = decimals;
  }
  return ZVDS_OK;
}

std::optional<std::uint8_t> ClusterFacts::UnitsOf(std::uint32_t measure) const {
  const auto it = units_.find(measure);
  if (it == units_.end()) return std::nullopt;
  return it->second;
}

bool ClusterFacts::SummedAsDoubles(const CubeModel& model, std::uint32_t measure) const {
  return model.measures[measure].record.value_kind == ZVDS_VALUE_DOUBLE && !UnitsOf(measure);
}

std::uint16_t ClusterFacts::UnknownForm(const std::string& what, std::string& explanation) const {
  explanation = "The cluster of server \"" + server_ + "\" answered " + what + " of table " +
                table_ + " in an unknown form.";
  return ZVDS_E_READ_FAILED;
}

std::string ClusterFacts::SumQuery(const CubeModel& model, const ClusterBlock& block) const {
  std::string key;
  std::string filter;
  for (const ClusterSpread& spread : block.spreads) {
    const std::string column = Column(model.dimensions[spread.dimension].fact_column);
    const std::string steps = StepsOf(spread, column);
    key += (key.empty() ? "" : " + ") + ("arrayJoin(" + steps + ")");
    filter += (filter.empty() ? " WHERE " : " AND ") + ("notEmpty(" + steps + ")");
  }
  std::string sql = "SELECT toUInt64(" + (key.empty() ? std::string("0") : key) + ") AS zvds_key, ";
  sql += block.run_rows ? "toUInt64(intDiv(" + QuoteClusterName(kFactRowColumn) + ", " +
                              std::to_string(block.run_rows) + "))"
                        : std::string("toUInt64(0)");
  sql += " AS zvds_run";
  for (std::size_t m = 0; m < block.measures.size(); ++m) {
    const Measure& measure = model.measures[block.measures[m]];
    const std::string column = Column(measure.fact_column);
    sql += ", toUInt64(count(" + column + "))";
    if (const auto decimals = UnitsOf(block.measures[m])) {
      // Each value is an integer over 10^decimals, which the product gives back exactly.
      const auto power = static_cast<std::int64_t>(kPowersOfTen[*decimals]);
      sql += ", " + WideSum("toInt64(round(" + column + " * " + std::to_string(power) + "))");
    } else if (measure.record.value_kind == ZVDS_VALUE_DOUBLE) {
      const std::string values = "zvds_values" + std::to_string(m);
      sql += ", toFloat64(arraySum(" + InRowOrder(column, values) + ")), toFloat64(" +
             CompensationOf(values) + ")";
    } else {
      sql += ", " + WideSum(column);
    }
  }
  sql += " FROM " + QuoteClusterName(client_->database()) + "." + QuoteClusterName(table_) +
         filter + " GROUP BY zvds_key, zvds_run FORMAT RowBinary";
  return sql;
}

std::uint16_t ClusterFacts::Sum(const CubeModel& model, const ClusterBlock& block,
                                std::vector<ClusterRow>& rows, std::string& explanation) const {
  std::string body;
  if (const auto status = Run(SumQuery(model, block), block.run_rows != 0, body, explanation))
    return status;
  // Key and run, then each measure's count and its sum: an integer sum of 16 bytes, or a double
  // sum and its compensation of 8 each.
  const std::size_t row_bytes = 16 + 24 * block.measures.size();
  if (body.size() % row_bytes != 0) return UnknownForm("the sums", explanation);
  rows.clear();
  rows.reserve(body.size() / row_bytes);
  Reader reader(body);
  while (!reader.AtEnd()) {
    ClusterRow row;
    row.key = reader.Unsigned(8);
    row.run = reader.Unsigned(8);
    for (std::uint32_t m : block.measures) {
      ClusterSum sum;
      sum.count = reader.Unsigned(8);
      const std::uint64_t first = reader.Unsigned(8);
      const std::uint64_t second = reader.Unsigned(8);
      if (SummedAsDoubles(model, m)) {
        sum.real = std::bit_cast<double>(first);
        sum.compensation = std::bit_cast<double>(second);
      } else {  // little-endian, low half first
        sum.integer = static_cast<Wide>(static_cast<unsigned __int128>(second) << 64 | first);
      }
      row.sums.push_back(sum);
    }
    rows.push_back(std::move(row));
  }
  return ZVDS_OK;
}

std::string ClusterUnitsTableOf(const std::string& table) { return table + "_units"; }

std::string ClusterValueType(std::uint16_t value_kind) {
  if (value_kind == ZVDS_VALUE_DOUBLE) return "Nullable(Float64)";
  return value_kind == ZVDS_VALUE_INT64 ? "Nullable(Int64)" : "Nullable(Int32)";
}

}  // namespace zvds
