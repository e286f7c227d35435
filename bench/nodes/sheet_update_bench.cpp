// A full update of a 100 000-cell crosstab (the 2000 products by the 50 countries of the data
// server's benchmark cube, one million facts, values mode) through the sheet engine, against the
// data server's own extended query for the same cells under the same context. The sheet's
// worksheet takes the values as a writer would; the labels are collected but written nowhere.
// The sheet's values are compared with the data server's records before anything is timed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../zvds/crosstab_cube.h"
#include "bench_host.h"
#include "nodes/sheet/undo_sheet.h"

namespace {

using nodes_bench::BenchCube;
using nodes_bench::Fail;

constexpr std::size_t kFacts = 1'000'000;
constexpr std::uint32_t kFirstProduct = 20000, kProducts = 2000;
constexpr std::uint32_t kFirstCountry = 3100, kCountries = 50;

constexpr int kRowAxis = 0;
constexpr int kColumnAxis = 1;

// A worksheet that keeps the data block it is given and answers as the writers do.
class BenchSheet : public CUndoSheet {
public:
  using CLabelManager::InsertLevelAt;
  using CUndoSheet::CUndoSheet;

  bool GetXStart(std::int32_t& row, std::int32_t& column) override {
    row = 1;
    column = GetRootNode(kRowAxis)->GetNumLevels() + 1;
    return true;
  }
  bool GetYStart(std::int32_t& row, std::int32_t& column) override {
    row = GetRootNode(kColumnAxis)->GetNumLevels() + 1;
    column = 1;
    return true;
  }
  bool ProtectSheet(bool, bool& was_protected) override {
    was_protected = false;
    return true;
  }
  void GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override {
    first_row = first_column = 0;
    end_row = AxisLeafCount(kRowAxis, visible && GetSuppressRows());
    end_column = AxisLeafCount(kColumnAxis, visible && GetSuppressColumns());
  }
  void WriteOutZVQ(const std::vector<CResult>& block, const std::vector<std::string>&,
                   const CellRect*, bool) override {
    values = block;
  }

  std::vector<CResult> values;
};

struct Fixture {
  Fixture() : data(zvds_bench::TheCube(kFacts)), cube(data.path), sheet(&cube) {
    std::uint16_t connection = 0;
    if (cube.Open(data.handle, connection, "", "") != 0) Fail("The cube object did not open.");
    sheet.GetPointerToQueryContext()->Set(std::string_view(), &cube);
    Lay(kRowAxis, kFirstProduct, kProducts);
    Lay(kColumnAxis, kFirstCountry, kCountries);
    for (std::uint32_t r = 0; r < kProducts; ++r)
      for (std::uint32_t c = 0; c < kCountries; ++c) {
        const auto bytes = zvds_bench::Expression({kFirstProduct + r, kFirstCountry + c});
        expressions.insert(expressions.end(), bytes.begin(), bytes.end());
      }
  }

  void Lay(int axis, std::uint32_t first, std::uint32_t count) {
    NodeArray categories;
    for (std::uint32_t id = first; id < first + count; ++id)
      categories.push_back(cube.GetCategoryNodeFromID(id));
    if (sheet.InsertLevelAt(-1, 0, false, false, categories, sheet.GetRootNode(axis), false) != 0)
      Fail("The crosstab could not be laid out.");
  }

  void Server(std::vector<ZVDS_RESULT>& records) {
    if (zvdsXQuery(data.connection, sheet.GetPointerToQueryContext()->GetQueryContext(),
                   expressions.data(), static_cast<std::uint32_t>(records.size()), 0,
                   records.data(), nullptr, nullptr, 0) != ZVDS_OK)
      Fail("The data server refused the cells.");
  }

  void Update() {
    if (sheet.UpDate(&cube, nullptr, false) != 0) Fail("The sheet was not updated.");
  }

  zvds_bench::Fixture& data;
  nodes_bench::ScratchHome home;
  BenchCube cube;
  BenchSheet sheet;
  std::vector<std::uint8_t> expressions;
};

Fixture& TheSheet() {
  static Fixture fixture;
  static const bool checked = [] {
    std::vector<ZVDS_RESULT> records(kProducts * kCountries);
    fixture.Server(records);
    fixture.Update();
    if (fixture.sheet.values.size() != records.size()) Fail("The sheet's block has another size.");
    std::size_t with_value = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const CResult expected(records[i], -1, -1);
      const CResult& shown = fixture.sheet.values[i];
      if (shown.status != expected.status || std::memcmp(&shown.value, &expected.value, 8) != 0)
        Fail("Cell " + std::to_string(i) + " differs between the sheet and the data server.");
      with_value += shown.status == CELL_VALUE;
    }
    if (with_value == 0) Fail("No cell of the crosstab holds a value.");
    return true;
  }();
  benchmark::DoNotOptimize(checked);
  return fixture;
}

void BM_SheetUpdate_OverDataServer(benchmark::State& state) {
  Fixture& f = TheSheet();
  std::vector<ZVDS_RESULT> records(kProducts * kCountries);
  nodes_bench::Compare(
      state, "sheet_ms", [&] { f.Server(records); }, [&] { f.Update(); });
}

}  // namespace

BENCHMARK(BM_SheetUpdate_OverDataServer)->Unit(benchmark::kMillisecond);
