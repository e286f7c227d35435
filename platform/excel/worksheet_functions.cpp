/*
 * Keeps the functions in a plain list that registering and finding both search by name.
 */
#include "excel/worksheet_functions.h"

#include "win/ascii_case.h"

namespace excel {

void WorksheetFunctions::Register(std::string name, WorksheetFunction function) {
  for (auto& [known, registered] : functions_) {
    if (win::SameName(known, name)) {
      registered = std::move(function);
      return;
    }
  }
  functions_.emplace_back(std::move(name), std::move(function));
}

// The answer points into the list, so use it before another name is registered; null means the
// name is unknown.
const WorksheetFunction* WorksheetFunctions::Find(std::string_view name) const {
  for (const auto& [known, function] : functions_) {
    if (win::SameName(known, name)) return &function;
  }
  return nullptr;
}

}  // namespace excel
