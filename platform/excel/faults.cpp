/*
 * Keeps the list of members that are to fail; a fault stays until Clear, however often it is hit.
 */
#include "excel/faults.h"

#include <algorithm>

#include "win/ascii_case.h"

namespace excel {

void Faults::FailMember(std::string object, std::string member) {
  failing_.emplace_back(std::move(object), std::move(member));
}

bool Faults::Fails(std::string_view object, std::string_view member) const {
  return std::any_of(failing_.begin(), failing_.end(), [&](const auto& fault) {
    // The object kind must match exactly, while member names are compared through win::SameName.
    return fault.first == object && win::SameName(fault.second, member);
  });
}

void Faults::Clear() {
  failing_.clear();
  range_without_dispatch = false;
}

}  // namespace excel
