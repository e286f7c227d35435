/*
 * Runs subset programs: byte code for a stack machine that ends with one set of category indexes.
 * Run fetches an opcode and Step passes it to the method of its group, which reads operands from
 * the program, pops its inputs and pushes or updates an item. Sets, values, name conditions and
 * comparisons share the stack, so their kind is checked when they are taken, and registers keep
 * sets or constants for later steps. Work is summed in walks_ and tested after each successful
 * step; the first error ends the run.
 */
#include "zvds/query_program.h"

#include <array>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <variant>

#include "zvds/category_walks.h"
#include "zvds/member_values.h"
#include "zvds/name_match.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

// The numbers are the bytes found in programs, so they cannot be changed or reassigned.
enum Opcode : std::uint8_t {
  kEnd = 1,
  kLess = 12,
  kLessOrEqual = 13,
  kEqual = 14,
  kGreaterOrEqual = 16,
  kGreater = 17,
  kConstant = 22,
  kMemberCell = 27,
  kChildren = 100,
  kAtLevel = 101,
  kCategory = 102,
  kParents = 103,
  kMoveToRegister = 108,
  kRecallRegister = 109,
  kClose = 110,
  kIntersection = 111,
  kUnion = 112,
  kDifference = 113,
  kUpperLevel = 114,
  kNameMatch = 121,
  kNameText = 122,
  kMatchRule = 124,
  kStoreConstant = 128,
  kKeepWhere = 141,
  kLargest = 143,
  kSmallest = 144,
  kStepChildren = 150,
  kDomain = 151,
};

constexpr std::size_t kMaxStack = 64;
constexpr std::size_t kRegisters = 16;
constexpr std::uint8_t kPlainText = 1;
constexpr std::uint8_t kWildcards = 2;

// The cell of the member under test (27), or a constant of the program (22).
struct MemberCell {};
using Value = std::variant<MemberCell, ZVDS_RESULT>;

// A name match while it is written (121, then 122, then 124) and once complete.
struct NameCondition {
  bool wildcards = false;
  // Both stay empty until their opcode has run. NameMatchPart accepts a rule only after a text, so
  // a condition that has a rule is complete.
  std::optional<std::string> text;
  std::optional<std::uint8_t> rule;
};

// The operands are kept as they were pushed; they become numbers only in KeepComparison, once the
// members to test are known.
struct Comparison {
  std::uint8_t opcode;
  Value left;
  Value right;
};

using Item = std::variant<Term, Value, NameCondition, Comparison>;

// The default case is kGreater: Step sends only the five comparison opcodes to Compare, which
// stores the opcode used here. Equality is exact, without a tolerance.
bool Holds(std::uint8_t opcode, double left, double right) {
  switch (opcode) {
    case kLess: return left < right;
    case kLessOrEqual: return left <= right;
    case kEqual: return left == right;
    case kGreaterOrEqual: return left >= right;
    default: return left > right;
  }
}

// The state of one run of one program. It refers to the model and the request without copying
// them, so both must outlive it, and Run is meant to be called once, because position, stack and
// registers are not reset.
class ProgramRun {
public:
  ProgramRun(const CubeModel& model, const ProgramRequest& request)
      : model_(model), request_(request), walks_(model, request.work_limit) {}

  std::uint16_t Run(Term& result, std::string& explanation);

private:
  // Keeps the text and hands the status back, so that a method can fail in one return statement.
  std::uint16_t Fail(std::uint16_t status, std::string text) {
    explanation_ = std::move(text);
    return status;
  }
  std::string Where() const {
    return "opcode " + std::to_string(opcode_) + " at byte " + std::to_string(start_);
  }
  // `what` continues the sentence after the opcode and its position, so it starts with a verb and
  // has no full stop.
  std::uint16_t Malformed(const std::string& what) {
    return Fail(ZVDS_E_BAD_EXPRESSION, "The program is malformed: " + Where() + " " + what + ".");
  }
  std::uint16_t CutShort() {
    return Fail(ZVDS_E_BAD_EXPRESSION, "The program does not end (bytes 1 0) within " +
                                           std::to_string(request_.length) + " bytes.");
  }

  // Operands.
  std::uint16_t ReadByte(std::uint8_t& byte);
  std::uint16_t ReadWord(std::uint32_t& word);
  std::uint16_t ReadZeroWord();
  std::uint16_t ReadCategory(std::uint32_t& index);
  std::uint16_t ReadLevel(std::optional<LevelPlace>& level);
  std::uint16_t ReadRegister(std::size_t& number);
  std::uint16_t ReadText(std::string& text);
  std::uint16_t ReadConstant(ZVDS_RESULT& constant);

  // The stack.
  std::uint16_t Push(Item item);
  template <class T>
  std::uint16_t Pop(T& out, const char* what);

  std::uint16_t Step();
  std::uint16_t CategoryTerm();
  std::uint16_t SetOperation();
  std::uint16_t UpperLevel();
  std::uint16_t Register();
  std::uint16_t NameMatchPart();
  std::uint16_t Compare();
  std::uint16_t KeepWhere();
  std::uint16_t KeepExtreme();
  std::uint16_t Close();

  std::uint16_t Cells(const Term& members, std::vector<std::optional<double>>& values);
  std::uint16_t KeepNames(const NameCondition& condition, Term& members);
  std::uint16_t KeepComparison(const Comparison& comparison, Term& members);

  const CubeModel& model_;
  const ProgramRequest& request_;
  CategoryWalks walks_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;  // of the opcode being run
  std::uint8_t opcode_ = 0;
  std::vector<Item> stack_;
  std::array<std::optional<Item>, kRegisters> registers_;
  std::string explanation_;
};

// pos_ never goes beyond the length. The other reads rely on this when they subtract it from the
// length.
std::uint16_t ProgramRun::ReadByte(std::uint8_t& byte) {
  if (pos_ >= request_.length) return CutShort();
  byte = request_.program[pos_++];
  return ZVDS_OK;
}

// Lowest byte first: 44 1 0 0 is 300. The bytes left are tested before any is taken, so a cut word
// is not half read.
std::uint16_t ProgramRun::ReadWord(std::uint32_t& word) {
  if (request_.length - pos_ < 4) return CutShort();
  word = 0;
  for (int i = 0; i < 4; ++i) word |= std::uint32_t{request_.program[pos_++]} << (8 * i);
  return ZVDS_OK;
}

std::uint16_t ProgramRun::ReadZeroWord() {
  std::uint32_t word = 0;
  if (const auto status = ReadWord(word)) return status;
  if (word != 0) return Malformed("has a reserved operand that is not 0");
  return ZVDS_OK;
}

// Programs name categories by id, while sets hold indexes into model_.categories. The pointer
// found lies in that vector, so its distance from the start is the index.
std::uint16_t ProgramRun::ReadCategory(std::uint32_t& index) {
  std::uint32_t id = 0;
  if (const auto status = ReadWord(id)) return status;
  const Category* category = model_.FindCategory(id);
  if (!category)
    return Fail(ZVDS_E_NOT_FOUND, "The program names category " + std::to_string(id) + " (" +
                                      Where() + "), which the cube does not have.");
  index = static_cast<std::uint32_t>(category - model_.categories.data());
  return ZVDS_OK;
}

// The id 0 is valid and leaves `level` empty; the callers then choose leaves or drill path roots
// instead of a level.
std::uint16_t ProgramRun::ReadLevel(std::optional<LevelPlace>& level) {
  std::uint32_t id = 0;
  if (const auto status = ReadWord(id)) return status;
  level.reset();
  if (id == 0) return ZVDS_OK;
  const auto it = model_.ids.find(id);
  if (it == model_.ids.end() || it->second.kind != CubeModel::Kind::Level)
    return Fail(ZVDS_E_NOT_FOUND, "The program names level " + std::to_string(id) + " (" + Where() +
                                      "), which the cube does not have.");
  // One index holds two numbers, the second below 256: 515 gives 2 and 3.
  level = LevelPlace{it->second.index / 256, it->second.index % 256};
  return ZVDS_OK;
}

std::uint16_t ProgramRun::ReadRegister(std::size_t& number) {
  std::uint8_t byte = 0;
  if (const auto status = ReadByte(byte)) return status;
  if (byte >= kRegisters)
    return Malformed("names register " + std::to_string(byte) + "; there are " +
                     std::to_string(kRegisters) + ", 0 to " + std::to_string(kRegisters - 1));
  number = byte;
  return ZVDS_OK;
}

// The search for the closing zero stays within the program, and without one the program counts as
// cut short. The zero is stepped over but is not part of the text, which may be empty.
std::uint16_t ProgramRun::ReadText(std::string& text) {
  const auto* begin = request_.program + pos_;
  const auto* zero =
      static_cast<const std::uint8_t*>(std::memchr(begin, 0, request_.length - pos_));
  if (!zero) return CutShort();
  text.assign(begin, zero);
  pos_ += text.size() + 1;
  return ZVDS_OK;
}

std::uint16_t ProgramRun::ReadConstant(ZVDS_RESULT& constant) {
  if (request_.length - pos_ < sizeof constant) return CutShort();
  // Copied byte by byte because a constant may start at any offset, aligned or not. The program
  // holds it in the memory layout of ZVDS_RESULT.
  std::memcpy(&constant, request_.program + pos_, sizeof constant);
  pos_ += sizeof constant;
  return ZVDS_OK;
}

std::uint16_t ProgramRun::Push(Item item) {
  if (stack_.size() == kMaxStack)
    return Malformed("would hold more than " + std::to_string(kMaxStack) + " items open");
  stack_.push_back(std::move(item));
  return ZVDS_OK;
}

// Takes the top item only if it is of kind T; otherwise the stack and `out` stay as they are.
// `what` names the expected item in the error text.
template <class T>
std::uint16_t ProgramRun::Pop(T& out, const char* what) {
  if (stack_.empty()) return Malformed(std::string("finds no ") + what + " before it");
  T* top = std::get_if<T>(&stack_.back());
  if (!top) return Malformed(std::string("needs ") + what + " before it, and finds another item");
  out = std::move(*top);
  stack_.pop_back();
  return ZVDS_OK;
}

// Each of these opcodes is followed by a category id. What comes next differs: nothing for
// children, step children and parents, a zero word for the category itself and its domain, and a
// level id for kAtLevel, the default case.
std::uint16_t ProgramRun::CategoryTerm() {
  std::uint32_t category = 0;
  if (const auto status = ReadCategory(category)) return status;
  const Category& found = model_.categories[category];
  switch (opcode_) {
    case kChildren: return Push(found.children);
    case kStepChildren: return Push(found.step_children);
    case kParents: {
      Term parents;
      // The parent goes first and the step parents follow in their order. A category with neither
      // gives an empty set, which is no error.
      if (found.parent != kNone) parents.push_back(found.parent);
      parents.insert(parents.end(), found.step_parents.begin(), found.step_parents.end());
      return Push(std::move(parents));
    }
    case kCategory:
      if (const auto status = ReadZeroWord()) return status;
      return Push(Term{category});
    case kDomain:
      if (const auto status = ReadZeroWord()) return status;
      return Push(walks_.Subtree(category));
    default: {
      std::optional<LevelPlace> level;
      if (const auto status = ReadLevel(level)) return status;
      return Push(level ? walks_.OnLevel(category, *level) : walks_.Leaves(category));
    }
  }
}

std::uint16_t ProgramRun::SetOperation() {
  // The right set was pushed last and so is popped first. Swapping the two would turn a difference
  // around and change the order of a union.
  Term right, left;
  if (const auto status = Pop(right, "a set of categories")) return status;
  if (const auto status = Pop(left, "two sets of categories")) return status;
  if (opcode_ == kIntersection) return Push(walks_.AtOrBelow(left, right, true));
  if (opcode_ == kDifference) return Push(walks_.AtOrBelow(left, right, false));
  // A union keeps the left order and appends what is new from the right: 5 3 with 3 8 8 gives 5 3
  // 8. Repeats already in the left set are left there.
  std::unordered_set<std::uint32_t> seen(left.begin(), left.end());
  for (std::uint32_t member : right)
    if (seen.insert(member).second) left.push_back(member);
  walks_.work() += left.size() + right.size();
  return Push(std::move(left));
}

std::uint16_t ProgramRun::UpperLevel() {
  std::optional<LevelPlace> level;
  if (const auto status = ReadLevel(level)) return status;
  Term members;
  if (const auto status = Pop(members, "a set of categories")) return status;
  return Push(level ? walks_.AncestorsOnLevel(members, *level) : walks_.DrillPathRoots(members));
}

// Moving a set (108) and storing a constant (128) pop the item and replace what the register held.
// Recalling (109) pushes a copy, so a register can be read many times, and the size of a copied
// set is charged as work.
std::uint16_t ProgramRun::Register() {
  std::size_t number = 0;
  if (const auto status = ReadRegister(number)) return status;
  std::optional<Item>& held = registers_[number];
  if (opcode_ == kRecallRegister) {
    if (!held) return Malformed("reads register " + std::to_string(number) + ", which is empty");
    walks_.work() += std::holds_alternative<Term>(*held) ? std::get<Term>(*held).size() : 1;
    return Push(*held);
  }
  if (opcode_ == kMoveToRegister) {
    Term members;
    if (const auto status = Pop(members, "a set of categories")) return status;
    held = std::move(members);
    return ZVDS_OK;
  }
  Value value;
  if (const auto status = Pop(value, "a constant")) return status;
  // MemberCell is only a marker and has no number outside a test of members. With this check, a
  // Value in a register is certain to be a constant, which KeepExtreme needs for its count.
  if (!std::holds_alternative<ZVDS_RESULT>(value))
    return Malformed("stores a member's cell; only constants are stored");
  held = std::move(value);
  return ZVDS_OK;
}

// Builds one item in place over three opcodes: 121 pushes an open condition, 122 gives it the text
// and 124 the rule. A part that is repeated or out of order is refused, and so is one with another
// item on top of the condition.
std::uint16_t ProgramRun::NameMatchPart() {
  if (opcode_ == kNameMatch) {
    if (const auto status = ReadZeroWord()) return status;
    std::uint8_t mode = 0, reserved = 0;
    if (const auto status = ReadByte(mode)) return status;
    if (const auto status = ReadByte(reserved)) return status;
    if (mode != kPlainText && mode != kWildcards)
      return Malformed("has the mode " + std::to_string(mode) + " (1 plain text, 2 wildcards)");
    if (reserved != 0) return Malformed("has a reserved byte that is not 0");
    return Push(NameCondition{mode == kWildcards, std::nullopt, std::nullopt});
  }
  // Points into stack_, so nothing may be pushed or popped while it is in use.
  auto* condition = stack_.empty() ? nullptr : std::get_if<NameCondition>(&stack_.back());
  if (opcode_ == kNameText) {
    if (!condition || condition->text) return Malformed("does not follow an opened name match");
    std::string text;
    if (const auto status = ReadText(text)) return status;
    condition->text = std::move(text);
    return ZVDS_OK;
  }
  if (!condition || !condition->text || condition->rule)
    return Malformed("does not follow the text of a name match");
  std::uint8_t rule = 0;
  if (const auto status = ReadByte(rule)) return status;
  // Bits above the four known ones are refused, so 16 is an error; 0 passes and means contains,
  // without regard to case.
  if (rule & ~kMatchBits) return Malformed("has the match rule " + std::to_string(rule));
  condition->rule = rule;
  return ZVDS_OK;
}

// The value pushed last is the right side: a member's cell, then a constant, then 12 asks whether
// the cell is less than the constant.
std::uint16_t ProgramRun::Compare() {
  Value right, left;
  if (const auto status = Pop(right, "a value")) return status;
  if (const auto status = Pop(left, "two values")) return status;
  return Push(Comparison{opcode_, left, right});
}

std::uint16_t ProgramRun::Cells(const Term& members, std::vector<std::optional<double>>& values) {
  static const DisplayCurrencies kOwnCurrencies;
  // Without currencies in the request, a default object stands in; it is constant and shared by
  // all runs.
  const DisplayCurrencies& currencies = request_.currencies ? *request_.currencies : kOwnCurrencies;
  walks_.work() += members.size();
  // Writes its reason straight into explanation_, so a failure can be returned as it is, without
  // Fail.
  return MemberCells(model_, request_.context, currencies, members, values, explanation_);
}

// Needs a condition with both text and rule, since both are read without a test; KeepWhere makes
// sure of that. Members keep their order.
std::uint16_t ProgramRun::KeepNames(const NameCondition& condition, Term& members) {
  const NameMatch match(*condition.text, condition.wildcards, *condition.rule);
  Term kept;
  for (std::uint32_t member : members) {
    // Stops a long scan early. The shortened set is never an answer, because Run finds the same
    // limit passed after this step and fails.
    if (walks_.OverLimit()) break;
    if (match.Matches(model_.categories[member].label, walks_.work())) kept.push_back(member);
  }
  members = std::move(kept);
  return ZVDS_OK;
}

std::uint16_t ProgramRun::KeepComparison(const Comparison& comparison, Term& members) {
  std::vector<std::optional<double>> cells;
  // Cells are asked for only if a side needs them. Between two constants the outcome is the same
  // for every member, so all stay or none do.
  const bool needs_cells = std::holds_alternative<MemberCell>(comparison.left) ||
                           std::holds_alternative<MemberCell>(comparison.right);
  if (needs_cells)
    if (const auto status = Cells(members, cells)) return status;
  // cells is empty when both sides are constants, but then cells[i] is never reached.
  const auto value = [&](const Value& operand, std::size_t i) {
    const auto* constant = std::get_if<ZVDS_RESULT>(&operand);
    return constant ? ScaledValue(*constant) : cells[i];
  };
  Term kept;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto left = value(comparison.left, i);
    const auto right = value(comparison.right, i);
    // A member with no value on either side is dropped whatever the operator, so two missing
    // values do not count as equal.
    if (left && right && Holds(comparison.opcode, *left, *right)) kept.push_back(members[i]);
  }
  members = std::move(kept);
  return ZVDS_OK;
}

// Expects the condition on top and the set beneath it. The condition is popped without a check of
// its kind, since a comparison and a name match are both accepted; anything else is refused after
// the set has been popped.
std::uint16_t ProgramRun::KeepWhere() {
  if (stack_.empty()) return Malformed("finds no condition before it");
  Item condition = std::move(stack_.back());
  stack_.pop_back();
  Term members;
  if (const auto status = Pop(members, "a set of categories under its condition")) return status;
  walks_.work() += members.size();
  if (auto* comparison = std::get_if<Comparison>(&condition)) {
    if (const auto status = KeepComparison(*comparison, members)) return status;
  } else if (auto* names = std::get_if<NameCondition>(&condition); names && names->rule) {
    if (const auto status = KeepNames(*names, members)) return status;
  } else {
    return Malformed("needs a comparison or a complete name match before it");
  }
  return Push(std::move(members));
}

// The count does not come from the stack but from a register filled earlier: a constant and 128
// with register 0, then a set, 27, and 143 with register 0 keeps the largest.
std::uint16_t ProgramRun::KeepExtreme() {
  std::size_t number = 0;
  if (const auto status = ReadRegister(number)) return status;
  Value cell;
  if (const auto status = Pop(cell, "the members' cell (27)")) return status;
  if (!std::holds_alternative<MemberCell>(cell))
    return Malformed("needs the members' cell (27) before it, and finds a constant");
  Term members;
  if (const auto status = Pop(members, "a set of categories")) return status;
  // Null for an empty register and for one that holds a set, so both give the same error.
  const auto* held = registers_[number] ? std::get_if<Value>(&*registers_[number]) : nullptr;
  const auto* constant = held ? std::get_if<ZVDS_RESULT>(held) : nullptr;
  if (!constant)
    return Malformed("takes its count from register " + std::to_string(number) +
                     ", which holds no constant");
  const std::optional<double> count = ScaledValue(*constant);
  // A count that is no number, or not above 0, keeps nobody; a fraction is cut off.
  std::uint64_t n = 0;
  // 2.7 keeps 2 and 0.5 keeps none. From 1e18 on the largest integer is used instead, because
  // converting a double beyond the range of the integer type is undefined.
  if (count && *count >= 1) n = *count < 1e18 ? static_cast<std::uint64_t>(*count) : UINT64_MAX;
  std::vector<std::optional<double>> values;
  if (const auto status = Cells(members, values)) return status;
  return Push(KeepExtremes(members, values, n, opcode_ == kLargest));
}

// An empty stack becomes an empty set, so a program that selects nothing can still end well. More
// than one open item passes here and is refused by Run at the end.
std::uint16_t ProgramRun::Close() {
  if (stack_.empty()) return Push(Term{});
  if (!std::holds_alternative<Term>(stack_.back()))
    return Malformed("closes the program on an item that is not a set of categories");
  return ZVDS_OK;
}

// kEnd has no case here: Run handles it when a 0 follows, and a 1 followed by any other byte is
// reported as unknown.
std::uint16_t ProgramRun::Step() {
  switch (opcode_) {
    case kChildren:
    case kStepChildren:
    case kParents:
    case kAtLevel:
    case kCategory:
    case kDomain: return CategoryTerm();
    case kUnion:
    case kIntersection:
    case kDifference: return SetOperation();
    case kUpperLevel: return UpperLevel();
    case kMoveToRegister:
    case kRecallRegister:
    case kStoreConstant: return Register();
    case kNameMatch:
    case kNameText:
    case kMatchRule: return NameMatchPart();
    // Pushes the marker alone; no cell is computed until a condition or a largest/smallest step
    // uses it.
    case kMemberCell: return Push(Value{MemberCell{}});
    case kConstant: {
      ZVDS_RESULT constant{};
      if (const auto status = ReadConstant(constant)) return status;
      return Push(Value{constant});
    }
    case kLess:
    case kLessOrEqual:
    case kEqual:
    case kGreaterOrEqual:
    case kGreater: return Compare();
    case kKeepWhere: return KeepWhere();
    case kLargest:
    case kSmallest: return KeepExtreme();
    case kClose: return Close();
    default: return Fail(ZVDS_E_BAD_EXPRESSION, "The program holds an unknown " + Where() + ".");
  }
}

// Leaves the loop with success only at the closing 1 0, and `result` is written only there. Each
// other way out carries an error status.
std::uint16_t ProgramRun::Run(Term& result, std::string& explanation) {
  std::uint16_t status = ZVDS_OK;
  while (status == ZVDS_OK) {
    // Taken before the opcode is read, so that error texts name the opcode's own byte and not the
    // one after it.
    start_ = pos_;
    if ((status = ReadByte(opcode_))) break;
    // A 1 as the very last byte lacks its 0, so the program is cut short rather than ended.
    if (opcode_ == kEnd && pos_ == request_.length) {
      status = CutShort();
      break;
    }
    // Bytes after the 1 0 are not looked at, so the stated length may be larger than the program.
    if (opcode_ == kEnd && pos_ < request_.length && request_.program[pos_] == 0) {
      if (stack_.size() == 1 && std::holds_alternative<Term>(stack_.back())) {
        result = std::move(std::get<Term>(stack_.back()));
        return ZVDS_OK;
      }
      status =
          Fail(ZVDS_E_BAD_EXPRESSION, "The program ends at byte " + std::to_string(start_) +
                                          " with " + std::to_string(stack_.size()) +
                                          " items open; it must end with one set of categories.");
      break;
    }
    status = Step();
    // Tested after the step, so one step can pass the limit before the run stops; a step that
    // loops for long should watch the limit itself, as KeepNames does.
    if (status == ZVDS_OK && walks_.OverLimit())
      status = Fail(ZVDS_E_BAD_EXPRESSION, "The program needs more than " +
                                               std::to_string(request_.work_limit) +
                                               " steps of work, more than one query may do.");
  }
  // Reached only after an error, so a successful run leaves the caller's text untouched.
  explanation = explanation_;
  return status;
}

}  // namespace

// Makes a new ProgramRun for each call, so no register, stack item or work count passes from one
// program to the next.
std::uint16_t RunProgram(const CubeModel& model, const ProgramRequest& request,
                         std::vector<std::uint32_t>& members, std::string& explanation) {
  return ProgramRun(model, request).Run(members, explanation);
}

}  // namespace zvds
