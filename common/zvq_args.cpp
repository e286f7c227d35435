#include "common/zvq_args.h"

#include <string_view>

#include "common/char_class.h"
#include "common/formula_literal.h"

namespace {

// Where one argument lies in the formula: [begin, end). `end` is the separating comma, the
// formula's closing parenthesis, or the end of the text.
struct ArgSpan {
  std::size_t begin;
  std::size_t end;
};

struct ArgScan {
  std::vector<ArgSpan> args;
};

// The next character that the argument grammar looks at: a comma, a quote or a parenthesis.
std::size_t NextSpecial(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == ',' || c == '"' || c == '(' || c == ')') return pos;
    ++pos;
  }
  return text.size();
}

std::size_t MatchingParenthesis(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  std::size_t pos = open;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      pos = SkipFormulaLiteral(text, pos);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return pos;
    ++pos;
  }
  return text.size();
}

std::size_t EndWithoutBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlankOrTab(text[end - 1])) --end;
  return end;
}

// Scans no further than needed to know the argument at `wanted` (all of them by default).
ArgScan ScanArguments(std::string_view text, std::size_t wanted = std::string_view::npos) {
  ArgScan scan;
  std::size_t pos = text.find('(');
  if (pos == std::string_view::npos) return scan;
  scan.args.reserve(8);  // the system's formulas have five or six
  for (;;) {
    ++pos;  // past the "(" or the separating comma
    while (pos < text.size() && IsBlankOrTab(text[pos])) ++pos;
    if (pos == text.size()) return scan;

    const std::size_t begin = pos;
    std::size_t plain_close = std::string_view::npos;  // the last ")" seen outside calls
    for (pos = NextSpecial(text, pos); pos < text.size() && text[pos] != ',';
         pos = NextSpecial(text, pos)) {
      const char c = text[pos];
      if (c == '"') {
        pos = SkipFormulaLiteral(text, pos);
      } else if (c == '(') {
        pos = MatchingParenthesis(text, pos);
        if (pos < text.size()) ++pos;
      } else {
        if (c == ')') plain_close = pos;
        ++pos;
      }
    }
    if (pos < text.size()) {  // at a separating comma
      scan.args.push_back({begin, pos});
      if (scan.args.size() > wanted) return scan;
      continue;
    }
    // The last argument ends at the formula's closing parenthesis: the last character that is not
    // a blank or tab, when it is a ")" outside quoted texts and nested calls. A formula cut short
    // keeps its last argument whole.
    const bool closed =
        plain_close != std::string_view::npos && plain_close + 1 == EndWithoutBlanks(text);
    scan.args.push_back({begin, closed ? plain_close : text.size()});
    return scan;
  }
}

std::string ArgumentText(std::string_view text, ArgSpan span, bool strip) {
  std::string arg(text.substr(span.begin, span.end - span.begin));
  if (strip) StripQuotes(arg);
  return arg;
}

bool ReadArgument(std::string_view text, std::int16_t position, std::string& out, bool strip) {
  if (position < 0) return false;
  const ArgScan scan = ScanArguments(text, static_cast<std::size_t>(position));
  if (static_cast<std::size_t>(position) >= scan.args.size()) return false;
  out = ArgumentText(text, scan.args[position], strip);
  return true;
}

void StripOneQuote(std::string_view& text) {
  if (!text.empty() && text.back() == '"') {
    text.remove_suffix(1);
    text = TrimWhiteSpace(text);
  }
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    text = TrimWhiteSpace(text);
  }
}

}  // namespace

std::int32_t FastParseZVQ(char* text, std::vector<char*>& args) {
  if (!text) return 0;
  const ArgScan scan = ScanArguments(text);
  if (scan.args.empty()) return 0;
  args.resize(scan.args.size());
  // Every argument ends at its comma, at the closing parenthesis or at the text's own terminator,
  // also the last one of a text that stops after a separator.
  for (std::size_t i = 0; i < scan.args.size(); ++i) {
    args[i] = text + scan.args[i].begin;
    text[scan.args[i].end] = '\0';
  }
  return static_cast<std::int32_t>(scan.args.size());
}

char* SkipEmbeddedFunctionCall(char* p) {
  if (!p || *p != '(') return p;
  return p + MatchingParenthesis(std::string_view(p), 0);
}

std::int32_t ParseZVQ(std::string_view text, std::vector<std::string>& out, bool strip) {
  const ArgScan scan = ScanArguments(text);
  out.clear();
  out.reserve(scan.args.size());
  for (const ArgSpan& span : scan.args) out.push_back(ArgumentText(text, span, strip));
  return static_cast<std::int32_t>(out.size());
}

bool ParseZVQ(std::string_view text, ZVQ_ARGS position, std::string& out, bool strip) {
  return ReadArgument(text, position, out, strip);
}

bool ParseZVQ(std::string_view text, ZVQLABEL_ARGS position, std::string& out, bool strip) {
  return ReadArgument(text, position, out, strip);
}

bool PZVQ(char* text, std::int16_t position, std::string& out, bool strip) {
  std::vector<char*> args;
  const std::int32_t count = FastParseZVQ(text, args);
  if (position < 0 || position >= count) return false;
  out = args[position];
  if (strip) StripQuotes(out);
  return true;
}

void StripQuotes(std::string& text) {
  std::string_view trimmed = TrimWhiteSpace(text);
  if (IsFormulaLiteral(trimmed)) {
    text = UnquoteFormulaLiteral(trimmed);
    return;
  }
  StripOneQuote(trimmed);
  text = std::string(trimmed);
}

bool MZVQA(std::string& formula, std::int16_t position, const std::string& text, bool quote) {
  const ArgScan scan = ScanArguments(formula);
  if (position < 0 || static_cast<std::size_t>(position) >= scan.args.size()) return false;
  const ArgSpan span = scan.args[position];

  // The blank the writers put after each separator is replaced; a separator written without one
  // (or the "(" before the first argument) is kept.
  std::size_t keep = span.begin;
  if (IsBlankOrTab(formula[keep - 1])) --keep;
  std::string result = formula.substr(0, keep);
  result += ' ';
  result += quote ? QuoteFormulaLiteral(text) : text;
  result.append(formula, span.end);
  formula = std::move(result);
  return true;
}

bool ModifyZVQArg(std::string& formula, ZVQ_ARGS position, const std::string& text, bool quote) {
  return MZVQA(formula, position, text, quote);
}

bool ModifyZVQArg(std::string& formula, ZVQLABEL_ARGS position, const std::string& text,
                  bool quote) {
  return MZVQA(formula, position, text, quote);
}
