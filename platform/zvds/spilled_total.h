// The total of a double sum that passed the largest double on its way: the multiples of 2^1023
// it set aside (spills), the sum and its compensation, added exactly and rounded once.
#pragma once

#include <cstdint>

namespace zvds {

// spills x 2^1023 + sum + compensation rounded once to the nearest double, halves to even;
// infinite past the largest. `sum` and `compensation` are finite.
double SpilledTotal(std::int32_t spills, double sum, double compensation);

}  // namespace zvds
