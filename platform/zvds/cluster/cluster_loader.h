// Copies the facts of a cube file into the cluster of a server (Engine=clickhouse): on every
// address of the server, a MergeTree table `<cube>_local` sharded by runs of fact rows and a
// Distributed table `<cube>` over them (both replaced), then the rows in batches through the
// Distributed table. The cube file itself is then the server's metadata file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zvds {

// Called after each batch with the rows copied so far and the rows of the cube.
using LoadProgress = std::function<void(std::uint64_t copied, std::uint64_t total)>;

inline constexpr std::size_t kDefaultLoadBatchRows = 1'000'000;

// `cube_path` is UTF-8, `server` Windows-1252. ZVDS_OK, or a status with the explanation (UTF-8).
std::uint16_t LoadCubeIntoCluster(const std::string& cube_path, const std::string& server,
                                  std::size_t batch_rows, const LoadProgress& progress,
                                  std::string& explanation);

}  // namespace zvds
