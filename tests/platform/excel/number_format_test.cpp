// Numbers as their formats show them: General in a column of the standard width, fixed decimals
// and percentages, scaling commas and scientific forms.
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

// Each comma right after the number's last placeholder, before or after the point, divides it
// by a thousand; a comma between placeholders of the fraction scales nothing.
TEST(FixedFormats, ScalingCommasAfterTheDecimalsDivideByAThousand) {
  const struct {
    double value;
    const char* format;
    const char* shown;
  } cases[] = {
      {1234567.89, "0.0,", "1234.6"},
      {1234567.89, "#,##0.00,,", "1.23"},
      {1234567.89, "#,##0.00,,\"M\"", "1.23M"},
      {-2500, "0.0,;(0.0,)", "(2.5)"},
      {999950, "0.0,", "1000.0"},
      {-49, "0.0,", "0.0"},  // rounded to zeros: no sign
      {1234567.89, "0.0,0", "1234567.89"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(excel::FormatNumber(c.value, c.format), c.shown) << c.value << " " << c.format;
}

TEST(ScientificFormats, ShowTheMantissaAndExponentTheFormatAsksFor) {
  const struct {
    double value;
    const char* format;
    const char* shown;
  } cases[] = {
      {1e-9, "0.00E+00", "1.00E-09"},
      {1234567, "0.00E+00", "1.23E+06"},
      {-1234567, "0.00E+00", "-1.23E+06"},
      {0, "0.00E+00", "0.00E+00"},
      {9.996, "0.00E+00", "1.00E+01"},  // the rounding carries into the exponent
      {1e300, "0.00E+00", "1.00E+300"},
      {1.5e-300, "0.0E+0", "1.5E-300"},
      {1234567, "0.00E-00", "1.23E06"},  // "E-" signs negative exponents only
      {0.00012, "0.0e-0", "1.2e-4"},
      {12345, "00.00E+00", "12.35E+03"},
      {12345, "##0.0E+0", "12.3E+3"},  // engineering: exponents in steps of three
      {0.00012345, "##0.0E+0", "123.5E-6"},
      {999999, "##0.0E+0", "1.0E+6"},
      {5, "#.##E+0", "5.E+0"},
      {123, "0.0E+00 \"kg\"", "1.2E+02 kg"},
      {-1e-9, "0.00E+00;(0.00E+00)", "(1.00E-09)"},
      {0.0125, "0.0E+0%", "1.3E+0%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(excel::FormatNumber(c.value, c.format), c.shown) << c.value << " " << c.format;
}

}  // namespace
