// Display currencies: values are stored in the cube's default currency; a measure that is an
// amount of money is shown in its display currency, converted by the ratio of the rates.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "zvds/cube_model.h"

namespace zvds {

// A connection's display currencies set so far: measure index -> currency ID (0: the default).
using DisplayCurrencies = std::unordered_map<std::uint32_t, std::uint32_t>;

// The display currency of a measure as the calls answer it: set, else the measure's own.
std::uint32_t DisplayCurrency(const CubeModel& model, const DisplayCurrencies& chosen,
                              std::uint32_t measure);

// How a measure's stored values are shown in its display currency: times `factor`, the ratio of
// the display currency's rate to the default currency's. The same ratio exactly, of the rates as
// the decimals they were written as, is numerator / denominator (128 bits: a rate of 17 digits
// over 1.25 is a denominator past 64 bits); a numerator of 0 where that ratio does not fit.
struct Conversion {
  double factor = 1.0;
  Wide numerator = 1;
  Wide denominator = 1;
};

Conversion CurrencyConversion(const CubeModel& model, const DisplayCurrencies& chosen,
                              std::uint32_t measure);

// Exact amounts are fractions of 128-bit integers: numerator / denominator, the denominator
// positive (a scaled integer is units / 10^scale).

// 10^exponent, exponent 0 to 38; nothing beyond.
std::optional<Wide> TenToThe(int exponent);

// numerator / denominator x 10^scale converted exactly and rounded to a whole number, halves away
// from zero, so that equal amounts always give equal results; nothing when the conversion has no
// exact ratio or the working does not fit 128 bits.
std::optional<Wide> ConvertedUnits(Wide numerator, Wide denominator, int scale,
                                   const Conversion& conversion);

// An amount converted by the same exact ratio and rounded once, to the nearest double, so that a
// product landing on a half of a shown digit is that half: numerator / denominator, or a double
// as its binary value stands. Nothing when the conversion has no exact ratio or the working does
// not fit 128 bits.
std::optional<double> ConvertedAmount(Wide numerator, Wide denominator,
                                      const Conversion& conversion);
std::optional<double> ConvertedAmount(double amount, const Conversion& conversion);

// numerator / denominator x 2^exponent rounded once to the nearest double (subnormals included;
// infinite past the largest).
double NearestDouble(Wide numerator, Wide denominator, int exponent = 0);

}  // namespace zvds
