// The flat benchmark cube of zvxl's end-to-end benchmark and its default crosstab, shared by the
// benchmark and by the program that answers the crosstab in a process of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvds/zvds.h"

namespace flat_crosstab {

constexpr std::uint32_t kProducts = 2000, kFirstProduct = 20000, kProductRoot = 2000;
constexpr std::uint32_t kCountries = 50, kFirstCountry = 3100, kCountryRoot = 3000;
constexpr std::uint32_t kChannelRoot = 4000, kRevenue = 5001;
constexpr std::size_t kFacts = 1'000'000;

// The benchmark cube with its products and countries flat below their roots, so that the default
// crosstab (each of the first two dimensions' root and its children) is the whole 2000 x 50; its
// revenue is a double, whose totals do not overflow.
constexpr const char* kCubeSql = R"sql(
INSERT INTO cube (label, stamp) VALUES ('Flat benchmark', 1);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (2, 1, 'PROD', 'Products', 0, 'product_id'), (3, 2, 'REG', 'Countries', 0, 'region_id'),
  (4, 3, 'CHAN', 'Channels', 0, 'channel_id'), (5, 4, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (20, 2, 0, 'P0', 'P0'), (21, 2, 1, 'P1', 'P1'), (30, 3, 0, 'R0', 'R0'), (31, 3, 1, 'R1', 'R1'),
  (40, 4, 0, 'C0', 'C0'), (41, 4, 1, 'C1', 'C1'), (50, 5, 0, 'M0', 'M0'), (51, 5, 1, 'M1', 'M1');
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label) VALUES
  (2000, 2, NULL, 20, 'PROD', 'Products'), (3000, 3, NULL, 30, 'REG', 'Countries'),
  (4000, 4, NULL, 40, 'CHAN', 'Channels'), (5000, 5, NULL, 50, 'MEAS', 'Measures'),
  (5001, 5, 5000, 51, 'REV', 'Revenue');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 20000 + i, 2, 2000, i, 21, 'I' || i, 'I' || i FROM n UNION ALL
SELECT 3100 + i, 3, 3000, i, 31, 'C' || i, 'C' || i FROM n WHERE i < 50 UNION ALL
SELECT 4001 + i, 4, 4000, i, 41, 'H' || i, 'H' || i FROM n WHERE i < 4;
INSERT INTO measure (category_id, value_kind, fact_column) VALUES (5001, 3, 'revenue');
CREATE TABLE fact (product_id INTEGER, region_id INTEGER, channel_id INTEGER, revenue REAL);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @LAST@)
INSERT INTO fact
SELECT 20000 + (i * 104729) % 2000, 3100 + (i * 15485863) % 50, 4001 + i % 4,
       (i * 2654435761) % 100000 / 100.0
FROM n;
)sql";

// The crosstab as the default layout gives it: each root, then its children; rows by columns.
struct Crosstab {
  Crosstab() {
    rows.push_back(kProductRoot);
    for (std::uint32_t i = 0; i < kProducts; ++i) rows.push_back(kFirstProduct + i);
    columns.push_back(kCountryRoot);
    for (std::uint32_t i = 0; i < kCountries; ++i) columns.push_back(kFirstCountry + i);
    for (std::uint32_t row : rows)
      for (std::uint32_t column : columns) {
        for (std::uint32_t id : {row, column}) {
          expressions.push_back(28);
          for (int b = 0; b < 4; ++b)
            expressions.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
        }
        expressions.push_back(27);
        expressions.push_back(1);
      }
  }

  std::vector<std::uint32_t> rows, columns;
  std::vector<std::uint8_t> expressions;  // every row with every column
};

// The data server's own work: opens the cube, answers every cell of the crosstab into `results`
// and closes it; false when the cube does not open or the cells are refused.
inline bool Answer(std::uint32_t handle, const std::string& cube, const Crosstab& crosstab,
                   std::vector<ZVDS_RESULT>& results) {
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER answer{};
  const std::uint16_t connection =
      zvdsOpenEx(handle, cube.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &answer);
  if (!connection) return false;
  results.resize(crosstab.rows.size() * crosstab.columns.size());
  const std::uint32_t context[] = {kChannelRoot, kRevenue, 0};
  const bool answered =
      zvdsXQuery(connection, context, crosstab.expressions.data(),
                 static_cast<std::uint32_t>(results.size()), 0, results.data(), nullptr, nullptr,
                 0) == ZVDS_OK;
  zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &answer);
  zvdsClose(connection);
  return answered;
}

}  // namespace flat_crosstab
