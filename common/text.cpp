/*
 * Searches, splits and builds byte strings, with no state kept between calls. Replacing and format
 * filling build their result in a separate string while an offset moves over the unchanged input.
 * Splitting and the position search hand their results back through the caller's vector.
 */
#include "common/text.h"

#include <unordered_set>

std::int32_t Replace(std::string& text, std::string_view old_text, std::string_view new_text) {
  if (old_text.empty()) return 0;
  std::int32_t count = 0;
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = text.find(old_text); at != std::string::npos;
       at = text.find(old_text, from)) {
    result.append(text, from, at - from).append(new_text);
    // Going on behind the match keeps matches from overlapping: "aa" in "aaa" is replaced once,
    // and the append after the loop copies the last "a".
    from = at + old_text.size();
    ++count;
  }
  if (count == 0) return 0;
  result.append(text, from);
  text = std::move(result);
  return count;
}

std::int32_t ChopIntoStrings(const char* text, std::int32_t length, char separator,
                             std::vector<std::string>& pieces) {
  pieces.clear();
  if (!text) return 0;
  std::string piece;
  for (std::int32_t i = 0; i < length && text[i] != '\0'; ++i) {
    if (text[i] == separator) {
      pieces.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it is emptied before it collects the next
      // piece.
      piece.clear();
    } else {
      piece += text[i];
    }
  }
  // Only the piece after the last separator is left here: "a,,b," has already given "a", "" and
  // "b", so the count stays 3.
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return static_cast<std::int32_t>(pieces.size());
}

void GetSymbolPositions(std::string_view text, std::string_view symbol,
                        std::vector<std::int32_t>& positions) {
  if (symbol.size() != 1) return;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == symbol.front()) positions.push_back(static_cast<std::int32_t>(i));
}

std::string GenerateUniqueString(const std::vector<std::string>& names, const char* base) {
  const std::string stem = base && *base ? base : "Str";
  // The set holds views into `names`, not copies.
  const std::unordered_set<std::string_view> taken(names.begin(), names.end());
  std::string candidate = stem;
  for (std::int64_t counter = 1; taken.contains(candidate); ++counter)
    candidate = stem + std::to_string(counter);
  return candidate;
}

namespace {

// The length of the placeholder at `at` ("%s", "%d", "%ld"), 0 when there is none.
std::size_t PlaceholderLength(std::string_view format, std::size_t at) {
  const std::string_view rest = format.substr(at);
  if (rest.starts_with("%s") || rest.starts_with("%d")) return 2;
  return rest.starts_with("%ld") ? 3 : 0;
}

}  // namespace

std::string FormatLiteral(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string text;
  auto arg = args.begin();
  for (std::size_t at = 0; at < format.size();) {
    const std::size_t placeholder = PlaceholderLength(format, at);
    if (placeholder != 0 && arg != args.end()) {
      text += *arg++;
      at += placeholder;
    } else {
      // A "%d" without an argument goes out one character at a time, while "%%" writes one "%" and
      // steps over both.
      const bool percent = format.compare(at, 2, "%%") == 0;
      text += format[at];
      at += percent ? 2 : 1;
    }
  }
  return text;
}
