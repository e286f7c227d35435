// Module states and the resource chain. Each module (the server program and each of its shared
// libraries) has one ModuleState holding its string table, made when the module loads:
//
//   namespace {
//   constexpr win::StringResource kStrings[] = {
//       {7, "Unable to uncompress the cube.  Reason: %s"},
//       {17, "An error has occurred."},
//   };
//   }  // namespace
//   extern const win::ModuleState kNodesModule;  // in the library's own header
//   const win::ModuleState kNodesModule("ZVXNodes", kStrings);
//
// Texts are Windows-1252: write a byte above 127 as an escape ("\xE9"), never as UTF-8.
//
// A string is looked up in the current module first, then along the resource chain: the program,
// then the libraries that joined the program's chain, in the order they loaded. The current
// module is the program unless an exported entry of a library switched to that library's state
// with a ModuleStateSwitch at its top.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace win {

struct StringResource {
  std::uint32_t id;
  const char* text;
};

enum class ModuleRole {
  Program,         // the server program: the start of the resource chain
  Library,         // a library that switches to its own state where it needs its resources
  ChainedLibrary,  // a library that joins the program's chain instead of switching
};

// Registered while it lives; a table's duplicate id keeps its first text.
class ModuleState {
public:
  ModuleState(std::string name, std::span<const StringResource> strings,
              ModuleRole role = ModuleRole::Library);
  ~ModuleState();
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;

  const std::string& name() const { return name_; }
  ModuleRole role() const { return role_; }
  // Null when the table has no such id.
  const std::string* FindString(std::uint32_t id) const;

private:
  std::string name_;
  ModuleRole role_;
  std::map<std::uint32_t, std::string> strings_;
};

// Makes the module current for the life of the guard and restores the one before, so switches
// nest as the calls do.
class ModuleStateSwitch {
public:
  explicit ModuleStateSwitch(const ModuleState& module);
  ~ModuleStateSwitch();
  ModuleStateSwitch(const ModuleStateSwitch&) = delete;
  ModuleStateSwitch& operator=(const ModuleStateSwitch&) = delete;

private:
  const ModuleState* previous_;
};

// The switched-to module, else the program (the one registered last while several live); null
// when neither exists.
const ModuleState* CurrentModuleState();

// The text of the id, searched in the current module, then along the resource chain; null when
// no module has it.
const std::string* FindResourceString(std::uint32_t id);

}  // namespace win
