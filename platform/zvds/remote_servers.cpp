/*
 * Looks servers up in the servers file and turns a remote cube name into a file path and, for a
 * server with an engine, a connection to its cluster. Each lookup starts with FindServer, which
 * checks the entry's folder and engine and whose refusal is handed on unchanged. ResolveRemoteCube
 * then builds the path and, for cluster entries, calls FindClusterServer, which reads the entry
 * again and adds addresses, database, account and timeout. Server names are looked up in their
 * Windows-1252 bytes and converted to UTF-8 for messages. No state is kept here between calls.
 */
#include "zvds/remote_servers.h"

#include <algorithm>
#include <filesystem>

#include "win/ascii_case.h"
#include "win/profile.h"
#include "win/code_page.h"
#include "zvds/cluster/cluster_account.h"
#include "zvds/cluster/cluster_facts.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

constexpr char kClusterEngine[] = "clickhouse";
constexpr std::size_t kMaxClusterUrls = 16;
constexpr long kDefaultTimeoutSeconds = 60;
constexpr long kMaxTimeoutSeconds = 3600;

struct ServerEntry {
  std::string folder;
  bool allow_save_as = true;
  bool cluster = false;  // the facts live in a cluster
};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The addresses of Url=, separated by commas; each an http or https address.
bool ReadUrls(const std::string& text, std::vector<std::string>& urls) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string url = Trimmed(text.substr(start, comma - start));
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    if (url.find_first_of("?#") != std::string::npos) return false;
    urls.push_back(url);
    start = comma + 1;
  }
  return !urls.empty() && urls.size() <= kMaxClusterUrls;
}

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
  // Only the exact text "0" refuses; a missing key or another value allows.
  entry.allow_save_as = win::ReadProfileText(kServersFile, server, "AllowSaveAs", "1") != "0";
  const std::string engine = win::ReadProfileText(kServersFile, server, "Engine", "");
  if (!engine.empty() && !win::SameName(engine, kClusterEngine)) {
    explanation = "Server \"" + win::Windows1252ToUtf8(server) + "\" names the engine \"" +
                  win::Windows1252ToUtf8(engine) + "\", which the data server does not know.";
    return ZVDS_E_UNKNOWN_SERVER;
  }
  // An engine other than kClusterEngine was refused above, so a name here means a cluster.
  entry.cluster = !engine.empty();
  return ZVDS_OK;
}

bool IsCubeFileName(const std::string& name) {
  // At least one character must stand before the extension: "a.mdc" passes and ".mdc" does not, so
  // ClusterTableOf cannot cut a name down to nothing.
  if (name.size() < 5) return false;
  const std::string extension = win::FoldName(name.substr(name.size() - 4));
  return extension == ".mdc" || extension == ".cub";
}

}  // namespace

bool IsRemoteName(const std::string& name) { return name.rfind(kRemotePrefix, 0) == 0; }

std::uint16_t ResolveRemoteCube(const std::string& name, RemoteCube& cube,
                                std::string& explanation) {
  // The name must have passed IsRemoteName: substr throws when it is shorter than the 11
  // characters of the prefix (sizeof also counts the closing zero).
  const std::string rest = name.substr(sizeof kRemotePrefix - 1);
  // The last semicolon splits, so "north;a;sales.mdc" is the cube "sales.mdc" of server "north;a".
  // Without a semicolon the server stays empty and FindServer refuses it.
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
  if (!entry.cluster) return ZVDS_OK;
  ClusterServer server;
  if (const auto status = FindClusterServer(cube.server, server, explanation)) return status;
  cube.cluster = std::make_shared<ClusterFacts>(server.client, win::Windows1252ToUtf8(cube.server),
                                                ClusterTableOf(win::Windows1252ToUtf8(cube.cube)),
                                                server.timeout_ms);
  // A sub-cube is written from facts in memory, which a cluster cube does not hold.
  cube.allow_save_as = false;
  return ZVDS_OK;
}

std::uint16_t FindClusterServer(const std::string& server, ClusterServer& cluster,
                                std::string& explanation) {
  ServerEntry entry;
  if (const auto status = FindServer(server, entry, explanation)) return status;
  const std::string name = win::Windows1252ToUtf8(server);
  std::vector<std::string> urls;
  const std::string database =
      win::Windows1252ToUtf8(win::ReadProfileText(kServersFile, server, "Database", ""));
  if (!entry.cluster || database.empty() ||
      !ReadUrls(win::ReadProfileText(kServersFile, server, "Url", ""), urls)) {
    explanation = "Server \"" + name + "\" names no cluster: it needs Engine=" + kClusterEngine +
                  ", Url= with one to " + std::to_string(kMaxClusterUrls) +
                  " http addresses and Database= in " + kServersFile + ".";
    return ZVDS_E_UNKNOWN_SERVER;
  }
  // The signed cast keeps a negative setting negative: -5 read as 4294967291 becomes -5 again and
  // is clamped to 1, not to the upper bound. 0 also gives 1, and 7200 gives 3600.
  const long seconds =
      std::clamp<long>(static_cast<std::int32_t>(win::GetPrivateProfileInt(
                           server.c_str(), "Timeout", kDefaultTimeoutSeconds, kServersFile)),
                       1, kMaxTimeoutSeconds);
  if (const auto status = ReadClusterAccount(server, cluster.account, explanation)) return status;
  // The list is moved first, so the client below must be built from cluster.urls; the local one no
  // longer holds the addresses.
  cluster.urls = std::move(urls);
  cluster.database = database;
  cluster.client = std::make_shared<ClusterClient>(cluster.urls, cluster.account, database);
  cluster.cluster =
      win::Windows1252ToUtf8(win::ReadProfileText(kServersFile, server, "Cluster", ""));
  cluster.timeout_ms = seconds * 1000;
  return ZVDS_OK;
}

// "sales.mdc" and "sales" both give "sales"; the four bytes cut are ASCII, so no UTF-8 character
// is split.
std::string ClusterTableOf(const std::string& cube_file) {
  return IsCubeFileName(cube_file) ? cube_file.substr(0, cube_file.size() - 4) : cube_file;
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
  // Cleared only once the folder is open, so a refusal above leaves the caller's list as it was.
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
  // A directory is read in no fixed order. The sort compares bytes, so "B.mdc" comes before
  // "a.mdc".
  std::sort(names.begin(), names.end());
  return ZVDS_OK;
}

}  // namespace zvds
