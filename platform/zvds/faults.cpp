/*
 * Keeps one process-wide set of injected faults, which the setters in `testing` write and the
 * functions above them read. Call and unpack faults are spent by the first read, while refusals,
 * stamps, the install type and the cell limit hold until they are set again or ResetFaults runs.
 * Nothing here locks, so faults must be set while no other thread reads them.
 */
#include "zvds/faults.h"

#include <cstdint>
#include <map>
#include <new>
#include <utility>

#include "zvds/zvds_testing.h"

namespace zvds {
namespace {

struct Faults {
  Fault next_call;
  bool next_call_out_of_memory = false;
  Fault next_unpack;
  std::uint16_t dbms_list_refusal = 0;
  std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint16_t> text_refusals;
  std::map<std::string, std::uint32_t> stamps;
  std::uint32_t install_type = 1;
  // SIZE_MAX means no limit and is not counted down; a smaller value is the number of writes that
  // still succeed.
  std::size_t image_writes_left = SIZE_MAX;
  std::size_t cell_limit = 0;
};

Faults& State() {
  static Faults faults;
  return faults;
}

Fault Take(Fault& fault) { return std::exchange(fault, Fault{}); }

}  // namespace

// Running out of memory goes first and leaves `next_call` pending: with both set, one call throws
// and the following one gets the status.
Fault TakeCallFault() {
  if (std::exchange(State().next_call_out_of_memory, false)) throw std::bad_alloc();
  return Take(State().next_call);
}
Fault TakeUnpackFault() { return Take(State().next_unpack); }
std::uint16_t DBMSListRefusal() { return State().dbms_list_refusal; }
std::uint32_t InstallType() { return State().install_type; }

// With 2 writes left, two calls pass and the count stops at 0, so later writes are refused until
// it is set again.
bool ImageWriteRefused() {
  std::size_t& left = State().image_writes_left;
  if (left == 0) return true;
  if (left != SIZE_MAX) --left;
  return false;
}

std::size_t CellLimitOverride() { return State().cell_limit; }

std::uint16_t TextRefusal(std::uint32_t id, std::uint16_t kind) {
  const auto it = State().text_refusals.find({id, kind});
  return it == State().text_refusals.end() ? 0 : it->second;
}

bool StampOverride(const std::string& name, std::uint32_t& stamp) {
  const auto it = State().stamps.find(name);
  if (it == State().stamps.end()) return false;
  stamp = it->second;
  return true;
}

namespace testing {

void FailNextCall(std::uint16_t status, std::string explanation) {
  State().next_call = {status, std::move(explanation)};
}
void RunOutOfMemoryInNextCall() { State().next_call_out_of_memory = true; }
void RefuseDBMSList(std::uint16_t status) { State().dbms_list_refusal = status; }
void FailNextUnpack(std::uint16_t status, std::string explanation) {
  State().next_unpack = {status, std::move(explanation)};
}
void RefuseText(std::uint32_t id, std::uint16_t kind, std::uint16_t status) {
  State().text_refusals[{id, kind}] = status;
}
void SetStamp(const std::string& name, std::uint32_t stamp) { State().stamps[name] = stamp; }
void SetInstallType(std::uint32_t install_type) { State().install_type = install_type; }
void RefuseImageWritesAfter(std::size_t writes) { State().image_writes_left = writes; }
void LimitCellsPerBatch(std::size_t cells) { State().cell_limit = cells; }
void ResetFaults() { State() = Faults{}; }

}  // namespace testing
}  // namespace zvds
