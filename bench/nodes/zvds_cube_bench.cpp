// A block of 10 000 cells of the sample sales cube answered through the node library's cube
// (ZVDSCube::Query, ZVDSCube::XQuery) against the data server's own calls for the same cells
// (zvdsQuery with zvdsFlushQueries, zvdsXQuery). Every pass times both sides, in alternating
// order, so their ratio holds on a loaded machine. All answers are compared before any timing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_host.h"
#include "common/cell_result.h"
#include "nodes/cube/zvds_cube.h"
#include "win/modal.h"
#include "zvds/zvds.h"

namespace {

using nodes_bench::BenchCube;
using nodes_bench::Fail;
using nodes_bench::ScratchHome;

constexpr std::size_t kCells = 10'000;
constexpr std::size_t kCellIds = 5;
using CellIds = std::array<std::uint32_t, kCellIds + 1>;

// The dimension roots: time, products, regions, channels, measures.
constexpr std::array<std::uint32_t, 6> kContext = {100, 200, 300, 400, 500, 0};

struct Leaves {
  std::uint32_t first;
  std::uint32_t count;
};
// Months, products, countries, channels and measures of the sample cube, in their cell order.
constexpr std::array<Leaves, kCellIds> kLeaves = {{{111, 24}, {210, 10}, {303, 4}, {401, 3},
                                                   {501, 6}}};

// The first kCells cells of the leaf grid, months outermost and measures innermost.
std::vector<CellIds> BlockCells() {
  std::vector<CellIds> cells(kCells);
  for (std::size_t n = 0; n < kCells; ++n) {
    std::size_t rest = n;
    for (std::size_t d = kCellIds; d-- > 0;) {
      cells[n][d] = kLeaves[d].first + static_cast<std::uint32_t>(rest % kLeaves[d].count);
      rest /= kLeaves[d].count;
    }
    cells[n][kCellIds] = 0;
  }
  return cells;
}

// The same cells as expressions: "28 ID" per category (ID low byte first), then "27 1".
std::vector<std::uint8_t> Expressions(const std::vector<CellIds>& cells) {
  std::vector<std::uint8_t> bytes;
  for (const CellIds& cell : cells) {
    for (std::size_t d = 0; d < kCellIds; ++d) {
      bytes.push_back(28);
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(cell[d] >> (8 * i)));
    }
    bytes.push_back(27);
    bytes.push_back(1);
  }
  return bytes;
}

// The sample cube opened twice in one data-server session: by the cube object and by hand.
struct Fixture {
  Fixture() : cells(BlockCells()), expressions(Expressions(cells)) {
    for (const CellIds& cell : cells) cell_ids.push_back(cell.data());
    const std::string path = std::string(ZVDS_SAMPLES_DIR) + "/sales.mdc";
    handle = zvdsInitialEx(0, init_answer);
    cube = std::make_unique<BenchCube>(path);
    std::uint16_t cube_connection = 0;
    if (cube->Open(handle, cube_connection, "", "") != 0) Fail("The cube object did not open.");
    connection = zvdsOpenEx(handle, path.c_str(), win::kNoWindow, 0, nullptr, nullptr, 0, 0, 0,
                            &info, &open_answer);
    if (!connection) Fail("The data server did not open " + path + ".");
  }
  ~Fixture() {
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &open_answer);
    zvdsClose(connection);
    cube.reset();
    zvdsFinal(handle);
  }

  ScratchHome home;
  std::vector<CellIds> cells;
  std::vector<const std::uint32_t*> cell_ids;
  std::vector<std::uint8_t> expressions;
  std::uint8_t init_answer[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle = 0;
  std::unique_ptr<BenchCube> cube;
  std::uint16_t connection = 0;
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER open_answer{};
};

// The baseline of Query: the context, one queued query per cell, one flush.
void ServerQuery(Fixture& f, std::vector<ZVDS_RESULT>& records) {
  bool ok = zvdsSetQueryContext(f.connection, kContext.data()) == ZVDS_OK;
  for (std::size_t i = 0; i < kCells; ++i)
    ok = zvdsQuery(f.connection, f.cell_ids[i], &records[i]) == ZVDS_OK && ok;
  if (!ok || zvdsFlushQueries(f.connection) != ZVDS_OK) Fail("The data server refused a query.");
}

void CubeQuery(Fixture& f, std::vector<double>& values) {
  if (f.cube->Query(kContext.data(), f.cell_ids, values.data()) != 0)
    Fail("The cube refused a query.");
}

void ServerXQuery(Fixture& f, std::vector<ZVDS_RESULT>& records) {
  if (zvdsXQuery(f.connection, kContext.data(), f.expressions.data(), kCells, 0, records.data(),
                 nullptr, nullptr, 0) != ZVDS_OK)
    Fail("The data server refused the expressions.");
}

void CubeXQuery(Fixture& f, std::vector<ZVDS_RESULT>& records) {
  if (f.cube->XQuery(kContext.data(), f.expressions.data(), kCells, records.data()) != 0)
    Fail("The cube refused the expressions.");
}

bool SameRecords(const std::vector<ZVDS_RESULT>& a, const std::vector<ZVDS_RESULT>& b) {
  return std::memcmp(a.data(), b.data(), kCells * sizeof(ZVDS_RESULT)) == 0;
}

// Every way must give the data server's answer for every cell, and the block must hold values.
void CheckSameAnswers(Fixture& f) {
  std::vector<ZVDS_RESULT> queried(kCells), server_x(kCells), cube_x(kCells);
  std::vector<double> values(kCells, std::nan(""));
  ServerQuery(f, queried);
  CubeQuery(f, values);
  ServerXQuery(f, server_x);
  CubeXQuery(f, cube_x);
  std::size_t with_value = 0;
  for (std::size_t i = 0; i < kCells; ++i) {
    double expected = std::nan("");
    CResult::ConvertResult(queried[i], &expected);
    if (std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(values[i]))
      Fail("Cell " + std::to_string(i) + ": data server " + std::to_string(expected) +
           ", cube " + std::to_string(values[i]));
    with_value += queried[i].status == ZVDS_CELL_VALUE;
  }
  if (with_value == 0) Fail("No cell of the block holds a value.");
  if (!SameRecords(queried, server_x) || !SameRecords(server_x, cube_x))
    Fail("The expressions' records differ from the queried cells'.");
}

Fixture& TheBlock() {
  static Fixture fixture;
  static const bool checked = (CheckSameAnswers(fixture), true);
  benchmark::DoNotOptimize(checked);
  return fixture;
}

void BM_Query_CubeOverDataServer(benchmark::State& state) {
  Fixture& f = TheBlock();
  std::vector<ZVDS_RESULT> records(kCells);
  std::vector<double> values(kCells);
  nodes_bench::Compare(
      state, "cube_ms", [&] { ServerQuery(f, records); }, [&] { CubeQuery(f, values); });
}

void BM_XQuery_CubeOverDataServer(benchmark::State& state) {
  Fixture& f = TheBlock();
  std::vector<ZVDS_RESULT> server(kCells), cube(kCells);
  nodes_bench::Compare(
      state, "cube_ms", [&] { ServerXQuery(f, server); }, [&] { CubeXQuery(f, cube); });
}

}  // namespace

BENCHMARK(BM_Query_CubeOverDataServer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XQuery_CubeOverDataServer)->Unit(benchmark::kMillisecond);
