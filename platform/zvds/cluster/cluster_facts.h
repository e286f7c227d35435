// The facts of a cube kept in a cluster table instead of the cube file: one row per fact row with
// its number (kFactRowColumn), the leaf category ID of each dimension and the value of each stored
// measure under the cube's own fact column names. The table is sharded by blocks of fact rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zvds/cluster/cluster_client.h"
#include "zvds/cube_model.h"

namespace zvds {

inline constexpr char kFactRowColumn[] = "zvds_fact_row";
// Fact rows are sharded in runs of this many, so each run lies on one shard.
inline constexpr std::uint64_t kClusterRunRows = 32768;

// One block of cells asked of the cluster. Each dimension that tells the cells apart lists its
// leaves the cells cover, each with the steps it adds to the key of a slot combination; a fact
// row adds into every combination its leaves lead to.
struct ClusterSpread {
  std::uint32_t dimension = kNone;  // index
  std::vector<std::uint32_t> leaf_ids;
  std::vector<std::vector<std::uint64_t>> steps;  // per leaf
};

struct ClusterBlock {
  std::vector<ClusterSpread> spreads;
  std::vector<std::uint32_t> measures;  // stored measures (indexes), in the order of the sums
};

// A part of an exact sum of doubles: integer x 2^exponent.
struct ClusterPart {
  std::int64_t integer = 0;
  int exponent = 0;
};

// The sum of one measure over the rows of one combination.
struct ClusterSum {
  std::uint64_t count = 0;  // rows holding a value
  Wide integer = 0;         // integer kinds, exactly
  // Value kind 3: the exact sum of the values, as the sum of these parts.
  std::vector<ClusterPart> parts;
};

struct ClusterRow {
  std::uint64_t key = 0;
  std::vector<ClusterSum> sums;  // by the block's measures
};

class ClusterFacts {
public:
  ClusterFacts(std::shared_ptr<const ClusterClient> client, std::string server, std::string table,
               long timeout_ms);

  // The number of fact rows; ZVDS_OK, or ZVDS_E_READ_FAILED when the cluster does not answer.
  std::uint16_t CountRows(std::uint64_t& rows, std::string& explanation) const;
  // Reads which stored measures of doubles the load found held as integers over 10^decimals (its
  // table ClusterUnitsTableOf): those are summed as the integers, exactly, as in memory. A cube
  // loaded before the loads wrote that table has none.
  std::uint16_t ReadUnits(const CubeModel& model, std::string& explanation);
  // The decimals of a stored measure (index) held as integers; none for the others.
  std::optional<std::uint8_t> UnitsOf(std::uint32_t measure) const;

  // Sums the block's measures per slot combination: one query, grouped by the cluster.
  std::uint16_t Sum(const CubeModel& model, const ClusterBlock& block,
                    std::vector<ClusterRow>& rows, std::string& explanation) const;

  const std::string& table() const { return table_; }

private:
  std::string SumQuery(const CubeModel& model, const ClusterBlock& block) const;
  // Whether a stored measure (index) is summed as doubles, exactly, in parts.
  bool SummedAsDoubles(const CubeModel& model, std::uint32_t measure) const;
  std::uint16_t UnknownForm(const std::string& what, std::string& explanation) const;
  std::uint16_t Run(const std::string& sql, std::string& body, std::string& explanation) const;

  std::shared_ptr<const ClusterClient> client_;
  std::string server_;  // UTF-8, for the explanations
  std::string table_;   // UTF-8
  long timeout_ms_;
  std::unordered_map<std::uint32_t, std::uint8_t> units_;  // measure index -> decimals
};

// The table of a cube's measures of doubles held as integers over 10^decimals, beside its facts'
// table `table`: one row (measure category ID UInt32, decimals UInt8) per measure, on every node.
std::string ClusterUnitsTableOf(const std::string& table);

// The cluster's column type of a stored measure's values (ZVDS_VALUE_*); dimensions' columns are
// UInt32 category IDs.
std::string ClusterValueType(std::uint16_t value_kind);

}  // namespace zvds
