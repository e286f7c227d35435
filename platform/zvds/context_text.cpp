/*
 * Turns a list of dimension and category pairs into text such as "[Year].[2020] [Region].[North]"
 * and back.
 */
#include "zvds/context_text.h"

namespace zvds {
namespace {

// Doubling each closing bracket keeps the end recognisable: "a]b" becomes "[a]]b]".
void AppendBracketed(std::string_view code, std::string& out) {
  out += '[';
  for (char c : code) {
    out += c;
    if (c == ']') out += ']';
  }
  out += ']';
}

// Reads "[code]" at `pos`, advancing past it.
bool ReadBracketed(std::string_view text, std::size_t& pos, std::string& code) {
  if (pos >= text.size() || text[pos] != '[') return false;
  code.clear();
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] != ']') {
      code += text[pos];
    } else if (pos + 1 < text.size() && text[pos + 1] == ']') {
      code += ']';
      ++pos;
    } else {
      ++pos;
      // An empty code is refused, so "[]" never parses.
      return !code.empty();
    }
  }
  return false;
}

}  // namespace

std::string EncodeContext(const std::vector<ContextItem>& items) {
  std::string text;
  for (const ContextItem& item : items) {
    if (!text.empty()) text += ' ';
    AppendBracketed(item.dimension, text);
    text += '.';
    AppendBracketed(item.category, text);
  }
  return text;
}

// Empty text gives an empty list; on failure `items` stays as it was.
bool ParseContext(std::string_view text, std::vector<ContextItem>& items) {
  if (text.size() > kMaxContextBytes) return false;
  std::vector<ContextItem> parsed;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // This consumes the separator, so a trailing space fails at the next bracket.
    if (!parsed.empty() && text[pos++] != ' ') return false;
    ContextItem item;
    if (!ReadBracketed(text, pos, item.dimension)) return false;
    if (pos >= text.size() || text[pos++] != '.') return false;
    if (!ReadBracketed(text, pos, item.category)) return false;
    parsed.push_back(std::move(item));
  }
  items = std::move(parsed);
  return true;
}

}  // namespace zvds
