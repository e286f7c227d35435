// The calls about the data server as a whole: version, sessions, errors, file types, remote
// cube lists and unpacking.
#include <cstring>
#include <string>
#include <vector>

#include "zvds/api_support.h"
#include "zvds/faults.h"
#include "zvds/packed_file.h"
#include "zvds/param_block.h"
#include "zvds/remote_servers.h"
#include "win/code_page.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

// The answer of zvdsInitialEx: type 6, version 1, user mark 2 and the client install type.
std::vector<std::uint8_t> InitialAnswer() {
  ParamBlockWriter block(6, 1);
  block.UserMark(2);
  block.Unsigned(InstallType());
  return block.Close();
}

// The file types the open dialog offers for cubes: type 12, version 1; per type a user mark 1,
// its description and its patterns.
std::vector<std::uint8_t> FileTypesBlock() {
  ParamBlockWriter block(12, 1);
  block.UserMark(1);
  block.String("Cube files (*.mdc)");
  block.String("*.mdc");
  block.UserMark(1);
  block.String("Sub-cube files (*.cub)");
  block.String("*.cub");
  return block.Close();
}

}  // namespace

std::uint16_t zvdsGetVersionInfo(ZVDS_VERSION* version) try {
  // Calls that belong to no open cube use connection 0, so their failures are recorded there and
  // read back with zvdsGetError(0) and zvdsExplain(0).
  if (const auto status = BeginCall(0)) return status;
  if (!version) return Fail(0, ZVDS_E_INVALID_ARGUMENT, "No version record was given.");
  *version = ZVDS_VERSION{ZVDS_VERSION_MAJOR, ZVDS_VERSION_MINOR, 0, 0};
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(0);
}

// Returns a session handle and not a status, so 0 means failure and the reason has to be fetched
// through connection 0. The handle is what zvdsFinal takes to end the session.
std::uint32_t zvdsInitialEx(std::uint32_t reserved, std::uint8_t* answer) try {
  if (BeginCall(0)) return 0;
  if (reserved != 0 || !answer) {
    Fail(0, ZVDS_E_INVALID_ARGUMENT, "The data server is initialised with 0 and an answer area.");
    return 0;
  }
  const std::vector<std::uint8_t> block = InitialAnswer();
  // No size comes with the answer area, so the caller must provide room for the whole block.
  std::memcpy(answer, block.data(), block.size());
  return Engine::Get().StartSession();
} catch (...) {
  CaughtAtBoundary(0);
  return 0;
}

std::uint16_t zvdsFinal(std::uint32_t handle) try {
  if (const auto status = BeginCall(0)) return status;
  if (!Engine::Get().EndSession(handle))
    return Fail(0, ZVDS_E_INVALID_HANDLE,
                "Data server handle " + std::to_string(handle) + " is not in use.");
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(0);
}

// Does not go through BeginCall, which would take a fault meant for the next working call and
// record it over the status being asked for.
std::uint16_t zvdsGetError(std::uint16_t connection) try {
  return Engine::Get().LastStatus(connection);
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Skips BeginCall for the same reason as zvdsGetError. A refused argument is answered without
// being recorded, so the explanation is still there when the caller asks again with a proper
// buffer.
std::uint16_t zvdsExplain(std::uint16_t connection, char* buffer, std::uint16_t size) try {
  if (!buffer || size == 0) return ZVDS_E_INVALID_ARGUMENT;
  const std::string text = Engine::Get().LastExplanation(connection);
  // One byte is kept for the closing zero, and a longer text is cut: 12 bytes into a size of 8
  // give the first 7 and the zero. The size is known not to be 0 here, so the subtraction cannot
  // wrap.
  const std::size_t length = std::min<std::size_t>(text.size(), size - 1u);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Compares the whole name with its exact case. A null or unknown name gives 0 and records no
// failure, so zvdsGetError does not tell the two apart.
std::uint16_t zvdsGetDBType(const char* server_type) try {
  if (!server_type) return 0;
  const std::string type = server_type;
  if (type == "ZVDSLocal") return ZVDS_DBTYPE_LOCAL;
  if (type == "ZVDSRemote") return ZVDS_DBTYPE_REMOTE;
  if (type == "ZVDSCub") return ZVDS_DBTYPE_CUB;
  return 0;
} catch (...) {
  return CaughtAtBoundary(0);
}

std::uint16_t zvdsGetFileTypes(std::uint32_t reserved, const std::uint8_t** block) try {
  if (const auto status = BeginCall(0)) return status;
  if (reserved != 0 || !block)
    return Fail(0, ZVDS_E_INVALID_ARGUMENT, "The file types are asked with 0 and an out pointer.");
  // Static because the caller receives a pointer into this vector and reads it after the call has
  // returned. It is built once, on the first call that gets this far, and the caller must not free
  // it.
  static const std::vector<std::uint8_t> file_types = FileTypesBlock();
  *block = file_types.data();
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(0);
}

std::uint16_t zvdsGetDBMSList(win::HWND, char* dbms, char* server, char* buffer,
                              std::uint16_t size) try {
  if (const auto status = BeginCall(0)) return status;
  // Asked before the arguments are checked, so a refusal is answered even when the arguments are
  // null.
  if (const std::uint16_t refusal = DBMSListRefusal())
    return Fail(0, refusal, "The data server refused the list of cubes.");
  if (!dbms || !server || !buffer)
    return Fail(0, ZVDS_E_INVALID_ARGUMENT, "The DBMS list needs a DBMS, a server and a buffer.");
  // The names arrive in Windows-1252 while Fail expects UTF-8, so they are converted before they
  // go into an explanation.
  if (std::string(dbms) != kRemoteDBMS)
    return Fail(0, ZVDS_E_NOT_FOUND, "The data server has no DBMS named \"" +
                                         win::Windows1252ToUtf8(dbms) + "\".");
  std::vector<std::string> names;
  std::string explanation;
  if (const auto status = ListRemoteCubes(server, names, explanation))
    return Fail(0, status, explanation);
  std::string list;
  // Puts a tab between names and none at either end: "a" and "b" become "a", tab, "b". A server
  // without cubes gives an empty list and still succeeds.
  for (const std::string& name : names) list += (list.empty() ? "" : "\t") + name;
  if (list.size() > size)
    return Fail(0, ZVDS_E_BUFFER_TOO_SMALL,
                "The list of cubes of server \"" + win::Windows1252ToUtf8(server) + "\" needs " +
                    std::to_string(list.size()) + " bytes; " + std::to_string(size) +
                    " were offered.");
  std::memcpy(buffer, list.data(), list.size());
  buffer[list.size()] = '\0';
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(0);
}

std::uint16_t zvdsUnpackMDC(const char* path) try {
  if (const auto status = BeginCall(0)) return status;
  if (!path || !*path) return Fail(0, ZVDS_E_INVALID_ARGUMENT, "No cube file was named.");
  std::string explanation;
  // The path is converted because it arrives in Windows-1252. The explanation is passed on as
  // UTF-8, and Fail converts it back for the caller.
  if (const auto status = UnpackFileInPlace(win::Windows1252ToUtf8(path), explanation))
    return Fail(0, status, explanation);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(0);
}
