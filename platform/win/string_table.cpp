/*
 * Looks up resource strings by id and fills in their placeholders. Both LoadString forms and the
 * FormatString functions go through FindOrFail, which sets the last error when the id is missing;
 * FormatPlaceholders works on the text alone and reports no error.
 */
#include "win/string_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "win/error_codes.h"
#include "win/last_error.h"
#include "win/module_state.h"

namespace win {

namespace {

const std::string* FindOrFail(std::uint32_t id) {
  const std::string* text = FindResourceString(id);
  if (!text) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return text;
}

// The argument index of the placeholder character after a "%", if it is one.
std::optional<int> PlaceholderIndex(char c) {
  // '1' gives 0 and '9' gives 8, so 'A' carries on at 9; '0' gives -1, which FormatPlaceholders
  // turns into "?".
  if (c >= '0' && c <= '9') return c - '1';
  if (c >= 'A' && c <= 'Z') return 9 + (c - 'A');
  return std::nullopt;
}

std::string FormatLoaded(std::uint32_t id, std::span<const std::string_view> args) {
  const std::string* format = FindOrFail(id);
  return format ? FormatPlaceholders(*format, args) : std::string();
}

}  // namespace

std::int32_t LoadString(std::uint32_t id, char* buffer, std::int32_t size) {
  const std::string* text = FindOrFail(id);
  if (!text || !buffer || size < 1) return 0;
  // The size is at least 1 here, so size - 1 cannot go negative before the cast: "Hello" with size
  // 4 copies "Hel" and answers 3.
  std::size_t count = std::min(text->size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text->data(), count);
  buffer[count] = '\0';
  return static_cast<std::int32_t>(count);
}

std::string LoadString(std::uint32_t id) {
  const std::string* text = FindOrFail(id);
  return text ? *text : std::string();
}

std::string FormatPlaceholders(std::string_view format, std::span<const std::string_view> args) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    std::optional<int> index;
    // A "%" at the very end has no character after it to test and is copied. In "%%1" the first
    // "%" is copied and the second starts the placeholder.
    if (format[i] == '%' && i + 1 < format.size()) index = PlaceholderIndex(format[i + 1]);
    if (!index) {
      out += format[i];
      continue;
    }
    ++i;
    if (*index >= 0 && static_cast<std::size_t>(*index) < args.size())
      out += args[*index];
    else
      out += '?';
  }
  return out;
}

std::string FormatString1(std::uint32_t id, std::string_view arg1) {
  const std::array<std::string_view, 1> args = {arg1};
  return FormatLoaded(id, args);
}

std::string FormatString2(std::uint32_t id, std::string_view arg1, std::string_view arg2) {
  const std::array<std::string_view, 2> args = {arg1, arg2};
  return FormatLoaded(id, args);
}

}  // namespace win
