#include "zvds/remote_servers.h"

#include <algorithm>
#include <filesystem>

#include "win/ascii_case.h"
#include "win/profile.h"
#include "win/code_page.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

struct ServerEntry {
  std::string folder;
  bool allow_save_as = true;
};

std::uint16_t FindServer(const std::string& server, ServerEntry& entry, std::string& explanation) {
  const std::string folder = win::ReadProfileText(kServersFile, server, "Folder", "");
  if (server.empty() || folder.empty()) {
    explanation = "The data server knows no server named \"" + win::Windows1252ToUtf8(server) +
                  "\": it is not in " + kServersFile + " in the home folder.";
    return ZVDS_E_UNKNOWN_SERVER;
  }
  entry.folder = win::Windows1252ToUtf8(folder);
  if (entry.folder.front() != '/') {
    explanation = "The folder of server \"" + win::Windows1252ToUtf8(server) + "\" is not an absolute path.";
    return ZVDS_E_UNKNOWN_SERVER;
  }
  entry.allow_save_as = win::ReadProfileText(kServersFile, server, "AllowSaveAs", "1") != "0";
  return ZVDS_OK;
}

bool IsCubeFileName(const std::string& name) {
  if (name.size() < 5) return false;
  const std::string extension = win::FoldName(name.substr(name.size() - 4));
  return extension == ".mdc" || extension == ".cub";
}

}  // namespace

bool IsRemoteName(const std::string& name) { return name.rfind(kRemotePrefix, 0) == 0; }

std::uint16_t ResolveRemoteCube(const std::string& name, RemoteCube& cube,
                                std::string& explanation) {
  const std::string rest = name.substr(sizeof kRemotePrefix - 1);
  const std::size_t semicolon = rest.rfind(';');
  cube.server = semicolon == std::string::npos ? "" : rest.substr(0, semicolon);
  cube.cube = semicolon == std::string::npos ? rest : rest.substr(semicolon + 1);
  ServerEntry entry;
  if (const auto status = FindServer(cube.server, entry, explanation)) return status;
  // The cube name is a plain file name of the server's folder, never a path out of it.
  if (cube.cube.empty() || cube.cube == "." || cube.cube == ".." ||
      cube.cube.find_first_of("/\\") != std::string::npos) {
    explanation = "\"" + win::Windows1252ToUtf8(cube.cube) + "\" is not a cube name of server \"" +
                  win::Windows1252ToUtf8(cube.server) + "\".";
    return ZVDS_E_INVALID_ARGUMENT;
  }
  cube.path = entry.folder + "/" + win::Windows1252ToUtf8(cube.cube);
  cube.allow_save_as = entry.allow_save_as;
  return ZVDS_OK;
}

std::uint16_t ListRemoteCubes(const std::string& server, std::vector<std::string>& names,
                              std::string& explanation) {
  ServerEntry entry;
  if (const auto status = FindServer(server, entry, explanation)) return status;
  std::error_code error;
  std::filesystem::directory_iterator it(entry.folder, error);
  if (error) {
    explanation = "Cannot list the cubes of server \"" + win::Windows1252ToUtf8(server) + "\" in " +
                  entry.folder + ": " + error.message() + ".";
    return ZVDS_E_READ_FAILED;
  }
  names.clear();
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string file = it->path().filename().string();
    // A link is listed as nothing: the data server would not open it.
    if (!std::filesystem::is_regular_file(it->symlink_status(error)) || !IsCubeFileName(file))
      continue;
    const std::string name = win::Utf8ToWindows1252(file);
    if (name.find('\t') == std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return ZVDS_OK;
}

}  // namespace zvds
