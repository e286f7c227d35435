#include "common/locale_text.h"

#include <optional>

#include "common/formula_literal.h"

namespace {

// The text with each character mapped outside quoted texts; the mapping sees the unchanged
// input, so a replaced character is never replaced again.
template <class Map>
std::string MapOutsideQuotes(std::string_view text, Map map) {
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      const std::size_t end = SkipFormulaLiteral(text, pos);
      result.append(text, pos, end - pos);
      pos = end;
    } else {
      result += map(text[pos++]);
    }
  }
  return result;
}

// The locale's symbol, or `neutral` when the locale has none.
char SymbolOr(win::LCTYPE type, char neutral) {
  const char symbol = GetLocalSymbol(type);
  return symbol ? symbol : neutral;
}

}  // namespace

char GetLocalSymbol(win::LCTYPE type) {
  const std::optional<std::string> value = win::LocaleInfo(win::LOCALE_USER_DEFAULT, type);
  return value && !value->empty() ? value->front() : '\0';
}

std::string LocaliseFormulaString(std::string_view formula) {
  const char list = SymbolOr(win::LOCALE_SLIST, ',');
  if (list == ',') return std::string(formula);
  return MapOutsideQuotes(formula, [list](char c) { return c == ',' ? list : c; });
}

std::string LocaliseFormatString(std::string_view format) {
  const char decimal = SymbolOr(win::LOCALE_SDECIMAL, '.');
  const char thousands = SymbolOr(win::LOCALE_STHOUSAND, ',');
  std::string result = MapOutsideQuotes(format, [decimal, thousands](char c) {
    return c == '.' ? decimal : c == ',' ? thousands : c;
  });
  RemoveCurrencySymbol(result);
  return result;
}

void RemoveCurrencySymbol(std::string& text) {
  if (!text.empty() && text.front() == '$') text.erase(0, 1);
}
