/*
 * Turns printf formats and doubles into strings sized to fit, for the node viewer lines.
 */
#include "xmltr/meta/node_text.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

std::string FormatNodeText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

std::string FixedText(double value) {
  char buffer[400];  // the longest finite double in fixed notation with six decimals fits
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, 6);
  if (error != std::errc()) return {};
  // to_chars writes no terminating null, so the end pointer marks the length.
  return std::string(buffer, end);
}
