// Display currencies: values are stored in the cube's default currency; a measure that is an
// amount of money is shown in its display currency, converted by the ratio of the rates.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "zvds/cube_model.h"

namespace zvds {

// A connection's display currencies set so far: measure index -> currency ID (0: the default).
using DisplayCurrencies = std::unordered_map<std::uint32_t, std::uint32_t>;

// The display currency of a measure as the calls answer it: set, else the measure's own.
std::uint32_t DisplayCurrency(const CubeModel& model, const DisplayCurrencies& chosen,
                              std::uint32_t measure);

// The factor a measure's stored values are multiplied by to show them in its display currency.
double CurrencyFactor(const CubeModel& model, const DisplayCurrencies& chosen,
                      std::uint32_t measure);

}  // namespace zvds
