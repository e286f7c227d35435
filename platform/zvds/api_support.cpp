/*
 * Frames the C calls of the data server. A call begins with BeginCall, which hands over either a
 * recorded failure or the open connection, and it ends with ZVDS_OK, through Fail, or through
 * CaughtAtBoundary in its catch handler. Failures go to the engine under the call's connection
 * number, where zvdsGetError and zvdsExplain find them. Fail takes UTF-8 and passes Windows-1252
 * on to the engine.
 */
#include "zvds/api_support.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "zvds/faults.h"
#include "win/code_page.h"

namespace zvds {

std::uint16_t BeginCall(std::uint16_t connection) {
  Fault fault = TakeCallFault();
  if (fault.status == ZVDS_OK) return ZVDS_OK;
  return Engine::Get().Fail(connection, fault.status, std::move(fault.explanation));
}

std::uint16_t BeginCall(std::uint16_t connection, Connection*& open) {
  if (const auto status = BeginCall(connection)) return status;
  open = Engine::Get().Find(connection);
  if (open) return ZVDS_OK;
  return Fail(connection, ZVDS_E_INVALID_CONNECTION,
              "Connection " + std::to_string(connection) + " is not open.");
}

std::uint32_t CurrentStamp(const Connection& connection) {
  std::uint32_t stamp = connection.info.stamp;
  // The stamp of the opened cube goes in and stays the answer unless the override for this name
  // replaces it.
  StampOverride(connection.name, stamp);
  return stamp;
}

std::uint16_t CaughtAtBoundary(std::uint16_t connection) noexcept {
  std::uint16_t status = ZVDS_E_INTERNAL;
  const char* explanation = "The data server failed inside the call.";
  try {
    // Rethrows the exception in flight so that it can be sorted by type. Without one, a bare throw
    // would end the process.
    throw;
  } catch (const std::bad_alloc&) {
    status = ZVDS_E_NO_MEMORY;
    explanation = "Out of memory.";
  } catch (const std::length_error&) {
    // Thrown when a container is asked to grow past its largest possible size, so it counts as a
    // lack of memory too.
    status = ZVDS_E_NO_MEMORY;
    explanation = "Out of memory.";
  } catch (...) {
  }
  try {
    Engine::Get().Fail(connection, status, explanation);
  } catch (...) {
    // Recording needs memory too; the status still reaches the caller.
  }
  return status;
}

std::uint16_t Fail(std::uint16_t connection, std::uint16_t status, const std::string& utf8) {
  return Engine::Get().Fail(connection, status, win::Utf8ToWindows1252(utf8));
}

}  // namespace zvds
