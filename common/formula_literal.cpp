#include "common/formula_literal.h"

namespace {

constexpr char kQuote = '"';

// The offset just after the closing quote; npos when the quoted text is never closed.
std::size_t LiteralEnd(std::string_view text, std::size_t quote) {
  for (std::size_t pos = text.find(kQuote, quote + 1); pos != std::string_view::npos;
       pos = text.find(kQuote, pos + 2)) {
    if (pos + 1 == text.size() || text[pos + 1] != kQuote) return pos + 1;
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
  std::string_view inside = literal.substr(1, literal.size() - 2);
  std::string value;
  value.reserve(inside.size());
  // Each quote inside is the first of a doubled pair: keep it, drop the second.
  for (std::size_t quote = inside.find(kQuote); quote != std::string_view::npos;
       quote = inside.find(kQuote)) {
    value.append(inside.substr(0, quote + 1));
    inside.remove_prefix(quote + 2);
  }
  value.append(inside);
  return value;
}
