// Fuzz target of the subset program evaluator: the input is a program, run over a small ragged
// cube with an alternate drill path under a context, with a work limit low enough to reach. A
// program either answers members (valid categories, each once) or refuses with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "zvds/cube_loader.h"
#include "zvds/cube_schema.h"
#include "zvds/query_program.h"
#include "zvds/sqlite_db.h"
#include "zvds/zvds.h"

namespace {

// Traps instead of using assert, so a broken expectation stops the run in builds with NDEBUG as
// well.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Small but uneven on purpose of coverage: VIE (107) is a City directly under EU with no country
// between, and SEA (105) has no children. The step_parent rows give NO (101) and VIE a second
// parent, NORTH (104), which is marked non_rollup, so a walk can reach one category by two ways.
// The facts hold a null, a negative value and a tie at 125000.
constexpr const char* kCube = R"sql(
INSERT INTO cube (label, stamp) VALUES ('Tiny', 1);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (1, 1, 'REG', 'Regions', 0, 'region'), (2, 2, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (10, 1, 0, 'ALL', 'All'), (11, 1, 1, 'AREA', 'Area'), (12, 1, 2, 'CTRY', 'Country'),
  (13, 1, 3, 'CITY', 'City'), (20, 2, 0, 'MEAS', 'Measures'), (21, 2, 1, 'M', 'Measure');
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label, non_rollup)
VALUES
  (100, 1, NULL, 0, 10, 'ALL', 'All countries', 0),
  (103, 1, 100, 1, 11, 'EU', 'Europe', 0), (104, 1, 100, 2, 11, 'NORTH', 'North', 1),
  (105, 1, 100, 3, 11, 'SEA', 'At sea', 0),
  (101, 1, 103, 1, 12, 'NO', 'Norway', 0), (102, 1, 103, 2, 12, 'AT', 'Österreich', 0),
  (106, 1, 101, 1, 13, 'OSL', 'Oslo', 0), (107, 1, 103, 3, 13, 'VIE', 'WIEN', 0),
  (200, 2, NULL, 0, 20, 'MEAS', 'Measures', 0), (201, 2, 200, 1, 21, 'SALES', 'Sales', 0),
  (202, 2, 200, 2, 21, 'COST', 'Cost', 0);
INSERT INTO step_parent (category_id, parent_id, position) VALUES (101, 104, 1), (107, 104, 2);
INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation, operand_a,
                     operand_b) VALUES
  (201, 1, 2, 'sales_cents', 0, NULL, NULL), (202, 3, 0, 'cost', 0, NULL, NULL);
CREATE TABLE fact (region INTEGER, sales_cents INTEGER, cost REAL);
INSERT INTO fact VALUES (106, 125000, 7.5), (102, 98050, NULL), (107, 125000, 3), (105, -5, 1);
)sql";

// The function-local static is built on the first call and reused as const, so every input meets
// the same cube and only the first pays for the setup.
const zvds::CubeModel& Model() {
  static const zvds::CubeModel model = [] {
    zvds::Database db;
    std::string error, bytes;
    // The schema has to run before kCube, whose inserts need its tables; the && chain stops at the
    // first step that fails.
    Check(db.OpenInMemory(error) && db.Execute(zvds::kCubeSchemaSql, error) &&
          db.Execute(kCube, error) && db.Serialize(bytes, error));
    zvds::CubeModel loaded;
    Check(zvds::LoadCubeBytes(bytes, loaded, error) == ZVDS_OK);
    return loaded;
  }();
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zvds::CubeModel& model = Model();
  zvds::ProgramRequest request;
  request.program = data;
  request.length = size;
  // The context takes an index into model.categories, not an id, so the address found is turned
  // into an offset from the start of the array. Id 201 is SALES in kCube and must stay there.
  request.context = {static_cast<std::uint32_t>(model.FindCategory(201) - model.categories.data())};
  request.work_limit = 100000;
  std::vector<std::uint32_t> members;
  std::string explanation;
  if (zvds::RunProgram(model, request, members, explanation) != ZVDS_OK) {
    Check(!explanation.empty());
    return 0;
  }
  std::unordered_set<std::uint32_t> seen;
  // insert().second is false for a value already in the set, so a repeated member traps just as an
  // index outside the categories does.
  for (std::uint32_t member : members)
    Check(member < model.categories.size() && seen.insert(member).second);
  return 0;
}
