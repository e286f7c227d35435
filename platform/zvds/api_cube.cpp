// Opening and closing cubes, their status, and the answers handed back.
#include <sys/stat.h>

#include <chrono>
#include <cstring>

#include "zvds/answers.h"
#include "zvds/api_support.h"
#include "zvds/cell_requests.h"
#include "zvds/cluster/cluster_facts.h"
#include "zvds/cube_loader.h"
#include "zvds/cube_opening.h"
#include "zvds/faults.h"
#include "zvds/param_block.h"
#include "zvds/subcube_writer.h"
#include "win/file_status.h"
#include "win/home.h"
#include "win/last_error.h"
#include "zvds/remote_servers.h"
#include "win/code_page.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

// Cuts the text to N - 1 bytes so that the terminator fits: a field of 8 bytes keeps the first 7
// of a 10-byte text. The length is taken from the array type, so a plain pointer does not compile
// here.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Builds the information record from the connection's name and model, so both must be set before
// the call. The record is reset first, which leaves no values of an earlier fill behind.
void FillInfo(Connection& connection, bool remote) {
  const CubeModel& model = *connection.model;
  ZVDS_CUBE_INFO& info = connection.info;
  info = ZVDS_CUBE_INFO{};
  CopyText(info.name, connection.name);
  CopyText(info.label, model.label);
  info.format_version = model.format_version;
  info.stamp = model.stamp;
  info.category_count = static_cast<std::uint32_t>(model.categories.size());
  info.fact_count = static_cast<std::uint32_t>(model.facts.rows);
  info.measure_count = static_cast<std::uint32_t>(model.measures.size());
  info.currency_count = static_cast<std::uint32_t>(model.currencies.size());
  info.default_currency_id = model.default_currency_id;
  CopyText(info.server_type, remote ? std::string(kRemoteDBMS) : model.server_type);
  info.parent_text_id = model.parent_text_id;
  info.measures_dimension_id = model.dimensions[model.measures_dimension].id;
  // A nonzero parent text ID is what marks the cube as a sub-cube.
  info.flags = ZVDS_CUBE_SUBCUBE_KNOWN | (remote ? ZVDS_CUBE_REMOTE : 0) |
               (model.parent_text_id ? ZVDS_CUBE_SUBCUBE : 0);
  info.dimension_count = static_cast<std::uint16_t>(model.dimensions.size());
}

// The extraction parameters: type 4, version 1, user mark 1 and a string (a name or title that
// the data server does not rely on: the parent reference is the name the cube was opened under).
bool CheckExtractionBlock(const std::uint8_t* parameters, std::string& explanation) {
  // The block is read in sequence, the mark before the string. The && chain stops at the first
  // read that fails, and a mark other than 1 is refused without reading the string.
  ParamBlockReader block;
  if (!block.Open(parameters, 4, 1, explanation)) return false;
  std::uint8_t mark = 0;
  std::string text;
  if (block.ReadMark(mark) && mark == 1 && block.ReadString(text)) return true;
  explanation = "The extraction parameters do not hold user mark 1 and a string.";
  return false;
}

// Compares device and inode instead of the names, so links and different spellings of one path are
// recognised. If either file cannot be examined the answer is false, which lets a target that does
// not exist yet pass.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first{};
  struct stat second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The sub-cube's roots per dimension from the caller's list, at most one per dimension.
std::uint16_t ReadRoots(const CubeModel& model, const std::uint32_t* ids,
                        std::vector<std::uint32_t>& roots, std::string& explanation) {
  std::vector<std::uint32_t> categories;
  if (const auto status = ReadCategoryList(model, ids, categories, explanation)) return status;
  // A dimension the caller does not name keeps kNone as its root.
  roots.assign(model.dimensions.size(), kNone);
  for (std::uint32_t category : categories) {
    std::uint32_t& root = roots[model.categories[category].dimension];
    // Naming the same category twice is harmless; two different categories of one dimension are
    // refused, even if one lies below the other.
    if (root != kNone && root != category) {
      explanation = "The sub-cube names two categories of one dimension.";
      return ZVDS_E_INVALID_ARGUMENT;
    }
    root = category;
  }
  return ZVDS_OK;
}

// The model of an open connection that read the cube file found as `file`, when the file is still
// that one (its stamp included); null when none did.
std::shared_ptr<const CubeModel> ModelOfFile(const FactImageKey& file) {
  // Models with a cluster are passed over. The key must match and the file must also be unchanged
  // since that model was read, so a connection opened on an earlier version does not lend its
  // model.
  for (const Connection* open : Engine::Get().Connections())
    if (open->file == file && !open->model->cluster &&
        !CubeFileChanged(open->path, open->file, open->model->stamp))
      return open->model;
  return nullptr;
}

// Loads the cube a name stands for into the connection; ZVDS_OK or the recorded failure.
std::uint16_t LoadNamedCube(const std::string& name, Connection& connection) {
  std::string path = win::Windows1252ToUtf8(name);
  std::string explanation;
  const bool remote = IsRemoteName(name);
  RemoteCube cube;
  if (remote) {
    // Resolving gives the path to read, the permission to extract sub-cubes and, for some cubes, a
    // cluster. Failures in this function are recorded under connection 0, because the new
    // connection has no number yet.
    if (const auto status = ResolveRemoteCube(name, cube, explanation))
      return Fail(0, status, explanation);
    path = cube.path;
    connection.allow_save_as = cube.allow_save_as;
  }
  // The time covers the search for a shared model as well as the reading, so opening a cube that
  // is already loaded reports a short time.
  const auto start = std::chrono::steady_clock::now();
  // Taken before the file is read: a change while it is read then counts as a change after.
  const bool found = FactImageKeyOf(path, connection.file);
  // A file another connection read as it is now is not read again: the workbooks that open one
  // cube, or open it again after its file changed, share one reading of each version of it.
  std::shared_ptr<const CubeModel> model;
  // Remote cubes do not look for a shared model and are read on each opening.
  if (found && !remote) model = ModelOfFile(connection.file);
  std::uint64_t cluster_rows = 0;
  if (!model) {
    auto read = std::make_shared<CubeModel>();
    // With a cluster the fact rows in the file are skipped; the number of rows and the units are
    // then asked of the cluster.
    if (const auto status = OpenCubeFile(path, *read, explanation, Engine::Get().Workers(),
                                         cube.cluster ? FactRows::kSkip : FactRows::kRead))
      return Fail(0, status, explanation);
    if (cube.cluster) {
      if (const auto status = cube.cluster->CountRows(cluster_rows, explanation))
        return Fail(0, status, explanation);
      if (const auto status = cube.cluster->ReadUnits(*read, explanation))
        return Fail(0, status, explanation);
      read->cluster = cube.cluster;
    }
    // The model is completed through read first. From here it is held as a pointer to const,
    // because several connections may share it.
    model = std::move(read);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  connection.load_milliseconds = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  // The size is rounded up to whole KiB: 1 byte and 1024 bytes both give 1, 1025 bytes give 2. If
  // the file cannot be examined the field is left as it was and the opening goes on.
  struct stat file{};
  if (::stat(path.c_str(), &file) == 0)
    connection.file_size_kib = static_cast<std::uint32_t>((file.st_size + 1023) / 1024);
  // The name stays as the caller gave it, while path holds the UTF-8 or resolved form used for
  // file access. All three members are set before FillInfo, which reads the name and the model.
  connection.name = name;
  connection.path = path;
  connection.model = std::move(model);
  FillInfo(connection, remote);
  // Must follow FillInfo, which sets the count from the rows in the model, and those were skipped
  // for a cluster. The count is capped to fit 32 bits: 5,000,000,000 rows are reported as
  // 4,294,967,295.
  if (cube.cluster)
    connection.info.fact_count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(cluster_rows, 0xFFFFFFFF));
  return ZVDS_OK;
}

}  // namespace

// Returns the number of the new connection, or 0 on failure with the reason recorded under
// connection 0. The caller's info and answer are not written until the connection has its number.
std::uint16_t zvdsOpenEx(std::uint32_t handle, const char* name, win::HWND,
                         std::int32_t reserved1, const char*, const char*,
                         std::int32_t reserved2, std::int32_t reserved3, std::int32_t reserved4,
                         ZVDS_CUBE_INFO* info, ZVDS_OPEN_ANSWER* answer) try {
  if (BeginCall(0)) return 0;
  if (!Engine::Get().HasSession(handle)) {
    Fail(0, ZVDS_E_INVALID_HANDLE, "Data server handle " + std::to_string(handle) +
                                       " is not in use.");
    return 0;
  }
  if (!name || !*name || !info || !answer || reserved1 || reserved2 || reserved3 || reserved4) {
    Fail(0, ZVDS_E_INVALID_ARGUMENT, "A cube is opened by a name, with zero reserved "
                                     "arguments, a cube information record and an answer.");
    return 0;
  }
  auto connection = std::make_unique<Connection>();
  connection->session = handle;
  if (LoadNamedCube(name, *connection)) return 0;
  // Copied before the move below, which leaves the local pointer null. The reference opened still
  // names the same object afterwards, since moving a unique_ptr does not move what it points to.
  const ZVDS_CUBE_INFO cube_info = connection->info;
  const auto model = connection->model;
  const Connection& opened = *connection;
  const std::uint16_t number = Engine::Get().AddConnection(std::move(connection));
  // No number means the connection was not taken in, so this returns before opened is used again.
  if (number == 0) {
    Fail(0, ZVDS_E_TOO_MANY_CONNECTIONS,
         "More than " + std::to_string(kMaxConnections) + " cubes are open.");
    return 0;
  }
  *info = cube_info;
  FillOpenAnswer(model, opened, *answer);
  return number;
} catch (...) {
  CaughtAtBoundary(0);
  return 0;
}

std::uint16_t zvdsClose(std::uint16_t connection) try {
  // Closing 0, the value a failed opening returns, succeeds without doing anything.
  if (connection == 0) return ZVDS_OK;
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  Engine::Get().Close(connection);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsDestroyAllocatedObject(std::uint16_t connection, std::uint16_t kind,
                                         void* object) try {
  // No open connection is fetched here: ReleaseAnswer works from the kind and the object alone,
  // and the connection number serves for reporting a failure.
  if (const auto status = BeginCall(connection)) return status;
  if (const auto status = ReleaseAnswer(kind, object))
    return Fail(connection, status, "The object handed back is not an answer of the data server "
                                    "of kind " + std::to_string(kind) + ".");
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsSetCategoryClass(std::uint16_t connection, std::uint32_t mask) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  // The mask is stored unchecked and replaces the previous one for this connection alone.
  open->class_mask = mask;
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetStatus(std::uint16_t connection, ZVDS_STATUS_RECORD* status_record) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!status_record) return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "No status record was given.");
  const ZVDS_CUBE_INFO& info = open->info;
  // The record is built locally and copied out at the end, so the caller never sees a partly
  // filled one. The counts, size and load time date from the opening; the stamp and the
  // file-changed flag are determined anew on each call.
  ZVDS_STATUS_RECORD record{};
  record.format_version = info.format_version;
  record.dimension_count = info.dimension_count;
  record.stamp = CurrentStamp(*open);
  record.category_count = info.category_count;
  record.fact_count = info.fact_count;
  record.measure_count = info.measure_count;
  record.currency_count = info.currency_count;
  record.file_size_kib = open->file_size_kib;
  record.load_milliseconds = open->load_milliseconds;
  record.flags = info.flags;
  if (CubeFileChanged(open->path, open->file, open->model->stamp))
    record.flags |= ZVDS_CUBE_FILE_CHANGED;
  *status_record = record;
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Checks the request, builds the sub-cube in memory, loads it back as a test and only then writes
// it. A failure before the last step therefore leaves an existing target file as it was.
std::uint16_t zvdsExtractSubcubeEx(std::uint16_t connection, const char* path,
                                   const std::uint32_t* category_ids,
                                   const std::uint8_t* parameters) try {
  // Clears the error of an earlier call, so that a later reader does not take it for the cause of
  // a refusal made here.
  win::SetLastError(win::ERROR_SUCCESS);
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!path || !*path || !category_ids)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "A sub-cube needs a file name and categories.");
  std::string explanation;
  if (!CheckExtractionBlock(parameters, explanation))
    return Fail(connection, ZVDS_E_BAD_PARAMETERS, explanation);
  if (!open->allow_save_as)
    return Fail(connection, ZVDS_E_ACCESS_DENIED,
                "The server of this cube does not permit sub-cubes to be extracted.");
  const std::string target = win::Windows1252ToUtf8(path);
  // Compared after conversion to UTF-8, the form in which the connection keeps its own path.
  if (SameFile(target, open->path))
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT,
                "A sub-cube cannot replace the cube it is extracted from.");
  // The sub-cube records the name its parent was opened under and the parent's current stamp. The
  // roots use one entry per dimension, in the model's order.
  SubcubeRequest request;
  request.parent_name = open->name;
  request.stamp = CurrentStamp(*open);
  if (const auto status = ReadRoots(*open->model, category_ids, request.roots, explanation))
    return Fail(connection, status, explanation);
  std::string bytes;
  if (const auto status = BuildSubcube(*open->model, request, bytes, explanation))
    return Fail(connection, status, explanation);
  // What this data server would refuse to open is never written over anything.
  CubeModel written;
  // A nonzero status means the bytes just built cannot be read back. The loaded model serves this
  // test alone and is dropped afterwards.
  if (LoadCubeBytes(bytes, written, explanation))
    return Fail(connection, ZVDS_E_WRITE_FAILED, "The sub-cube would not open: " + explanation);
  if (const std::uint32_t error = win::WriteFileAtomically(target, bytes, win::kSharedFileMode)) {
    // The failure is recorded before the last error is set, so nothing done while building the
    // message can overwrite the code the caller reads.
    const std::uint16_t status = Fail(connection, ZVDS_E_WRITE_FAILED,
                                      "Cannot write " + target + ": " +
                                          win::FileStatusText(target, error) + ".");
    // As a failed system call leaves it: the caller may name the cause in words of its own.
    win::SetLastError(error);
    return status;
  }
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}
