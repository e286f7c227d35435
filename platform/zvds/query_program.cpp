#include "zvds/query_program.h"

#include <algorithm>
#include <unordered_set>

#include "zvds/zvds.h"

namespace zvds {
namespace {

enum Opcode : std::uint8_t {
  kEnd = 1,
  kChildren = 100,
  kParents = 103,
  kUnion = 112,
  kStepChildren = 150,
};

constexpr std::size_t kMaxStack = 64;

using Term = std::vector<std::uint32_t>;

class ProgramRun {
public:
  ProgramRun(const CubeModel& model, const std::uint8_t* program)
      : model_(model), program_(program) {}

  std::uint16_t Run(Term& result, std::string& explanation);

private:
  std::uint16_t Fail(std::uint16_t status, std::string text) {
    explanation_ = std::move(text);
    return status;
  }
  std::uint16_t ReadCategory(const Category*& category);
  std::uint16_t Push(Term term);
  std::uint16_t Union();
  std::uint16_t Step(std::uint8_t opcode);
  Term Parents(const Category& category) const;

  const CubeModel& model_;
  const std::uint8_t* program_;
  std::size_t pos_ = 0;
  std::vector<Term> stack_;
  std::string explanation_;
};

std::uint16_t ProgramRun::ReadCategory(const Category*& category) {
  if (pos_ + 4 > kMaxProgramBytes)
    return Fail(ZVDS_E_BAD_EXPRESSION, "The program does not end within 65536 bytes.");
  std::uint32_t id = 0;
  for (int i = 0; i < 4; ++i) id |= std::uint32_t{program_[pos_++]} << (8 * i);
  category = model_.FindCategory(id);
  if (!category)
    return Fail(ZVDS_E_NOT_FOUND, "The program names category " + std::to_string(id) +
                                      ", which the cube does not have.");
  return ZVDS_OK;
}

std::uint16_t ProgramRun::Push(Term term) {
  if (stack_.size() == kMaxStack)
    return Fail(ZVDS_E_BAD_EXPRESSION, "The program holds more than 64 open terms.");
  stack_.push_back(std::move(term));
  return ZVDS_OK;
}

std::uint16_t ProgramRun::Union() {
  if (stack_.size() < 2)
    return Fail(ZVDS_E_BAD_EXPRESSION, "A union at byte " + std::to_string(pos_ - 1) +
                                           " has fewer than two terms before it.");
  Term last = std::move(stack_.back());
  stack_.pop_back();
  Term& first = stack_.back();
  std::unordered_set<std::uint32_t> seen(first.begin(), first.end());
  for (std::uint32_t member : last)
    if (seen.insert(member).second) first.push_back(member);
  return ZVDS_OK;
}

Term ProgramRun::Parents(const Category& category) const {
  Term parents;
  if (category.parent != kNone) parents.push_back(category.parent);
  parents.insert(parents.end(), category.step_parents.begin(), category.step_parents.end());
  return parents;
}

std::uint16_t ProgramRun::Step(std::uint8_t opcode) {
  if (opcode == kUnion) return Union();
  if (opcode != kChildren && opcode != kStepChildren && opcode != kParents)
    return Fail(ZVDS_E_BAD_EXPRESSION, "Opcode " + std::to_string(opcode) + " at byte " +
                                           std::to_string(pos_ - 1) +
                                           " is not run by this data server.");
  const Category* category = nullptr;
  if (const auto status = ReadCategory(category)) return status;
  if (opcode == kChildren) return Push(category->children);
  if (opcode == kStepChildren) return Push(category->step_children);
  return Push(Parents(*category));
}

std::uint16_t ProgramRun::Run(Term& result, std::string& explanation) {
  std::uint16_t status = ZVDS_OK;
  while (status == ZVDS_OK) {
    if (pos_ + 2 > kMaxProgramBytes) {
      status = Fail(ZVDS_E_BAD_EXPRESSION, "The program does not end within 65536 bytes.");
      break;
    }
    const std::uint8_t opcode = program_[pos_++];
    if (opcode == kEnd && program_[pos_] == 0) {
      if (stack_.size() == 1) {
        result = std::move(stack_.back());
        return ZVDS_OK;
      }
      status = Fail(ZVDS_E_BAD_EXPRESSION, "The program ends with " +
                                               std::to_string(stack_.size()) +
                                               " terms instead of one.");
      break;
    }
    status = Step(opcode);
  }
  explanation = explanation_;
  return status;
}

}  // namespace

std::uint16_t RunProgram(const CubeModel& model, const std::uint8_t* program,
                         std::vector<std::uint32_t>& members, std::string& explanation) {
  return ProgramRun(model, program).Run(members, explanation);
}

}  // namespace zvds
