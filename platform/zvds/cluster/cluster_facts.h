// The facts of a cube kept in a cluster table instead of the cube file: one row per fact row with
// its number (kFactRowColumn), the leaf category ID of each dimension and the value of each stored
// measure under the cube's own fact column names. The table is sharded by blocks of fact rows, so
// the rows the data server sums together in memory lie on one shard, in their order.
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
// Fact rows are sharded in runs of this many, so each run lies on one shard, in row order.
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
  // Rows are summed in runs of this many fact rows in row order, one sum per run, when it is not
  // 0 (compensated sums of doubles depend on the order).
  std::uint64_t run_rows = 0;
};

// The sum of one measure over the rows of one combination (and run).
struct ClusterSum {
  std::uint64_t count = 0;  // rows holding a value
  Wide integer = 0;         // integer kinds, exactly
  // Value kind 3: the compensated sum of the run's values in row order, and its compensation.
  double real = 0;
  double compensation = 0;
};

struct ClusterRow {
  std::uint64_t key = 0;
  std::uint64_t run = 0;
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

  // Sums the block's measures per slot combination (and run): one query, grouped by the cluster.
  std::uint16_t Sum(const CubeModel& model, const ClusterBlock& block,
                    std::vector<ClusterRow>& rows, std::string& explanation) const;

  const std::string& table() const { return table_; }

private:
  std::string SumQuery(const CubeModel& model, const ClusterBlock& block) const;
  // Whether a stored measure (index) is summed as doubles, in runs with their compensation.
  bool SummedAsDoubles(const CubeModel& model, std::uint32_t measure) const;
  std::uint16_t UnknownForm(const std::string& what, std::string& explanation) const;
  std::uint16_t Run(const std::string& sql, bool shard_groups, std::string& body,
                    std::string& explanation) const;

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
