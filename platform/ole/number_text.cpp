/*
 * Converts doubles to and from text without consulting the locale. Reading trims blanks, checks
 * the whole text against a strict grammar and only then lets from_chars compute the value. Writing
 * relies on to_chars for the shortest text that reads back the same.
 */
#include "ole/number_text.h"

#include <algorithm>
#include <charconv>


namespace ole {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// Skips one sign at most, so "--1" fails later for want of digits.
std::size_t SkipSign(std::string_view text, std::size_t at) {
  return at < text.size() && (text[at] == '+' || text[at] == '-') ? at + 1 : at;
}

// [sign] digits [. digits] [e [sign] digits], with digits on at least one side of the point.
bool IsDecimalNumber(std::string_view text) {
  std::size_t at = SkipSign(text, 0);
  const std::size_t integer_end = SkipDigits(text, at);
  std::size_t digits = integer_end - at;
  at = integer_end;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_end = SkipDigits(text, at + 1);
    // Leaves out the point itself: "1.25" counts 1 + 2 digits, "5." counts 1, and "." counts 0 and
    // is refused.
    digits += fraction_end - at - 1;
    at = fraction_end;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    const std::size_t exponent_start = SkipSign(text, at + 1);
    at = SkipDigits(text, exponent_start);
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (at == exponent_start) return false;
  }
  return at == text.size();
}

}  // namespace

std::string FormatDouble(double value) {
  // Catches negative zero too, which to_chars would write as "-0".
  if (value == 0) return "0";
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  std::ranges::replace(text, 'e', 'E');
  return text;
}

HRESULT ParseDouble(std::string_view text, double& value) {
  std::string_view number = TrimBlanks(text);
  // from_chars alone would accept "inf" and "nan". Passing this check also means the text is not
  // empty, so front() below is valid.
  if (!IsDecimalNumber(number)) return DISP_E_TYPEMISMATCH;
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
  double parsed = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (result.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
    return DISP_E_TYPEMISMATCH;
  }
  value = parsed;
  return S_OK;
}

std::string_view TrimBlanks(std::string_view text) noexcept {
  const auto first = text.find_first_not_of(" \t");
  // Blank text becomes an empty view, which ParseDouble then refuses as having no digits.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace ole
