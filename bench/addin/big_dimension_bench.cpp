// zvxl end to end on a big dimension: a root with one child for every 16 leaves, at 65 536 and
// 262 144 leaves. A new process opens the cube and lays out its default crosstab (`attach`: the
// root and its 4 096 or 16 384 children on the rows, each row label asking whether the next is its
// child for the bold drill-up cue), and another does the same and then drills up the root (its
// children leave the rows). The baseline is the data server's own work for the same labels and
// cells in this process: opening the cube, listing the root's children with their codes and
// labels, answering the crosstab's cells, closing it. Layout and drill should cost a steady
// multiple of the baseline at both sizes; a walk of the tree for each label makes the multiple
// grow with the dimension.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zvds/zvds.h"
#include "zvxl_process.h"

namespace {

using zvxl_process::Fail;

constexpr std::uint32_t kRoot = 60, kSideRoot = 61, kSide = 62, kRevenue = 64;
constexpr std::uint32_t kFirstChild = 100, kLeavesPerChild = 16;

// @CHILDREN@ children of the root, 16 leaves each; a second dimension of one child; one measure
// and two facts.
constexpr const char* kCubeSql = R"sql(
INSERT INTO cube (label, stamp) VALUES ('Big dimension', 1);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (2, 1, 'BIG', 'Big', 0, 'big_id'), (3, 2, 'SIDE', 'Side', 0, 'side_id'),
  (5, 3, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (20, 2, 0, 'B0', 'B0'), (21, 2, 1, 'B1', 'B1'), (22, 2, 2, 'B2', 'B2'),
  (30, 3, 0, 'S0', 'S0'), (31, 3, 1, 'S1', 'S1'), (50, 5, 0, 'M0', 'M0'), (51, 5, 1, 'M1', 'M1');
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label) VALUES
  (60, 2, NULL, 20, 'ALL', 'All'), (61, 3, NULL, 30, 'SIDE', 'Side'), (62, 3, 61, 31, 'S1', 'S1'),
  (63, 5, NULL, 50, 'MEAS', 'Measures'), (64, 5, 63, 51, 'REV', 'Revenue');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHILDREN@ - 1)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 100 + i, 2, 60, i, 21, 'G' || i, 'Group ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHILDREN@ * 16 - 1)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 1000000 + i, 2, 100 + i / 16, i % 16, 22, 'L' || i, 'Leaf ' || i FROM n;
INSERT INTO measure (category_id, value_kind, fact_column) VALUES (64, 3, 'revenue');
CREATE TABLE fact (big_id INTEGER, side_id INTEGER, revenue REAL);
INSERT INTO fact VALUES (1000000, 62, 1.5), (1000017, 62, 2.5);
)sql";

double ChildSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class BigCube {
public:
  explicit BigCube(std::uint32_t children) : children_(children) {
    std::string sql = kCubeSql;
    for (std::size_t at; (at = sql.find("@CHILDREN@")) != std::string::npos;)
      sql.replace(at, 10, std::to_string(children));
    cube_ = scratch_.MakeCube("big.mdc", sql);
    handle_ = zvdsInitialEx(0, init_answer_);
    for (std::uint32_t row = 0; row <= children; ++row)
      for (const std::uint32_t column : {kSideRoot, kSide})
        for (const std::uint32_t id : {row == 0 ? kRoot : kFirstChild + row - 1, column}) {
          expressions_.push_back(28);
          for (int b = 0; b < 4; ++b)
            expressions_.push_back(static_cast<std::uint8_t>(id >> 8 * b));
        }
    // Each cell's two categories, then its end.
    std::vector<std::uint8_t> cells;
    for (std::size_t i = 0; i < expressions_.size(); i += 10) {
      cells.insert(cells.end(), expressions_.begin() + i, expressions_.begin() + i + 10);
      cells.insert(cells.end(), {27, 1});
    }
    expressions_ = std::move(cells);
  }
  ~BigCube() { zvdsFinal(handle_); }

  // The data server's own work for the layout's labels and cells.
  void Server() {
    ZVDS_CUBE_INFO info{};
    ZVDS_OPEN_ANSWER answer{};
    const std::uint16_t connection =
        zvdsOpenEx(handle_, cube_.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &answer);
    if (!connection) Fail("The data server did not open the cube.");
    std::uint8_t program[] = {100, kRoot, 0, 0, 0, 150, kRoot, 0, 0, 0, 112, 1, 0};
    ZVDS_QX children{};
    if (zvdsQueryEx(connection, nullptr, program, 0x58000, nullptr, &children) != ZVDS_OK ||
        children.count != children_)
      Fail("The data server did not list the root's children.");
    const std::uint32_t count = (children_ + 1) * 2;
    std::vector<ZVDS_RESULT> results(count);
    const std::uint32_t context[] = {kRevenue, 0};
    if (zvdsXQuery(connection, context, expressions_.data(), count, 0, results.data(), nullptr,
                   nullptr, 0) != ZVDS_OK)
      Fail("The data server refused the cells.");
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_QUERY_ANSWER, &children);
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &answer);
    zvdsClose(connection);
  }

  // zvxl opening the cube and laying out its crosstab, then `then`; what it printed.
  std::string Zvxl(const std::string& then) { return scratch_.Zvxl(cube_, then); }

  // The rows zvxl shows after the layout, and after the drill up: the root and its children,
  // then the root alone.
  void Check() {
    const auto rows = [](const std::string& shown) {
      return std::count(shown.begin(), shown.end(), '\n');
    };
    const auto laid_out = rows(Zvxl("; show"));
    const auto drilled = rows(Zvxl(std::string("; ") + kDrill + "; show"));
    if (laid_out - drilled != children_) Fail("The drill up left other rows than the root's.");
  }

  static constexpr const char* kDrill = "drill A2";

private:
  std::uint32_t children_;
  zvxl_process::Scratch scratch_;
  std::string cube_;
  std::vector<std::uint8_t> expressions_;
  std::uint8_t init_answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_ = 0;
};

// Processor times (the machine is shared): the data server's in this process, zvxl's of its
// finished processes. The drill's is the second run's time beyond the first's.
void BM_BigDimension_OverDataServer(benchmark::State& state) {
  // Made and let go within the run: the data server is still whole when the cube is closed.
  BigCube cube(static_cast<std::uint32_t>(state.range(0)) / kLeavesPerChild);
  cube.Check();
  double server = 0, attach = 0, attach_and_drill = 0;
  for (auto _ : state) {
    double start = SelfSeconds();
    cube.Server();
    server += SelfSeconds() - start;
    start = ChildSeconds();
    cube.Zvxl("");
    attach += ChildSeconds() - start;
    start = ChildSeconds();
    cube.Zvxl(std::string("; ") + BigCube::kDrill);
    attach_and_drill += ChildSeconds() - start;
  }
  const auto per_pass = [](double seconds) {
    return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
  };
  const double drill = std::max(attach_and_drill - attach, 0.0);
  state.counters["server_ms"] = per_pass(server);
  state.counters["attach_ms"] = per_pass(attach);
  state.counters["drill_up_ms"] = per_pass(drill);
  state.counters["attach_ratio"] = attach / server;
  state.counters["drill_up_ratio"] = drill / server;
}

}  // namespace

BENCHMARK(BM_BigDimension_OverDataServer)
    ->ArgName("leaves")
    ->Arg(65536)
    ->Arg(262144)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
