// Remote cubes: "ZVDSRemote;server;cube" names the cube file `cube` in the folder that the
// servers file (kServersFile in the home folder) gives for `server`:
//   [server name]
//   Folder=/absolute/path/of/its/cubes
//   AllowSaveAs=1        ; 0 refuses sub-cube extraction to the server's users
// A server may keep its cubes' facts in a column-store cluster instead; the cube files of its
// folder then hold the cubes' metadata, and each cube's facts lie in the cluster table named as
// the cube file without its extension:
//   Engine=clickhouse
//   Url=http://127.0.0.1:8123, http://127.0.0.1:8124   ; nodes holding the tables, asked in order
//   Database=cubes
//   Cluster=zvds        ; the cluster's name for its shards (the loader's Distributed tables)
//   Timeout=60          ; seconds a query may take
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zvds/cluster/cluster_client.h"

namespace zvds {

class ClusterFacts;

inline constexpr char kServersFile[] = "zvds-servers.ini";
inline constexpr char kRemotePrefix[] = "ZVDSRemote;";
inline constexpr char kRemoteDBMS[] = "ZVDSRemote";

struct RemoteCube {
  std::string server;      // Windows-1252
  std::string cube;
  std::string path;        // of the cube file, in the file system's encoding
  bool allow_save_as = true;
  std::shared_ptr<ClusterFacts> cluster;  // null: the facts are in the cube file
};

// A server whose facts live in a cluster, with the account it is reached by.
struct ClusterServer {
  std::vector<std::string> urls;
  ClusterAccount account;
  std::string database;  // UTF-8
  std::string cluster;   // UTF-8; may be empty
  long timeout_ms = 0;
  std::shared_ptr<const ClusterClient> client;  // of every address, in the database
};

// The cluster of a server entry with Engine=clickhouse: ZVDS_OK, or a status with the
// explanation (UTF-8) when the server is unknown, names no cluster or its credentials are refused.
std::uint16_t FindClusterServer(const std::string& server, ClusterServer& cluster,
                                std::string& explanation);

// The cluster table of a cube file name: the name without its ".mdc" or ".cub" (UTF-8).
std::string ClusterTableOf(const std::string& cube_file);

bool IsRemoteName(const std::string& name);

// Resolves a remote name; ZVDS_OK or a status with the explanation (UTF-8).
std::uint16_t ResolveRemoteCube(const std::string& name, RemoteCube& cube,
                                std::string& explanation);

// The cube files of a server, in name order (Windows-1252).
std::uint16_t ListRemoteCubes(const std::string& server, std::vector<std::string>& names,
                              std::string& explanation);

}  // namespace zvds
