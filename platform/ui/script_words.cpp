/*
 * Cuts a line into words with one position that only moves forward: SplitWords steps over blanks,
 * stops at a comment, and hands a quoted stretch to ReadQuotedWord, which moves the position past
 * the closing quote. One quote left open fails the whole line. The remaining helpers each work on
 * a single text.
 */
#include "ui/script_words.h"

#include <charconv>

namespace ui {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<std::string> ReadQuotedWord(std::string_view line, std::size_t& pos) {
  std::string word;
  for (++pos; pos < line.size(); ++pos) {
    if (line[pos] != '"') {
      word += line[pos];
    } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
      word += '"';
      ++pos;
    } else {
      ++pos;
      return word;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (IsBlank(line[pos])) {
      ++pos;
    } else if (line[pos] == '#') {
      break;
    } else if (line[pos] == '"') {
      std::optional<std::string> word = ReadQuotedWord(line, pos);
      if (!word) return std::nullopt;
      words.push_back(std::move(*word));
    } else {
      // An opening quote also ends a bare word, so ab"c d" gives ab and c d, while the "#" in a#b
      // stays.
      const std::size_t start = pos;
      while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '"') ++pos;
      words.emplace_back(line.substr(start, pos - start));
    }
  }
  return words;
}

std::string WithoutMnemonic(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A last "&" with nothing after it is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

std::optional<std::int64_t> WordNumber(std::string_view word) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The end check refuses "12x", where the parse stops after 12.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

bool NameBeginsPath(std::string_view path, std::string_view name) {
  return path.starts_with(name) && (path.size() == name.size() || path[name.size()] == '/');
}

}  // namespace ui
