// The cells of a 200 x 24 crosstab at mixed levels and a suppression pass over it, answered by
// the data server (zvdsXQuery, zvdsFilterQuery) and by SQLite with GROUP BY over the same facts
// of a generated cube (crosstab_cube.h) of one and of five million fact rows. Both sides' answers
// are compared before anything is measured. The data server scans with its threads, so its
// benchmarks report wall time; a pass over the same bytes gives the memory bandwidth floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "crosstab_cube.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace zvds_bench;

// Rows whose cells are all missing or zero, on SQLite's side.
std::vector<bool> SqliteSuppressedRows(Fixture& cube) {
  const std::vector<Cell> cells = SqliteCrosstab(cube);
  std::vector<bool> suppressed(cube.rows.size(), true);
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].present && cells[i].sum != 0) suppressed[i / cube.columns.size()] = false;
  return suppressed;
}

std::vector<bool> ZvdsSuppressedRows(Fixture& cube) {
  static const std::vector<std::uint8_t> empty = {0, 0, 0, 9, 200, 1, 210, 2, 201};
  static const std::vector<std::uint8_t> classes = {0, 0,   0, 21, 200, 1, 210, 2,   5, 202, 1,
                                                    6, 202, 1, 7,  202, 0, 8,   202, 0, 201};
  auto axis = [&](const std::vector<std::uint32_t>& members, std::vector<ZVDS_AXIS_MEMBER>& ids,
                  std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      ids.push_back({static_cast<std::uint32_t>(i + 1), 0});
      const auto one = Expression({members[i]});
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return ZVDS_AXIS_SPEC{static_cast<std::uint32_t>(ids.size()),
                          1,
                          static_cast<std::uint32_t>(bytes.size()),
                          ids.data(),
                          bytes.data(),
                          empty.data()};
  };
  std::vector<ZVDS_AXIS_MEMBER> row_ids, column_ids;
  std::vector<std::uint8_t> row_bytes, column_bytes;
  const ZVDS_AXIS_SPEC rows = axis(cube.rows, row_ids, row_bytes);
  const ZVDS_AXIS_SPEC columns = axis(cube.columns, column_ids, column_bytes);
  const std::uint32_t context[] = {kChannel, kRevenue, 0};
  ZVDS_FQ answer{};
  if (zvdsFilterQuery(cube.connection, 0, 0, classes.data(), context, 0, 0, &rows, &columns,
                      &answer) != ZVDS_OK)
    std::exit(1);
  std::vector<bool> suppressed;
  for (std::uint32_t i = 0; i < answer.row_count; ++i)
    suppressed.push_back(answer.rows[i].flags & ZVDS_FQ_SUPPRESSED);
  zvdsDestroyAllocatedObject(cube.connection, ZVDS_OBJECT_FILTER_ANSWER, &answer);
  return suppressed;
}

// Both sides must give the same answers before their speed means anything.
void CheckSameAnswers(Fixture& cube) {
  static std::set<const Fixture*> checked;
  if (checked.count(&cube)) return;
  const auto zvds = ZvdsCrosstab(cube);
  if (FirstDifference(SqliteCrosstab(cube), zvds) != zvds.size()) std::exit(1);
  const auto suppressed = ZvdsSuppressedRows(cube);
  if (suppressed != SqliteSuppressedRows(cube) || !suppressed[110]) {
    std::fprintf(stderr, "The suppressed rows differ.\n");
    std::exit(1);
  }
  checked.insert(&cube);
}

// Runs `pass` over the cube of state.range(0) facts once both sides agree on it.
template <typename Pass>
void Measure(benchmark::State& state, Pass pass) {
  Fixture& cube = TheCube(static_cast<std::size_t>(state.range(0)));
  CheckSameAnswers(cube);
  for (auto _ : state) benchmark::DoNotOptimize(pass(cube));
}

// The floor for one pass over the fact columns the crosstab reads, as the data server holds them
// (channel and month ordinals in one byte, product ordinals in two, revenue in four: cents as a
// 32-bit integer): the same bytes summed by as many threads as the machine has processors.
void BM_ColumnPass_MemoryBandwidth(benchmark::State& state) {
  const auto facts = static_cast<std::size_t>(state.range(0));
  const std::vector<std::uint8_t> channels(facts, 1), months(facts, 2);
  const std::vector<std::uint16_t> products(facts, 3);
  const std::vector<std::int32_t> revenue(facts, 4);
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  for (auto _ : state) {
    std::vector<std::int64_t> sums(threads);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        std::int64_t sum = 0;
        for (std::size_t row = facts * t / threads; row < facts * (t + 1) / threads; ++row)
          sum += channels[row] + months[row] + products[row] + revenue[row];
        sums[t] = sum;
      });
    for (std::thread& worker : workers) worker.join();
    benchmark::DoNotOptimize(sums);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * facts * 8));
}

void BM_Crosstab_DataServer(benchmark::State& state) { Measure(state, [](Fixture& cube) { return ZvdsCrosstab(cube); }); }
// The same warm crosstab with the revenue (cents, held as 32-bit integers and summed as them)
// summed as plain doubles: what the exact sum costs against the sum that drifts.
void BM_Crosstab_DataServerPlainSum(benchmark::State& state) {
  zvds::testing::SumDoublesPlainly(true);
  Measure(state, [](Fixture& cube) { return ZvdsCrosstab(cube); });
  zvds::testing::SumDoublesPlainly(false);
}
// The same warm crosstab with the revenue summed as doubles with their compensation, as a measure
// of doubles that are no cents is: what the compensated sum costs.
void BM_Crosstab_DataServerCompensatedSum(benchmark::State& state) {
  zvds::testing::SumUnitsAsDoubles(true);
  Measure(state, [](Fixture& cube) { return ZvdsCrosstab(cube); });
  zvds::testing::SumUnitsAsDoubles(false);
}
void BM_Crosstab_SqliteGroupBy(benchmark::State& state) { Measure(state, SqliteCrosstab); }
void BM_Suppression_DataServer(benchmark::State& state) { Measure(state, ZvdsSuppressedRows); }
void BM_Suppression_SqliteGroupBy(benchmark::State& state) { Measure(state, SqliteSuppressedRows); }

// Every benchmark at 1 and 5 million facts, in wall time (the data server scans with threads).
void AtBothSizes(benchmark::internal::Benchmark* run) {
  run->Arg(1'000'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_ColumnPass_MemoryBandwidth)->Apply(AtBothSizes);
BENCHMARK(BM_Crosstab_DataServer)->Apply(AtBothSizes);
BENCHMARK(BM_Crosstab_DataServerPlainSum)->Apply(AtBothSizes);
BENCHMARK(BM_Crosstab_DataServerCompensatedSum)->Apply(AtBothSizes);
BENCHMARK(BM_Crosstab_SqliteGroupBy)->Apply(AtBothSizes);
BENCHMARK(BM_Suppression_DataServer)->Apply(AtBothSizes);
BENCHMARK(BM_Suppression_SqliteGroupBy)->Apply(AtBothSizes);
