// The formulas the stand-in evaluates: =Name(argument, ...) where each argument is a text in
// double quotes ("" inside standing for one quote), a number, or GetWB().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace excel {

struct FormulaArg {
  enum class Kind { kText, kNumber, kWorkbook };
  Kind kind = Kind::kText;
  std::string text;
  double number = 0;
};

struct ParsedFormula {
  std::string name;
  std::vector<FormulaArg> args;
};

// Longest formula text a cell takes, and most arguments of one call.
inline constexpr std::size_t kMaxFormulaLength = 32767;
inline constexpr std::size_t kMaxFormulaArgs = 30;

// Arguments are separated by "," or by the given list separator (the local form). Nothing when
// the text is not such a formula.
std::optional<ParsedFormula> ParseFormula(std::string_view formula,
                                          std::string_view list_separator);

}  // namespace excel
