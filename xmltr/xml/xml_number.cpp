/*
 * Converts numbers to and from attribute text independently of the process locale. Integers go
 * through one digit scanner that yields a sign and a capped magnitude, which the signed reader
 * clamps and the unsigned reader saturates or wraps to 32 bits. Doubles are printed by to_chars
 * and read back by strtod_l under a fixed "C" locale.
 */
#include "xmltr/xml/xml_number.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "xmltr/xml/xml_text.h"

namespace {

struct Decimal {
  bool negative = false;
  std::uint64_t magnitude = 0;  // saturates past 32 bits, which is all the readers need
};

Decimal ReadDecimal(const std::string& text) {
  Decimal number;
  std::size_t i = 0;
  while (i < text.size() && IsXMLSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  // Capping at 2^33 keeps the next multiplication by ten well inside 64 bits, yet stays above both
  // 32-bit limits, so a digit string of whatever length still reads as out of range.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 33;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    number.magnitude = std::min(kCap, number.magnitude * 10 + static_cast<unsigned>(text[i] - '0'));
  return number;
}

locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c_locale;
}

}  // namespace

std::string FormatXMLDouble(double value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

double ReadXMLDouble(const std::string& text) {
  return strtod_l(text.c_str(), nullptr, CLocale());
}

std::int32_t ReadXMLInt(const std::string& text) {
  Decimal number = ReadDecimal(text);
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = static_cast<std::int64_t>(number.magnitude);
  return static_cast<std::int32_t>(number.negative ? std::max(-value, kMin) : std::min(value, kMax));
}

std::uint32_t ReadXMLUnsigned(const std::string& text) {
  Decimal number = ReadDecimal(text);
  if (number.magnitude > std::numeric_limits<std::uint32_t>::max())
    return std::numeric_limits<std::uint32_t>::max();
  std::uint32_t value = static_cast<std::uint32_t>(number.magnitude);
  // Negation wraps modulo 2^32 and comes after the range test: "-2" gives 0xFFFFFFFE, while
  // "-4294967296" has already returned the maximum.
  return number.negative ? 0u - value : value;
}
