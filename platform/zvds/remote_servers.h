// Remote cubes: "ZVDSRemote;server;cube" names the cube file `cube` in the folder that the
// servers file (kServersFile in the home folder) gives for `server`:
//   [server name]
//   Folder=/absolute/path/of/its/cubes
//   AllowSaveAs=1        ; 0 refuses sub-cube extraction to the server's users
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvds {

inline constexpr char kServersFile[] = "zvds-servers.ini";
inline constexpr char kRemotePrefix[] = "ZVDSRemote;";
inline constexpr char kRemoteDBMS[] = "ZVDSRemote";

struct RemoteCube {
  std::string server;      // Windows-1252
  std::string cube;
  std::string path;        // of the cube file, in the file system's encoding
  bool allow_save_as = true;
};

bool IsRemoteName(const std::string& name);

// Resolves a remote name; ZVDS_OK or a status with the explanation (UTF-8).
std::uint16_t ResolveRemoteCube(const std::string& name, RemoteCube& cube,
                                std::string& explanation);

// The cube files of a server, in name order (Windows-1252).
std::uint16_t ListRemoteCubes(const std::string& server, std::vector<std::string>& names,
                              std::string& explanation);

}  // namespace zvds
