/*
 * Turns the text of macro modules into procedures that can be looked up by name. The constructor
 * takes each module line by line, cuts the line into tokens, and either opens a procedure from its
 * header or adds the line to the open one. At "End Sub" the procedure has its blocks matched and
 * its labels recorded, then goes into a map under its folded name. What is kept counts against one
 * total shared by the modules, and a refusal leaves the constructor as a MacroError that carries
 * module and line.
 */
#include "addin/macro_text.h"

#include <algorithm>
#include <cctype>

#include "ui/script_words.h"
#include "win/ascii_case.h"

namespace addin {

namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

constexpr std::string_view kSymbols = "(),.=&:-";

// Moves `pos` to the first character `pred` refuses. The tokenizer has tested the first character
// by then, so at least one is taken and its loop moves on.
template <class Pred>
std::string Run(std::string_view line, std::size_t& pos, Pred pred) {
  const std::size_t start = pos;
  while (pos < line.size() && pred(line[pos])) ++pos;
  return std::string(line.substr(start, pos - start));
}

[[noreturn]] void CompileError(const std::string& module, std::size_t number,
                               const std::string& why) {
  MacroError error("Compile error: " + why);
  error.where = module + ", line " + std::to_string(number);
  throw error;
}

// The line that starts at `start` without its end (LF or CR LF); `start` moves past the end.
std::string_view NextLine(std::string_view text, std::size_t& start) {
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // At the last line `end` is the text's size, so `start` becomes size + 1, which ends the
  // constructor's loop. A text ending in LF therefore gives one more, empty line.
  start = end + 1;
  return line;
}

// What a line kept in a procedure takes: its text, its tokens and theirs.
std::size_t LineBytes(const MacroLine& line) {
  // Capacity is counted rather than size, since that is what the strings and the array have
  // reserved.
  std::size_t bytes = line.text.capacity() + line.tokens.capacity() * sizeof(MacroToken);
  for (const MacroToken& token : line.tokens) bytes += token.text.capacity();
  return bytes;
}

// An entry of a map of names, about: its node and its name.
std::size_t EntryBytes(const std::string& name) { return 64 + name.size(); }

bool IsSymbol(const MacroToken& token, char symbol) {
  return token.kind == MacroToken::Kind::kSymbol && token.text.size() == 1 &&
         token.text[0] == symbol;
}

bool IsName(const MacroToken& token) { return token.kind == MacroToken::Kind::kWord; }

bool Starts(const std::vector<MacroToken>& tokens, std::string_view first,
            std::string_view second = {}) {
  if (tokens.empty() || !IsWord(tokens[0], first)) return false;
  return second.empty() || (tokens.size() > 1 && IsWord(tokens[1], second));
}

// "Sub NAME()" or "Sub NAME([Optional] P As TYPE, ...)": the procedure's name and parameters.
std::optional<MacroProcedure> ProcedureHeader(const std::vector<MacroToken>& tokens) {
  // "Sub A()" is the shortest header with its four tokens; the parameter loop then starts at
  // `close` and does not run.
  if (tokens.size() < 4 || !IsWord(tokens[0], "Sub") || !IsName(tokens[1]) ||
      !IsSymbol(tokens[2], '(') || !IsSymbol(tokens.back(), ')'))
    return std::nullopt;
  MacroProcedure procedure;
  procedure.name = tokens[1].text;
  const std::size_t close = tokens.size() - 1;
  for (std::size_t at = 3; at < close;) {
    MacroParameter parameter;
    parameter.optional = IsWord(tokens[at], "Optional");
    if (parameter.optional) ++at;
    // A parameter needs three tokens before the closing parenthesis. In "Sub A(P As String)"
    // `close` is 6 and `at` is 3, which just fits; this also keeps the reads below inside the
    // array.
    if (at + 3 > close || !IsName(tokens[at]) || !IsWord(tokens[at + 1], "As") ||
        !IsName(tokens[at + 2]))
      return std::nullopt;
    parameter.name = tokens[at].text;
    procedure.parameters.push_back(parameter);
    at += 3;
    // Steps over the comma as part of the test, so a comma with nothing after it is refused.
    if (at < close && (!IsSymbol(tokens[at], ',') || ++at == close)) return std::nullopt;
  }
  return procedure;
}

// Matches every block opener with its closer and records the labels.
void ResolveBlocks(MacroProcedure& procedure) {
  // A stack of line indexes with the innermost open block last. A closer is compared with that one
  // alone, so blocks that cross are refused.
  std::vector<std::size_t> open;
  const auto fail = [&](std::size_t i, const std::string& why) {
    CompileError(procedure.module, procedure.lines[i].number, why);
  };
  for (std::size_t i = 0; i < procedure.lines.size(); ++i) {
    MacroLine& line = procedure.lines[i];
    const auto& tokens = line.tokens;
    // An "If" opens a block when "Then" is its last token; with a statement after "Then" on the
    // same line it needs no "End If".
    if (Starts(tokens, "If") && IsWord(tokens.back(), "Then")) {
      open.push_back(i);
    } else if (tokens.size() == 1 && IsWord(tokens[0], "Else")) {
      if (open.empty() || !Starts(procedure.lines[open.back()].tokens, "If") ||
          procedure.lines[open.back()].else_line != kNoLine)
        fail(i, "Else without If");
      procedure.lines[open.back()].else_line = i;
    } else if (tokens.size() == 2 && Starts(tokens, "End", "If")) {
      if (open.empty() || !Starts(procedure.lines[open.back()].tokens, "If"))
        fail(i, "End If without block If");
      MacroLine& opener = procedure.lines[open.back()];
      opener.end = i;
      if (opener.else_line != kNoLine) procedure.lines[opener.else_line].end = i;
      open.pop_back();
    } else if (Starts(tokens, "For", "Each")) {
      open.push_back(i);
    } else if (Starts(tokens, "Next")) {
      if (open.empty() || !Starts(procedure.lines[open.back()].tokens, "For"))
        fail(i, "Next without For");
      procedure.lines[open.back()].end = i;
      open.pop_back();
    } else if (tokens.size() == 2 && IsName(tokens[0]) && IsSymbol(tokens[1], ':')) {
      if (!procedure.labels.emplace(win::FoldName(tokens[0].text), i).second)
        fail(i, "label " + tokens[0].text + " defined twice");
    }
  }
  // The innermost block left open is reported at the line that opened it.
  if (!open.empty()) fail(open.back(), "block not closed");
}

}  // namespace

bool IsWord(const MacroToken& token, std::string_view word) {
  return token.kind == MacroToken::Kind::kWord && win::SameName(token.text, word);
}

std::optional<std::vector<MacroToken>> TokenizeMacroLine(std::string_view line) {
  std::vector<MacroToken> tokens;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (c == ' ' || c == '\t') {
      ++pos;
    } else if (c == '\'') {
      // An apostrophe inside a string does not get here, because the whole string is read in one
      // step below.
      break;
    } else if (c == '"') {
      // The language doubles a quotation mark inside a string, as the scripts' words do.
      std::optional<std::string> value = ui::ReadQuotedWord(line, pos);
      if (!value) return std::nullopt;
      tokens.push_back({MacroToken::Kind::kString, std::move(*value)});
    } else if (IsWordStart(c)) {
      // Tested before digits, so "A1" is one word while "1A" is the number 1 followed by the word
      // A.
      tokens.push_back({MacroToken::Kind::kWord, Run(line, pos, IsWordChar)});
    } else if (IsDigit(c)) {
      // Digits alone make a number: "1.5" gives three tokens and "-3" gives two.
      tokens.push_back({MacroToken::Kind::kNumber, Run(line, pos, IsDigit)});
    } else if (kSymbols.find(c) != std::string_view::npos) {
      tokens.push_back({MacroToken::Kind::kSymbol, std::string(1, c)});
      ++pos;
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

MacroError OutOfMemoryError(std::size_t max_held) {
  return MacroError(
      "Out of memory: the macros would hold more than " + std::to_string(max_held) + " bytes",
      true);
}

MacroProject::MacroProject(const std::vector<excel::MacroModule>& modules, std::size_t max_held)
    : max_held_(max_held) {
  for (const excel::MacroModule& module : modules) {
    std::optional<MacroProcedure> current;
    const std::string_view text = module.text;
    std::size_t number = 0;
    // The test is <= so that an empty module or a final empty line is still read once as a blank
    // line.
    for (std::size_t start = 0; start <= text.size();) {
      const std::string_view text_line = NextLine(text, start);
      ++number;
      // Refused before tokenizing, which bounds what a single line can allocate before Hold counts
      // it.
      if (text_line.size() > kMaxMacroLine)
        CompileError(module.name, number,
                     "a line longer than " + std::to_string(kMaxMacroLine) + " characters");
      std::optional<std::vector<MacroToken>> tokens = TokenizeMacroLine(text_line);
      if (!current) {
        if (!tokens) CompileError(module.name, number, "a line that cannot be read");
        if (tokens->empty() || (tokens->size() == 2 && IsWord((*tokens)[0], "Option") &&
                                IsWord((*tokens)[1], "Explicit")))
          continue;
        current = ProcedureHeader(*tokens);
        if (!current) CompileError(module.name, number, "a statement outside a procedure");
        current->module = module.name;
        continue;
      }
      if (tokens && tokens->size() == 2 && Starts(*tokens, "End", "Sub")) {
        Add(std::move(*current), number);
        // A moved-from optional still holds a value, so without the reset the next line would be
        // taken as part of the finished procedure.
        current.reset();
        continue;
      }
      // This is where a forgotten "End Sub" shows up when another procedure follows.
      if (tokens && Starts(*tokens, "Sub")) CompileError(module.name, number, "Sub inside a Sub");
      MacroLine line;
      // Inside a body an unreadable line is kept instead of refused. It has no tokens, as a blank
      // line has none, so this flag is what tells the two apart.
      line.readable = tokens.has_value();
      if (tokens) line.tokens = std::move(*tokens);
      line.text = text_line;
      line.number = number;
      // The body's array doubles when full: its growth is held before it is made.
      std::vector<MacroLine>& lines = current->lines;
      // Charges the added half of the doubled array: capacities 1, 2, 4 and 8 cost 1 + 1 + 2 + 4 =
      // 8 lines in total.
      if (lines.size() == lines.capacity())
        Hold(std::max<std::size_t>(lines.capacity(), 1) * sizeof(MacroLine), module.name, number);
      Hold(LineBytes(line), module.name, number);
      lines.push_back(std::move(line));
    }
    if (current) CompileError(module.name, number, "Sub " + current->name + " not closed");
  }
}

void MacroProject::Add(MacroProcedure procedure, std::size_t number) {
  ResolveBlocks(procedure);
  // The body's lines were charged as they were read; what is added here is the procedure itself,
  // its names, parameters and labels.
  std::size_t bytes = sizeof(MacroProcedure) + EntryBytes(procedure.name) + procedure.module.size();
  for (const MacroParameter& parameter : procedure.parameters)
    bytes += sizeof(MacroParameter) + parameter.name.capacity();
  for (const auto& label : procedure.labels) bytes += EntryBytes(label.first);
  Hold(bytes, procedure.module, number);
  // Copied first because emplace may move the procedure away even when the name is taken, and the
  // message needs both.
  const std::string name = procedure.name;
  const std::string module = procedure.module;
  if (!procedures_.emplace(win::FoldName(name), std::move(procedure)).second)
    CompileError(module, number, "the procedure " + name + " is defined twice");
}

void MacroProject::Hold(std::size_t bytes, const std::string& module, std::size_t number) {
  // Compares with the room left instead of adding, so a huge `bytes` cannot overflow the sum. With
  // a bound of 100 and 90 held, 10 more pass and 11 raise the error.
  if (bytes > max_held_ - std::min(held_, max_held_)) {
    MacroError error = OutOfMemoryError(max_held_);
    error.where = module + ", line " + std::to_string(number);
    throw error;
  }
  held_ += bytes;
}

// The pointer leads into the map, so it is valid as long as this project lives.
const MacroProcedure* MacroProject::Find(std::string_view name) const {
  const auto found = procedures_.find(win::FoldName(name));
  return found == procedures_.end() ? nullptr : &found->second;
}

}  // namespace addin
