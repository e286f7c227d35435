/*
 * Keeps a process-wide table of live modules, which ModuleState objects join when constructed and
 * leave when destroyed. ModuleStateSwitch guards set which one is current, and FindResourceString
 * walks from that module to the program and then the chained libraries.
 */
#include "win/module_state.h"

#include <algorithm>
#include <vector>

namespace win {

namespace {

struct ModuleTable {
  std::vector<const ModuleState*> live;  // in load order
  const ModuleState* switched = nullptr;
};

// Module states are namespace-scope constants in separate files. Building the table inside the
// first constructor makes it ready for them, and it is destroyed after them.
ModuleTable& Table() {
  static ModuleTable table;
  return table;
}

const ModuleState* Program() {
  const auto& live = Table().live;
  auto it = std::find_if(live.rbegin(), live.rend(), [](const ModuleState* module) {
    return module->role() == ModuleRole::Program;
  });
  return it == live.rend() ? nullptr : *it;
}

}  // namespace

ModuleState::ModuleState(std::string name, std::span<const StringResource> strings,
                         ModuleRole role)
    : name_(std::move(name)), role_(role) {
  for (const StringResource& entry : strings) strings_.emplace(entry.id, entry.text);
  Table().live.push_back(this);
}

ModuleState::~ModuleState() {
  ModuleTable& table = Table();
  std::erase(table.live, this);
  // Without this, lookups would follow a dangling pointer; now they fall back to the program.
  if (table.switched == this) table.switched = nullptr;
}

const std::string* ModuleState::FindString(std::uint32_t id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? nullptr : &it->second;
}

ModuleStateSwitch::ModuleStateSwitch(const ModuleState& module) : previous_(Table().switched) {
  Table().switched = &module;
}

ModuleStateSwitch::~ModuleStateSwitch() { Table().switched = previous_; }

const ModuleState* CurrentModuleState() {
  const ModuleState* switched = Table().switched;
  return switched ? switched : Program();
}

const std::string* FindResourceString(std::uint32_t id) {
  auto find_in = [id](const ModuleState* module) {
    return module ? module->FindString(id) : nullptr;
  };
  if (const std::string* text = find_in(CurrentModuleState())) return text;
  if (const std::string* text = find_in(Program())) return text;
  for (const ModuleState* module : Table().live) {
    // A plain Library's strings are found only while it is switched to.
    if (module->role() != ModuleRole::ChainedLibrary) continue;
    if (const std::string* text = find_in(module)) return text;
  }
  return nullptr;
}

}  // namespace win
