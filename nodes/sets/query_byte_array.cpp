/*
 * Puts together the byte programs of subsets by appending opcodes and operands to a
 * CQueryByteArray. The Add overloads fix the layout of each operand, and the set_terms functions
 * write whole terms with them in postfix order. Conditions, exclusions and inclusions act on the
 * term already written, so the caller writes that term first. FindExpression also writes the
 * closing bytes; the other functions leave the program open for more terms.
 */
#include "nodes/sets/query_byte_array.h"

#include <cstring>

#include "nodes/cube/zvds_category.h"

// Shifting makes the order independent of the host: 0x01020304 becomes 04 03 02 01.
void CQueryByteArray::Add(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void CQueryByteArray::Add(std::string text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
}

void CQueryByteArray::Add(const ZVDS_RESULT& constant) {
  std::uint8_t bytes[sizeof(ZVDS_RESULT)];
  // Unlike the integers, the record goes in with the host's own layout, so a change to its fields
  // or packing changes the program.
  std::memcpy(bytes, &constant, sizeof bytes);
  bytes_.insert(bytes_.end(), bytes, bytes + sizeof bytes);
}

namespace set_terms {

namespace {

// A category as a term of its own: 102, its ID, a 32-bit 0.
void CategoryTerm(CQueryByteArray& expression, const ZVDSCategory& category) {
  expression.Add(set_op::kCategory);
  expression.Add(category.GetCategoryID());
  expression.Add(std::uint32_t{0});
}

// 0 means that no single comparison fits the type. It is also the value of kEnd, so the result
// must be tested before it is written.
std::uint8_t Comparison(std::int32_t type) {
  switch (type) {
    case 3: return set_op::kGreater;
    case 4: return set_op::kLess;
    case 6: return set_op::kGreaterOrEqual;
    case 7: return set_op::kLessOrEqual;
    case 8: return set_op::kEqual;
    default: return 0;
  }
}

// The cell value compared with a constant, then the members kept where it holds.
void CompareWith(CQueryByteArray& expression, const ZVDS_RESULT& constant, std::uint8_t op) {
  expression.Add(set_op::kCellValue);
  expression.Add(set_op::kConstant);
  expression.Add(constant);
  expression.Add(op);
  expression.Add(set_op::kKeepWhere);
}

}  // namespace

// The position flags are tested before contains, so 0x03 gives 4, and 0x0A gives 4 + 1 = 5.
std::uint8_t MatchByte(std::uint32_t flags) {
  std::uint8_t match = 0;
  if ((flags & find_flag::kBeginsWith) && (flags & find_flag::kEndsWith)) {
    match = 12;
  } else if (flags & find_flag::kBeginsWith) {
    match = 4;
  } else if (flags & find_flag::kEndsWith) {
    match = 8;
  } else if (flags & find_flag::kContains) {
    match = 2;
  }
  // Only the contains rule has this bit: 0x11 gives 0, while 0x12 stays 4.
  if (flags & find_flag::kLongNames) match &= static_cast<std::uint8_t>(~2u);
  if (flags & find_flag::kMatchCase) match |= 1;
  return match;
}

void FindCondition(CQueryByteArray& expression, const std::string& text, std::uint32_t flags) {
  // Without a text the preceding term stays unfiltered.
  if (text.empty()) return;
  expression.Add(set_op::kNameMatch);
  expression.Add(std::uint32_t{0});
  expression.Add(static_cast<std::uint8_t>((flags & find_flag::kWildCards) ? 2 : 1));
  expression.Add(std::uint8_t{0});
  expression.Add(set_op::kMatchText);
  expression.Add(text);
  expression.Add(set_op::kMatchRule);
  expression.Add(MatchByte(flags));
  expression.Add(set_op::kKeepWhere);
}

void FindExpression(CQueryByteArray& expression, const std::vector<ZVDSCategory*>& dimensions,
                    const std::string& text, std::uint32_t flags) {
  // Terms are joined from the second one written: a missing dimension leaves no term to join.
  bool first = true;
  for (const ZVDSCategory* dimension : dimensions) {
    if (!dimension) continue;
    expression.Add(set_op::kSearchDomain);
    expression.Add(dimension->GetCategoryID());
    expression.Add(std::uint32_t{0});
    FindCondition(expression, text, flags);
    // Each term is filtered before it is joined, so two dimensions give A, match, B, match, union.
    if (!first) expression.Add(set_op::kUnion);
    first = false;
  }
  expression.Add(set_op::kCloseSubset);
  expression.Add(set_op::kClose);
  expression.Add(set_op::kEnd);
}

void ExcludeTerms(CQueryByteArray& expression, const std::vector<ZVDSCategory*>& categories) {
  for (const ZVDSCategory* category : categories) {
    if (!category) continue;
    CategoryTerm(expression, *category);
    expression.Add(set_op::kDifference);
  }
}

void IncludeTerms(CQueryByteArray& expression, const std::vector<ZVDSCategory*>& categories) {
  bool first = true;
  for (const ZVDSCategory* category : categories) {
    if (!category) continue;
    CategoryTerm(expression, *category);
    if (!first) expression.Add(set_op::kUnion);
    first = false;
  }
  // The categories are joined among themselves first (A, B, union, intersection); intersecting
  // with each in turn would keep only what lies in all of them. If no category was written, the
  // operator is left out, as it would lack an operand.
  if (!first) expression.Add(set_op::kIntersection);
}

void ValueConstants(CQueryByteArray& expression, std::int32_t type, const ZVDS_RESULT& first) {
  if (type != 1 && type != 2) return;
  expression.Add(set_op::kConstant);
  expression.Add(first);
  expression.Add(set_op::kStoreConstant);
  // The register number has to match the one ValueCondition names.
  expression.Add(std::uint8_t{8});
}

void ValueCondition(CQueryByteArray& expression, std::int32_t type, const ZVDS_RESULT& first,
                    const ZVDS_RESULT& second) {
  if (type == 1 || type == 2) {
    expression.Add(set_op::kCellValue);
    expression.Add(type == 1 ? set_op::kLargest : set_op::kSmallest);
    expression.Add(std::uint8_t{8});
  } else if (type == 5) {
    CompareWith(expression, first, set_op::kGreaterOrEqual);
    // This test works on what the first one kept, so a range of 10 to 20 includes both ends.
    CompareWith(expression, second, set_op::kLessOrEqual);
  } else if (const std::uint8_t op = Comparison(type); op != 0) {
    CompareWith(expression, first, op);
  }
}

}  // namespace set_terms
