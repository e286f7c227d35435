#include "common/formula_literal.h"

namespace {

constexpr char kQuote = '"';

// The offset just after the closing quote; npos when the quoted text is never closed.
std::size_t LiteralEnd(std::string_view text, std::size_t quote) {
  std::size_t pos = quote + 1;
  while (pos < text.size()) {
    if (text[pos] != kQuote) {
      ++pos;
    } else if (pos + 1 < text.size() && text[pos + 1] == kQuote) {
      pos += 2;
    } else {
      return pos + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t SkipFormulaLiteral(std::string_view text, std::size_t quote) {
  const std::size_t end = LiteralEnd(text, quote);
  return end == std::string_view::npos ? text.size() : end;
}

bool IsFormulaLiteral(std::string_view text) {
  return text.size() >= 2 && text.front() == kQuote && text.back() == kQuote &&
         LiteralEnd(text, 0) == text.size();
}

std::string QuoteFormulaLiteral(std::string_view value) {
  std::string literal;
  literal.reserve(value.size() + 2);
  literal += kQuote;
  for (char c : value) {
    literal += c;
    if (c == kQuote) literal += kQuote;
  }
  literal += kQuote;
  return literal;
}

std::string UnquoteFormulaLiteral(std::string_view literal) {
  std::string value;
  value.reserve(literal.size());
  for (std::size_t pos = 1; pos + 1 < literal.size(); ++pos) {
    value += literal[pos];
    if (literal[pos] == kQuote) ++pos;  // the second quote of a doubled pair
  }
  return value;
}
