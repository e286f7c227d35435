// Fuzz target of the cube loader: a small valid cube has its tables changed by the input (values
// of any storage type put into any column, rows removed or repeated, objects added), then is
// loaded from its bytes. A cube that loads must write whole as a sub-cube that loads again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zvds/cube_loader.h"
#include "zvds/cube_schema.h"
#include "zvds/sqlite_db.h"
#include "zvds/subcube_writer.h"
#include "zvds/zvds.h"

namespace {

// Unlike assert, evaluates its condition in every build, so calls with effects may stand inside
// it.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Needs the schema run first, as only the fact table is created here. Ids are all below 1000 and
// refer to each other across tables: Norway (101) lies under Europe (103) and also under North
// (104) through step_parent, and measure 203 has 201 and 202 as operands. An edit to one id can
// therefore break a reference elsewhere.
constexpr const char* kCube = R"sql(
INSERT INTO cube (label, stamp, default_currency_id) VALUES ('Tiny', 1, 600);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'REG', 'Regions', 0, 'region'), (2, 2, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'ALL', 'All'), (11, 1, 1, 'AREA', 'Area'), (12, 1, 2, 'CTRY', 'Country'),
  (20, 2, 0, 'MEAS', 'Measures'), (21, 2, 1, 'M', 'Measure');
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label, non_rollup,
                      denied) VALUES
  (100, 1, NULL, 0, 10, 'ALL', 'All countries', 0, 0),
  (103, 1, 100, 1, 11, 'EU', 'Europe', 0, 0), (104, 1, 100, 2, 11, 'NORTH', 'North', 1, 0),
  (101, 1, 103, 1, 12, 'NO', 'Norway', 0, 0), (102, 1, 103, 2, 12, 'AT', 'Austria', 0, 1),
  (200, 2, NULL, 0, 20, 'MEAS', 'Measures', 0, 0), (201, 2, 200, 1, 21, 'SALES', 'Sales', 0, 0),
  (202, 2, 200, 2, 21, 'COST', 'Cost', 0, 0), (203, 2, 200, 3, 21, 'NET', 'Net', 0, 0),
  (204, 2, 200, 4, 21, 'PCT', 'Net %', 0, 0);
INSERT INTO step_parent (category_id, parent_id, position) VALUES (101, 104, 1);
INSERT INTO cell_format (id, format) VALUES (700, '#,##0~2');
INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) VALUES
  (600, 'EUR', 'Euro', 'Europe', 'E', 1, 2, 1.0), (601, 'NOK', 'Krone', 'Norway', 'kr', 0, 2, 11.5);
INSERT INTO measure (category_id, value_kind, scale, format, cell_format_id, flags, currency_id,
                     fact_column, calculation, operand_a, operand_b) VALUES
  (201, 1, 2, '#,##0~2', 700, 0, NULL, 'sales_cents', 0, NULL, NULL),
  (202, 2, 0, '#,##0~0', NULL, 0, 601, 'cost', 0, NULL, NULL),
  (203, 1, 2, '', NULL, 0, NULL, NULL, 1, 201, 202),
  (204, 3, 0, '0%~1', NULL, 4096, NULL, NULL, 2, 203, 201);
INSERT INTO text (id, kind, text) VALUES (800, 1, 'A note');
INSERT INTO drill_target (position, type, scope, measure_id, category_id, identifier)
  VALUES (1, 3, 2, 201, NULL, 'other.mdc'), (2, 3, 3, 201, NULL, 'region.mdc');
INSERT INTO drill_target_category (position, category_id) VALUES (2, 101);
CREATE TABLE fact (region INTEGER, sales_cents INTEGER, cost INTEGER);
INSERT INTO fact VALUES (101, 125000, 700), (102, 98050, NULL), (101, -5, 3);
)sql";

// Edits choose a table by index, so reordering or adding entries changes what an existing input
// does. With 12 entries, table byte 13 picks index 1, "dimension".
constexpr const char* kTables[] = {
    "cube",     "dimension", "level", "category",     "step_parent",           "cell_format",
    "currency", "measure",   "text",  "drill_target", "drill_target_category", "fact"};
// The last entry is one string of two statements: it puts a view in place of the fact table under
// the same name, giving each row twice.
constexpr const char* kObjects[] = {
    "CREATE VIEW v AS SELECT 1", "CREATE TRIGGER t AFTER INSERT ON text BEGIN SELECT 1; END",
    "CREATE INDEX i ON fact (region)", "CREATE TABLE extra (x)",
    ("ALTER TABLE fact RENAME TO f2; "
     "CREATE VIEW fact AS SELECT * FROM f2 UNION ALL SELECT * FROM f2")};

// The input as a series of edits of 8 bytes: what to do, the table, the column, the row and a
// 32-bit operand.
struct Edit {
  // op holds two choices: op % 6 is the kind of value and op / 6 % 5 the action. For example, op 8
  // gives 2 and 1, an update that binds a double.
  std::uint8_t op, table, column, row;
  std::uint32_t operand;
};

void Bind(sqlite3_stmt* stmt, int index, const Edit& edit) {
  const auto value = static_cast<std::int32_t>(edit.operand);
  switch (edit.op % 6) {
    case 0: sqlite3_bind_int64(stmt, index, value); break;
    // Keeps the value within 0 to 999, the range of the cube's own ids, so that it often hits a
    // real row of some table.
    case 1: sqlite3_bind_int64(stmt, index, edit.operand % 1000); break;
    case 2: sqlite3_bind_double(stmt, index, value / 7.0); break;
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the string is gone
    // after this statement.
    case 3: sqlite3_bind_text(stmt, index, std::to_string(value).c_str(), -1, SQLITE_TRANSIENT);
      break;
    case 4: sqlite3_bind_null(stmt, index); break;
    default: sqlite3_bind_zeroblob(stmt, index, static_cast<int>(edit.operand % 64)); break;
  }
}

// Runs one edit; a statement SQLite refuses (a constraint, a missing column) changes nothing.
void Apply(zvds::Database& db, const Edit& edit) {
  const std::string table = kTables[edit.table % std::size(kTables)];
  // When the table has fewer rows than the offset asks for, the subquery gives NULL, no rowid
  // equals it and the edit changes nothing.
  const std::string row = "(SELECT rowid FROM " + table + " LIMIT 1 OFFSET " +
                          std::to_string(edit.row % 8) + ")";
  std::string sql;
  switch (edit.op / 6 % 5) {
    case 0:
    case 1: {
      std::string error;
      zvds::Statement names = db.Prepare("SELECT name FROM pragma_table_info('" + table + "')",
                                         error);
      // The first column is taken at once and replaced if the chosen index exists. In fact, with
      // three columns, 2 picks cost while 7 stays with region.
      std::string column;
      for (int i = 0; names && names.Step() == SQLITE_ROW; ++i)
        if (i == edit.column % 12 || column.empty()) column = std::string(names.Text(0));
      sql = "UPDATE " + table + " SET " + zvds::QuoteIdentifier(column) + " = ?1 WHERE rowid = " +
            row;
      break;
    }
    case 2: sql = "DELETE FROM " + table + " WHERE rowid = " + row; break;
    // A copy that repeats a unique key is refused, but fact declares no key, so its rows can be
    // repeated.
    case 3: sql = "INSERT INTO " + table + " SELECT * FROM " + table + " WHERE rowid = " + row;
      break;
    default: sql = kObjects[edit.operand % std::size(kObjects)]; break;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = sql.c_str();
  // Runs the statements one by one, as tail moves past each. The one before must have run before
  // the next is prepared: the view over f2 needs the rename done. A statement that fails to
  // prepare ends the loop.
  while (*tail && sqlite3_prepare_v2(db.get(), tail, -1, &stmt, &tail) == SQLITE_OK && stmt) {
    if (sqlite3_bind_parameter_count(stmt) > 0) Bind(stmt, 1, edit);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zvds::Database db;
  std::string error;
  Check(db.OpenInMemory(error) && db.Execute(zvds::kCubeSchemaSql, error) &&
        db.Execute(kCube, error));
  // Takes at most 64 edits and ignores a last piece shorter than 8 bytes.
  for (std::size_t at = 0; at + 8 <= size && at < 8 * 64; at += 8) {
    // The operand is read low byte first: 01 02 00 00 gives 513. The top byte is cast before its
    // shift because a value of 128 or more would not fit an int.
    const Edit edit{data[at], data[at + 1], data[at + 2], data[at + 3],
                    static_cast<std::uint32_t>(data[at + 4] | data[at + 5] << 8 |
                                               data[at + 6] << 16 |
                                               static_cast<std::uint32_t>(data[at + 7]) << 24)};
    Apply(db, edit);
  }
  std::string bytes;
  // Whatever the edits did, the database itself must still serialize; only the loader may refuse
  // the result.
  Check(db.Serialize(bytes, error));
  zvds::CubeModel model;
  std::string explanation;
  if (zvds::LoadCubeBytes(bytes, model, explanation) != ZVDS_OK) {
    Check(!explanation.empty() && size >= 8);  // the cube as it was loads
    return 0;
  }
  zvds::SubcubeRequest whole;
  // One entry for each dimension, with kNone in place of a root category, so that nothing is cut
  // away.
  whole.roots.assign(model.dimensions.size(), zvds::kNone);
  whole.parent_name = "tiny.mdc";
  std::string written;
  Check(zvds::BuildSubcube(model, whole, written, explanation) == ZVDS_OK);
  zvds::CubeModel again;
  Check(zvds::LoadCubeBytes(written, again, explanation) == ZVDS_OK);
  // Compares the categories' number and facts.rows, not the contents of either.
  Check(again.categories.size() == model.categories.size() &&
        again.facts.rows == model.facts.rows);
  return 0;
}
