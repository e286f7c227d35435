/*
 * Keeps the process's sessions, open cubes, last errors and handed-out answers in one shared
 * Engine. Each connection carries its session's handle, so ending a session also drops its
 * connections and their errors. Failures are filed per connection number, and number 0 holds the
 * latest one from any source. No lock is taken here, so calls that change these tables must not
 * overlap.
 */
#include "zvds/engine.h"

#include "zvds/zvds_testing.h"

namespace zvds {

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

std::uint32_t Engine::StartSession() {
  // Handles are dealt from a counter and never dealt again while the process lives.
  do {
    ++next_session_;
  } while (next_session_ == 0 || sessions_.count(next_session_));
  sessions_.insert(next_session_);
  return next_session_;
}

bool Engine::EndSession(std::uint32_t handle) {
  if (!sessions_.erase(handle)) return false;
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->second->session == handle) {
      errors_.erase(it->first);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

std::uint16_t Engine::AddConnection(std::unique_ptr<Connection> connection) {
  // The limit of 4096 lies far below the 65535 nonzero numbers, so the loop below finds a free
  // one.
  if (connections_.size() >= kMaxConnections) return 0;
  // A closed connection's number is dealt again only after the counter wraps, so a stale number
  // is refused rather than aliased to another cube.
  do {
    ++next_connection_;
  } while (next_connection_ == 0 || connections_.count(next_connection_));
  connections_[next_connection_] = std::move(connection);
  errors_.erase(next_connection_);
  return next_connection_;
}

// The map keeps ownership; the pointer holds until Close or EndSession removes the connection.
Connection* Engine::Find(std::uint16_t connection) {
  const auto it = connections_.find(connection);
  return it == connections_.end() ? nullptr : it->second.get();
}

std::vector<const Connection*> Engine::Connections() const {
  std::vector<const Connection*> open;
  for (const auto& [number, connection] : connections_) open.push_back(connection.get());
  return open;
}

void Engine::Close(std::uint16_t connection) {
  connections_.erase(connection);
  errors_.erase(connection);
}

std::uint16_t Engine::Fail(std::uint16_t connection, std::uint16_t status,
                           std::string explanation) {
  if (connection != 0 && connections_.count(connection))
    errors_[connection] = LastError{status, explanation};
  // Filed last because the move empties the text. With 7 open, a failure on 7 sets entries 7 and
  // 0; with 7 closed, only 0.
  errors_[0] = LastError{status, std::move(explanation)};
  return status;
}

std::uint16_t Engine::LastStatus(std::uint16_t connection) const {
  if (connection != 0 && !connections_.count(connection)) return ZVDS_E_INVALID_CONNECTION;
  const auto it = errors_.find(connection);
  return it == errors_.end() ? std::uint16_t{ZVDS_OK} : it->second.status;
}

std::string Engine::LastExplanation(std::uint16_t connection) const {
  if (connection != 0 && !connections_.count(connection))
    return "Connection " + std::to_string(connection) + " is not open.";
  const auto it = errors_.find(connection);
  return it == errors_.end() ? std::string() : it->second.explanation;
}

void* Engine::Keep(std::unique_ptr<Allocation> allocation) {
  // Taken before the move, which leaves `allocation` null. Release finds an answer by exactly this
  // address.
  void* key = allocation.get();
  allocations_[key] = std::move(allocation);
  return key;
}

bool Engine::Release(void* allocation) { return allocations_.erase(allocation) != 0; }

WorkerPool& Engine::Workers() {
  if (!workers_) workers_ = std::make_unique<WorkerPool>(ConfiguredThreads());
  return *workers_;
}

void Engine::SetWorkerThreads(std::size_t threads) {
  // Destroys the previous pool, so references from Workers() end here and no scan may still be
  // using one.
  workers_ = std::make_unique<WorkerPool>(threads);
}

namespace testing {

void SetScanThreads(std::size_t threads) { Engine::Get().SetWorkerThreads(threads); }

}  // namespace testing

}  // namespace zvds
