// The macro modules of a workbook as the macro runner reads them: every line cut into tokens, and
// the procedures ("Sub NAME(...)" to "End Sub") with their labels and the lines that open and
// close their blocks. Names and keywords are found without regard to case, as the macro language
// finds them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "excel/workbook.h"

namespace addin {

// An error of a macro: the text says why; where says the module and line once it is known. An
// error that ends the run (a bound of the runner passed, or the person's interrupt) is taken by
// no handler of the modules, so a module cannot go on past it.
class MacroError : public std::runtime_error {
public:
  explicit MacroError(const std::string& why, bool ends_run = false)
      : std::runtime_error(why), why(why), ends_run(ends_run) {}
  std::string why;  // whole: what() ends at a NUL byte a module's text may bring in
  std::string where;
  bool ends_run;
};

// The longest line the macro language takes; the server's modules write none over 300.
inline constexpr std::size_t kMaxMacroLine = 1023;

struct MacroToken {
  enum class Kind { kWord, kNumber, kString, kSymbol };
  Kind kind;
  std::string text;  // a string's value, with its doubled quotation marks made single
};

// The tokens of a line up to its comment; nothing for a line with an unclosed string or a
// character no token of the language begins with.
std::optional<std::vector<MacroToken>> TokenizeMacroLine(std::string_view line);

inline constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

struct MacroLine {
  std::vector<MacroToken> tokens;  // empty for a blank or comment line
  bool readable = true;            // false: no tokens could be made of it
  std::string text;                // as written, for messages
  std::size_t number = 0;          // in its module, from 1
  // For "If ... Then" and "For Each": the line of its "End If" or "Next"; for "Else": the "End If".
  std::size_t end = kNoLine;
  std::size_t else_line = kNoLine;  // for "If ... Then": its "Else", if any
};

struct MacroParameter {
  std::string name;
  bool optional = false;
};

struct MacroProcedure {
  std::string name;
  std::string module;
  std::vector<MacroParameter> parameters;
  std::vector<MacroLine> lines;               // the body, between "Sub" and "End Sub"
  std::map<std::string, std::size_t> labels;  // by folded name
};

// The procedures of every module of a workbook.
class MacroProject {
public:
  // Raises MacroError, as a compile error, for a line outside a procedure that is neither blank,
  // a comment nor "Option Explicit", a line longer than kMaxMacroLine, a procedure not closed,
  // blocks that do not match, a label or procedure name used twice; and, ending the run, for
  // procedures that would take more than `max_held` bytes as read.
  MacroProject(const std::vector<excel::MacroModule>& modules, std::size_t max_held);

  // Null when no module has a procedure of that name.
  const MacroProcedure* Find(std::string_view name) const;
  // The bytes the procedures take as read, about.
  std::size_t Held() const { return held_; }

private:
  void Add(MacroProcedure procedure, std::size_t number);
  void Hold(std::size_t bytes, const std::string& module, std::size_t number);

  std::map<std::string, MacroProcedure> procedures_;  // by folded name
  std::size_t max_held_;
  std::size_t held_ = 0;
};

// The run-ending error of a run that would hold more than `max_held` bytes.
MacroError OutOfMemoryError(std::size_t max_held);

// True when the token is the word, compared without regard to case.
bool IsWord(const MacroToken& token, std::string_view word);

}  // namespace addin
