// A block of 100 000 cells (500 rows by 200 columns) written into a sheet of the spreadsheet
// stand-in the two ways the writers use, one FormulaArray assignment of query formulas that a
// registered function evaluates, and one pump paste of value records from the clipboard,
// against the baseline of the same formulas written with one Range and one Formula call per
// cell. Counters give the time per
// cell; every way checks the sheet it wrote before anything is measured.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "excel/application.h"
#include "excel/cell_ref.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "excel/wrappers.h"
#include "pump/data_pump.h"
#include "win/clipboard.h"
#include "win/global_memory.h"

namespace {

using namespace ole;

constexpr std::int32_t kRows = 500;
constexpr std::int32_t kColumns = 200;
constexpr std::int64_t kCells = std::int64_t{kRows} * kColumns;

double CellValue(std::int32_t i, std::int32_t j) { return i * 1000.0 + j + 0.5; }

struct Spreadsheet {
  Ref<excel::Application> app = MakeRef<excel::Application>(excel::Version::kExcel97);
  Ref<excel::Workbook> book = app->AddWorkbook();
  Ref<excel::Worksheet> sheet = book->Sheets().front();
  excel::XlWorksheet xl_sheet{DispatchPtr(sheet), excel::Version::kExcel97};

  Spreadsheet() {
    app->RegisterFunction("ZVQuery", [](std::span<const Variant> args) {
      return Variant(args[1].AsR8());
    });
  }

  // Stops the program when a cell of the block does not hold its value.
  void Check(const char* way) {
    for (std::int32_t i = 0; i < kRows; ++i) {
      for (std::int32_t j = 0; j < kColumns; ++j) {
        const excel::Cell* cell = sheet->Cells().Find({i + 1, j + 1});
        if (!cell || cell->value.Vt() != VT_R8 || cell->value.AsR8() != CellValue(i, j)) {
          std::fprintf(stderr, "%s: cell (%d, %d) is wrong\n", way, i + 1, j + 1);
          std::exit(1);
        }
      }
    }
    sheet->Cells().Erase({{1, 1}, {kRows, kColumns}});
  }
};

std::string LastCell() { return excel::ColumnLetters(kColumns) + std::to_string(kRows); }

SafeArray QueryFormulas() {
  SafeArray formulas(VT_BSTR, {1, kRows}, {1, kColumns});
  for (std::int32_t i = 0; i < kRows; ++i) {
    for (std::int32_t j = 0; j < kColumns; ++j) {
      char text[96];
      std::snprintf(text, sizeof text, "=ZVQuery(GetWB(), %.1f, \"P%d\", \"T%d\")",
                    CellValue(i, j), i, j);
      formulas.Put({i + 1, j + 1}, Variant(text));
    }
  }
  return formulas;
}

std::vector<std::uint8_t> ValueRecords() {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kCells * 9 + 1);
  for (std::int32_t i = 0; i < kRows; ++i) {
    for (std::int32_t j = 0; j < kColumns; ++j) {
      bytes.push_back('v');
      const auto bits = std::bit_cast<std::uint64_t>(CellValue(i, j));
      for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  }
  bytes.push_back(0);
  return bytes;
}

void PutOnClipboard(const std::vector<std::uint8_t>& bytes) {
  const win::HGLOBAL block = win::GlobalAlloc(win::GHND, bytes.size());
  std::memcpy(win::GlobalLock(block), bytes.data(), bytes.size());
  win::GlobalUnlock(block);
  win::OpenClipboard(1);
  win::EmptyClipboard();
  win::SetClipboardData(win::CF_TEXT, block);
  win::CloseClipboard();
}

// Seconds per cell, shown with its unit prefix ("1.2u" is 1.2 microseconds).
void PerCell(benchmark::State& state) {
  state.counters["per_cell"] = benchmark::Counter(
      static_cast<double>(kCells),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FormulaArray(benchmark::State& state) {
  Spreadsheet spreadsheet;
  const Variant formulas(QueryFormulas());
  for (auto _ : state) {
    spreadsheet.xl_sheet.Range("A1", LastCell()).SetFormulaArray(formulas);
    state.PauseTiming();
    spreadsheet.Check("FormulaArray");
    state.ResumeTiming();
  }
  PerCell(state);
}

void BM_PumpPaste(benchmark::State& state) {
  Spreadsheet spreadsheet;
  std::uint32_t cookie = 0;
  pump::RegisterDataPumpClass(*spreadsheet.app, cookie);
  DispatchPtr object;
  CoCreateInstance(pump::kDataPumpClsid, object);
  DispatchDriver pump(object);
  pump.SetProperty(pump::kTargetDispid, "[Book1]Sheet1");
  const std::vector<std::uint8_t> records = ValueRecords();
  for (auto _ : state) {
    PutOnClipboard(records);
    pump.InvokeHelper(pump::kPasteBlockDispid, DISPATCH_METHOD, VT_I4, 0, 0, kRows, kColumns, 1);
    state.PauseTiming();
    spreadsheet.Check("pump");
    state.ResumeTiming();
  }
  CoRevokeClassObject(cookie);
  PerCell(state);
}

// Baseline: the same query formulas, one Range and one Formula call per cell.
void BM_OneCallPerCell(benchmark::State& state) {
  Spreadsheet spreadsheet;
  const SafeArray formulas = QueryFormulas();
  for (auto _ : state) {
    Variant formula;
    for (std::int32_t i = 0; i < kRows; ++i) {
      for (std::int32_t j = 0; j < kColumns; ++j) {
        const std::string name = excel::ColumnLetters(j + 1) + std::to_string(i + 1);
        formulas.Get({i + 1, j + 1}, formula);
        spreadsheet.xl_sheet.Range(name, name).SetFormula(formula);
      }
    }
    state.PauseTiming();
    spreadsheet.Check("one call per cell");
    state.ResumeTiming();
  }
  PerCell(state);
}

BENCHMARK(BM_FormulaArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PumpPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCallPerCell)->Unit(benchmark::kMillisecond);

}  // namespace
