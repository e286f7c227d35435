// Helpers of the value tests: cell expressions, reading records, and sums computed by SQL over a
// cube file's own tables, independently of the engine.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace zvds_test {

// "28 ID" per category, then "27 1".
inline std::vector<std::uint8_t> CellExpression(const std::vector<std::uint32_t>& ids) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t id : ids) {
    bytes.push_back(28);
    for (auto b : Id(id)) bytes.push_back(b);
  }
  bytes.push_back(27);
  bytes.push_back(1);
  return bytes;
}

inline std::vector<std::uint8_t> CellExpressions(
    const std::vector<std::vector<std::uint32_t>>& cells) {
  std::vector<std::uint8_t> bytes;
  for (const auto& cell : cells) {
    const auto one = CellExpression(cell);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

inline std::int32_t Int32Of(const ZVDS_RESULT& result) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | result.value[i];
  return static_cast<std::int32_t>(bits);
}

inline double DoubleOf(const ZVDS_RESULT& result) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | result.value[i];
  return std::bit_cast<double>(bits);
}

// The value a record stands for, as the shared functions read it.
inline double ValueOf(const ZVDS_RESULT& result) {
  if (result.kind == ZVDS_VALUE_INT32) {
    double value = Int32Of(result);
    for (int i = 0; i < result.scale; ++i) value /= 10;
    for (int i = 0; i > result.scale; --i) value *= 10;
    return value;
  }
  return DoubleOf(result);
}

struct SqlSum {
  double total = 0;       // TOTAL() of the column
  std::int64_t sum = 0;   // SUM() of an integer column
  std::int64_t count = 0; // values present
};

// The sum of a fact column over the rows whose leaves lie below the given categories (fact
// column of the dimension, category ID), following primary and step children but not into
// non-rollup categories: the cube's rules, written as SQL.
inline SqlSum SumBySql(const std::string& cube, const std::string& column,
                       const std::vector<std::pair<std::string, std::uint32_t>>& where) {
  std::string roots;
  std::string filter = "1";
  for (const auto& [fact_column, id] : where) {
    roots += (roots.empty() ? "" : ", ") + std::to_string(id);
    filter += " AND " + fact_column + " IN (SELECT id FROM under WHERE root = " +
              std::to_string(id) + ")";
  }
  const std::string sql =
      "WITH RECURSIVE under(root, id) AS ("
      " SELECT id, id FROM category WHERE id IN (" + roots + ")"
      " UNION SELECT u.root, c.id FROM under u JOIN category c ON c.parent_id = u.id"
      "   WHERE c.non_rollup = 0"
      " UNION SELECT u.root, s.category_id FROM under u JOIN step_parent s"
      "   ON s.parent_id = u.id JOIN category c ON c.id = s.category_id WHERE c.non_rollup = 0)"
      " SELECT TOTAL(" + column + "), SUM(" + column + "), COUNT(" + column + ") FROM fact WHERE " +
      filter;
  sqlite3* db = nullptr;
  SqlSum result;
  EXPECT_EQ(sqlite3_open_v2(cube.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    result.total = sqlite3_column_double(stmt, 0);
    result.sum = sqlite3_column_int64(stmt, 1);
    result.count = sqlite3_column_int64(stmt, 2);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

// Runs SQL on a cube file, as its author would change it.
inline void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Runs SQL on a cube file as a writer that keeps the file's size, modification time and inode
// does: SQLite writes in place, and the time is set back after. The statements must not grow the
// file.
inline void RunSqlKeepingTime(const std::string& path, const std::string& sql) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  RunSql(path, sql);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_ino, before.st_ino);
}

// Repeats the sales cube's facts 64 times (about 170 000 rows, several chunks of the scan and
// ranges of the loader), each copy's discounts scaled differently so that sums of doubles depend
// on their order, some units missing, and some rows deleted so that the row IDs have gaps.
inline std::string ManyFactsSql() {
  std::string sql = "BEGIN;";
  for (int i = 0; i < 6; ++i) sql += "INSERT INTO fact SELECT * FROM fact;";
  return sql +
         "UPDATE fact SET discount = discount * (1 + rowid % 13) / 7.0,"
         " units = CASE WHEN rowid % 11 = 0 THEN NULL ELSE units END;"
         " DELETE FROM fact WHERE rowid % 17 = 5; COMMIT;";
}

// Answers cells through zvdsXQuery.
inline std::vector<ZVDS_RESULT> XQuery(std::uint16_t connection,
                                       const std::vector<std::uint32_t>& context,
                                       const std::vector<std::vector<std::uint32_t>>& cells,
                                       std::uint16_t expected = ZVDS_OK) {
  std::vector<std::uint32_t> list = context;
  list.push_back(0);
  const auto bytes = CellExpressions(cells);
  std::vector<ZVDS_RESULT> results(cells.size());
  EXPECT_EQ(zvdsXQuery(connection, list.data(), bytes.data(),
                       static_cast<std::uint32_t>(cells.size()), 0, results.data(), nullptr,
                       nullptr, 0),
            expected)
      << Explanation(connection);
  return results;
}

}  // namespace zvds_test
