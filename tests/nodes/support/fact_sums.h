// Sums of the sales cube's facts computed by SQLite over the cube file's own tables: the answers
// the data server and the sheet engine are checked against.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>

#include "nodes/support/test_cube.h"

namespace nodes_test {

// Sums of a fact column over the leaves below the given categories, computed by SQLite over the
// cube file's own tables.
class FactSums {
public:
  FactSums() {
    EXPECT_EQ(sqlite3_open_v2(SamplePath("sales.mdc").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
  }
  ~FactSums() { sqlite3_close(db_); }

  double Sum(const std::string& column, std::uint32_t time, std::uint32_t product,
             std::uint32_t region, std::uint32_t channel) {
    const std::string below =
        "(WITH RECURSIVE d(id) AS (SELECT ?1 UNION ALL SELECT c.id FROM category c JOIN d ON "
        "c.parent_id = d.id) SELECT id FROM d)";
    std::string sql = "SELECT total(" + column + ") FROM fact WHERE ";
    const std::pair<const char*, std::uint32_t> filters[] = {
        {"time_id", time}, {"product_id", product}, {"region_id", region}, {"channel_id", channel}};
    for (std::size_t i = 0; i < 4; ++i) {
      std::string in = below;
      in.replace(in.find("?1"), 2, std::to_string(filters[i].second));
      sql += std::string(i ? " AND " : "") + filters[i].first + " IN " + in;
    }
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_step(statement);
    const double sum = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return sum;
  }

private:
  sqlite3* db_ = nullptr;
};

}  // namespace nodes_test
