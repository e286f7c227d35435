#include "zvds/currencies.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace zvds {
namespace {

double RateOf(const CubeModel& model, std::uint32_t currency_id) {
  if (currency_id == 0) currency_id = model.default_currency_id;
  const auto it = model.ids.find(currency_id);
  return model.currencies[it->second.index].record.rate;
}

// A rate as the shortest decimal that reads back as it: digits x 10^exponent.
struct DecimalRate {
  std::int64_t digits = 0;
  int exponent = 0;
};

DecimalRate DecimalOf(double rate) {
  char text[32];
  const char* end =
      std::to_chars(text, text + sizeof text, rate, std::chars_format::scientific).ptr;
  const std::string_view written(text, end - text);
  const std::size_t mark = written.find('e');
  const std::string_view mantissa = written.substr(0, mark);
  const std::size_t point = mantissa.find('.');
  const int fraction_digits =
      point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  DecimalRate decimal;
  for (const char c : mantissa)
    if (c != '.') decimal.digits = decimal.digits * 10 + (c - '0');
  std::from_chars(written.data() + mark + (written[mark + 1] == '+' ? 2 : 1), end,
                  decimal.exponent);
  decimal.exponent -= fraction_digits;
  return decimal;
}

std::optional<Wide> Product(Wide a, Wide b) {
  Wide product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

// `value` times 10^exponent.
std::optional<Wide> Shifted(Wide value, int exponent) {
  const auto power = TenToThe(exponent);
  return power ? Product(value, *power) : std::nullopt;
}

Wide CommonDivisor(Wide a, Wide b) {
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

// The ratio of two decimal rates in lowest terms; numerator 0 when it does not fit 128 bits.
void SetRatio(Conversion& conversion, DecimalRate shown, DecimalRate stored) {
  conversion.numerator = 0;
  const int shift = shown.exponent - stored.exponent;
  const auto numerator = Shifted(shown.digits, std::max(shift, 0));
  const auto denominator = Shifted(stored.digits, std::max(-shift, 0));
  if (!numerator || !denominator) return;
  const Wide common = CommonDivisor(*numerator, *denominator);
  conversion.numerator = *numerator / common;
  conversion.denominator = *denominator / common;
}

using Unsigned = unsigned __int128;

int BitLength(Unsigned value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// numerator / denominator x 2^exponent, rounded once to the nearest double, halves to even.
double Nearest(Wide numerator, Wide denominator, int exponent) {
  if (numerator == 0) return 0.0;
  Unsigned dividend = numerator < 0 ? -static_cast<Unsigned>(numerator) : numerator;
  const auto divisor = static_cast<Unsigned>(denominator);
  // At least 56 bits of quotient, so that the remainder only tells whether anything is left
  // below the bit that rounds: ORed in at the lowest bit, it keeps a near-half from passing as
  // a half. The dividend is widened at once as far as 128 bits allow; a divisor too wide for
  // that gives the rest of the bits by long division, as many a step as the remainder has room
  // for beside it.
  constexpr int kQuotientBits = 56;
  const int shift = std::clamp(kQuotientBits + BitLength(divisor) - BitLength(dividend), 0,
                               128 - BitLength(dividend));
  dividend <<= shift;
  exponent -= shift;
  Unsigned quotient = dividend / divisor;
  Unsigned remainder = dividend % divisor;
  const int room = 128 - BitLength(divisor);
  while (BitLength(quotient) < kQuotientBits) {
    const int step = std::min(room, kQuotientBits - BitLength(quotient));
    remainder <<= step;
    quotient = quotient << step | remainder / divisor;
    remainder %= divisor;
    exponent -= step;
  }
  if (remainder != 0) quotient |= 1;
  // Below the normal range a double holds fewer bits: the quotient is rounded to those here,
  // once, and not again by the scaling.
  constexpr int kLowestBit = -1074;  // the exponent of the smallest subnormal
  const int dropped = kLowestBit - exponent;
  if (dropped > 0 && BitLength(quotient) + exponent <= -1022) {
    // Less than half the smallest subnormal is zero.
    if (dropped > BitLength(quotient)) return numerator < 0 ? -0.0 : 0.0;
    const Unsigned kept = dropped == 128 ? 0 : quotient >> dropped;
    const Unsigned rest = dropped == 128 ? quotient : quotient - (kept << dropped);
    const Unsigned half = Unsigned{1} << (dropped - 1);
    quotient = kept + (rest > half || (rest == half && (kept & 1)) ? 1 : 0);
    exponent = kLowestBit;
  }
  const double magnitude = std::ldexp(static_cast<double>(quotient), exponent);
  return numerator < 0 ? -magnitude : magnitude;
}

}  // namespace

std::optional<Wide> TenToThe(int exponent) {
  if (exponent < 0 || exponent > 38) return std::nullopt;
  Wide power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

std::uint32_t DisplayCurrency(const CubeModel& model, const DisplayCurrencies& chosen,
                              std::uint32_t measure) {
  const auto it = chosen.find(measure);
  return it != chosen.end() ? it->second : model.measures[measure].record.currency_id;
}

Conversion CurrencyConversion(const CubeModel& model, const DisplayCurrencies& chosen,
                              std::uint32_t measure) {
  Conversion conversion;
  if (model.currencies.empty() ||
      (model.measures[measure].record.flags & ZVDS_MEASURE_NO_CURRENCY))
    return conversion;
  const double shown = RateOf(model, DisplayCurrency(model, chosen, measure));
  const double stored = RateOf(model, model.default_currency_id);
  conversion.factor = shown / stored;
  if (shown != stored) SetRatio(conversion, DecimalOf(shown), DecimalOf(stored));
  return conversion;
}

std::optional<Wide> ConvertedUnits(Wide numerator, Wide denominator, int scale,
                                   const Conversion& conversion) {
  if (conversion.numerator == 0) return std::nullopt;
  const auto product = Product(numerator, conversion.numerator);
  if (!product) return std::nullopt;
  const auto dividend = Shifted(*product < 0 ? -*product : *product, std::max(scale, 0));
  const auto scaled_denominator = Product(denominator, conversion.denominator);
  if (!dividend || !scaled_denominator) return std::nullopt;
  const auto divisor = Shifted(*scaled_denominator, std::max(-scale, 0));
  if (!divisor) return std::nullopt;
  Wide quotient = *dividend / *divisor;
  const Wide remainder = *dividend % *divisor;
  if (remainder >= *divisor - remainder) ++quotient;  // a half or more: away from zero
  return *product < 0 ? -quotient : quotient;
}

std::optional<double> ConvertedAmount(Wide numerator, Wide denominator,
                                      const Conversion& conversion) {
  if (conversion.numerator == 0) return std::nullopt;
  const auto dividend = Product(numerator, conversion.numerator);
  const auto divisor = Product(denominator, conversion.denominator);
  if (!dividend || !divisor) return std::nullopt;
  return Nearest(*dividend, *divisor, 0);
}

std::optional<double> ConvertedAmount(double amount, const Conversion& conversion) {
  if (conversion.numerator == 0 || !std::isfinite(amount)) return std::nullopt;
  // The double's value exactly: its 53-bit significand times a power of two.
  int exponent = 0;
  const auto significand = static_cast<std::int64_t>(std::ldexp(std::frexp(amount, &exponent), 53));
  const auto numerator = Product(significand, conversion.numerator);
  if (!numerator) return std::nullopt;
  return Nearest(*numerator, conversion.denominator, exponent - 53);
}

double NearestDouble(Wide numerator, Wide denominator, int exponent) {
  return Nearest(numerator, denominator, exponent);
}

}  // namespace zvds
