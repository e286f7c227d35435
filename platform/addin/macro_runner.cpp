/*
 * Runs a procedure of a workbook's modules statement by statement. MacroRunner::Run builds a
 * MacroProject from the modules, finds the procedure and hands it to an Execution, whose Call
 * makes a Frame and steps through the lines; a statement is parsed from its tokens by a Cursor
 * while it runs, and answers the index of the line to run next. Two counters span all nested
 * calls: work_ only grows, while held_ rises and falls with variables, loops and copied values.
 * Errors travel as MacroError through the calls until a Frame with a free handler takes them, or
 * they reach Run.
 */
#include "addin/macro_runner.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "addin/interrupt.h"
#include "excel/application.h"
#include "excel/dispids.h"
#include "excel/excel_version.h"
#include "excel/range.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/coercion.h"
#include "ole/dispatch_driver.h"
#include "ole/safe_array.h"
#include "win/ascii_case.h"
#include "win/exception.h"
#include "win/modal.h"

namespace addin {

using namespace ole;

namespace {

// The modules declare one array a chain procedure: at most 500 constants and the empty last one.
constexpr std::int32_t kMaxArrayBound = 500;

// A copy of a value (a variable read, so an argument passed or a value assigned, and the
// worksheets a loop walks) counts a step for every 64 bytes of it as the runner counts what it
// holds: an element's place alone is 64 bytes, and its copy takes about what a statement does. A
// call that hands an array on would otherwise cost one step however big the array.
constexpr std::size_t kCopyBytesPerStep = 64;

// For run-time errors: an On Error handler of the procedure or of one of its callers may take
// them.
[[noreturn]] void Fail(const std::string& why) { throw MacroError(why); }
// For a stop or a used-up limit: Call rethrows these past every handler, since a module that could
// catch them would simply go on.
[[noreturn]] void EndRun(const std::string& why) { throw MacroError(why, true); }

std::string Trimmed(const std::string& text) {
  // Once a first character is found a last one exists too, so only the blank text needs its own
  // answer. "  a b " has first 2 and last 4, and 4 + 1 - 2 = 3 characters are kept.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The tokens of one statement, read from the front.
class Cursor {
public:
  // Only a reference is kept, so the line must outlive the cursor; the lines belong to the
  // project, which lives for the whole run.
  explicit Cursor(const MacroLine& line) : line_(line) {}

  bool AtEnd() const { return at_ == line_.tokens.size(); }
  // Null past the last token, which lets the other peeks simply answer false on a statement that
  // is too short.
  const MacroToken* Peek(std::size_t ahead = 0) const {
    return at_ + ahead < line_.tokens.size() ? &line_.tokens[at_ + ahead] : nullptr;
  }
  bool PeekWord(std::string_view word, std::size_t ahead = 0) const {
    const MacroToken* token = Peek(ahead);
    return token && IsWord(*token, word);
  }
  bool PeekSymbol(char symbol, std::size_t ahead = 0) const {
    const MacroToken* token = Peek(ahead);
    return token && token->kind == MacroToken::Kind::kSymbol && token->text[0] == symbol;
  }
  bool PeekKind(MacroToken::Kind kind) const { return Peek() && Peek()->kind == kind; }

  // Moves on only when the word matches, so alternatives can be tried one after another. The
  // incremented index is at least 1 and therefore counts as true.
  bool Word(std::string_view word) { return PeekWord(word) && ++at_; }
  bool Symbol(char symbol) { return PeekSymbol(symbol) && ++at_; }
  void Expect(std::string_view word) {
    if (!Word(word)) Unknown();
  }
  void ExpectSymbol(char symbol) {
    if (!Symbol(symbol)) Unknown();
  }
  void End() const {
    if (!AtEnd()) Unknown();
  }
  // The text returned belongs to the line, not to the cursor, and stays valid after the cursor has
  // moved on.
  const std::string& Take(MacroToken::Kind kind) {
    if (!PeekKind(kind)) Unknown();
    return line_.tokens[at_++].text;
  }
  const std::string& Name() { return Take(MacroToken::Kind::kWord); }

  [[noreturn]] void Unknown() const {
    Fail("the statement " + Trimmed(line_.text) + " is not one the macro runner runs");
  }

private:
  const MacroLine& line_;
  std::size_t at_ = 0;
};

// kStringArray has no name in TypeNamed: it comes only from a Dim with a bound.
enum class VarType { kLong, kString, kWorksheet, kRange, kVariant, kStringArray };

// A string array keeps its elements in `strings` and leaves `value` empty; the other types use
// `value` alone.
struct Variable {
  VarType type;
  Variant value;
  std::vector<std::string> strings;  // the elements of a string array
};

// One For Each under way. The sheets are a list taken when the loop starts, so sheets added to or
// removed from the workbook meanwhile do not change what it walks.
struct Loop {
  std::size_t head;  // the line of its "For Each"
  std::string variable;
  std::vector<Ref<excel::Worksheet>> sheets;
  std::size_t next;  // the index of the sheet after the current one

  // Must give the same number when the loop is entered and when PopLoop gives the bytes back, so
  // it counts only parts that stay as they are while the loop runs.
  std::size_t Bytes() const {
    return sizeof(Loop) + variable.capacity() + sheets.capacity() * sizeof(Ref<excel::Worksheet>);
  }
};

// The state of one call. `handler` is the index of the line to go on from after an error, and
// `handling` stays true once an error was taken, so a second one in the same call goes to the
// caller. `held` is this frame's share of Execution's held_, given back as a whole when the call
// ends.
struct Frame {
  explicit Frame(const MacroProcedure& called) : procedure(called) {}

  const MacroProcedure& procedure;
  std::map<std::string, Variable> variables;  // by folded name
  std::optional<std::size_t> handler;
  bool handling = false;
  std::vector<Loop> loops;
  std::size_t held = 0;  // bytes its variables and loops hold
};

// The bytes a value takes, as the runner counts what it holds.
std::size_t ValueBytes(const Variant& value) {
  std::size_t bytes = sizeof(Variant);
  if (value.Vt() == VT_BSTR) return bytes + value.AsBStr().Text().size();
  if (!(value.Vt() & VT_ARRAY)) return bytes;
  const SafeArray& array = value.AsArray();
  // These bounds make the loops below fit one dimension too: the outer loop then runs once, for j
  // = 0, and the inner one does the counting. An array of three numbers counts as four Variants,
  // its own and one for each element.
  std::int32_t lower[2] = {0, 0}, upper[2] = {-1, 0};
  for (std::uint32_t d = 0; d < array.GetDim(); ++d) {
    array.GetLBound(d + 1, lower[d]);
    array.GetUBound(d + 1, upper[d]);
  }
  Variant element;
  for (std::int32_t j = lower[1]; j <= upper[1]; ++j) {
    for (std::int32_t i = lower[0]; i <= upper[0]; ++i) {
      array.Get(array.GetDim() == 1 ? SafeArray::Index(i) : SafeArray::Index(i, j), element);
      bytes += ValueBytes(element);
    }
  }
  return bytes;
}

std::size_t VariableBytes(const std::string& name, const Variable& variable) {
  // sizeof(Variable) already contains the Variant that ValueBytes counts again, hence the
  // subtraction. Later changes to a variable are charged as differences from this figure.
  std::size_t bytes = 64 + name.size() + sizeof(Variable) + ValueBytes(variable.value) -
                      sizeof(Variant) + variable.strings.capacity() * sizeof(std::string);
  for (const std::string& text : variable.strings) bytes += text.size();
  return bytes;
}

std::optional<VarType> TypeNamed(const std::string& name) {
  static const std::pair<const char*, VarType> kTypes[] = {
      {"Long", VarType::kLong},           {"String", VarType::kString},
      {"Worksheet", VarType::kWorksheet}, {"Range", VarType::kRange},
      {"Variant", VarType::kVariant},
  };
  for (const auto& [type_name, type] : kTypes)
    if (win::SameName(name, type_name)) return type;
  return std::nullopt;
}

// The spreadsheet's constants the modules name, with True and False.
std::optional<Variant> ConstantNamed(const std::string& name) {
  static const std::pair<const char*, std::int32_t> kConstants[] = {
      {"xlFormulas", excel::xlFormulas}, {"xlValues", excel::xlValues},
      {"xlPart", excel::xlPart},         {"xlWhole", excel::xlWhole},
      {"xlByRows", excel::xlByRows},     {"xlByColumns", excel::xlByColumns},
  };
  if (win::SameName(name, "True")) return Variant::Bool(true);
  if (win::SameName(name, "False")) return Variant::Bool(false);
  for (const auto& [constant, value] : kConstants)
    if (win::SameName(name, constant)) return Variant(value);
  return std::nullopt;
}

// Nothing, another kind of object and a sheet that has no workbook are all refused, so callers may
// use Book() without a test. The reference is good only while something, such as the variable
// read, still holds the sheet.
excel::Worksheet& SheetOf(const Variant& value) {
  auto* sheet = value.Vt() == VT_DISPATCH
                    ? dynamic_cast<excel::Worksheet*>(value.AsDispatch().Get())
                    : nullptr;
  if (!sheet || !sheet->Book()) Fail("Object variable not set: a worksheet is needed");
  return *sheet;
}

DispatchPtr RangeOf(const Variant& value) {
  if (value.Vt() != VT_DISPATCH || !dynamic_cast<excel::Range*>(value.AsDispatch().Get()))
    Fail("Object variable not set: a range is needed");
  return value.AsDispatch();
}

// A member of an object, called as the modules call it: through its dispatch interface.
Variant Invoke(const DispatchPtr& object, DISPID dispid, std::uint16_t flags,
               std::vector<Variant> args = {}) {
  DispatchDriver driver(object);
  return driver.InvokeHelperV(dispid, flags, VT_VARIANT, std::move(args));
}

DispatchPtr UsedRange(excel::Worksheet& sheet) {
  const Variant used = Invoke(DispatchPtr(&sheet), excel::dispid::kUsedRange, DISPATCH_PROPERTYGET);
  return RangeOf(used);
}

class Execution {
public:
  // Keeps references only, so all arguments must outlive the run. held_ starts at what the project
  // itself holds, so that the modules and their variables share one limit.
  Execution(excel::Workbook& book, MacroHost& host, const MacroProject& project,
            const MacroLimits& limits, const InterruptScope& interrupt, MacroOutcome& outcome)
      : book_(book),
        host_(host),
        project_(project),
        limits_(limits),
        interrupt_(interrupt),
        outcome_(outcome),
        held_(project.Held()) {}

  Variant Call(const MacroProcedure& procedure, std::vector<Variant> args);

private:
  // Step and Statement answer the index of the line to run next; the number of lines, as Exit Sub
  // answers, ends the procedure.
  std::size_t Step(Frame& frame, std::size_t pc);
  std::size_t Statement(Frame& frame, std::size_t pc);
  void Dim(Frame& frame, Cursor& c);
  void SetObject(Frame& frame, Cursor& c);
  std::size_t ForEach(Frame& frame, Cursor& c, std::size_t pc);
  std::size_t Next(Frame& frame, Cursor& c, std::size_t pc);
  bool Condition(Frame& frame, Cursor& c);
  void Assign(Frame& frame, const std::string& name, Cursor& c);
  void AssignElement(Frame& frame, const std::string& name, Cursor& c);
  void Member(Frame& frame, const std::string& name, Cursor& c);

  Variant Expression(Frame& frame, Cursor& c);
  std::string StringExpression(Cursor& c);
  std::vector<Variant> Arguments(Frame& frame, Cursor& c, char close);
  Variant RunStatement(Frame& frame, Cursor& c, char close);
  Variant RunNamed(const std::string& name, std::vector<Variant> args);

  Variable& Lookup(Frame& frame, const std::string& name);
  void Hold(Frame& frame, std::size_t was, std::size_t now);
  void Copy(std::size_t bytes);
  void Charge(std::size_t bytes);
  void Store(Frame& frame, Variable& variable, Variant value);
  void PopLoop(Frame& frame);
  void Work(std::size_t amount);

  // One level deeper for as long as it lives: a call, or a Run(...) inside an expression.
  class Nested {
  public:
    explicit Nested(Execution& execution);
    ~Nested() { --execution_.depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

  private:
    Execution& execution_;
  };

  // The values a statement works with are held until it ends.
  class StatementValues {
  public:
    // Nested statements stack up: a statement in a called procedure starts from the caller's total
    // and gives back only what it added. If the caller copied 200 bytes and the inner statement
    // 50, the inner one's end returns the total from 250 to 200.
    explicit StatementValues(Execution& execution)
        : execution_(execution), before_(execution.statement_held_) {}
    ~StatementValues() {
      execution_.held_ -= execution_.statement_held_ - before_;
      execution_.statement_held_ = before_;
    }
    StatementValues(const StatementValues&) = delete;
    StatementValues& operator=(const StatementValues&) = delete;

  private:
    Execution& execution_;
    std::size_t before_;
  };

  excel::Workbook& book_;
  MacroHost& host_;
  const MacroProject& project_;
  const MacroLimits& limits_;
  const InterruptScope& interrupt_;
  MacroOutcome& outcome_;
  std::size_t depth_ = 0;
  std::size_t work_ = 0;
  std::size_t held_;
  std::size_t statement_held_ = 0;  // the part of held_ the running statements hold
};

// The test comes before the increment: when it throws, the object was never constructed, its
// destructor does not run, and depth_ stays right.
Execution::Nested::Nested(Execution& execution) : execution_(execution) {
  if (execution.depth_ >= execution.limits_.depth)
    EndRun("Out of stack space: calls and Run(...) nest more than " +
           std::to_string(execution.limits_.depth) + " deep");
  ++execution.depth_;
}

std::int32_t Number(Cursor& c) {
  const bool negative = c.Symbol('-');
  const std::string& digits = c.Take(MacroToken::Kind::kNumber);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The size is tested before the sign is applied, so the range is -2147483647 to 2147483647.
  if (error != std::errc() || value > 0x7FFFFFFF) Fail("Overflow: " + digits);
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Binds the arguments to the parameters, then steps through the lines until the index passes the
// last one. An error in the binding happens outside the loop below, so it is placed at the calling
// statement and the caller's handler may take it.
Variant Execution::Call(const MacroProcedure& procedure, std::vector<Variant> args) {
  const Nested nested(*this);
  if (args.size() > procedure.parameters.size())
    Fail("Wrong number of arguments calling " + procedure.name);
  Frame frame(procedure);
  // Declared after the frame and so destroyed before it, while frame.held can still be read. It
  // gives back the bytes of variables and unfinished loops on a return and on an error alike.
  struct Leave {
    Execution& execution;
    Frame& frame;
    ~Leave() { execution.held_ -= frame.held; }
  } leave{*this, frame};
  for (std::size_t i = 0; i < procedure.parameters.size(); ++i) {
    const MacroParameter& parameter = procedure.parameters[i];
    // An argument left empty between commas arrives as Missing and is treated like one not given
    // at all, so a parameter that is not optional refuses both.
    const bool given = i < args.size() && !args[i].IsMissing();
    if (!given && !parameter.optional) Fail("Argument not optional: " + parameter.name);
    const std::string name = win::FoldName(parameter.name);
    Variable variable{VarType::kVariant, given ? std::move(args[i]) : Variant::Missing(), {}};
    Hold(frame, 0, VariableBytes(name, variable));
    frame.variables[name] = std::move(variable);
  }
  for (std::size_t pc = 0; pc < procedure.lines.size();) {
    try {
      pc = Step(frame, pc);
    } catch (MacroError& error) {
      // Set once, by the innermost call, so the error names the line where it arose and not the
      // calls it passed on its way up.
      if (error.where.empty())
        error.where = procedure.module + ", line " + std::to_string(procedure.lines[pc].number);
      // The first error stays on record even when a handler goes on from it, because Run reports
      // it as handled. Only an error that ends the run replaces it.
      if (outcome_.error.empty() || error.ends_run) outcome_.error = error.where + ": " + error.why;
      // Thrown on, the error reaches the loop of the calling procedure, where that procedure's own
      // handler gets its chance.
      if (error.ends_run || !frame.handler || frame.handling) throw;
      frame.handling = true;
      while (!frame.loops.empty()) PopLoop(frame);
      // The loops were dropped first because the jump leaves them; a Next met after the label must
      // not continue one of them.
      pc = *frame.handler;
    }
  }
  return Variant();
}

// Errors of the spreadsheet's objects are run-time errors of the statement.
std::size_t Execution::Step(Frame& frame, std::size_t pc) {
  const MacroLine& line = frame.procedure.lines[pc];
  // Reported only when the line is reached, so an unreadable line in a branch not taken does no
  // harm, and a handler may take the error.
  if (!line.readable) Fail("a line the macro runner cannot read");
  if (line.tokens.empty()) return pc + 1;
  // Asked before each statement that has tokens, For Each and Next among them, so a loop cannot
  // run on after a stop is asked.
  if (interrupt_.Interrupted()) EndRun("Code execution has been interrupted");
  Work(1);
  // Releases the statement's copies however it ends, by an error too.
  const StatementValues values(*this);
  try {
    return Statement(frame, pc);
  } catch (const win::PlatformException& e) {
    Fail(e.what());
  }
}

void Execution::Work(std::size_t amount) {
  // Written as a subtraction from the limit so that a huge amount cannot wrap a sum round;
  // std::min keeps the difference from going below zero. With a limit of 100 and 90 done, 10 more
  // pass and 11 end the run.
  if (amount > limits_.work - std::min(work_, limits_.work))
    EndRun("the macros did more than " + std::to_string(limits_.work) +
           " steps of work (a statement is one, a cell searched or written one, a value copied "
           "by its size, a document handed to the server by its size, its labels and the cells "
           "its update asks)");
  work_ += amount;
}

std::size_t Execution::Statement(Frame& frame, std::size_t pc) {
  const MacroLine& line = frame.procedure.lines[pc];
  Cursor c(line);
  const std::size_t next = pc + 1;
  // Tested before the keywords, so that a label spelled like one is still passed over as a label.
  if (line.tokens.size() == 2 && c.PeekSymbol(':', 1)) return next;  // a label
  if (c.Word("Dim")) {
    Dim(frame, c);
  } else if (c.Word("Set")) {
    SetObject(frame, c);
  } else if (c.Word("On")) {
    c.Expect("Error");
    c.Expect("GoTo");
    const std::string label = c.Name();
    c.End();
    const auto found = frame.procedure.labels.find(win::FoldName(label));
    if (found == frame.procedure.labels.end()) Fail("Label not defined: " + label);
    // Takes effect only when an error comes; until then the lines run on in order.
    frame.handler = found->second;
  } else if (c.Word("Exit")) {
    if (c.Word("Sub")) {
      c.End();
      return frame.procedure.lines.size();
    }
    c.Expect("For");
    c.End();
    if (frame.loops.empty()) c.Unknown();
    // Read before PopLoop, which destroys the loop it comes from.
    const std::size_t head = frame.loops.back().head;
    PopLoop(frame);
    return frame.procedure.lines[head].end + 1;
  } else if (c.Word("For")) {
    return ForEach(frame, c, pc);
  } else if (c.Word("Next")) {
    return Next(frame, c, pc);
  } else if (c.Word("If")) {
    const bool holds = Condition(frame, c);
    c.Expect("Then");
    c.End();
    if (holds) return next;
    return (line.else_line != kNoLine ? line.else_line : line.end) + 1;
  } else if (c.Word("Else")) {
    return line.end + 1;  // the end of the branch taken
  } else if (c.Word("End")) {
    c.Expect("If");
    c.End();
  } else if (c.Word("Run")) {
    RunStatement(frame, c, '\0');
    c.End();
  } else if (c.Word("MsgBox")) {
    const std::string text = StringExpression(c);
    c.End();
    win::MessageBox(win::kNoWindow, text, kSpreadsheetCaption, win::MB_OK);
  } else if (c.Word("ThisWorkbook")) {
    c.ExpectSymbol('.');
    c.Expect("OnSave");
    c.ExpectSymbol('=');
    book_.SetOnSave(StringExpression(c));
    c.End();
  } else if (c.Word("Application")) {
    c.ExpectSymbol('.');
    c.Expect("ScreenUpdating");
    c.ExpectSymbol('=');
    Variant on = Expression(frame, c);
    c.End();
    if (on.ChangeType(VT_BOOL) != S_OK) Fail("Type mismatch: ScreenUpdating takes True or False");
    Invoke(DispatchPtr(book_.App()), excel::dispid::kScreenUpdating, DISPATCH_PROPERTYPUT, {on});
  } else {
    const std::string name = c.Name();
    if (c.Symbol('=')) {
      Assign(frame, name, c);
    } else if (c.Symbol('(')) {
      AssignElement(frame, name, c);
    } else if (c.Symbol('.')) {
      Member(frame, name, c);
    } else {
      // A name followed by none of the three symbols is a call, with its arguments written without
      // parentheses.
      const MacroProcedure* procedure = project_.Find(name);
      if (!procedure) Fail("Sub or Function not defined: " + name);
      Call(*procedure, Arguments(frame, c, '\0'));
    }
  }
  return next;
}

void Execution::Dim(Frame& frame, Cursor& c) {
  const std::string name = c.Name();
  std::optional<std::int32_t> bound;
  if (c.Symbol('(')) {
    bound = Number(c);
    c.ExpectSymbol(')');
  }
  c.Expect("As");
  const std::optional<VarType> type = TypeNamed(c.Name());
  c.End();
  // Only strings can be declared as an array; another type with a bound is refused as a statement
  // not known.
  if (!type || (bound && type != VarType::kString)) c.Unknown();
  // Must come before the resize below, which would otherwise take its size from whatever the
  // module says. The bound is the last index: Dim V(3) makes four elements, 0 to 3.
  if (bound && (*bound < 0 || *bound > kMaxArrayBound))
    Fail("an array bound outside 0 to " + std::to_string(kMaxArrayBound));
  Variable variable{bound ? VarType::kStringArray : *type, Variant(), {}};
  switch (variable.type) {
    case VarType::kLong: variable.value = Variant(std::int32_t{0}); break;
    case VarType::kString: variable.value = Variant(""); break;
    // An object variable starts as an object pointer that is null, not as an empty value, so that
    // "Not V Is Nothing" can test it before its first Set; Condition refuses a value that is no
    // object.
    case VarType::kWorksheet:
    case VarType::kRange: variable.value = Variant(DispatchPtr()); break;
    case VarType::kStringArray:
      variable.strings.resize(static_cast<std::size_t>(*bound) + 1);
      break;
    case VarType::kVariant: break;
  }
  const std::string folded = win::FoldName(name);
  // Parameters are in the same map, so a Dim may not repeat a parameter's name either.
  if (frame.variables.contains(folded)) Fail("Duplicate declaration in current scope: " + name);
  // Charged before the variable is added, so that a refused one leaves the frame as it was.
  Hold(frame, 0, VariableBytes(folded, variable));
  frame.variables.emplace(folded, std::move(variable));
}

// "Set V = ThisWorkbook.Worksheets(NAME)" and "Set V = W.UsedRange.Find(...)".
void Execution::SetObject(Frame& frame, Cursor& c) {
  // The reference stays good while the right side runs, although that may call procedures: each
  // call has a frame of its own, and std::map does not move its elements.
  Variable& variable = Lookup(frame, c.Name());
  c.ExpectSymbol('=');
  Variant object;
  if (c.Word("ThisWorkbook")) {
    c.ExpectSymbol('.');
    c.Expect("Worksheets");
    c.ExpectSymbol('(');
    const Variant index = Expression(frame, c);
    c.ExpectSymbol(')');
    const Ref<excel::Worksheet> sheet = index.Vt() == VT_BSTR
                                            ? book_.SheetNamed(index.AsBStr().Text())
                                            : book_.Sheet(index.Vt() == VT_I4 ? index.AsI4() : 0);
    if (!sheet) Fail("Subscript out of range: no such worksheet");
    object = Variant(DispatchPtr(sheet));
  } else {
    excel::Worksheet& sheet = SheetOf(Lookup(frame, c.Name()).value);
    c.ExpectSymbol('.');
    c.Expect("UsedRange");
    c.ExpectSymbol('.');
    c.Expect("Find");
    c.ExpectSymbol('(');
    std::vector<Variant> args = Arguments(frame, c, ')');
    // Paid before the search starts, one step for each cell the sheet holds, so a search too big
    // for the limit is not begun.
    Work(sheet.Cells().Size());
    const Variant found =
        Invoke(UsedRange(sheet), excel::dispid::kFind, DISPATCH_METHOD, std::move(args));
    c.ExpectSymbol(')');
    // A search that finds nothing sets the variable to Nothing, which the module then tests with
    // "Not V Is Nothing".
    object = found.Vt() == VT_DISPATCH ? found : Variant(DispatchPtr());
  }
  c.End();
  // Nothing is not a sheet, so a search without a result fits a range variable and is refused for
  // a worksheet one.
  const bool is_sheet = dynamic_cast<excel::Worksheet*>(object.AsDispatch().Get()) != nullptr;
  const bool fits = variable.type == VarType::kVariant ||
                    (variable.type == VarType::kWorksheet && is_sheet) ||
                    (variable.type == VarType::kRange && !is_sheet);
  if (!fits) Fail("Type mismatch in Set");
  variable.value = std::move(object);
}

std::size_t Execution::ForEach(Frame& frame, Cursor& c, std::size_t pc) {
  c.Expect("Each");
  const std::string name = c.Name();
  c.Expect("In");
  c.Expect("ThisWorkbook");
  c.ExpectSymbol('.');
  c.Expect("Worksheets");
  c.End();
  Variable& variable = Lookup(frame, name);
  if (variable.type != VarType::kWorksheet && variable.type != VarType::kVariant)
    Fail("Type mismatch: For Each over worksheets needs a worksheet variable");
  // The first sheet is given to the variable at once, so the index of the sheet to come starts at
  // 1.
  Loop loop{pc, win::FoldName(name), book_.Sheets(), 1};
  // With no sheet the body is skipped whole: `end` is the line of the loop's Next, and no loop is
  // pushed for it to find.
  if (loop.sheets.empty()) return frame.procedure.lines[pc].end + 1;
  variable.value = Variant(DispatchPtr(loop.sheets.front()));
  // Both limits are checked before the loop is pushed, so that an error here leaves no loop whose
  // bytes were not counted.
  Work(loop.Bytes() / kCopyBytesPerStep);
  Hold(frame, 0, loop.Bytes());
  frame.loops.push_back(std::move(loop));
  return pc + 1;
}

void Execution::PopLoop(Frame& frame) {
  // The bytes are taken from the loop while it still exists; the caller makes sure there is one.
  Hold(frame, frame.loops.back().Bytes(), 0);
  frame.loops.pop_back();
}

std::size_t Execution::Next(Frame& frame, Cursor& c, std::size_t pc) {
  const std::optional<std::string> name =
      c.AtEnd() ? std::nullopt : std::optional<std::string>(c.Name());
  c.End();
  // Only the innermost loop can go on, and only at its own Next. This also catches a Next reached
  // after a handler's jump dropped the loops.
  if (frame.loops.empty() || frame.procedure.lines[frame.loops.back().head].end != pc)
    Fail("Next without For");
  Loop& loop = frame.loops.back();
  if (name && win::FoldName(*name) != loop.variable) Fail("Invalid Next control variable");
  // With three sheets, Next hands out index 1, then 2, and at 3 the loop ends; the variable keeps
  // the last sheet.
  if (loop.next == loop.sheets.size()) {
    PopLoop(frame);
    return pc + 1;
  }
  frame.variables.at(loop.variable).value = Variant(DispatchPtr(loop.sheets[loop.next++]));
  // Goes to the line after For Each, since running that line again would start a new loop.
  return loop.head + 1;
}

// "Not V Is Nothing", "IsError(V.Value)", "IsMissing(V)".
bool Execution::Condition(Frame& frame, Cursor& c) {
  if (c.Word("Not")) {
    const Variant& value = Lookup(frame, c.Name()).value;
    c.Expect("Is");
    c.Expect("Nothing");
    // A null object is a proper answer here, false; a value that is no object at all is an error.
    if (value.Vt() != VT_DISPATCH) Fail("Object required");
    return value.AsDispatch() != nullptr;
  }
  if (c.Word("IsError")) {
    c.ExpectSymbol('(');
    const DispatchPtr range = RangeOf(Lookup(frame, c.Name()).value);
    c.ExpectSymbol('.');
    c.Expect("Value");
    c.ExpectSymbol(')');
    return Invoke(range, excel::dispid::kValue, DISPATCH_PROPERTYGET).Vt() == VT_ERROR;
  }
  c.Expect("IsMissing");
  c.ExpectSymbol('(');
  // True for an optional parameter the caller left out, as Call stores Missing for it.
  const bool missing = Lookup(frame, c.Name()).value.IsMissing();
  c.ExpectSymbol(')');
  return missing;
}

void Execution::Assign(Frame& frame, const std::string& name, Cursor& c) {
  Variable& variable = Lookup(frame, name);
  // The variable was looked up first, so an undeclared name fails before the right side, which may
  // run a macro, has any effect.
  Variant value = Expression(frame, c);
  c.End();
  Store(frame, variable, std::move(value));
}

// Converts the value to the variable's type, then counts and stores it. A conversion or a charge
// that fails leaves the old value in place. Objects go through SetObject and array elements
// through AssignElement instead.
void Execution::Store(Frame& frame, Variable& variable, Variant value) {
  const auto convert = [&](VARTYPE vt) {
    Variant converted;
    if (Coerce(value, vt, converted) != S_OK) Fail("Type mismatch in assignment");
    value = std::move(converted);
  };
  switch (variable.type) {
    case VarType::kLong: convert(VT_I4); break;
    case VarType::kString: convert(VT_BSTR); break;
    case VarType::kVariant: break;
    default: Fail("Object and array variables are not assigned with =");
  }
  // Only the difference is charged: a string going from "abc" to "abcde" takes 2 bytes more, and
  // the other way round gives 2 back.
  Hold(frame, ValueBytes(variable.value), ValueBytes(value));
  variable.value = std::move(value);
}

// "V(N) = TEXT".
void Execution::AssignElement(Frame& frame, const std::string& name, Cursor& c) {
  Variable& variable = Lookup(frame, name);
  // The index is a number written in the statement; a variable or an expression is refused here.
  const std::int32_t index = Number(c);
  c.ExpectSymbol(')');
  c.ExpectSymbol('=');
  std::string text = StringExpression(c);
  c.End();
  if (variable.type != VarType::kStringArray) Fail("Expected array: " + name);
  // The sign is tested first, because a negative index cast to an unsigned type would become a
  // huge one.
  if (index < 0 || static_cast<std::size_t>(index) >= variable.strings.size())
    Fail("Subscript out of range: " + name + "(" + std::to_string(index) + ")");
  std::string& element = variable.strings[static_cast<std::size_t>(index)];
  Hold(frame, element.size(), text.size());
  element = std::move(text);
}

// "W.OnDoubleClick = NAME" and the other handlers, "W.UsedRange.Replace ...".
void Execution::Member(Frame& frame, const std::string& name, Cursor& c) {
  excel::Worksheet& sheet = SheetOf(Lookup(frame, name).value);
  static const std::pair<const char*, DISPID> kHandlers[] = {
      {"OnDoubleClick", excel::dispid::kOnDoubleClick},
      {"OnSheetActivate", excel::dispid::kOnSheetActivate},
      {"OnSheetDeactivate", excel::dispid::kOnSheetDeactivate},
  };
  // A handler name that does not match leaves the cursor where it is, so UsedRange can still be
  // read after the loop.
  for (const auto& [handler, dispid] : kHandlers) {
    if (c.Word(handler)) {
      c.ExpectSymbol('=');
      sheet.Handler(dispid) = StringExpression(c);
      c.End();
      return;
    }
  }
  c.Expect("UsedRange");
  c.ExpectSymbol('.');
  c.Expect("Replace");
  std::vector<Variant> args = Arguments(frame, c, '\0');
  c.End();
  // The modules replace a text by itself, to have the formulas calculated again; no module
  // rewrites the workbook's cells.
  if (args.size() < 2 || args[0].Vt() != VT_BSTR || args[1].Vt() != VT_BSTR ||
      args[0].AsBStr().Text() != args[1].AsBStr().Text())
    Fail("Replace of a text by another: the macro runner only replaces a text by itself");
  Work(sheet.Cells().Size());
  Invoke(UsedRange(sheet), excel::dispid::kReplace, DISPATCH_METHOD, std::move(args));
}

// A number, a text, a constant, "ThisWorkbook.Name", "Run(...)", a variable or "V.Index".
Variant Execution::Expression(Frame& frame, Cursor& c) {
  if (c.PeekSymbol('-') || c.PeekKind(MacroToken::Kind::kNumber)) return Variant(Number(c));
  if (c.PeekKind(MacroToken::Kind::kString) || (c.PeekWord("Chr") && c.PeekSymbol('(', 1)))
    return Variant(StringExpression(c));
  // Taken as a call only with the parenthesis after it, so a variable named Run can still be read;
  // the two calls below just step over what was seen here.
  if (c.PeekWord("Run") && c.PeekSymbol('(', 1)) {
    c.Word("Run");
    c.Symbol('(');
    // Run(...) inside the arguments of another recurses through Expression before any procedure is
    // called, so it must count as a level itself. When it runs a module's procedure, Call adds a
    // second level.
    const Nested nested(*this);
    Variant result = RunStatement(frame, c, ')');
    c.ExpectSymbol(')');
    return result;
  }
  if (c.Word("ThisWorkbook")) {
    c.ExpectSymbol('.');
    c.Expect("Name");
    return Variant(book_.Name());
  }
  const std::string name = c.Name();
  // Constants come before variables, so a variable that shares a name such as xlPart cannot be
  // read here.
  if (std::optional<Variant> constant = ConstantNamed(name)) return *constant;
  const Variable& variable = Lookup(frame, name);
  if (c.Symbol('.')) {
    c.Expect("Index");
    excel::Worksheet& sheet = SheetOf(variable.value);
    return Variant(sheet.Book()->IndexOf(sheet));
  }
  // The value is a copy, held while the statement runs.
  if (variable.type != VarType::kStringArray) {
    // Counted first, so that a value too big for the limits is refused before it is copied.
    Copy(ValueBytes(variable.value));
    return variable.value;
  }
  Copy(VariableBytes(name, variable));
  // The array starts at 0 and has as many elements as the Dim made, so indexes mean the same to
  // the macro that receives it.
  SafeArray array(VT_BSTR, {0, static_cast<std::uint32_t>(variable.strings.size())});
  for (std::size_t i = 0; i < variable.strings.size(); ++i)
    array.Put(static_cast<std::int32_t>(i), Variant(variable.strings[i]));
  return Variant(std::move(array));
}

// Texts and Chr(N) joined with "&".
std::string Execution::StringExpression(Cursor& c) {
  std::string text;
  do {
    if (c.Word("Chr")) {
      c.ExpectSymbol('(');
      const std::int32_t code = Number(c);
      c.ExpectSymbol(')');
      if (code < 0 || code > 255) Fail("Invalid procedure call: Chr(" + std::to_string(code) + ")");
      text += static_cast<char>(code);
    } else {
      text += c.Take(MacroToken::Kind::kString);
    }
  } while (c.Symbol('&'));
  return text;
}

// Arguments separated by commas up to `close` (or the end of the statement); an empty one is
// missing.
std::vector<Variant> Execution::Arguments(Frame& frame, Cursor& c, char close) {
  std::vector<Variant> args;
  const auto at_close = [&] { return close ? c.PeekSymbol(close) : c.AtEnd(); };
  if (at_close()) return args;
  for (;;) {
    // Looking for the close after a comma as well makes a trailing comma count: "1,,3" gives 1,
    // missing and 3, and "1," gives 1 and missing.
    args.push_back(c.PeekSymbol(',') || at_close() ? Variant::Missing() : Expression(frame, c));
    if (!c.Symbol(',')) return args;
  }
}

// "Run NAME, ARGS" as a statement, or inside "Run(...)".
Variant Execution::RunStatement(Frame& frame, Cursor& c, char close) {
  const std::string name = StringExpression(c);
  std::vector<Variant> args;
  // Without a comma the macro gets no arguments, which differs from "Run NAME," with its one
  // missing argument.
  if (c.Symbol(',')) args = Arguments(frame, c, close);
  return RunNamed(name, std::move(args));
}

// A procedure of the modules goes before a macro of the host with the same name. The first runs
// through Call and is counted as it goes; the second reports its work in one sum at the end.
Variant Execution::RunNamed(const std::string& name, std::vector<Variant> args) {
  if (const MacroProcedure* procedure = project_.Find(name))
    return Call(*procedure, std::move(args));
  if (!host_.HasMacro(name)) Fail("The macro '" + name + "' cannot be found.");
  // A macro that fails has done its work all the same: a module could call it again and again.
  std::size_t work = 0;
  Variant value;
  try {
    value = host_.RunMacro(name, std::move(args), work);
  } catch (...) {
    // If this sum passes the limit, the error that ends the run is thrown in place of the macro's
    // own, so a handler cannot go on from it.
    Work(work);
    throw;
  }
  Work(work);
  return value;
}

Variable& Execution::Lookup(Frame& frame, const std::string& name) {
  const auto found = frame.variables.find(win::FoldName(name));
  if (found == frame.variables.end()) Fail("Variable not defined: " + name);
  return found->second;
}

void Execution::Charge(std::size_t bytes) {
  // Nothing is added when this throws, so the count never contains bytes that were refused.
  if (bytes > limits_.held - std::min(held_, limits_.held)) throw OutOfMemoryError(limits_.held);
  held_ += bytes;
}

// What the frame's variables and loops hold, from `was` bytes to `now`.
void Execution::Hold(Frame& frame, std::size_t was, std::size_t now) {
  // Charge may throw, so it comes before frame.held changes; held_ and the frame's share of it
  // then still agree, and the end of the call gives back the right sum.
  if (now > was) {
    Charge(now - was);
  } else {
    held_ -= was - now;
  }
  frame.held = frame.held - was + now;
}

// A copy the running statement makes, held until it ends; counted before it is made.
void Execution::Copy(std::size_t bytes) {
  // A copy of 6400 bytes costs 100 steps, and one under 64 bytes costs none beyond its statement's
  // own. statement_held_ grows only after Charge has accepted the bytes, so StatementValues never
  // gives back more than was taken.
  Work(bytes / kCopyBytesPerStep);
  Charge(bytes);
  statement_held_ += bytes;
}

}  // namespace

MacroRunner::MacroRunner(excel::Workbook& book, MacroHost& host, MacroLimits limits)
    : book_(book), host_(host), limits_(limits) {}

// A project that does not compile runs nothing and shows why, as the spreadsheet shows a compile
// error when the workbook's procedure is to run.
MacroOutcome MacroRunner::Run(std::string_view procedure) {
  MacroOutcome outcome;
  // Opened before the modules are read, and kept until the screen is set to draw again.
  const InterruptScope interrupt;
  try {
    const MacroProject project(book_.Modules(), limits_.held);
    const MacroProcedure* found = project.Find(procedure);
    // A workbook without the procedure is no error: the caller sees `found` still false, and no
    // message is shown.
    if (!found) return outcome;
    outcome.found = true;
    Execution(book_, host_, project, limits_, interrupt, outcome).Call(*found, {});
    // Reached only when the call came back normally, so an error on record here is one that a
    // handler took.
    outcome.handled = !outcome.error.empty();
  } catch (const MacroError& error) {
    // Set here as well, because modules that do not compile throw before the procedure is looked
    // up.
    outcome.found = true;
    if (outcome.error.empty()) outcome.error = error.where + ": " + error.why;
    outcome.handled = false;
    win::MessageBox(win::kNoWindow, outcome.error, kSpreadsheetCaption, win::MB_OK);
  }
  // The spreadsheet draws again when the macros end, however they ended.
  if (outcome.found && book_.App())
    Invoke(DispatchPtr(book_.App()), excel::dispid::kScreenUpdating, DISPATCH_PROPERTYPUT,
           {Variant::Bool(true)});
  return outcome;
}

}  // namespace addin
