// The data server's state in the process: its sessions (handles of zvdsInitialEx), the open cubes
// (connections), the last error of each connection, and the answers it has handed out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "zvds/cell_batch.h"
#include "zvds/cube_model.h"
#include "zvds/currencies.h"
#include "zvds/fact_image.h"
#include "zvds/worker_pool.h"
#include "zvds/zvds.h"

namespace zvds {

struct Connection {
  std::uint32_t session = 0;
  std::string name;                      // as opened
  std::string path;                      // the cube file, UTF-8
  FactImageKey file;                     // the cube file as found before it was read
  std::shared_ptr<const CubeModel> model;
  ZVDS_CUBE_INFO info{};
  bool allow_save_as = true;             // remote cubes: the server's permission
  std::uint32_t class_mask = 0xFFFF;
  std::uint32_t file_size_kib = 0;
  std::uint32_t load_milliseconds = 0;

  // Cell queries: the context of zvdsSetQueryContext, the cells queued by zvdsQuery with the
  // records they answer into, and the display currencies chosen (all model indexes).
  std::vector<std::uint32_t> query_context;
  std::unique_ptr<CellBatch> queued;
  std::vector<ZVDS_RESULT*> queued_results;
  DisplayCurrencies display_currencies;

  // The last zvdsFilterQuery: its context and the categories of each member, per axis.
  struct FilterMembers {
    std::vector<std::uint32_t> context;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> rows;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> columns;
  };
  FilterMembers filter;
};

// Storage behind an answer handed to a caller; kept until zvdsDestroyAllocatedObject.
struct Allocation {
  virtual ~Allocation() = default;
};

class Engine {
public:
  static Engine& Get();

  std::uint32_t StartSession();
  bool EndSession(std::uint32_t handle);  // closes its connections
  bool HasSession(std::uint32_t handle) const { return sessions_.count(handle) != 0; }

  // Answers the new connection, 0 when every connection number is in use.
  std::uint16_t AddConnection(std::unique_ptr<Connection> connection);
  Connection* Find(std::uint16_t connection);
  void Close(std::uint16_t connection);
  std::vector<const Connection*> Connections() const;

  // Records a failure on the connection (when open) and on connection 0; answers the status.
  // The explanation is in Windows-1252.
  std::uint16_t Fail(std::uint16_t connection, std::uint16_t status, std::string explanation);
  std::uint16_t LastStatus(std::uint16_t connection) const;
  std::string LastExplanation(std::uint16_t connection) const;

  void* Keep(std::unique_ptr<Allocation> allocation);
  bool Release(void* allocation);

  // The threads that scan the facts, started with the first scan that needs them.
  WorkerPool& Workers();
  void SetWorkerThreads(std::size_t threads);  // for the tests

private:
  struct LastError {
    std::uint16_t status = ZVDS_OK;
    std::string explanation;
  };

  std::set<std::uint32_t> sessions_;
  std::uint32_t next_session_ = 0;
  std::map<std::uint16_t, std::unique_ptr<Connection>> connections_;
  std::uint16_t next_connection_ = 0;
  std::map<std::uint16_t, LastError> errors_;
  std::map<void*, std::unique_ptr<Allocation>> allocations_;
  std::unique_ptr<WorkerPool> workers_;
};

// The limit of open connections in the process.
inline constexpr std::size_t kMaxConnections = 4096;

}  // namespace zvds
