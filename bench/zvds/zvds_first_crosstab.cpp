// The data server's side of the time-to-first-crosstab benchmark (`make bench-peer`):
//
//   zvds_first_crosstab make FACTS CUBE MAPS.json   writes the benchmark cube of FACTS fact rows
//                                                   and the crosstab's member maps for the peer
//   zvds_first_crosstab answer CUBE CELLS.json      opens the cube in this fresh process, answers
//                                                   the crosstab and writes its cells
//
// bench/zvds/peer/first_crosstab.sh runs each answer as a process of its own and takes its time
// and peak memory from outside.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "crosstab_cube.h"

using namespace zvds_bench;

namespace {

int Make(std::size_t facts, const char* cube, const char* maps) {
  std::remove(cube);
  sqlite3* db = nullptr;
  if (sqlite3_open(cube, &db) != SQLITE_OK) return 1;
  MakeCube(db, facts);
  MapMembers(db, Members());
  std::ofstream out(maps);
  out << "{\"facts\":" << facts << ",\"rowMap\":" << MemberMapJson(db, "row_map")
      << ",\"columnMap\":" << MemberMapJson(db, "column_map")
      << ",\"columns\":" << Members().columns.size() << "}\n";
  sqlite3_close(db);
  return out ? 0 : 1;
}

int Answer(const char* cube, const char* cells_path) {
  const auto start = std::chrono::steady_clock::now();
  std::uint8_t init_answer[ZVDS_INIT_ANSWER_SIZE] = {};
  const std::uint32_t handle = zvdsInitialEx(0, init_answer);
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER open_answer{};
  const std::uint16_t connection =
      zvdsOpenEx(handle, cube, 0, 0, nullptr, nullptr, 0, 0, 0, &info, &open_answer);
  if (!connection) {
    std::fprintf(stderr, "The cube does not open (%u).\n", zvdsGetError(0));
    return 1;
  }
  const auto opened = std::chrono::steady_clock::now();
  const auto cells = ZvdsCrosstab(connection, Members());
  const auto answered = std::chrono::steady_clock::now();
  std::ofstream(cells_path) << CellsJson(cells) << "\n";
  using Ms = std::chrono::duration<double, std::milli>;
  std::printf("data server: open %.0f ms, crosstab %.1f ms\n", Ms(opened - start).count(),
              Ms(answered - opened).count());
  // The process ends here, as a person's would after the answer; closing is not measured.
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "make") == 0)
    return Make(std::strtoull(argv[2], nullptr, 10), argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "answer") == 0) return Answer(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s make FACTS CUBE MAPS.json | answer CUBE CELLS.json\n", argv[0]);
  return 2;
}
