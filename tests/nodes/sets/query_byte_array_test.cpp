// The byte programs of subsets: operand encodings and the terms each kind of subset writes.
#include "nodes/sets/query_byte_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/sets/set_definition.h"
#include "nodes/support/test_cube.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a 32-bit operand, low byte first.
Bytes Word(std::uint32_t value) {
  // Shifting instead of copying memory gives the same order on any host. Each cast keeps the low
  // eight bits, so 300 becomes 44, 1, 0, 0.
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Lets an expected program be spelled operand by operand: {151} is a part of one byte, Word(200) a
// part of four. Parts follow each other without gaps, and an empty part adds nothing.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Only the low byte of the number is stored, so the helper suits values from 0 to 255; 300 would
// be stored as 44. The members not set here start as zero.
ZVDS_RESULT Constant(std::int32_t value) {
  ZVDS_RESULT result{};
  result.status = ZVDS_CELL_VALUE;
  result.kind = ZVDS_VALUE_INT32;
  result.value[0] = static_cast<std::uint8_t>(value);
  return result;
}

// Reads the whole object as raw memory, so the expected operand follows the platform's own layout
// and size of ZVDS_RESULT instead of a byte list that would have to be kept in step with it.
Bytes ConstantBytes(std::int32_t value) {
  const ZVDS_RESULT constant = Constant(value);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&constant);
  return Bytes(bytes, bytes + sizeof constant);
}

TEST(QueryByteArray, OperandsAreLittleEndianUnpaddedAndTextEndsWithZero) {
  CQueryByteArray expression;
  EXPECT_EQ(expression.GetExprPtr(), nullptr);
  expression.Add(std::uint32_t{258});
  expression.Add(std::string("abc"));
  expression.Add(std::uint8_t{7});
  expression.Add(Constant(5));
  // 258 is 0x0102 and takes four bytes, the text takes three and its zero, and the 7 takes one.
  // The constant therefore starts at offset 9, with no filling to align it.
  EXPECT_EQ(expression.GetBytes(),
            Join({{0x02, 0x01, 0x00, 0x00, 'a', 'b', 'c', 0, 7}, ConstantBytes(5)}));
  // The pointer is the buffer's own address, not a copy. Adding more can move the buffer, so a
  // pointer taken earlier must be fetched again.
  EXPECT_EQ(expression.GetExprPtr(), expression.GetBytes().data());
  expression.RemoveAll();
  EXPECT_EQ(expression.GetExprPtr(), nullptr);
}

// Contains gives 2, begins 4, ends 8, and match case adds 1. Begins or ends displaces contains, so
// contains with begins is 4 and not 6. Long names takes away the 2 of contains but leaves 4 and 8
// alone: both ends with long names and match case is 4 + 8 + 1 = 13.
TEST(QueryByteArray, MatchByteFollowsTheFindFlags) {
  using namespace find_flag;
  const struct {
    std::uint32_t flags;
    std::uint8_t match;
  } cases[] = {
      {kContains, 2},
      {kBeginsWith, 4},
      {kEndsWith, 8},
      {kBeginsWith | kEndsWith, 12},
      {kContains | kMatchCase, 3},
      {kContains | kLongNames, 0},
      {kBeginsWith | kEndsWith | kLongNames | kMatchCase, 13},
      {kContains | kBeginsWith, 4},
      {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(set_terms::MatchByte(c.flags), c.match) << c.flags;
}

// The programs name categories by ID, so the expected bytes depend on the sales cube's numbering:
// PROD is 200, CAMP 201, HIKE 202, TENT 204 and WORLD 300.
class SubsetPrograms : public nodes_test::SalesCubeTest {
protected:
  ZVDSCategory* Category(const char* dimension, const char* code) {
    return cube_->GetCategoryNodeFromCode(dimension, code);
  }
};

TEST_F(SubsetPrograms, FindExpressionAsWrittenForOneAndTwoDimensions) {
  ZVDSCategory* products = Category("PROD", "PROD");
  ZVDSCategory* regions = Category("REG", "WORLD");
  CQueryByteArray one;
  set_terms::FindExpression(one, {products}, "abc", find_flag::kContains);
  // The search text stands inside the program with its closing zero. The byte after 124 is the
  // match byte, here 2 for contains, and 110, 1, 0 closes the program once.
  EXPECT_EQ(one.GetBytes(), Join({{151},
                                  Word(200),
                                  Word(0),
                                  {121},
                                  Word(0),
                                  {1, 0, 122, 'a', 'b', 'c', 0, 124, 2, 141, 110, 1, 0}}));

  CQueryByteArray two;
  set_terms::FindExpression(two, {products, nullptr, regions}, "t*",
                            find_flag::kWildCards | find_flag::kBeginsWith);
  // The condition is written again in full for each dimension. Its match byte is 4 for begins,
  // which the wildcard flag does not change. The join, 112, comes after the second dimension's
  // terms, and the null between the two leaves no trace.
  const Bytes condition = Join({{121}, Word(0), {2, 0, 122, 't', '*', 0, 124, 4, 141}});
  EXPECT_EQ(two.GetBytes(), Join({{151},
                                  Word(200),
                                  Word(0),
                                  condition,
                                  {151},
                                  Word(300),
                                  Word(0),
                                  condition,
                                  {112, 110, 1, 0}}));

  // A missing first dimension leaves nothing to join the next one with.
  CQueryByteArray missing_first;
  set_terms::FindExpression(missing_first, {nullptr, products}, "", find_flag::kContains);
  EXPECT_EQ(missing_first.GetBytes(), Join({{151}, Word(200), Word(0), {110, 1, 0}}));

  CQueryByteArray empty;
  // An empty text writes no condition at all, so only the dimension's own term and the closing
  // bytes remain.
  set_terms::FindExpression(empty, {products}, "", find_flag::kContains);
  EXPECT_EQ(empty.GetBytes(), Join({{151}, Word(200), Word(0), {110, 1, 0}}));
}

TEST_F(SubsetPrograms, IncludeAndExcludeTerms) {
  CQueryByteArray expression;
  // The null after TENT is passed over, and the excluded category ends in 113. The included ones
  // follow: 112 after the second joins the pair, and 111 closes the group.
  set_terms::ExcludeTerms(expression, {Category("PROD", "TENT"), nullptr});
  set_terms::IncludeTerms(expression, {Category("PROD", "CAMP"), Category("PROD", "HIKE")});
  EXPECT_EQ(expression.GetBytes(), Join({{102},
                                         Word(204),
                                         Word(0),
                                         {113},
                                         {102},
                                         Word(201),
                                         Word(0),
                                         {102},
                                         Word(202),
                                         Word(0),
                                         {112, 111}}));
  // With no category left to write, even the closing 111 is left out.
  CQueryByteArray none;
  set_terms::IncludeTerms(none, {});
  set_terms::IncludeTerms(none, {nullptr});
  EXPECT_TRUE(none.GetBytes().empty());
  // A single remaining category needs no 112 but still gets its 111.
  CQueryByteArray missing_first;
  set_terms::IncludeTerms(missing_first, {nullptr, Category("PROD", "CAMP")});
  EXPECT_EQ(missing_first.GetBytes(), Join({{102}, Word(201), Word(0), {111}}));
}

// Types 1 and 2 put the constant into a program of its own, and their condition repeats only its
// last byte, 8. Types 3 to 8 carry the constant inside the condition and leave the constants
// empty. Type 5 is the condition of type 6 on the first value followed by that of type 7 on the
// second. The types just outside the range, 0 and 9, write nothing.
TEST(SubsetValueTerms, EachRestrictionTypeWritesItsCondition) {
  const Bytes first = ConstantBytes(3);
  const Bytes second = ConstantBytes(9);
  const struct {
    std::int32_t type;
    Bytes constants;
    Bytes condition;
  } cases[] = {
      {1, Join({{22}, first, {128, 8}}), {27, 143, 8}},
      {2, Join({{22}, first, {128, 8}}), {27, 144, 8}},
      {3, {}, Join({{27, 22}, first, {17, 141}})},
      {4, {}, Join({{27, 22}, first, {12, 141}})},
      {5, {}, Join({{27, 22}, first, {16, 141, 27, 22}, second, {13, 141}})},
      {6, {}, Join({{27, 22}, first, {16, 141}})},
      {7, {}, Join({{27, 22}, first, {13, 141}})},
      {8, {}, Join({{27, 22}, first, {14, 141}})},
      {0, {}, {}},
      {9, {}, {}},
  };
  for (const auto& c : cases) {
    CQueryByteArray constants, condition;
    set_terms::ValueConstants(constants, c.type, Constant(3));
    // Both values are passed for every type, but the 9 reaches the bytes only for type 5.
    set_terms::ValueCondition(condition, c.type, Constant(3), Constant(9));
    EXPECT_EQ(constants.GetBytes(), c.constants) << c.type;
    EXPECT_EQ(condition.GetBytes(), c.condition) << c.type;
  }
}

TEST_F(SubsetPrograms, ParentageExpressionByNumberOfLevels) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  EXPECT_EQ(subset.GetSetExprPtr(), nullptr);  // no root
  EXPECT_TRUE(subset.GetExpression().GetBytes().empty());

  // With a root and no levels, the program is one term whose second word is zero.
  subset.SetRootCat(Category("PROD", "PROD"));
  ASSERT_NE(subset.GetSetExprPtr(), nullptr);
  EXPECT_EQ(subset.GetExpression().GetBytes(), Join({{101}, Word(200), Word(0), {1, 0}}));

  // Each level repeats the root's ID and puts a level number in the second word, 21 for CAMP and
  // 22 for TENT, not the categories' own IDs 201 and 204. The null is skipped, so two terms are
  // joined by one 112.
  subset.AddLevel(Category("PROD", "CAMP"));
  subset.AddLevel(nullptr);
  subset.AddLevel(Category("PROD", "TENT"));
  // Called for its effect: it builds the program anew from the current levels, replacing the
  // earlier bytes instead of adding to them. Without this call GetExpression would still show the
  // program made for the root alone.
  subset.GetSetExprPtr();
  EXPECT_EQ(subset.GetExpression().GetBytes(),
            Join({{101}, Word(200), Word(21), {101}, Word(200), Word(22), {112, 1, 0}}));
}

}  // namespace
