// zvxl end to end: a new process opens the flat benchmark cube and lays out its default crosstab,
// the 2000 products by the 50 countries with their totals (2001 x 51 = 102 051 cells, one million
// facts, values mode), against the data server's own work for the same cells: opening the cube,
// answering every cell of the crosstab in one extended query, and closing it. Before anything is
// timed, every number zvxl prints is compared with the data server's answer for its cell. Both
// sides' wall and processor times are counted, and zvxl's page faults and peak memory.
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

#include "zvds/zvds.h"

namespace {

constexpr std::uint32_t kProducts = 2000, kFirstProduct = 20000, kProductRoot = 2000;
constexpr std::uint32_t kCountries = 50, kFirstCountry = 3100, kCountryRoot = 3000;
constexpr std::uint32_t kChannelRoot = 4000, kRevenue = 5001;
constexpr std::size_t kFacts = 1'000'000;

// The benchmark cube with its products and countries flat below their roots, so that the default
// crosstab (each of the first two dimensions' root and its children) is the whole 2000 x 50; its
// revenue is a double, whose totals do not overflow.
constexpr const char* kCubeSql = R"sql(
INSERT INTO cube (label, stamp) VALUES ('Flat benchmark', 1);
INSERT INTO dimension (id, position, code, label, measures, fact_column) VALUES
  (2, 1, 'PROD', 'Products', 0, 'product_id'), (3, 2, 'REG', 'Countries', 0, 'region_id'),
  (4, 3, 'CHAN', 'Channels', 0, 'channel_id'), (5, 4, 'MEAS', 'Measures', 1, NULL);
INSERT INTO level (id, dimension_id, depth, code, label) VALUES
  (20, 2, 0, 'P0', 'P0'), (21, 2, 1, 'P1', 'P1'), (30, 3, 0, 'R0', 'R0'), (31, 3, 1, 'R1', 'R1'),
  (40, 4, 0, 'C0', 'C0'), (41, 4, 1, 'C1', 'C1'), (50, 5, 0, 'M0', 'M0'), (51, 5, 1, 'M1', 'M1');
INSERT INTO category (id, dimension_id, parent_id, level_id, code, label) VALUES
  (2000, 2, NULL, 20, 'PROD', 'Products'), (3000, 3, NULL, 30, 'REG', 'Countries'),
  (4000, 4, NULL, 40, 'CHAN', 'Channels'), (5000, 5, NULL, 50, 'MEAS', 'Measures'),
  (5001, 5, 5000, 51, 'REV', 'Revenue');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)
INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label)
SELECT 20000 + i, 2, 2000, i, 21, 'I' || i, 'I' || i FROM n UNION ALL
SELECT 3100 + i, 3, 3000, i, 31, 'C' || i, 'C' || i FROM n WHERE i < 50 UNION ALL
SELECT 4001 + i, 4, 4000, i, 41, 'H' || i, 'H' || i FROM n WHERE i < 4;
INSERT INTO measure (category_id, value_kind, fact_column) VALUES (5001, 3, 'revenue');
CREATE TABLE fact (product_id INTEGER, region_id INTEGER, channel_id INTEGER, revenue REAL);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @LAST@)
INSERT INTO fact
SELECT 20000 + (i * 104729) % 2000, 3100 + (i * 15485863) % 50, 4001 + i % 4,
       (i * 2654435761) % 100000 / 100.0
FROM n;
)sql";

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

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
    char folder[] = "/tmp/zvxl-bench-XXXXXX";
    if (!mkdtemp(folder)) Fail("No folder for the benchmark.");
    folder_ = folder;
    home_ = folder_ + "/home";
    // The data server's column images go where zvxl's do, and nowhere outside the folder.
    setenv("ZVXL_HOME", home_.c_str(), 1);
    std::filesystem::create_directory(home_);
    cube_ = folder_ + "/flat.mdc";
    std::string sql = kCubeSql;
    sql.replace(sql.find("@LAST@"), 6, std::to_string(kFacts - 1));
    sqlite3* db = nullptr;
    sqlite3_open(cube_.c_str(), &db);
    const std::string all = ReadFile(ZVDS_SCHEMA_PATH) + "BEGIN;" + sql + "COMMIT;";
    if (sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail("No cube.");
    sqlite3_close(db);
    // Rows and columns as the default crosstab lays them: each root, then its children.
    rows_.push_back(kProductRoot);
    for (std::uint32_t i = 0; i < kProducts; ++i) rows_.push_back(kFirstProduct + i);
    columns_.push_back(kCountryRoot);
    for (std::uint32_t i = 0; i < kCountries; ++i) columns_.push_back(kFirstCountry + i);
    for (std::uint32_t row : rows_)
      for (std::uint32_t column : columns_) {
        for (std::uint32_t id : {row, column}) {
          expressions_.push_back(28);
          for (int b = 0; b < 4; ++b)
            expressions_.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
        }
        expressions_.push_back(27);
        expressions_.push_back(1);
      }
    results_.resize(rows_.size() * columns_.size());
    handle_ = zvdsInitialEx(0, init_answer_);
  }
  ~Bench() {
    zvdsFinal(handle_);
    std::filesystem::remove_all(folder_);
  }

  // The data server's side: open, answer every cell, close.
  void Server() {
    ZVDS_CUBE_INFO info{};
    ZVDS_OPEN_ANSWER answer{};
    const std::uint16_t connection =
        zvdsOpenEx(handle_, cube_.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &answer);
    if (!connection) Fail("The data server does not open the cube.");
    const std::uint32_t context[] = {kChannelRoot, kRevenue, 0};
    if (zvdsXQuery(connection, context, expressions_.data(),
                   static_cast<std::uint32_t>(results_.size()), 0, results_.data(), nullptr,
                   nullptr, 0) != ZVDS_OK)
      Fail("The data server refused the cells.");
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &answer);
    zvdsClose(connection);
  }

  // The column images of the cube, so that the next open reads the cube file.
  void ForgetImage() { std::filesystem::remove_all(home_ + "/cache"); }

  // zvxl's side: a new process, a fresh home but for its column images, the cube opened and its
  // crosstab laid out.
  std::string Zvxl(const char* then) {
    for (const auto& entry : std::filesystem::directory_iterator(home_))
      if (entry.path().filename() != "cache") std::filesystem::remove_all(entry.path());
    const std::string command = "ZVXL_HOME='" + home_ + "' '" ZVXL_PROGRAM "' -c 'open \"" + cube_ +
                                "\"; attach" + then + "' >'" + folder_ + "/out.txt'";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("zvxl failed: " + command);
    return ReadFile(folder_ + "/out.txt");
  }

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
      if (row >= rows_.size() || cells.size() != columns_.size() + 2)
        Fail("zvxl printed another crosstab: " + line);
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::optional<double> expected = Value(results_[row * columns_.size() + c]);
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
    if (row != rows_.size() || numbers == 0) Fail("zvxl printed too few rows.");
  }

private:
  std::string folder_;
  std::string home_;
  std::string cube_;
  std::vector<std::uint32_t> rows_, columns_;
  std::vector<std::uint8_t> expressions_;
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
  Took server, zvxl;
  for (auto _ : state) {
    if (!image) bench.ForgetImage();
    Time([] { bench.Server(); }, RUSAGE_SELF, server);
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
  state.counters["zvxl_page_faults"] =
      benchmark::Counter(zvxl.page_faults, benchmark::Counter::kAvgIterations);
  // The largest of the finished children, every one of which is a zvxl run of this benchmark.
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
