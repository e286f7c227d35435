/*
 * Checks that a double turned into base-129 text and back keeps all 64 bits, whatever number they
 * stand for. Worked examples fix the exact texts; the bulk tests go through RoundTrip, which takes
 * and answers bit patterns. Bits are compared because == would take -0.0 for 0.0 and would not
 * find a NaN equal to itself.
 */
#include "common/base129.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Takes int values because braces of char would refuse those above 127 where char is signed.
std::string Bytes(std::vector<int> values) { return std::string(values.begin(), values.end()); }

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Encodes, checks the text's form and decodes; answers the decoded bit pattern.
std::uint64_t RoundTrip(std::uint64_t bits) {
  const std::string text = DoubleToBase129(FromBits(bits));
  // Nine digits hold 129^9 values, a little over 63 bits, so a 64-bit pattern can need a tenth.
  EXPECT_LE(text.size(), 10u);
  for (char c : text) {
    // Digits run from 48 to 48 + 128 = 176; read as a signed char, 176 would be -80 and fail the
    // lower bound.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_GE(byte, 48) << std::hex << bits;
    EXPECT_LE(byte, 176) << std::hex << bits;
  }
  return Bits(Base129ToDouble(text));
}

TEST(Base129, EncodesTheWorkedExamples) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {1.0, Bytes({117, 159, 53, 154, 151, 149, 176, 57, 108})},
      {0.0, ""},
      {-0.0, Bytes({56, 145, 155, 145, 129, 86, 82, 83, 168})},
      {std::numeric_limits<double>::denorm_min(), Bytes({48, 48, 49})},
      {0.5, Bytes({53, 158, 77, 50, 69, 136, 102, 50, 108})},
      {-1.5, Bytes({157, 63, 172, 78, 160, 164, 77, 97, 99, 49})},
      {std::numeric_limits<double>::infinity(), Bytes({121, 143, 50, 171, 175, 72, 137, 75, 168})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleToBase129(c.value), c.text) << c.value;
    EXPECT_EQ(Bits(Base129ToDouble(c.text)), Bits(c.value)) << c.value;
    // The pointer overload ends at the terminator, which works because no digit is a zero byte.
    EXPECT_EQ(Bits(Base129ToDouble(c.text.c_str())), Bits(c.value)) << c.value;
  }
}

TEST(Base129, EmptyAndNullTextsDecodeToZero) {
  EXPECT_EQ(Bits(Base129ToDouble("")), Bits(0.0));
  EXPECT_EQ(Bits(Base129ToDouble(static_cast<const char*>(nullptr))), Bits(0.0));
}

TEST(Base129, SpecialValuesSurviveBitForBit) {
  using L = std::numeric_limits<double>;
  const std::uint64_t patterns[] = {
      Bits(L::max()), Bits(L::lowest()), Bits(L::min()), Bits(-L::min()),
      Bits(L::denorm_min()), Bits(-L::denorm_min()), Bits(L::infinity()), Bits(-L::infinity()),
      Bits(L::quiet_NaN()), Bits(-L::quiet_NaN()), Bits(L::signaling_NaN()),
      0x7FF0000000000001, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x000FFFFFFFFFFFFF,
      0x8000000000000000, 0x0000000100000000, 0x0000000000000001, 0x00000000FFFFFFFF,
  };
  for (std::uint64_t bits : patterns) EXPECT_EQ(RoundTrip(bits), bits) << std::hex << bits;
}

// Upper words around the digit boundaries decide how many digits come from the upper word.
TEST(Base129, UpperWordsAtDigitBoundariesSurvive) {
  // A second digit starts at 129 and a third at 129 * 129 = 16641, so each boundary is tried one
  // below, on it and one above.
  const std::uint32_t uppers[] = {0, 1, 128, 129, 130, 16640, 16641, 16642, 0xFFFFFFFF};
  const std::uint32_t lowers[] = {0, 1, 128, 129, 0x80000000, 0xFFFFFFFF};
  for (std::uint32_t upper : uppers) {
    for (std::uint32_t lower : lowers) {
      const std::uint64_t bits = (std::uint64_t{upper} << 32) | lower;
      EXPECT_EQ(RoundTrip(bits), bits) << std::hex << bits;
    }
  }
}

TEST(Base129, RandomBitPatternsSurvive) {
  // The fixed seed gives the same patterns on every run, so a failure can be repeated.
  std::mt19937_64 random(20000117);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    ASSERT_EQ(RoundTrip(bits), bits) << std::hex << bits;
    // Subnormal numbers and tiny upper words are rare among random patterns: make them.
    const std::uint64_t small = bits & 0x800000FFFFFFFFFF;
    // The mask keeps the sign and the low 40 bits: the exponent is zero, and the upper word
    // without its sign is at most 255.
    ASSERT_EQ(RoundTrip(small), small) << std::hex << small;
  }
}

}  // namespace
