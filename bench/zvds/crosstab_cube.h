// The benchmark cube of the data server: time (5 years, 20 quarters, 60 months), products (10
// lines, 100 types, 2000 items), regions (5 areas, 50 countries, 500 cities), channels (4) and
// revenue (a double: its totals pass what 32-bit cents hold), over a given number of generated
// fact rows; and its crosstab of 200 x 24 cells at mixed levels under one channel, answered by
// the data server (zvdsXQuery) and by SQLite with GROUP BY over the same facts.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zvds/zvds.h"

namespace zvds_bench {

inline constexpr std::uint32_t kRevenue = 5001;
inline constexpr std::uint32_t kChannel = 4002;  // the context: one channel of four

// The cube: time (5 years, 20 quarters, 60 months), products (10 lines, 100 types, 2000 items),
// regions (5 areas, 50 countries, 500 cities), channels (4), and revenue with its cents.
inline const char* const kCubeSql = R"sql(
INSERT INTO cube (label, stamp) VALUES ('Benchmark', 1);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'TIME', 'Time', 0, 'time_id'), (2, 2, 'PROD', 'Products', 0, 'product_id'),
  (3, 3, 'REG', 'Regions', 0, 'region_id'), (4, 4, 'CHAN', 'Channels', 0, 'channel_id'),
  (5, 5, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'T0', 'T0'), (11, 1, 1, 'T1', 'T1'), (12, 1, 2, 'T2', 'T2'), (13, 1, 3, 'T3', 'T3'),
  (20, 2, 0, 'P0', 'P0'), (21, 2, 1, 'P1', 'P1'), (22, 2, 2, 'P2', 'P2'), (23, 2, 3, 'P3', 'P3'),
  (30, 3, 0, 'R0', 'R0'), (31, 3, 1, 'R1', 'R1'), (32, 3, 2, 'R2', 'R2'), (33, 3, 3, 'R3', 'R3'),
  (40, 4, 0, 'C0', 'C0'), (41, 4, 1, 'C1', 'C1'), (50, 5, 0, 'M0', 'M0'), (51, 5, 1, 'M1', 'M1');
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label) VALUES
  (1000, 1, NULL, 10, 'TIME', 'Time'), (2000, 2, NULL, 20, 'PROD', 'Products'),
  (3000, 3, NULL, 30, 'REG', 'Regions'), (4000, 4, NULL, 40, 'CHAN', 'Channels'),
  (5000, 5, NULL, 50, 'MEAS', 'Measures'), (5001, 5, 5000, 51, 'REV', 'Revenue');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 1001 + i, 1, 1000, i, 11, 'Y' || i, 'Y' || i FROM n WHERE i < 5 UNION ALL
SELECT 1100 + i, 1, 1001 + i / 4, i, 12, 'Q' || i, 'Q' || i FROM n WHERE i < 20 UNION ALL
SELECT 1200 + i, 1, 1100 + i / 3, i, 13, 'M' || i, 'M' || i FROM n WHERE i < 60 UNION ALL
SELECT 2001 + i, 2, 2000, i, 21, 'L' || i, 'L' || i FROM n WHERE i < 10 UNION ALL
SELECT 2100 + i, 2, 2001 + i / 10, i, 22, 'T' || i, 'T' || i FROM n WHERE i < 100 UNION ALL
SELECT 20000 + i, 2, 2100 + i / 20, i, 23, 'I' || i, 'I' || i FROM n WHERE i < 2000 UNION ALL
SELECT 3001 + i, 3, 3000, i, 31, 'A' || i, 'A' || i FROM n WHERE i < 5 UNION ALL
SELECT 3100 + i, 3, 3001 + i / 10, i, 32, 'C' || i, 'C' || i FROM n WHERE i < 50 UNION ALL
SELECT 30000 + i, 3, 3100 + i / 10, i, 33, 'X' || i, 'X' || i FROM n WHERE i < 500 UNION ALL
SELECT 4001 + i, 4, 4000, i, 41, 'H' || i, 'H' || i FROM n WHERE i < 4;
INSERT INTO measure (category_id, value_kind, scale, fact_column) VALUES (5001, 3, 0, 'revenue');
CREATE TABLE fact (time_id INTEGER, product_id INTEGER, region_id INTEGER, channel_id INTEGER,
                   revenue REAL);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @LAST@)
INSERT INTO fact
SELECT 1200 + (i * 7919) % 60, 20000 + (i * 104729) % 2000, 30000 + (i * 15485863) % 500,
       4001 + i % 4, (i * 2654435761) % 100000 / 100.0
FROM n;
-- Products with no sales: their rows are suppressed.
DELETE FROM fact WHERE product_id IN (20000, 20001, 20002);
)sql";

inline std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "SQL failed: %s\n", error ? error : "?");
    std::exit(1);
  }
}

inline std::vector<std::uint8_t> Expression(const std::vector<std::uint32_t>& ids) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t id : ids) {
    bytes.push_back(28);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
  }
  bytes.push_back(27);
  bytes.push_back(1);
  return bytes;
}

inline double DoubleOf(const ZVDS_RESULT& result) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | result.value[i];
  return std::bit_cast<double>(bits);
}

// Sums of doubles taken in another order differ in their last bits.
inline bool SameSum(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b); }

// The cube's SQL with `facts` fact rows generated (before the three products lose theirs).
inline std::string CubeSql(std::size_t facts) {
  std::string sql = kCubeSql;
  sql.replace(sql.find("@LAST@"), 6, std::to_string(facts - 1));
  return sql;
}

// The crosstab's members. Rows: the 10 lines, the 100 types and 90 items; columns: 4 years,
// 8 quarters, 12 months.
struct Members {
  Members() {
    for (std::uint32_t i = 0; i < 10; ++i) rows.push_back(2001 + i);
    for (std::uint32_t i = 0; i < 100; ++i) rows.push_back(2100 + i);
    for (std::uint32_t i = 0; i < 90; ++i) rows.push_back(20000 + i * 7);
    for (std::uint32_t i = 0; i < 4; ++i) columns.push_back(1001 + i);
    for (std::uint32_t i = 0; i < 8; ++i) columns.push_back(1100 + i * 2);
    for (std::uint32_t i = 0; i < 12; ++i) columns.push_back(1200 + i * 5);
    for (std::uint32_t row : rows)
      for (std::uint32_t column : columns) {
        const auto bytes = Expression({row, column});
        expressions.insert(expressions.end(), bytes.begin(), bytes.end());
      }
  }

  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> columns;
  std::vector<std::uint8_t> expressions;  // every row with every column
};

// Writes the benchmark cube of `facts` fact rows into a new file.
inline void MakeCube(sqlite3* db, std::size_t facts) {
  Exec(db, ReadFile(ZVDS_SCHEMA_PATH) + "BEGIN;" + CubeSql(facts) + "COMMIT;");
}

// SQLite's side: each crosstab member with the leaves below it, as tables to join.
inline void MapMembers(sqlite3* db, const Members& members) {
  Exec(db,
       "CREATE TEMP TABLE row_map (member INTEGER, leaf INTEGER);"
       "CREATE TEMP TABLE column_map (member INTEGER, leaf INTEGER);");
  auto fill = [&](const char* table, const std::vector<std::uint32_t>& ids) {
    for (std::size_t m = 0; m < ids.size(); ++m)
      Exec(db, std::string("WITH RECURSIVE under(id) AS (SELECT ") + std::to_string(ids[m]) +
                   " UNION SELECT c.id FROM category c JOIN under u ON c.parent_id = u.id) "
                   "INSERT INTO " +
                   table + " SELECT " + std::to_string(m) +
                   ", id FROM under WHERE id NOT IN (SELECT parent_id FROM category "
                   "WHERE parent_id IS NOT NULL)");
  };
  fill("row_map", members.rows);
  fill("column_map", members.columns);
  Exec(db,
       "CREATE INDEX row_leaf ON row_map (leaf); CREATE INDEX column_leaf ON column_map (leaf);");
}

// The generated cube, open on both sides, and the crosstab's members.
struct Fixture : Members {
  explicit Fixture(std::size_t facts) {
    path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zvds-bench-" +
           std::to_string(::getpid()) + "-" + std::to_string(facts) + ".mdc";
    MakeCube(Open(), facts);
    MapMembers(db, *this);
    handle = zvdsInitialEx(0, init_answer);
    connection =
        zvdsOpenEx(handle, path.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &open_answer);
    if (!connection) {
      std::fprintf(stderr, "The benchmark cube does not open (%u).\n", zvdsGetError(0));
      std::exit(1);
    }
  }
  ~Fixture() {
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &open_answer);
    zvdsClose(connection);
    zvdsFinal(handle);
    sqlite3_close(db);
    std::remove(path.c_str());
  }

  sqlite3* Open() {
    if (!db) sqlite3_open(path.c_str(), &db);
    return db;
  }

  std::string path;
  sqlite3* db = nullptr;
  std::uint8_t init_answer[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle = 0;
  std::uint16_t connection = 0;
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER open_answer{};
};

// The cube of `facts` fact rows, generated on first use.
inline Fixture& TheCube(std::size_t facts) {
  // The data server's state is made before the map, so that it outlives the cubes closed at exit.
  [[maybe_unused]] static const std::uint16_t ready = zvdsGetError(0);
  static std::map<std::size_t, std::unique_ptr<Fixture>> cubes;
  auto& cube = cubes[facts];
  if (!cube) cube = std::make_unique<Fixture>(facts);
  return *cube;
}

struct Cell {
  double sum = 0;
  bool present = false;
};

// SQLite's answer: every cell's revenue, by GROUP BY over the member maps.
inline std::vector<Cell> SqliteCrosstab(Fixture& cube) {
  std::vector<Cell> cells(cube.rows.size() * cube.columns.size());
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(cube.db,
                     "SELECT r.member, c.member, SUM(f.revenue) FROM fact f "
                     "JOIN row_map r ON r.leaf = f.product_id "
                     "JOIN column_map c ON c.leaf = f.time_id "
                     "WHERE f.channel_id = ?1 GROUP BY r.member, c.member",
                     -1, &stmt, nullptr);
  sqlite3_bind_int(stmt, 1, kChannel);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Cell& cell =
        cells[sqlite3_column_int64(stmt, 0) * cube.columns.size() + sqlite3_column_int64(stmt, 1)];
    cell.sum = sqlite3_column_double(stmt, 2);
    cell.present = true;
  }
  sqlite3_finalize(stmt);
  return cells;
}

// The data server's answer on an open cube.
inline std::vector<ZVDS_RESULT> ZvdsCrosstab(std::uint16_t connection, const Members& members) {
  const std::uint32_t context[] = {kChannel, kRevenue, 0};
  std::vector<ZVDS_RESULT> results(members.rows.size() * members.columns.size());
  if (zvdsXQuery(connection, context, members.expressions.data(),
                 static_cast<std::uint32_t>(results.size()), 0, results.data(), nullptr, nullptr,
                 0) != ZVDS_OK)
    std::exit(1);
  return results;
}

inline std::vector<ZVDS_RESULT> ZvdsCrosstab(Fixture& cube) {
  return ZvdsCrosstab(cube.connection, cube);
}

// The member-to-leaf pairs of one of SQLite's member maps, as a JSON array.
inline std::string MemberMapJson(sqlite3* db, const char* table) {
  std::string json = "[";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, (std::string("SELECT member, leaf FROM ") + table).c_str(), -1, &stmt,
                     nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    if (json.size() > 1) json += ',';
    json += '[' + std::to_string(sqlite3_column_int64(stmt, 0)) + ',' +
            std::to_string(sqlite3_column_int64(stmt, 1)) + ']';
  }
  sqlite3_finalize(stmt);
  return json + "]";
}

// The cells as a JSON array: a cell's revenue with every digit a double holds, or null where it
// has no value.
inline std::string CellsJson(const std::vector<ZVDS_RESULT>& cells) {
  std::string json = "[";
  char number[32];
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) json += ',';
    if (cells[i].status == ZVDS_CELL_VALUE) {
      std::snprintf(number, sizeof number, "%.17g", DoubleOf(cells[i]));
      json += number;
    } else {
      json += "null";
    }
  }
  return json + "]";
}

// The first cell where both sides differ (printed), or the number of cells when they agree.
inline std::size_t FirstDifference(const std::vector<Cell>& sqlite,
                                   const std::vector<ZVDS_RESULT>& zvds) {
  for (std::size_t i = 0; i < zvds.size(); ++i) {
    const bool same = sqlite[i].present ? zvds[i].status == ZVDS_CELL_VALUE &&
                                              SameSum(DoubleOf(zvds[i]), sqlite[i].sum)
                                        : zvds[i].status == ZVDS_CELL_MISSING;
    if (!same) {
      std::fprintf(stderr, "Cell %zu differs: SQLite %.17g, data server status %u value %.17g\n", i,
                   sqlite[i].sum, zvds[i].status, DoubleOf(zvds[i]));
      return i;
    }
  }
  return zvds.size();
}

}  // namespace zvds_bench
