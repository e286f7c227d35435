// zvxl end to end: a new process opens the flat benchmark cube and lays out its default crosstab,
// the 2000 products by the 50 countries with their totals (2001 x 51 = 102 051 cells, one million
// facts, values mode), against the data server's own work for the same cells: opening the cube,
// answering every cell of the crosstab in one extended query, and closing it. Before anything is
// timed, every number zvxl prints is compared with the data server's answer for its cell. Both
// sides' wall and processor times are counted, and zvxl's page faults and peak memory.
//
// The data server's side runs twice a pass: in this process, and in a new process of its own
// (zvds_flat_crosstab) that pays for starting as zvxl does.
//
// Both sides share one home folder, so they find the same column image of the cube's facts: with
// `image` 1 both reopen the cube from the image the check left (what a person feels opening a cube
// again); with `image` 0 the image is removed before each side's pass, so both read the facts
// from the cube file and write the image (the first open ever). zvxl's home is otherwise fresh on
// every pass: each pass installs the server in an empty registry.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "flat_crosstab.h"
#include "zvxl_process.h"
#include "zvds/zvds.h"

using namespace flat_crosstab;
using zvxl_process::Fail;

namespace {

// The cell's number as the server's records carry it; nothing for a cell without a value.
std::optional<double> Value(const ZVDS_RESULT& result) {
  if (result.status != ZVDS_CELL_VALUE) return std::nullopt;
  if (result.kind == ZVDS_VALUE_DOUBLE) {
    double value = 0;
    std::memcpy(&value, result.value, sizeof value);
    return value;
  }
  std::int32_t integer = 0;
  std::memcpy(&integer, result.value, sizeof integer);
  return integer / std::pow(10.0, result.scale);
}

class Bench {
public:
  Bench() {
    std::string sql = kCubeSql;
    sql.replace(sql.find("@LAST@"), 6, std::to_string(kFacts - 1));
    cube_ = scratch_.MakeCube("flat.mdc", sql);
    handle_ = zvdsInitialEx(0, init_answer_);
  }
  ~Bench() { zvdsFinal(handle_); }

  // The data server's side: open, answer every cell, close.
  void Server() {
    if (!Answer(handle_, cube_, crosstab_, results_)) Fail("The data server refused the crosstab.");
  }

  // The same in a new process of its own (zvds_flat_crosstab), as zvxl is.
  void ServerProcess() {
    const std::string command = "'" ZVDS_FLAT_CROSSTAB "' '" + cube_ + "'";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("Failed: " + command);
  }

  // The column images of the cube, so that the next open reads the cube file.
  void ForgetImage() { std::filesystem::remove_all(scratch_.Home() + "/cache"); }

  // zvxl's side: a new process, a fresh home but for its column images, the cube opened and its
  // crosstab laid out.
  std::string Zvxl(const char* then) { return scratch_.Zvxl(cube_, then); }

  // Every data cell zvxl printed against the data server's answer for it.
  void Check() {
    Server();
    const std::string table = Zvxl("; show");
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the filter bar, then the column letters
    if (line.rfind("Filter:", 0) == 0) std::getline(lines, line);
    std::getline(lines, line);  // the column labels
    const std::regex gap(" {2,}");
    std::size_t row = 0, numbers = 0;
    for (; std::getline(lines, line); ++row) {
      line.erase(0, line.find_first_not_of(' '));
      std::vector<std::string> cells(std::sregex_token_iterator(line.begin(), line.end(), gap, -1),
                                     std::sregex_token_iterator());
      if (row >= crosstab_.rows.size() || cells.size() != crosstab_.columns.size() + 2)
        Fail("zvxl printed another crosstab: " + line);
      for (std::size_t c = 0; c < crosstab_.columns.size(); ++c) {
        const std::optional<double> expected = Value(results_[row * crosstab_.columns.size() + c]);
        char* end = nullptr;
        const double shown = std::strtod(cells[c + 2].c_str(), &end);
        const bool is_number = *end == '\0';
        if (is_number != expected.has_value() ||
            (expected && std::fabs(shown - *expected) > 1e-9 * std::fabs(*expected)))
          Fail("Cell " + std::to_string(row) + "," + std::to_string(c) +
               " differs: " + cells[c + 2]);
        numbers += is_number;
      }
    }
    if (row != crosstab_.rows.size() || numbers == 0) Fail("zvxl printed too few rows.");
  }

private:
  zvxl_process::Scratch scratch_;
  std::string cube_;
  Crosstab crosstab_;
  std::vector<ZVDS_RESULT> results_;
  std::uint8_t init_answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_ = 0;
};

// Processor time, user and system, of this process or of its finished children.
double ProcessorSeconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Took {
  double wall = 0;
  double processor = 0;
  double page_faults = 0;
};

// The wall time of `work`, and the processor time and page faults of `who` (RUSAGE_SELF or
// RUSAGE_CHILDREN) in it; on a shared machine the processor time is what compares.
template <class Work>
void Time(Work work, int who, Took& took) {
  rusage before{}, after{};
  getrusage(who, &before);
  const auto start = std::chrono::steady_clock::now();
  work();
  took.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  getrusage(who, &after);
  took.processor += ProcessorSeconds(after) - ProcessorSeconds(before);
  took.page_faults += static_cast<double>(after.ru_minflt - before.ru_minflt);
}

void BM_ZvxlUpdate_OverDataServer(benchmark::State& state) {
  static Bench bench;
  static const bool checked = (bench.Check(), true);
  benchmark::DoNotOptimize(checked);
  const bool image = state.range(0) != 0;
  Took server, server_process, zvxl;
  for (auto _ : state) {
    if (!image) bench.ForgetImage();
    Time([] { bench.Server(); }, RUSAGE_SELF, server);
    if (!image) bench.ForgetImage();
    Time([] { bench.ServerProcess(); }, RUSAGE_CHILDREN, server_process);
    if (!image) bench.ForgetImage();
    Time([] { bench.Zvxl(""); }, RUSAGE_CHILDREN, zvxl);
  }
  auto per_pass = [](double seconds) {
    return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
  };
  state.counters["server_ms"] = per_pass(server.wall);
  state.counters["zvxl_ms"] = per_pass(zvxl.wall);
  state.counters["ratio"] = zvxl.wall / server.wall;
  state.counters["server_cpu_ms"] = per_pass(server.processor);
  state.counters["zvxl_cpu_ms"] = per_pass(zvxl.processor);
  state.counters["cpu_ratio"] = zvxl.processor / server.processor;
  // Against the data server's work in a new process of its own, as zvxl's is.
  state.counters["server_process_ms"] = per_pass(server_process.wall);
  state.counters["server_process_cpu_ms"] = per_pass(server_process.processor);
  state.counters["process_ratio"] = zvxl.wall / server_process.wall;
  state.counters["process_cpu_ratio"] = zvxl.processor / server_process.processor;
  state.counters["zvxl_page_faults"] =
      benchmark::Counter(zvxl.page_faults, benchmark::Counter::kAvgIterations);
  // The largest of the finished children: zvxl's runs hold the sheet besides the data server.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["zvxl_peak_mb"] = static_cast<double>(children.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(BM_ZvxlUpdate_OverDataServer)
    ->ArgName("image")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
