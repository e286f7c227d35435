// Subset definitions in the tests: members made from the sample cube's categories, as an
// evaluation would return them, so that trees can be built without the data server's evaluator.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/set_definition.h"

namespace nodes_test {

inline CSetDefinition::CSetResult ResultFor(const ZVDSCategory& category) {
  CSetDefinition::CSetResult result;
  result.category_id = category.GetCategoryID();
  result.title = category.GetTitle();
  result.dimension_code = category.GetDimCode();
  result.category_code = category.GetCatCode();
  result.record = category.GetCategory();
  return result;
}

// A clean parentage definition whose last evaluation returned the categories of `dimension_code`
// with these codes, in this order: evaluating it again keeps them.
inline std::unique_ptr<CSetDefinition> EvaluatedSubset(
    ZVDSCube& cube, std::string title, std::string_view dimension_code,
    std::initializer_list<std::string_view> category_codes) {
  auto subset = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
  subset->SetTitle(std::move(title));
  for (std::string_view code : category_codes) {
    subset->GetSet().push_back(ResultFor(*cube.GetCategoryNodeFromCode(dimension_code, code)));
  }
  return subset;
}

// The category codes of the definition's members, in order.
inline std::vector<std::string> Codes(const CSetDefinition& subset) {
  std::vector<std::string> codes;
  for (const CSetDefinition::CSetResult& result : subset.GetSet()) {
    codes.push_back(result.category_code);
  }
  return codes;
}

}  // namespace nodes_test
