// Faults a test injects into the spreadsheet (excel/excel_testing.h sets them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace excel {

class Faults {
public:
  void FailMember(std::string object, std::string member);
  bool Fails(std::string_view object, std::string_view member) const;
  void Clear();

  bool range_without_dispatch = false;

private:
  std::vector<std::pair<std::string, std::string>> failing_;
};

}  // namespace excel
