// The deployment settings of a crosstab sheet, which the host fills from the report's
// metadata and hands to its publishing utility.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDeployment {
public:
  CDeployment() = default;
  // A copy of `other`; the defaults when it is null.
  explicit CDeployment(const CDeployment* other) {
    if (other) *this = *other;
  }

  // Whether `filters` holds any entry; set by the host.
  std::uint32_t has_filters = 0;
  // The switches the report's deployment node carries.
  std::uint32_t currency = 0;
  std::uint32_t long_short_names = 0;
  std::uint32_t suppression = 0;
  std::uint32_t swap_row_column = 0;
  // The dimension filter entries, in order.
  std::vector<std::string> filters;
};
