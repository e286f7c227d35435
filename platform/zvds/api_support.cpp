#include "zvds/api_support.h"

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
  StampOverride(connection.name, stamp);
  return stamp;
}

std::uint16_t Fail(std::uint16_t connection, std::uint16_t status, const std::string& utf8) {
  return Engine::Get().Fail(connection, status, win::Utf8ToWindows1252(utf8));
}

}  // namespace zvds
