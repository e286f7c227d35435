// The worksheet functions formulas may call, registered by the add-in (ZVQuery, ZVQueryLabel).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ole/variant.h"

namespace excel {

// Arguments in formula order: a text as a string, a number as a double, GetWB() as the workbook
// of the formula's cell. The answer is the cell's new value; a thrown platform exception shows
// as #VALUE!.
using WorksheetFunction = std::function<ole::Variant(std::span<const ole::Variant> args)>;

class WorksheetFunctions {
public:
  // A name registered again replaces the function; names match without regard to case.
  void Register(std::string name, WorksheetFunction function);
  const WorksheetFunction* Find(std::string_view name) const;

private:
  std::vector<std::pair<std::string, WorksheetFunction>> functions_;
};

}  // namespace excel
