#include "common/base129.h"

#include <bit>
#include <cstdint>

namespace {

constexpr std::uint32_t kBase = 129;
constexpr unsigned char kDigitZero = 48;
// Two digits come from the upper word, at most eight from the rest (it stays below 2^50).
constexpr std::size_t kMaxDigits = 10;

char DigitByte(std::uint64_t digit) { return static_cast<char>(kDigitZero + digit); }

std::uint32_t DigitValue(char byte) {
  return static_cast<unsigned char>(static_cast<unsigned char>(byte) - kDigitZero);
}

}  // namespace

std::string DoubleToBase129(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint32_t upper = static_cast<std::uint32_t>(bits >> 32);
  const std::uint32_t lower = static_cast<std::uint32_t>(bits);

  std::string text;
  text.reserve(kMaxDigits);
  // The first two digits carry the low end of the upper word, so that what is left of it fits
  // beside the lower word in one 64-bit number.
  while (upper != 0 && text.size() < 2) {
    text += DigitByte(upper % kBase);
    upper /= kBase;
  }
  if (lower != 0)
    while (text.size() < 2) text += DigitByte(0);

  for (std::uint64_t rest = (std::uint64_t{upper} << 32) | lower; rest != 0; rest /= kBase)
    text += DigitByte(rest % kBase);
  return text;
}

double Base129ToDouble(std::string_view text) {
  const std::size_t n = text.size();
  const std::size_t upper_digits = n < 2 ? n : 2;

  std::uint64_t rest = 0;
  for (std::size_t i = n; i > upper_digits; --i) rest = rest * kBase + DigitValue(text[i - 1]);

  auto upper = static_cast<std::uint32_t>(rest >> 32);
  for (std::size_t i = upper_digits; i > 0; --i) upper = upper * kBase + DigitValue(text[i - 1]);

  const std::uint64_t bits = (std::uint64_t{upper} << 32) | static_cast<std::uint32_t>(rest);
  return std::bit_cast<double>(bits);
}

double Base129ToDouble(const char* text) {
  return text ? Base129ToDouble(std::string_view(text)) : 0.0;
}
