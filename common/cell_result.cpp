#include "common/cell_result.h"

namespace {

bool IndexMatches(std::int32_t mine, std::int32_t wanted) { return wanted < 0 || wanted == mine; }

}  // namespace

bool CResult::operator==(const CResult& other) const {
  return value == other.value && IndexMatches(first_index, other.first_index) &&
         IndexMatches(second_index, other.second_index);
}
