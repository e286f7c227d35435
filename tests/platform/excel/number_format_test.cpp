// Numbers as their formats show them: General in a column of the standard width, fixed decimals
// and percentages.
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
      {0.000099999999995, "0.0001"},  // rounded to what fits before the form is chosen
      {-0.000099999999995, "-0.0001"},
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

// Each number as the spreadsheet keeps it, 15 significant digits, then rounded to the format's
// decimals with halves away from zero: no digit shows that the number lacks.
TEST(FixedFormats, RoundTheFifteenDigitsTheSpreadsheetKeeps) {
  const struct {
    double value;
    const char* format;
    const char* shown;
  } cases[] = {
      {1.005, "#,##0.00", "1.01"},
      {2222.345, "#,##0.00", "2,222.35"},
      {-0.285, "#,##0.00", "-0.29"},
      {2.675, "#,##0.00", "2.68"},
      {42.974999999999994, "#,##0.00", "42.98"},
      {0.02675, "0.00%", "2.68%"},
      {-0.00005, "0.00%", "-0.01%"},
      {856543897195000, "0.000", "856543897195000.000"},
      {3153458865219249, "#,##0.00", "3,153,458,865,219,250.00"},
      {57315314044496.945, "0.0", "57315314044496.9"},
      {1e20, "0", "100000000000000000000"},
      {100000000000002.5, "0", "100000000000003"},  // an exact half of the 15th digit
      {0.1 + 0.2, "0.00000000000000000", "0.30000000000000000"},
      {9.995, "0.00", "10.00"},
      {0.004, "0.00", "0.00"},
      {-0.005, "0.00", "-0.01"},
      {2675, "0,.00", "2.68"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(excel::FormatNumber(c.value, c.format), c.shown) << c.value << " " << c.format;
}

}  // namespace
