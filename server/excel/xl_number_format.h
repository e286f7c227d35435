// The worksheet number formats the server gives a crosstab's data cells. The worksheet writers set
// them on ranges; the navigator's grid shows its cells in them, so that a cell reads the same in
// both.
#pragma once

#include <string>

// The format of the data cells of a percentile leaf.
inline constexpr const char* kPercentFormat = "0.00%";
// What the spreadsheet calls the format of a cell nobody formatted.
inline constexpr const char* kGeneralFormat = "General";

// A format text of the data server (a pattern, optionally "%", then "~" and the number of
// decimals) as a worksheet number format: "#,##0~2" is #,##0.00, "0%~1" 0.0%. A "K" or "M" scale
// letter, which the worksheet has no equivalent of, goes with the character before it.
std::string XlNumberFormat(const std::string& format);
