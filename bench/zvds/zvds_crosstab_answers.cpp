// The data server's side of the peer benchmark (`make bench-peer`): builds the benchmark cube of
// the given number of facts, times the crosstab (best of the given passes) and writes the time,
// the members' leaves and every cell as JSON, for bench/zvds/peer/crosstab_peer.js to compare
// with the peer's answers and time.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "crosstab_cube.h"

using namespace zvds_bench;

namespace {

// The process's peak resident memory so far, in MiB.
double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FACTS PASSES ANSWERS.json\n", argv[0]);
    return 2;
  }
  const std::size_t facts = std::strtoull(argv[1], nullptr, 10);
  const int passes = std::max(1, std::atoi(argv[2]));
  Fixture& cube = TheCube(facts);
  const double opened = PeakMiB();
  const auto cells = ZvdsCrosstab(cube);
  const double queried = PeakMiB();
  double best = 1e300;
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    const auto again = ZvdsCrosstab(cube);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
    if (std::memcmp(again.data(), cells.data(), cells.size() * sizeof(ZVDS_RESULT)) != 0) {
      std::fprintf(stderr, "Pass %d answered other records than the first.\n", pass + 1);
      return 1;
    }
  }
  std::ofstream out(argv[3]);
  out << "{\"facts\":" << facts << ",\"dataServerMs\":" << best
      << ",\"rowMap\":" << MemberMapJson(cube.db, "row_map")
      << ",\"columnMap\":" << MemberMapJson(cube.db, "column_map")
      << ",\"columns\":" << cube.columns.size() << ",\"cells\":" << CellsJson(cells) << "}\n";
  std::printf(
      "data server: %zu facts, %zu cells, best of %d passes %.2f ms; peak memory %.1f MiB "
      "open, %.1f MiB after the first crosstab\n",
      facts, cells.size(), passes, best, opened, queried);
  return out ? 0 : 1;
}
