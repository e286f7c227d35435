/*
 * Converts between cell blocks and their A1 or R1C1 texts, and cuts one block out of another. The
 * R1C1 parsers build on each other: a list is split at commas, a range at its colon, a cell at its
 * C, and ReadNumber reads what is left. Malformed text raises no error; a missing number becomes
 * 0. Sums that could pass 32 bits are done in 64 and then clamped.
 */
#include "common/cell_range.h"

#include <algorithm>
#include <limits>

#include "common/char_class.h"

namespace {

constexpr std::int32_t kLetters = 26;
using Limits = std::numeric_limits<std::int32_t>;

std::int32_t Clamp(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

// A decimal number as the C library's atol reads one (white space, a sign, digits, anything after
// ignored), held to the 32-bit range instead of overflowing.
std::int32_t ReadNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  // The cap of 2 to the 32 lies beyond both 32-bit limits, so a long run of digits cannot overflow
  // 64 bits yet still saturates: 99999999999 gives 2147483647.
  std::int64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
    value = std::min<std::int64_t>(value * 10 + (text[pos] - '0'), std::int64_t{1} << 32);
  return Clamp(negative ? -value : value);
}

struct Cell {
  std::int32_t row;
  std::int32_t column;
};

// "R<row>C<column>": the row is what lies between the first character and the first C.
Cell ParseR1C1Cell(std::string_view text) {
  if (text.empty()) return {0, 0};
  // The search starts at 1 because the first character is skipped unchecked: R12C3 splits into 12
  // and 3.
  const std::size_t c = text.find('C', 1);
  if (c == std::string_view::npos) return {ReadNumber(text.substr(1)), 0};
  return {ReadNumber(text.substr(1, c - 1)), ReadNumber(text.substr(c + 1))};
}

std::string A1Cell(std::int32_t column, std::int32_t row, bool absolute) {
  std::string letters;
  FormatNumAsAlpha(column, letters);
  const char* dollar = absolute ? "$" : "";
  return dollar + letters + dollar + std::to_string(row);
}

bool IsKept(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return left > 0 && top > 0 && right > 0 && bottom > 0 && right >= left && bottom >= top;
}

}  // namespace

void FormatNumAsAlpha(std::int32_t column, std::string& letters) {
  std::int64_t n = column < 1 ? 0 : std::int64_t{column} - 1;
  letters.assign(1, static_cast<char>('A' + n % kLetters));
  while (n / kLetters != 0) {
    // No letter stands for zero, hence the 1 taken off for each further letter: column 28 starts
    // as n = 27 and writes B, then n = 0 puts A in front, giving AB.
    n = n / kLetters - 1;
    letters.insert(letters.begin(), static_cast<char>('A' + n % kLetters));
  }
}

std::string CreateXLA1RangeString(CellRect& range, bool one_based, bool absolute) {
  if (!one_based) {
    range = {Clamp(std::int64_t{range.left} + 1), Clamp(std::int64_t{range.top} + 1),
             Clamp(std::int64_t{range.right} + 1), Clamp(std::int64_t{range.bottom} + 1)};
  }
  return A1Cell(range.left, range.top, absolute) + ":" +
         A1Cell(range.right, range.bottom, absolute);
}

CellRect ParseXLR1C1RangeString(std::string_view text, bool one_based) {
  const std::size_t colon = text.find(':');
  const Cell first = ParseR1C1Cell(text.substr(0, colon));
  const Cell last = colon == std::string_view::npos ? first : ParseR1C1Cell(text.substr(colon + 1));
  const std::int64_t shift = one_based ? 0 : 1;
  return {Clamp(first.column - shift), Clamp(first.row - shift), Clamp(last.column - shift),
          Clamp(last.row - shift)};
}

void ParseXLR1C1MultiRangeString(std::string_view text, std::vector<CellRect>& ranges,
                                 bool one_based) {
  while (!text.empty()) {
    // An empty part before a comma still adds a range of zeros (less the shift), but a trailing
    // comma adds nothing.
    const std::size_t comma = text.find(',');
    ranges.push_back(ParseXLR1C1RangeString(text.substr(0, comma), one_based));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
}

std::int16_t SubtractRange(const CellRect& cut, const CellRect& range,
                           std::vector<CellRect>& parts) {
  // Cleared before cut and range are read, so neither may refer to an element of parts.
  parts.clear();
  const std::int64_t left = std::max(cut.left, range.left);
  const std::int64_t top = std::max(cut.top, range.top);
  const std::int64_t right = std::min(cut.right, range.right);
  const std::int64_t bottom = std::min(cut.bottom, range.bottom);
  if (left > right || top > bottom) {
    parts.push_back(range);
    return 1;
  }
  auto add = [&parts](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    if (IsKept(l, t, r, b)) parts.push_back({Clamp(l), Clamp(t), Clamp(r), Clamp(b)});
  };
  // The side parts span only the rows of the overlap and the other two the full width, so no cell
  // is listed twice. Cutting B2:C3 from A1:E5 leaves D2:E3, A4:E5, A1:E1 and A2:A3.
  add(right + 1, top, range.right, bottom);
  add(range.left, bottom + 1, range.right, range.bottom);
  add(range.left, range.top, range.right, top - 1);
  add(range.left, top, left - 1, bottom);
  return static_cast<std::int16_t>(parts.size());
}
