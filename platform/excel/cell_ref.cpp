/*
 * Turns cell and range names into positions and back. Parsing goes through ReadCell, which takes
 * one name off the front of a view and leaves the rest, so its callers decide what may follow:
 * nothing, or a colon and a second cell. Formatting names whole columns when the rectangle spans
 * the sheet's rows, and otherwise its one or two corners.
 */
#include "excel/cell_ref.h"

#include <algorithm>
#include <cctype>

namespace excel {

namespace {

// Reads "$"? letters "$"? digits from the front of text.
std::optional<CellPos> ReadCell(std::string_view& text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '$') ++at;
  std::int64_t column = 0;
  const std::size_t letters_start = at;
  const auto byte = [&] { return static_cast<unsigned char>(at < text.size() ? text[at] : 0); };
  // A fourth letter is left unread and then fails the test for digits, so "ABCD1" is no cell.
  while (std::isalpha(byte()) && at - letters_start < 3) {
    // Letters count in base 26 with A as 1: "IV" gives 9, then 9 * 26 + 22 = 256.
    column = column * 26 + (std::toupper(static_cast<unsigned char>(text[at])) - 'A' + 1);
    ++at;
  }
  if (at == letters_start) return std::nullopt;
  if (at < text.size() && text[at] == '$') ++at;
  std::int64_t row = 0;
  const std::size_t digits_start = at;
  // Seven digits cannot overflow the row; an eighth stays in text, where the callers reject it.
  while (std::isdigit(byte()) && at - digits_start < 7) {
    row = row * 10 + (text[at] - '0');
    ++at;
  }
  if (at == digits_start || row == 0) return std::nullopt;
  // The view moves on only after a whole cell was read.
  text.remove_prefix(at);
  return CellPos{static_cast<std::int32_t>(row), static_cast<std::int32_t>(column)};
}

std::string CellName(CellPos cell, AddressStyle style) {
  if (style.r1c1) {
    const auto part = [](char axis, std::int32_t n, bool absolute) {
      return absolute ? axis + std::to_string(n) : axis + ("[" + std::to_string(n - 1) + "]");
    };
    return part('R', cell.row, style.row_absolute) + part('C', cell.column, style.column_absolute);
  }
  return (style.column_absolute ? "$" : "") + ColumnLetters(cell.column) +
         (style.row_absolute ? "$" : "") + std::to_string(cell.row);
}

std::string ColumnName(std::int32_t column, AddressStyle style) {
  if (style.r1c1) {
    return style.column_absolute ? "C" + std::to_string(column)
                                 : "C[" + std::to_string(column - 1) + "]";
  }
  return (style.column_absolute ? "$" : "") + ColumnLetters(column);
}

}  // namespace

std::string ColumnLetters(std::int32_t column) {
  std::string letters;
  // There is no zero digit, hence the column - 1: 52 gives 'Z' (51 % 26 = 25), then 51 / 26 = 1
  // gives 'A', so "AZ". Zero or less gives "".
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters;
}

std::optional<CellPos> ParseCellName(std::string_view text) {
  auto cell = ReadCell(text);
  if (!cell || !text.empty()) return std::nullopt;
  return cell;
}

std::optional<Rect> ParseRangeName(std::string_view text) {
  const auto first = ReadCell(text);
  if (!first) return std::nullopt;
  if (text.empty()) return Rect{*first, *first};
  if (text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const auto last = ReadCell(text);
  if (!last || !text.empty()) return std::nullopt;
  // The corners may come in either order: "C5:A1" and "A5:C1" both become A1:C5.
  return Rect{{std::min(first->row, last->row), std::min(first->column, last->column)},
              {std::max(first->row, last->row), std::max(first->column, last->column)}};
}

std::string FormatAddress(const Rect& rect, AddressStyle style, std::int32_t max_rows) {
  // Two names are written even for a single column: "$A:$A".
  if (rect.first.row == 1 && rect.last.row == max_rows) {
    return ColumnName(rect.first.column, style) + ":" + ColumnName(rect.last.column, style);
  }
  std::string text = CellName(rect.first, style);
  if (rect.last != rect.first) text += ":" + CellName(rect.last, style);
  return text;
}

}  // namespace excel
