// A cube of values at the edges of their types: the status-checks cube with a leaf of its own for
// every case, each holding a few fact rows, so that one call answers every case. Shared by the
// tests of the cube file and of the cluster.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "zvds_fixture.h"

namespace zvds_test {

// The status-checks cube's stored measures, and the calculations added over them.
constexpr std::uint32_t kEdgeAmount = 201, kEdgeBig = 202, kEdgeLong = 203, kEdgeHuge = 204;
constexpr std::uint32_t kEdgeLongLess = 207;    // 64-bit less 64-bit, a double
constexpr std::uint32_t kEdgeCentsLess = 208;   // cents less tenths, a double
constexpr std::uint32_t kEdgeRatio = 209;       // 32-bit over 64-bit, in hundredths
constexpr std::uint32_t kEdgeBigLess = 210;     // 32-bit less 64-bit, 32-bit
constexpr std::uint32_t kEdgeBigLessD = 211;    // 32-bit less 64-bit, a double
constexpr std::uint32_t kEdgeAmountPer = 212;   // amount over the double, a double
constexpr std::uint32_t kEdgeTenths = 213;      // 32-bit tenths
constexpr std::uint32_t kEdgeLongB = 214;       // a second 64-bit measure
constexpr std::uint32_t kEdgeFirstLeaf = 1000;  // leaves under Europe
constexpr std::uint32_t kEdgeGroup = 150;       // an area of its own, over the leaves it is given

// One leaf's fact rows: each row the SQL values of (amount, big, long_count, huge, tenths,
// long_b), written `repeat` times; `grouped` leaves lie under kEdgeGroup.
struct EdgeLeaf {
  std::vector<std::string> rows;
  bool grouped = false;
  int repeat = 1;
};

// Writes the cube with `leaves` (leaf i is kEdgeFirstLeaf + i). When `spread`, the leaves' rows
// are laid out a row of each leaf at a time, with 40 000 rows of another leaf between, so that a
// leaf's rows lie in different chunks of the scan and runs of the cluster.
inline std::string EdgeCube(const std::string& as, const std::vector<EdgeLeaf>& leaves,
                            bool spread) {
  const std::string path = CopyOfSample("checks.mdc", as);
  std::string sql =
      "BEGIN;"
      // `huge` without a type, so that a zero keeps its sign.
      "DROP TABLE fact; CREATE TABLE fact (region_id INTEGER, amount INTEGER, big INTEGER,"
      " long_count INTEGER, huge, salary INTEGER, tenths INTEGER, long_b INTEGER);"
      "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label,"
      " non_rollup, denied) VALUES (150, 1, 100, 4, 11, 'GRP', 'Group', 0, 0),"
      " (207, 2, 200, 7, 21, 'LLESS', 'Long less', 0, 0),"
      " (208, 2, 200, 8, 21, 'CLESS', 'Cents less', 0, 0),"
      " (209, 2, 200, 9, 21, 'RATIO', 'Ratio', 0, 0),"
      " (210, 2, 200, 10, 21, 'BLESS', 'Big less', 0, 0),"
      " (211, 2, 200, 11, 21, 'BLESSD', 'Big less as double', 0, 0),"
      " (212, 2, 200, 12, 21, 'PER', 'Amount per huge', 0, 0),"
      " (213, 2, 200, 13, 21, 'TENTHS', 'Tenths', 0, 0),"
      " (214, 2, 200, 14, 21, 'LONGB', 'Long B', 0, 0);"
      "INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,"
      " operand_b) VALUES (207, 3, 0, NULL, 1, 203, 214), (208, 3, 0, NULL, 1, 201, 213),"
      " (209, 1, 2, NULL, 2, 202, 214), (210, 1, 0, NULL, 1, 202, 214),"
      " (211, 3, 0, NULL, 1, 202, 214), (212, 3, 0, NULL, 2, 201, 204),"
      " (213, 1, 1, 'tenths', 0, NULL, NULL), (214, 2, 0, 'long_b', 0, NULL, NULL);"
      "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label,"
      " non_rollup, denied) VALUES (999, 1, 101, 99, 12, 'FILL', 'Filler', 0, 0)";
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const std::string id = std::to_string(kEdgeFirstLeaf + i);
    sql += ", (" + id + ", 1, " + (leaves[i].grouped ? "150" : "101") + ", " + id + ", 12, 'L" +
           id + "', 'Leaf " + id + "', 0, 0)";
  }
  sql += ";";
  std::size_t most = 0;
  for (const EdgeLeaf& leaf : leaves) most = std::max(most, leaf.rows.size());
  const auto insert = [&](std::uint32_t leaf, const std::string& row, int times) {
    sql +=
        "INSERT INTO fact (region_id, amount, big, long_count, huge, tenths, long_b) "
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " +
        std::to_string(times) + ") SELECT " + std::to_string(leaf) + ", " + row + " FROM n;";
  };
  for (std::size_t r = 0; r < most; ++r) {
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      const auto id = static_cast<std::uint32_t>(kEdgeFirstLeaf + i);
      if (spread && r < leaves[i].rows.size()) insert(id, leaves[i].rows[r], leaves[i].repeat);
      if (!spread && r == 0)
        for (const std::string& row : leaves[i].rows) insert(id, row, leaves[i].repeat);
    }
    if (spread) insert(999, "NULL, NULL, NULL, NULL, NULL, NULL", 40000);
  }
  RunSql(path, sql + "COMMIT;");
  return path;
}

}  // namespace zvds_test
