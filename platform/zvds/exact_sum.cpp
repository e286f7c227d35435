#include "zvds/exact_sum.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "zvds/cube_model.h"
#include "zvds/currencies.h"

namespace zvds {
namespace {

using Unsigned = unsigned __int128;

// The exponent of the smallest subnormal: every finite double is a whole number of 2^-1074.
constexpr int kLowestExponent = -1074;

}  // namespace

void ExactSum::Add(std::int64_t value, int exponent) {
  const int bit = exponent - kLowestExponent;
  const Unsigned shifted = static_cast<Unsigned>(Wide{value}) << (bit % 64);
  const std::uint64_t parts[] = {static_cast<std::uint64_t>(shifted),
                                 static_cast<std::uint64_t>(shifted >> 64)};
  const std::uint64_t sign = value < 0 ? ~std::uint64_t{0} : 0;
  std::uint64_t carry = 0;
  for (std::size_t w = bit / 64, i = 0; w < kWords; ++w, ++i) {
    const Unsigned total = Unsigned{words_[w]} + (i < 2 ? parts[i] : sign) + carry;
    words_[w] = static_cast<std::uint64_t>(total);
    carry = static_cast<std::uint64_t>(total >> 64);
  }
}

void ExactSum::Add(double value) {
  // Its 53-bit significand as an integer, or fewer bits of a subnormal at the lowest exponent.
  int exponent = 0;
  std::frexp(value, &exponent);
  exponent = std::max(exponent - 53, kLowestExponent);
  Add(static_cast<std::int64_t>(std::ldexp(value, -exponent)), exponent);
}

void ExactSum::Add(const ExactSum& other) {
  std::uint64_t carry = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    const Unsigned total = Unsigned{words_[w]} + other.words_[w] + carry;
    words_[w] = static_cast<std::uint64_t>(total);
    carry = static_cast<std::uint64_t>(total >> 64);
  }
}

double ExactSum::Nearest() const {
  std::array<std::uint64_t, kWords> magnitude = words_;
  const bool negative = magnitude.back() >> 63;
  if (negative) {
    std::uint64_t carry = 1;
    for (std::uint64_t& word : magnitude) {
      word = ~word + carry;
      carry = carry && word == 0;
    }
  }
  const auto top_word = std::find_if(magnitude.rbegin(), magnitude.rend(),
                                     [](std::uint64_t word) { return word != 0; });
  if (top_word == magnitude.rend()) return 0.0;
  const int top =
      64 * static_cast<int>(magnitude.rend() - top_word - 1) + 63 - std::countl_zero(*top_word);
  // Its top 126 bits, and whether anything is left below them, ORed in at their lowest bit:
  // far below the bit that rounds, it only keeps a near-half from passing as a half.
  const int low = std::max(0, top - 125);
  const auto word = [&](std::size_t i) { return i < kWords ? magnitude[i] : 0; };
  const auto bits_from = [&](int at) {
    const std::size_t w = at / 64;
    const int offset = at % 64;
    return offset == 0 ? word(w) : word(w) >> offset | word(w + 1) << (64 - offset);
  };
  Unsigned window = Unsigned{bits_from(low + 64)} << 64 | bits_from(low);
  const std::size_t low_word = low / 64;
  const bool below = std::any_of(magnitude.begin(), magnitude.begin() + low_word,
                                 [](std::uint64_t w) { return w != 0; }) ||
                     (magnitude[low_word] & ((std::uint64_t{1} << (low % 64)) - 1)) != 0;
  if (below) window |= 1;
  const double nearest = NearestDouble(static_cast<Wide>(window), 1, low + kLowestExponent);
  return negative ? -nearest : nearest;
}

}  // namespace zvds
