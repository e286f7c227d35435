#include "zvds/cell_requests.h"

#include "zvds/zvds.h"

namespace zvds {
namespace {

constexpr std::uint8_t kTupleMember = 28;
constexpr std::uint8_t kCellValue = 27;
constexpr std::uint8_t kEnd = 1;

std::uint16_t CategoryIndex(const CubeModel& model, std::uint32_t id, std::uint32_t& index,
                            std::string& explanation) {
  const Category* category = model.FindCategory(id);
  if (!category) {
    explanation = "The cube has no category " + std::to_string(id) + ".";
    return ZVDS_E_NOT_FOUND;
  }
  index = static_cast<std::uint32_t>(category - model.categories.data());
  return ZVDS_OK;
}

}  // namespace

std::uint16_t ReadCategoryList(const CubeModel& model, const std::uint32_t* ids,
                               std::vector<std::uint32_t>& categories, std::string& explanation) {
  categories.clear();
  if (!ids) return ZVDS_OK;
  for (std::size_t i = 0; ids[i] != 0; ++i) {
    if (i == kMaxListIds) {
      explanation = "A category list holds more than " + std::to_string(kMaxListIds) +
                    " IDs or lacks its closing 0.";
      return ZVDS_E_INVALID_ARGUMENT;
    }
    std::uint32_t index = 0;
    if (const auto status = CategoryIndex(model, ids[i], index, explanation)) return status;
    categories.push_back(index);
  }
  return ZVDS_OK;
}

std::uint16_t ReadCellExpression(const CubeModel& model, const std::uint8_t* bytes,
                                 std::size_t limit, std::size_t& used,
                                 std::vector<std::uint32_t>& categories,
                                 std::string& explanation) {
  categories.clear();
  std::size_t pos = 0;
  std::uint16_t unknown = ZVDS_OK;
  while (pos < limit && bytes[pos] == kTupleMember) {
    if (pos + 5 > limit) break;
    if (categories.size() == kMaxExpressionTerms) {
      explanation = "A cell expression names more than " +
                    std::to_string(kMaxExpressionTerms) + " categories.";
      return ZVDS_E_BAD_EXPRESSION;
    }
    std::uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= std::uint32_t{bytes[pos + 1 + i]} << (8 * i);
    std::uint32_t index = 0;
    if (const auto status = CategoryIndex(model, id, index, explanation)) unknown = status;
    categories.push_back(index);
    pos += 5;
  }
  if (pos + 2 > limit || bytes[pos] != kCellValue || bytes[pos + 1] != kEnd) {
    explanation = "A cell expression must be \"28 ID\" terms closed by \"27 1\"; byte " +
                  std::to_string(pos) + " breaks the form or the expression is cut short.";
    return ZVDS_E_BAD_EXPRESSION;
  }
  used = pos + 2;
  return unknown;
}

ZVDS_RESULT MissingCell() {
  ZVDS_RESULT cell{};
  cell.status = ZVDS_CELL_MISSING;
  cell.kind = ZVDS_VALUE_DOUBLE;
  return cell;
}

CellAdder::CellAdder(CellBatch& batch, const CubeModel& model,
                     const std::vector<std::uint32_t>& context,
                     const DisplayCurrencies& currencies)
    : batch_(batch), model_(model), currencies_(currencies), context_(model), cell_(model) {
  context_.Overlay(context);
}

void CellAdder::Add(const std::vector<std::uint32_t>& categories) {
  cell_.Assign(context_);
  cell_.Overlay(categories);
  const std::uint32_t measure = cell_.Measure();
  batch_.Add(cell_, measure == kNone ? 1.0 : CurrencyFactor(model_, currencies_, measure));
}

}  // namespace zvds
