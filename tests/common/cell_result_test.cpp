/*
 * Checks how a cell result is made from a data server record, copied and compared, and how an
 * XCode is cut to length, copied and compared. The builders at the top lay out a record's value
 * byte by byte, while Placed skips the record and sets the value and indices of a default result
 * directly. Result values are compared exactly, without a tolerance.
 */
#include "common/cell_result.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/xcode.h"

namespace {

CResult Placed(double value, std::int32_t first, std::int32_t second) {
  CResult result;
  result.value = value;
  result.first_index = first;
  result.second_index = second;
  return result;
}

ZVDS_RESULT Record(std::uint8_t status, std::uint16_t kind, std::int16_t scale) {
  ZVDS_RESULT record{};
  record.status = status;
  record.kind = kind;
  record.scale = scale;
  // The filler makes a conversion show that reads more bytes than the value has: a 4-byte integer
  // leaves the rest at 0xA5.
  std::memset(record.value, 0xA5, sizeof record.value);
  return record;
}

ZVDS_RESULT Int32Record(std::int32_t integer, std::int16_t scale) {
  ZVDS_RESULT record = Record(1, ZVDS_VALUE_INT32, scale);
  const auto bits = static_cast<std::uint32_t>(integer);
  // The lowest byte goes first whatever the byte order of the machine; the unsigned copy keeps the
  // shifts of a negative integer well defined.
  for (int i = 0; i < 4; ++i) record.value[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return record;
}

ZVDS_RESULT DoubleRecord(std::uint8_t status, double value) {
  ZVDS_RESULT record = Record(status, ZVDS_VALUE_DOUBLE, 0);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) record.value[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return record;
}

TEST(CResult, FromDataServerRecords) {
  struct Case {
    const char* what;
    ZVDS_RESULT record;
    std::uint8_t status;
    double value;
  };
  // The scale counts decimal places: 12345 with scale 2 is 123.45, and scale -3 turns 12 into
  // 12000. A kind without a conversion becomes an error even though the record's status is 1, and
  // an overflow drops the 7.0 it came with.
  const Case cases[] = {
      {"double", DoubleRecord(1, -2.5), CELL_VALUE, -2.5},
      {"integer, scale 2", Int32Record(12345, 2), CELL_VALUE, 123.45},
      {"integer, scale 0", Int32Record(12345, 0), CELL_VALUE, 12345.0},
      {"negative integer, scale 1", Int32Record(-5, 1), CELL_VALUE, -0.5},
      {"integer, negative scale", Int32Record(12, -3), CELL_VALUE, 12000.0},
      {"8-byte integer", Record(1, ZVDS_VALUE_INT64, 0), CELL_ERROR, 0.0},
      {"unknown kind", Record(1, 9, 0), CELL_ERROR, 0.0},
      {"overflow status", DoubleRecord(4, 7.0), CELL_OVERFLOW, 0.0},
  };
  for (const Case& c : cases) {
    const CResult result(c.record, 3, -1);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.value, c.value) << c.what;
    EXPECT_EQ(result.first_index, 3);
    EXPECT_EQ(result.second_index, -1);
    EXPECT_FALSE(result.whole_number);
  }
}

TEST(CResult, ConvertResultLeavesTheValueOfOtherKinds) {
  double value = 9.0;
  // The answer 3 takes the place of the record's status 1, and the caller's value stays, so the
  // caller has to set it beforehand.
  EXPECT_EQ(CResult::ConvertResult(Record(1, ZVDS_VALUE_INT64, 0), &value), 3);
  EXPECT_EQ(value, 9.0);
  // The record's status 0 is passed on and does not keep the double from being converted.
  EXPECT_EQ(CResult::ConvertResult(DoubleRecord(0, 1.5), &value), 0);
  EXPECT_EQ(value, 1.5);
}

TEST(CResult, StartsEmptyAndUnplaced) {
  const CResult result;
  EXPECT_EQ(result.status, CELL_NO_VALUE);
  EXPECT_EQ(static_cast<double>(result), 0.0);
  EXPECT_EQ(result.first_index, -1);
  EXPECT_EQ(result.second_index, -1);
  EXPECT_FALSE(result.whole_number);
}

TEST(CResult, CopiesEveryFieldTheFlagIncluded) {
  // Each value set here differs from that of a default result, so a field left out of the copy
  // would show.
  CResult source = Placed(2.5, 3, 7);
  source.status = CELL_VALUE;
  source.whole_number = true;
  CResult copy;
  copy = source;
  EXPECT_EQ(copy.status, CELL_VALUE);
  EXPECT_EQ(copy.value, 2.5);
  EXPECT_EQ(copy.first_index, 3);
  EXPECT_EQ(copy.second_index, 7);
  EXPECT_TRUE(CResult(source).whole_number);
}

// A negative index of the other result matches any index; statuses and flags are ignored.
TEST(CResult, ComparesValuesAndTheOtherResultsPlacedIndices) {
  const CResult mine = Placed(1.5, 3, 7);
  struct Case {
    CResult other;
    bool equal;
  };
  CResult other_status = Placed(1.5, 3, 7);
  other_status.status = CELL_ERROR;
  other_status.whole_number = true;
  // The value has to match in every case. The -5 shows that any negative index matches, not only
  // -1.
  const Case cases[] = {
      {Placed(1.5, 3, 7), true},  {Placed(1.5, -1, 7), true}, {Placed(1.5, -1, -1), true},
      {Placed(1.5, 3, -5), true}, {Placed(1.5, 4, 7), false}, {Placed(1.5, 3, 8), false},
      {Placed(1.25, 3, 7), false}, {other_status, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mine == c.other, c.equal)
        << c.other.value << " (" << c.other.first_index << ", " << c.other.second_index << ")";
  }
  // The rule is one-sided: a placed result does not match an unplaced one's -1.
  EXPECT_FALSE(Placed(1.5, -1, -1) == mine);
  // NaN is unequal to itself, so a result holding one does not even match its own copy.
  EXPECT_FALSE(Placed(NAN, 1, 1) == Placed(NAN, 1, 1));
}

TEST(CXCode, HoldsAtMostThreeCharacters) {
  struct Case {
    const char* text;
    const char* code;
  };
  // The limit counts bytes: of four bytes above 0x7F the first three stay unchanged. A null text
  // gives the empty code.
  const Case cases[] = {{"AB", "AB"}, {"ABCD", "ABC"}, {"ABC", "ABC"}, {"", ""}, {nullptr, ""},
                        {"\xE9\xB0\xFF\x80", "\xE9\xB0\xFF"}};
  for (const Case& c : cases) EXPECT_STREQ(CXCode(c.text).Text(), c.code);
  // A default code is three spaces, not the empty text.
  EXPECT_STREQ(CXCode().Text(), "   ");
}

TEST(CXCode, CopiesAreIndependent) {
  auto original = std::make_unique<CXCode>("XYZ");
  const CXCode copy(*original);
  CXCode assigned("Q");
  assigned = *original;
  // With the original gone, a copy that only pointed to its characters would now read freed
  // memory.
  original.reset();
  EXPECT_STREQ(copy.Text(), "XYZ");
  EXPECT_STREQ(assigned.Text(), "XYZ");
}

// Assigning a shorter code over a longer one must not leave the old bytes to be compared.
TEST(CXCode, EqualityStopsAtTheTerminator) {
  CXCode reused("ABC");
  reused = CXCode("A");
  EXPECT_TRUE(reused == CXCode("A"));
  // A code is not equal to a longer one it begins, nor, below, is the empty code equal to the
  // three spaces of a default one.
  EXPECT_FALSE(CXCode("AB") == CXCode("ABD"));
  EXPECT_FALSE(CXCode("") == CXCode());
  // Both texts are cut to ABC before they are compared, so a difference in the fourth character is
  // lost.
  EXPECT_TRUE(CXCode("ABCD") == CXCode("ABCE"));
}

}  // namespace
