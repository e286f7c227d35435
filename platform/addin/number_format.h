// The text a cell shows under its number format, for printing a worksheet at a terminal. Covers
// what the server's writers put on cells: sections (positive;negative;zero;text), digit
// placeholders 0 # ?, thousands separators and scaling commas, percent, quoted and escaped
// literals, the space of "_x" (the label indents) and "@" for the cell's text. Colours and
// conditions in brackets and the fill of "*x" are left out; a format with an exponent shows the
// number in General.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace addin {

// The most characters a cell shows: the spreadsheet's limit for a cell's text. A text section
// stops taking the text in once the shown text is this long, so that one "@" after another
// cannot multiply a long text.
inline constexpr std::size_t kMaxShownText = 32767;

// Each answers at most `limit` characters (no more than kMaxShownText).
std::string FormatNumber(double value, std::string_view format, std::size_t limit = kMaxShownText);
std::string FormatText(std::string_view text, std::string_view format,
                       std::size_t limit = kMaxShownText);
// The number as the General format shows it: rounded to 15 significant digits.
std::string GeneralNumber(double value);

}  // namespace addin
