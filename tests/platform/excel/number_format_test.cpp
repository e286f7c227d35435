// Numbers in the General format, as a column of the standard width shows them.
#include "excel/number_format.h"

#include <gtest/gtest.h>

namespace {

TEST(GeneralFormat, ShowsDigitsWhileTheyFitElevenCharacters) {
  const struct {
    double value;
    const char* shown;
  } cases[] = {
      {100000, "100000"},
      {600000000, "600000000"},
      {-600000000, "-600000000"},
      {12345678901, "12345678901"},
      {123456789012, "1.23457E+11"},
      {-12345678901, "-1.2346E+10"},  // the sign takes a character
      {99999999999.5, "1E+11"},       // rounds up past the width
      {1234567.891, "1234567.891"},
      {1234567.8915, "1234567.892"},  // the fraction rounded to fit, halves away from zero
      {-1234567.891, "-1234567.89"},
      {1.0 / 3, "0.333333333"},
      {-2.0 / 3, "-0.66666667"},
      {0.0001, "0.0001"},
      {0.000123456789, "0.000123457"},
      {0.0000123456, "1.23456E-05"},  // scientific shows more of a small number
      {1e-9, "0.000000001"},
      {1e-10, "1E-10"},
      {1e15, "1E+15"},
      {1.5e300, "1.5E+300"},
      {-2.5e-100, "-2.5E-100"},
      {203623.34399999995, "203623.344"},
      {0.1 + 0.2, "0.3"},
      {0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(excel::GeneralNumber(c.value), c.shown) << c.value;
    EXPECT_EQ(excel::FormatNumber(c.value, "General"), c.shown) << c.value;
  }
}

}  // namespace
