// The values that subset programs test: the cell of each member under the query's context,
// answered by the cell path like any other cell, and the constants the programs carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zvds/category_walks.h"
#include "zvds/cube_model.h"
#include "zvds/currencies.h"
#include "zvds/zvds.h"

namespace zvds {

// The number a record stands for (the integer divided by 10 to its scale); none for a record
// that holds no value (missing, divide by zero, overflow, not authorised) or of an unknown kind.
std::optional<double> ScaledValue(const ZVDS_RESULT& result);

// The cells of `members`, each laid over `context`, in the display currencies: one number or
// none per member.
std::uint16_t MemberCells(const CubeModel& model, const std::vector<std::uint32_t>& context,
                          const DisplayCurrencies& currencies, const Term& members,
                          std::vector<std::optional<double>>& values, std::string& explanation);

// The members with the `count` largest (or smallest) values, and those that tie with the last of
// them; members without a value are never kept. The members keep their order.
Term KeepExtremes(const Term& members, const std::vector<std::optional<double>>& values,
                  std::uint64_t count, bool largest);

}  // namespace zvds
