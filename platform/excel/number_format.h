// The text a cell shows under its number format: what a worksheet printed at a terminal shows
// and what fitting a column's width measures. Covers what the server's writers put on cells:
// sections (positive;negative;zero;text), digit placeholders 0 # ?, thousands separators and
// scaling commas (after the integer or the fraction placeholders), percent, the scientific form
// of "E+" and "E-", quoted and escaped literals, the space of "_x" (the label indents) and "@"
// for the cell's text. Colours and conditions in brackets and the fill of "*x" are left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace excel {

struct Cell;

// The most characters a cell shows: the spreadsheet's limit for a cell's text. A text section
// stops taking the text in once the shown text is this long, so that one "@" after another
// cannot multiply a long text.
inline constexpr std::size_t kMaxShownText = 32767;

// Each answers at most `limit` characters (no more than kMaxShownText).
std::string FormatNumber(double value, std::string_view format, std::size_t limit = kMaxShownText);
std::string FormatText(std::string_view text, std::string_view format,
                       std::size_t limit = kMaxShownText);
// The number as the General format shows it in a column of the standard width: in digits while
// they fit its 11 characters (sign and decimal point included), the fraction rounded to fit;
// in scientific form when the integer part does not fit or when that shows more of a small
// number's digits. Never more than 15 significant digits.
std::string GeneralNumber(double value);
// The cell's value as the cell shows it: numbers and texts in its number format, TRUE/FALSE,
// error values by name; at most `limit` characters.
std::string DisplayedText(const Cell& cell, std::size_t limit = kMaxShownText);

}  // namespace excel
