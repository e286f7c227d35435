// The benchmark crosstab (crosstab_cube.h) over a cube whose facts live in the local two-shard
// cluster, against the same cube file opened locally, in one run: time to the first crosstab
// (opening included) and warm (the same crosstab again), after checking that both answer the same
// bytes. Run by `make bench-cluster`, which starts the cluster; not part of `make bench`.
//   zvds_cluster_bench FACTS CLUSTER_PORT
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "crosstab_cube.h"
#include "zvds/cluster/cluster_loader.h"

namespace {

using namespace zvds_bench;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::vector<ZVDS_RESULT> Crosstab(Fixture& cube, std::uint16_t connection) {
  const std::uint32_t context[] = {kChannel, kRevenue, 0};
  const auto count = static_cast<std::uint32_t>(cube.rows.size() * cube.columns.size());
  std::vector<ZVDS_RESULT> results(count);
  if (zvdsXQuery(connection, context, cube.expressions.data(), count, 0, results.data(), nullptr,
                 nullptr, 0) != ZVDS_OK) {
    std::fprintf(stderr, "The crosstab failed (%u).\n", zvdsGetError(connection));
    std::exit(1);
  }
  return results;
}

// Opens `name`, answers the crosstab twice: the seconds to the first answer and to the second.
std::pair<double, double> Time(Fixture& cube, const std::string& name,
                               std::vector<ZVDS_RESULT>& results) {
  const auto start = Clock::now();
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER answer{};
  const std::uint16_t connection =
      zvdsOpenEx(cube.handle, name.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &answer);
  if (!connection) {
    std::fprintf(stderr, "%s does not open (%u).\n", name.c_str(), zvdsGetError(0));
    std::exit(1);
  }
  results = Crosstab(cube, connection);
  const double first = Seconds(start);
  const auto warm_start = Clock::now();
  Crosstab(cube, connection);
  const double warm = Seconds(warm_start);
  zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &answer);
  zvdsClose(connection);
  return {first, warm};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zvds_cluster_bench FACTS CLUSTER_PORT\n", stderr);
    return 2;
  }
  const std::size_t facts = std::strtoull(argv[1], nullptr, 10);
  const int port = std::atoi(argv[2]);
  auto start = Clock::now();
  Fixture& cube = TheCube(facts);
  std::printf("cube of %zu facts built in %.1f s\n", facts, Seconds(start));

  // A server of the cube's folder whose facts are in the cluster.
  const std::filesystem::path file(cube.path);
  std::ofstream(std::string(std::getenv("ZVXL_HOME")) + "/zvds-servers.ini")
      << "[Bench]\nFolder=" << file.parent_path().string() << "\nEngine=clickhouse\n"
      << "Url=http://127.0.0.1:" << port + 1 << ", http://127.0.0.1:" << port + 2
      << "\nDatabase=zvds_bench\nCluster=zvds\nTimeout=600\n";
  start = Clock::now();
  std::string explanation;
  if (zvds::LoadCubeIntoCluster(cube.path, "Bench", zvds::kDefaultLoadBatchRows, {}, explanation)) {
    std::fprintf(stderr, "Loading the cluster failed: %s\n", explanation.c_str());
    return 1;
  }
  std::printf("facts copied into the cluster in %.1f s\n", Seconds(start));

  std::vector<ZVDS_RESULT> local_cells;
  std::vector<ZVDS_RESULT> cluster_cells;
  const auto local = Time(cube, cube.path, local_cells);
  const auto cluster = Time(cube, "ZVDSRemote;Bench;" + file.filename().string(), cluster_cells);
  if (local_cells.size() != cluster_cells.size() ||
      std::memcmp(local_cells.data(), cluster_cells.data(),
                  local_cells.size() * sizeof(ZVDS_RESULT)) != 0) {
    std::fputs("The cluster's cells differ from the cube file's.\n", stderr);
    return 1;
  }
  std::printf("%zu cells, equal byte for byte\n", local_cells.size());
  std::printf("%-8s %14s %10s\n", "", "first (open)", "warm");
  std::printf("%-8s %12.3f s %8.3f s\n", "local", local.first, local.second);
  std::printf("%-8s %12.3f s %8.3f s\n", "cluster", cluster.first, cluster.second);
  return 0;
}
