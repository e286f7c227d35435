/*
 * Drives Variant::ChangeType through tables of a value, a target type and the expected outcome as
 * text. ExpectChanges converts a copy of each value and compares either what Show() writes or the
 * name of the failure status, so type and content are checked together. Tests that need more than
 * one conversion, such as references, round trips and locale changes, call ChangeType directly.
 */
#include "ole/coercion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <locale>
#include <random>

#include "counted_object.h"
#include "ole/number_text.h"
#include "ole/variant.h"
#include "show_variant.h"

namespace {

using namespace ole;
using ole_test::Show;

struct Case {
  Variant value;
  VARTYPE vt;
  std::string expected;  // the result as Show() writes it, or the failure status
};

// Statuses without a name here keep their number, so an unexpected failure can still be told from
// the test output.
std::string Status(HRESULT hr) {
  switch (hr) {
    case DISP_E_TYPEMISMATCH: return "TYPEMISMATCH";
    case DISP_E_OVERFLOW: return "OVERFLOW";
    case DISP_E_BADVARTYPE: return "BADVARTYPE";
    default: return "status " + std::to_string(hr);
  }
}

// Works on a copy, so the original stays at hand for the rule that a failed conversion leaves the
// variant as it was.
void ExpectChanges(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Variant v = c.value;
    const HRESULT hr = v.ChangeType(c.vt);
    const std::string got = SUCCEEDED(hr) ? Show(v) : Status(hr);
    EXPECT_EQ(got, c.expected) << Show(c.value) << " to type " << c.vt;
    if (FAILED(hr)) {
      EXPECT_EQ(Show(v), Show(c.value)) << "changed on failure";
    }
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(ChangeType, NumbersAmongEachOther) {
  ExpectChanges({
      {int16_t{-7}, VT_I4, "I4 -7"},
      {-32768, VT_I2, "I2 -32768"},
      {32768, VT_I2, "OVERFLOW"},
      {70000, VT_R8, "R8 70000"},
      {2147483647, VT_R8, "R8 2147483647"},
      {1e10, VT_I4, "OVERFLOW"},
      {kNaN, VT_I4, "OVERFLOW"},
      {kInfinity, VT_I2, "OVERFLOW"},
  });
}

// Ties go to the even neighbour, and the range is checked after rounding. So 32767.5 becomes 32768
// and overflows VT_I2, while -32768.5 becomes -32768 and fits; 32767.4 rounds down and fits as
// well.
TEST(ChangeType, DoublesRoundHalfToEven) {
  ExpectChanges({
      {0.5, VT_I4, "I4 0"},
      {1.5, VT_I4, "I4 2"},
      {2.5, VT_I4, "I4 2"},
      {2.5000001, VT_I4, "I4 3"},
      {-0.5, VT_I4, "I4 0"},
      {-1.5, VT_I4, "I4 -2"},
      {-2.5, VT_I2, "I2 -2"},
      {-2.7, VT_I2, "I2 -3"},
      {32767.4, VT_I2, "I2 32767"},
      {32767.5, VT_I2, "OVERFLOW"},
      {-32768.5, VT_I2, "I2 -32768"},
      {2147483646.5, VT_I4, "I4 2147483646"},
      {2147483647.5, VT_I4, "OVERFLOW"},
      {-2147483648.5, VT_I4, "I4 -2147483648"},
  });
}

// True is -1 as a number, not 1. In the other direction anything but zero is true, and -0.25 shows
// that the test is made before any rounding, which would give 0.
TEST(ChangeType, BoolsAndNumbers) {
  ExpectChanges({
      {Variant::Bool(true), VT_I4, "I4 -1"},
      {Variant::Bool(false), VT_R8, "R8 0"},
      {5, VT_BOOL, "BOOL true"},
      {int16_t{0}, VT_BOOL, "BOOL false"},
      {-0.25, VT_BOOL, "BOOL true"},
      {0.0, VT_BOOL, "BOOL false"},
  });
}

// Text is read as a double and then rounded like one, which is why "-1.5" gives -2 and "1e3" is a
// valid integer. Blanks around the number are skipped, but the rest must be a number to its last
// character: no digit grouping, hexadecimal, "inf" or "nan". Text that is a number but too large
// is an overflow, not a type mismatch.
TEST(ChangeType, StringsToNumbers) {
  ExpectChanges({
      {" 42 ", VT_I4, "I4 42"},
      {"\t-1.5", VT_I4, "I4 -2"},
      {"+.5", VT_R8, "R8 0.5"},
      {"7.", VT_I2, "I2 7"},
      {"1e3", VT_I4, "I4 1000"},
      {"2.5E-1", VT_R8, "R8 0.25"},
      {"99999", VT_I2, "OVERFLOW"},
      {"1e400", VT_R8, "OVERFLOW"},
      {"", VT_I4, "TYPEMISMATCH"},
      {BStr(), VT_I4, "TYPEMISMATCH"},
      {"  ", VT_I4, "TYPEMISMATCH"},
      {"abc", VT_I4, "TYPEMISMATCH"},
      {"12abc", VT_I4, "TYPEMISMATCH"},
      {"1,000", VT_I4, "TYPEMISMATCH"},
      {"1 000", VT_I4, "TYPEMISMATCH"},
      {"1.2.3", VT_R8, "TYPEMISMATCH"},
      {".", VT_R8, "TYPEMISMATCH"},
      {"-", VT_R8, "TYPEMISMATCH"},
      {"1e", VT_R8, "TYPEMISMATCH"},
      {"0x10", VT_I4, "TYPEMISMATCH"},
      {"inf", VT_R8, "TYPEMISMATCH"},
      {"nan", VT_R8, "TYPEMISMATCH"},
      {"True", VT_I4, "TYPEMISMATCH"},
  });
}

// The words True and False match in any case and with blanks around them; other text must read as
// a number, which is then compared with zero.
TEST(ChangeType, StringsToBool) {
  ExpectChanges({
      {"True", VT_BOOL, "BOOL true"},
      {" fALSE ", VT_BOOL, "BOOL false"},
      {"TRUE", VT_BOOL, "BOOL true"},
      {"2", VT_BOOL, "BOOL true"},
      {"0.0", VT_BOOL, "BOOL false"},
      {"yes", VT_BOOL, "TYPEMISMATCH"},
      {"Truth", VT_BOOL, "TYPEMISMATCH"},
  });
}

// Doubles get the fewest digits that read back to the same value, and an exponent of at least two
// digits, as in 1.5E-07. Negative zero loses its sign, and values that are not finite have no
// text. A null string stays null instead of becoming an empty one.
TEST(ChangeType, ValuesToStrings) {
  ExpectChanges({
      {-5, VT_BSTR, "BSTR \"-5\""},
      {int16_t{7}, VT_BSTR, "BSTR \"7\""},
      {Variant::Bool(true), VT_BSTR, "BSTR \"True\""},
      {Variant::Bool(false), VT_BSTR, "BSTR \"False\""},
      {0.1, VT_BSTR, "BSTR \"0.1\""},
      {1.0 / 3, VT_BSTR, "BSTR \"0.3333333333333333\""},
      {-2.5, VT_BSTR, "BSTR \"-2.5\""},
      {123456789012.0, VT_BSTR, "BSTR \"123456789012\""},
      {1e300, VT_BSTR, "BSTR \"1E+300\""},
      {1.5e-7, VT_BSTR, "BSTR \"1.5E-07\""},
      {-0.0, VT_BSTR, "BSTR \"0\""},
      {kNaN, VT_BSTR, "OVERFLOW"},
      {-kInfinity, VT_BSTR, "OVERFLOW"},
      {BStr(), VT_BSTR, "BSTR null"},
  });
}

// An empty variant turns into a string that is empty but not null.
TEST(ChangeType, EmptyIsZeroAndNoText) {
  ExpectChanges({
      {Variant(), VT_I2, "I2 0"},
      {Variant(), VT_I4, "I4 0"},
      {Variant(), VT_R8, "R8 0"},
      {Variant(), VT_BOOL, "BOOL false"},
      {Variant(), VT_BSTR, "BSTR \"\""},
      {Variant(), VT_EMPTY, "EMPTY"},
  });
}

// Objects, arrays, Null and Missing convert to their own type at most. Array types must agree in
// the element type too, since elements are not converted one by one.
TEST(ChangeType, RefusesWhatHasNoConversion) {
  int destroyed = 0;
  const Variant object(DispatchPtr(MakeRef<ole_test::CountedObject>(destroyed)));
  const Variant numbers(SafeArray(VT_I4, {.lower = 0, .count = 1}));
  ExpectChanges({
      {object, VT_I4, "TYPEMISMATCH"},
      {object, VT_BSTR, "TYPEMISMATCH"},
      {object, VT_DISPATCH, "DISPATCH"},
      {5, VT_DISPATCH, "TYPEMISMATCH"},
      {Variant::Null(), VT_I4, "TYPEMISMATCH"},
      {Variant::Null(), VT_BSTR, "TYPEMISMATCH"},
      {Variant::Missing(), VT_I4, "TYPEMISMATCH"},
      {Variant::Missing(), VT_BSTR, "TYPEMISMATCH"},
      {5, VT_ERROR, "TYPEMISMATCH"},
      {5, VT_EMPTY, "TYPEMISMATCH"},
      {numbers, VT_ARRAY | VT_I4, "ARRAY 3"},
      {numbers, VT_ARRAY | VT_BSTR, "TYPEMISMATCH"},
      {numbers, VT_BSTR, "TYPEMISMATCH"},
      {"5", VT_ARRAY | VT_I4, "TYPEMISMATCH"},
  });
}

// These targets are refused for the type itself, whatever the value, so the status differs from
// that of a value that doesn't convert.
TEST(ChangeType, RefusesTypesItDoesNotMake) {
  ExpectChanges({
      {5, VT_VARIANT, "BADVARTYPE"},
      {5, VT_BYREF | VT_I4, "BADVARTYPE"},
      {5, 7, "BADVARTYPE"},  // a date
      {5, VT_ARRAY | VT_EMPTY, "BADVARTYPE"},
  });
}

TEST(ChangeType, ReadsReferencesThroughIntoAValue) {
  int32_t number = 12;
  Variant text("34");
  Variant v = Variant::ByRef(&number);
  ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
  EXPECT_EQ(Show(v), "BSTR \"12\"");
  v = Variant::ByRef(&text);
  ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
  EXPECT_EQ(Show(v), "I4 34");
  v = Variant::ByRef(&number);
  ASSERT_EQ(v.ChangeType(VT_I4), S_OK);  // same type: the reference becomes the value
  // Changing the number after the conversion shows that the variant holds a copy: it still reads
  // 12.
  number = 0;
  EXPECT_EQ(Show(v), "I4 12");
}

TEST(ChangeType, DoublesReadBackExactlyFromTheirText) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 bits(20240229);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns spread over all exponents, including very small and very large values
    // that random decimals would seldom reach. About one in 2048 is infinite or not a number and
    // is skipped, since those have no text.
    const double value = std::bit_cast<double>(bits());
    if (!std::isfinite(value)) continue;
    Variant v(value);
    ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
    const std::string text = v.AsBStr().Text();
    ASSERT_EQ(v.ChangeType(VT_R8), S_OK) << text;
    EXPECT_EQ(v.AsR8(), value) << text;
  }
}

// A locale whose decimal point is a comma, as a user's regional settings may give.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ChangeType, UsesAPointWhateverTheLocale) {
  // The new locale takes ownership of the facet and deletes it with its last copy.
  const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaDecimal));
  Variant v(2.5);
  const HRESULT to_text = v.ChangeType(VT_BSTR);
  Variant back("0.25");
  const HRESULT to_number = back.ChangeType(VT_R8);
  // The old locale is restored before any assertion, because a failing ASSERT returns at once and
  // would leave the comma in force for later tests.
  std::locale::global(previous);
  ASSERT_EQ(to_text, S_OK);
  EXPECT_EQ(v.AsBStr(), "2.5");
  ASSERT_EQ(to_number, S_OK);
  EXPECT_EQ(back.AsR8(), 0.25);
}

}  // namespace
