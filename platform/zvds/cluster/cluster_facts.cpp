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

// A double's parts: its 53-bit significand (signed) cut into a low part of 26 bits and a high one
// of 27, keyed by twice its biased exponent (at least 1, that of the subnormals), plus one for the
// high part. Summed per key they stay within 64 bits for 2^36 rows, add up exactly on every shard
// and across them, and give the exact sum of the values whatever their order.
constexpr int kLowPartBits = 26;
constexpr int kExponentBias = 1075;  // a double is its significand x 2^(biased exponent - 1075)

std::string ExactParts(const std::string& column) {
  const std::string bits =
      "reinterpretAsUInt64(reinterpretAsString(toFloat64(ifNull(" + column + ", 0))))";
  const std::string biased = "bitAnd(bitShiftRight(" + bits + ", 52), 2047)";
  const std::string key = "greatest(" + biased + ", 1) * 2";
  const std::string significand = "toInt64(bitAnd(" + bits + ", 4503599627370495) + if(" + biased +
                                  " > 0, 4503599627370496, 0))";
  const std::string sign = "if(bitShiftRight(" + bits + ", 63) = 1, -1, 1)";
  return "sumMap([toUInt16(" + key + "), toUInt16(" + key + " + 1)], [bitAnd(" + significand + ", " +
         std::to_string((std::int64_t{1} << kLowPartBits) - 1) + ") * " + sign +
         ", bitShiftRight(" + significand + ", " + std::to_string(kLowPartBits) + ") * " + sign +
         "])";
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
  // An unsigned LEB128 number (the length of an array).
  bool Length(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && Fits(1); shift += 7) {
      const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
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

// The parts of a sum of doubles (ExactParts): false for keys no double has or arrays that differ.
bool ReadParts(Reader& reader, std::vector<ClusterPart>& parts) {
  std::uint64_t keys = 0, sums = 0;
  if (!reader.Length(keys) || keys > 2 * 2046 || !reader.Fits(2 * keys)) return false;
  parts.resize(keys);
  for (ClusterPart& part : parts) {
    const auto key = static_cast<int>(reader.Unsigned(2));
    if (key < 2 || key > 2 * 2046 + 1) return false;
    part.exponent = key / 2 - kExponentBias + (key % 2 ? kLowPartBits : 0);
  }
  if (!reader.Length(sums) || sums != keys || !reader.Fits(8 * sums)) return false;
  for (ClusterPart& part : parts) part.integer = static_cast<std::int64_t>(reader.Unsigned(8));
  return true;
}

}  // namespace

ClusterFacts::ClusterFacts(std::shared_ptr<const ClusterClient> client, std::string server,
                           std::string table, long timeout_ms)
    : client_(std::move(client)),
      server_(std::move(server)),
      table_(std::move(table)),
      timeout_ms_(timeout_ms) {}

std::uint16_t ClusterFacts::Run(const std::string& sql, std::string& body,
                                std::string& explanation) const {
  const Settings settings{{"wait_end_of_query", "1"},
                          {"max_query_size", kMaxQueryBytes},
                          {"max_execution_time", std::to_string((timeout_ms_ + 999) / 1000)}};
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
  if (const auto status = Run(sql, body, explanation)) return status;
  Reader reader(body);
  if (body.size() != 8) return UnknownForm("the row count", explanation);
  rows = reader.Unsigned(8);
  return ZVDS_OK;
}

std::uint16_t ClusterFacts::ReadUnits(const CubeModel& model, std::string& explanation) {
  const std::string units = QuoteClusterName(client_->database()) + "." +
                            QuoteClusterName(ClusterUnitsTableOf(table_));
  std::string body;
  if (const auto status = Run("EXISTS TABLE " + units + " FORMAT RowBinary", body, explanation))
    return status;
  if (body.size() != 1) return UnknownForm("whether it has a table of units", explanation);
  units_.clear();
  if (body[0] == 0) return ZVDS_OK;
  const std::string sql = "SELECT zvds_measure, zvds_decimals FROM " + units + " FORMAT RowBinary";
  if (const auto status = Run(sql, body, explanation)) return status;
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
  std::string sql = "SELECT toUInt64(" + (key.empty() ? std::string("0") : key) + ") AS zvds_key";
  for (std::size_t m = 0; m < block.measures.size(); ++m) {
    const Measure& measure = model.measures[block.measures[m]];
    const std::string column = Column(measure.fact_column);
    sql += ", toUInt64(count(" + column + "))";
    if (const auto decimals = UnitsOf(block.measures[m])) {
      // Each value is an integer over 10^decimals, which the product gives back exactly.
      const auto power = static_cast<std::int64_t>(kPowersOfTen[*decimals]);
      sql += ", " + WideSum("toInt64(round(" + column + " * " + std::to_string(power) + "))");
    } else if (measure.record.value_kind == ZVDS_VALUE_DOUBLE) {
      sql += ", " + ExactParts(column);
    } else {
      sql += ", " + WideSum(column);
    }
  }
  sql += " FROM " + QuoteClusterName(client_->database()) + "." + QuoteClusterName(table_) +
         filter + " GROUP BY zvds_key FORMAT RowBinary";
  return sql;
}

std::uint16_t ClusterFacts::Sum(const CubeModel& model, const ClusterBlock& block,
                                std::vector<ClusterRow>& rows, std::string& explanation) const {
  std::string body;
  if (const auto status = Run(SumQuery(model, block), body, explanation)) return status;
  // The key, then each measure's count and its sum: an integer sum of 16 bytes, or the parts of a
  // sum of doubles (an array of keys of 2 bytes, and one of their sums of 8).
  rows.clear();
  Reader reader(body);
  while (!reader.AtEnd()) {
    if (!reader.Fits(8)) return UnknownForm("the sums", explanation);
    ClusterRow row;
    row.key = reader.Unsigned(8);
    for (std::uint32_t m : block.measures) {
      ClusterSum sum;
      if (!reader.Fits(8)) return UnknownForm("the sums", explanation);
      sum.count = reader.Unsigned(8);
      if (SummedAsDoubles(model, m)) {
        if (!ReadParts(reader, sum.parts)) return UnknownForm("the sums", explanation);
      } else {  // little-endian, low half first
        if (!reader.Fits(16)) return UnknownForm("the sums", explanation);
        const std::uint64_t low = reader.Unsigned(8);
        const std::uint64_t high = reader.Unsigned(8);
        sum.integer = static_cast<Wide>(static_cast<unsigned __int128>(high) << 64 | low);
      }
      row.sums.push_back(std::move(sum));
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
