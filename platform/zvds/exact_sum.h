// An exact sum of doubles: every finite double is a whole number of 2^-1074, so a fixed-point
// integer of those units holds any sum of them without a rounding, whatever their order. A
// compensated sum keeps in one what its sum and compensation cannot hold exactly (the
// compensation's own rounding errors, and the multiples of 2^1023 set aside when a running sum
// would pass the largest double), so that its total is the exact sum of its values rounded once.
#pragma once

#include <array>
#include <cstdint>

namespace zvds {

class ExactSum {
public:
  // Adds a finite double.
  void Add(double value);
  // Adds value x 2^exponent; `exponent` at least -1074.
  void Add(std::int64_t value, int exponent);
  void Add(const ExactSum& other);
  // The sum rounded once to the nearest double, halves to even; infinite past the largest.
  double Nearest() const;

private:
  // Two's complement in 64-bit words, lowest first: room for 2^64 doubles of the largest
  // magnitude together (2 162 bits and a sign).
  static constexpr std::size_t kWords = 34;
  std::array<std::uint64_t, kWords> words_{};
};

}  // namespace zvds
