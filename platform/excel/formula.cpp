/*
 * Parses a cell formula of a single call into its name and typed arguments, in one pass from left
 * to right. The reader's methods share a position in the text and move it past what they accept;
 * the first mismatch rejects the whole formula. The result owns its strings, so it may outlive the
 * text parsed.
 */
#include "excel/formula.h"

#include <cctype>

#include "ole/number_text.h"
#include "win/ascii_case.h"

namespace excel {

namespace {

class FormulaReader {
public:
  FormulaReader(std::string_view text, std::string_view separator)
      : text_(text), separator_(separator) {}

  std::optional<ParsedFormula> Read() {
    ParsedFormula formula;
    if (!Take("=")) return std::nullopt;
    SkipBlanks();
    if (!ReadName(formula.name) || !Take("(")) return std::nullopt;
    SkipBlanks();
    if (!Take(")")) {
      do {
        // Checked before an argument is read, so 30 are accepted and a 31st rejects the formula.
        if (formula.args.size() == kMaxFormulaArgs) return std::nullopt;
        auto arg = ReadArg();
        if (!arg) return std::nullopt;
        formula.args.push_back(std::move(*arg));
      } while (TakeSeparator());
      if (!Take(")")) return std::nullopt;
    }
    SkipBlanks();
    // Anything but blanks after the closing parenthesis rejects the formula, as in =F(1)+2.
    if (at_ != text_.size()) return std::nullopt;
    return formula;
  }

private:
  bool Take(std::string_view token) {
    // An empty list separator must not match, or TakeSeparator would succeed without moving on.
    if (token.empty() || text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  bool TakeSeparator() { return Take(",") || Take(separator_); }
  bool AtSeparatorOrEnd() const {
    const std::string_view rest = text_.substr(at_);
    return rest.empty() || rest.front() == ',' || rest.front() == ')' ||
           (!separator_.empty() && rest.starts_with(separator_));
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }

  bool ReadName(std::string& name) {
    const std::size_t start = at_;
    // The cast matters: isalpha is undefined for negative char values. A reference such as =A1
    // passes as a name and fails on the missing parenthesis.
    if (at_ == text_.size() || !std::isalpha(static_cast<unsigned char>(text_[at_]))) {
      return false;
    }
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '_' || text_[at_] == '.')) {
      ++at_;
    }
    name = text_.substr(start, at_ - start);
    return true;
  }

  std::optional<FormulaArg> ReadArg() {
    SkipBlanks();
    FormulaArg arg;
    if (Take("\"")) {
      if (!ReadQuoted(arg.text)) return std::nullopt;
    } else if (ReadWorkbookCall()) {
      arg.kind = FormulaArg::Kind::kWorkbook;
    } else {
      arg.kind = FormulaArg::Kind::kNumber;
      const std::size_t start = at_;
      while (!AtSeparatorOrEnd()) ++at_;
      if (ole::ParseDouble(text_.substr(start, at_ - start), arg.number) != ole::S_OK) {
        return std::nullopt;
      }
    }
    SkipBlanks();
    return arg;
  }

  // Starts after the opening quote. With a""b" left to read, the doubled quote gives one and the
  // last ends the text: a"b. Running out of text first fails.
  bool ReadQuoted(std::string& text) {
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c != '"') {
        text += c;
      } else if (Take("\"")) {
        text += '"';
      } else {
        return true;
      }
    }
    return false;
  }

  bool ReadWorkbookCall() {
    constexpr std::string_view kCall = "GetWB";
    if (!win::SameName(text_.substr(at_, kCall.size()), kCall)) return false;
    const std::size_t start = at_;
    at_ += kCall.size();
    SkipBlanks();
    if (Take("(")) {
      SkipBlanks();
      if (Take(")")) return true;
    }
    // Goes back to the start, so that ReadArg can try the same characters as a number.
    at_ = start;
    return false;
  }

  std::string_view text_;
  std::string_view separator_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<ParsedFormula> ParseFormula(std::string_view formula,
                                          std::string_view list_separator) {
  if (formula.size() > kMaxFormulaLength) return std::nullopt;
  return FormulaReader(formula, list_separator).Read();
}

}  // namespace excel
