// Sums and calculations at the edges of their value types: a running sum may pass the type's
// range while the total fits, exact integers must not pass through doubles, and doubles are
// summed without drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "edge_cube.h"
#include "zvds/currencies.h"
#include "zvds/exact_sum.h"
#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using namespace zvds_test;

// The columns of a fact row, as EdgeLeaf writes them.
std::string Row(const std::string& amount, const std::string& big, const std::string& long_count,
                const std::string& huge, const std::string& tenths = "NULL",
                const std::string& long_b = "NULL") {
  return amount + ", " + big + ", " + long_count + ", " + huge + ", " + tenths + ", " + long_b;
}
std::string Amount(const std::string& v) { return Row(v, "NULL", "NULL", "NULL"); }
std::string Big(const std::string& v) { return Row("NULL", v, "NULL", "NULL"); }
std::string Long(const std::string& v) { return Row("NULL", "NULL", v, "NULL"); }
std::string Huge(const std::string& v) { return Row("NULL", "NULL", "NULL", v); }

const std::string kInt64Max = "9223372036854775807";
const std::string kInt64Min = "(-9223372036854775807 - 1)";

struct Expected {
  std::uint8_t status;
  double value = 0;  // a double's value, or a 32-bit record's units
};

// A leaf of its own with these fact rows, and what its measure must answer.
struct Case {
  const char* name;
  std::uint32_t measure;
  std::vector<std::string> rows;
  Expected expected;
};

void ExpectAnswer(const ZVDS_RESULT& result, const Expected& expected) {
  ASSERT_EQ(result.status, expected.status);
  if (expected.status != ZVDS_CELL_VALUE) return;
  if (result.kind == ZVDS_VALUE_INT32)
    EXPECT_EQ(Int32Of(result), expected.value);
  else
    EXPECT_EQ(DoubleOf(result), expected.value);
}

// Each case's rows are summed in every order, in one chunk and spread over several: only the
// total decides whether a sum overflows.
TEST(EdgeSums, OnlyTheTotalDecidesInEveryOrder) {
  const std::vector<Case> cases = {
      {"64-bit, running sum past the top",
       kEdgeLong,
       {Long(kInt64Max), Long("1"), Long("-2")},
       {ZVDS_CELL_VALUE, 9223372036854775806.0}},
      {"64-bit, back from past the top",
       kEdgeLong,
       {Long(kInt64Max), Long("1000"), Long("-9223372036854775806")},
       {ZVDS_CELL_VALUE, 1001}},
      {"64-bit, back from past the bottom",
       kEdgeLong,
       {Long(kInt64Min), Long("-5"), Long(kInt64Max)},
       {ZVDS_CELL_VALUE, -6}},
      {"64-bit, total past the top",
       kEdgeLong,
       {Long(kInt64Max), Long("1"), Long("0")},
       {ZVDS_CELL_OVERFLOW}},
      {"64-bit, total past the bottom",
       kEdgeLong,
       {Long(kInt64Min), Long("-1"), Long("0")},
       {ZVDS_CELL_OVERFLOW}},
      {"32-bit, the lowest value",
       kEdgeBig,
       {Big("-2147483647"), Big("-1"), Big("0")},
       {ZVDS_CELL_VALUE, -2147483648.0}},
      {"32-bit cents, the lowest value",
       kEdgeAmount,
       {Amount("-2147483648"), Amount("0"), Amount("0")},
       {ZVDS_CELL_VALUE, -2147483648.0}},
      {"32-bit, total below the lowest",
       kEdgeBig,
       {Big("-2147483647"), Big("-1"), Big("-1")},
       {ZVDS_CELL_OVERFLOW}},
      {"32-bit, total past the top",
       kEdgeBig,
       {Big("2147483647"), Big("1"), Big("0")},
       {ZVDS_CELL_OVERFLOW}},
      {"double, running sum past the largest",
       kEdgeHuge,
       {Huge("1.5e308"), Huge("1.5e308"), Huge("-1.5e308")},
       {ZVDS_CELL_VALUE, 1.5e308}},
      {"double, largest twice and back",
       kEdgeHuge,
       {Huge("1.7976931348623157e308"), Huge("1.7976931348623157e308"),
        Huge("-1.7976931348623157e308")},
       {ZVDS_CELL_VALUE, DBL_MAX}},
      {"double, total past the largest",
       kEdgeHuge,
       {Huge("1.5e308"), Huge("1.5e308"), Huge("0")},
       {ZVDS_CELL_OVERFLOW}},
      {"double, a one lost between large values",
       kEdgeHuge,
       {Huge("1e16"), Huge("1"), Huge("-1e16")},
       {ZVDS_CELL_VALUE, 1}},
  };
  std::vector<EdgeLeaf> leaves;
  std::vector<std::size_t> case_of_leaf;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<std::string> rows = cases[c].rows;
    std::sort(rows.begin(), rows.end());
    do {
      leaves.push_back({rows});
      case_of_leaf.push_back(c);
    } while (std::next_permutation(rows.begin(), rows.end()));
  }
  for (bool spread : {false, true}) {
    SCOPED_TRACE(spread ? "spread over chunks" : "in one chunk");
    Session session;
    OpenCube cube(session, EdgeCube(spread ? "edge-spread.mdc" : "edge.mdc", leaves, spread));
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    std::vector<std::vector<std::uint32_t>> cells;
    for (std::size_t i = 0; i < leaves.size(); ++i)
      cells.push_back(
          {kEdgeFirstLeaf + static_cast<std::uint32_t>(i), cases[case_of_leaf[i]].measure});
    const auto results = XQuery(cube.connection, {}, cells);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      const auto& rows = leaves[i].rows;
      SCOPED_TRACE(std::string(cases[case_of_leaf[i]].name) + ": " + rows[0] + " / " + rows[1] +
                   " / " + rows[2]);
      ExpectAnswer(results[i], cases[case_of_leaf[i]].expected);
    }
  }
}

// 100 000 tenths sum to 10 000, and a one between two large values is kept: the leaves and the
// area above them show the sums of their facts, not the drift of adding doubles.
TEST(EdgeSums, DoublesAddWithoutDrift) {
  const std::vector<EdgeLeaf> leaves = {
      {{Huge("0.1")}, true, 100000},
      {{Huge("1e16"), Huge("1"), Huge("-1e16")}, true},
  };
  for (bool spread : {false, true}) {
    SCOPED_TRACE(spread ? "spread over chunks" : "in one chunk");
    Session session;
    OpenCube cube(session, EdgeCube("drift.mdc", leaves, spread));
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    const auto results = XQuery(
        cube.connection, {},
        {{kEdgeFirstLeaf, kEdgeHuge}, {kEdgeFirstLeaf + 1, kEdgeHuge}, {kEdgeGroup, kEdgeHuge}});
    ExpectAnswer(results[0], {ZVDS_CELL_VALUE, 10000});
    ExpectAnswer(results[1], {ZVDS_CELL_VALUE, 1});
    ExpectAnswer(results[2], {ZVDS_CELL_VALUE, 10001});
  }
}

// A compensated sum answers the exact total of its doubles rounded once, also where the rounding
// errors of its additions span more than one double holds: a one beside values of 1e100, tenths
// after a half-way rounding at 2^61, and tenths after a million additions of 1e16 whose errors
// reach the thousands (the group's rows, over many chunks). Whatever the rows' order.
TEST(EdgeSums, CompensatedSumsAreTheExactTotalRoundedOnce) {
  const auto rows = [](std::vector<std::string> values) {
    std::vector<std::string> out;
    for (const std::string& value : values) out.push_back(Huge(value));
    return out;
  };
  const std::vector<EdgeLeaf> leaves = {
      {rows({"1e100", "1e100", "1e100", "-1e100", "-1e100", "-1e100", "1"})},
      {rows({"1152921504606846976.0", "1152921504606847232.0", "-1152921504606846976.0",
             "-1152921504606847232.0", "0.1", "0.2", "0.7"})},
      {rows({"1e16", "-1e16"}), true, 500000},
      {rows({"1", "0.1", "0.1", "0.1", "0.2", "0.2"}), true},
  };
  for (bool spread : {false, true}) {
    SCOPED_TRACE(spread ? "spread over chunks" : "in one chunk");
    Session session;
    OpenCube cube(session, EdgeCube("exact.mdc", leaves, spread));
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    const auto results = XQuery(
        cube.connection, {},
        {{kEdgeFirstLeaf, kEdgeHuge}, {kEdgeFirstLeaf + 1, kEdgeHuge}, {kEdgeGroup, kEdgeHuge}});
    ExpectAnswer(results[0], {ZVDS_CELL_VALUE, 1});
    ExpectAnswer(results[1], {ZVDS_CELL_VALUE, 1});
    ExpectAnswer(results[2], {ZVDS_CELL_VALUE, 1.7});
  }
}

// Doubles that are each an integer over a power of ten (a column of thousandths at most, held as
// those integers) are summed as the integers and rounded once: three tenths answer 0.3 as written,
// where adding their doubles, even with a compensation, gives 0.30000000000000004; totals past 32
// bits of units stay exact. A zero of either sign is such an integer.
TEST(EdgeSums, DecimalsSumAsTheirIntegers) {
  const std::vector<EdgeLeaf> leaves = {
      {{Huge("0.1")}, true, 3},
      {{Huge("0.1")}, true, 100000},
      {{Huge("2147483.647")}, true, 3},
      {{Huge("-2147483.647"), Huge("0.001")}, false},
      {{Huge("0.1"), Huge("0.2"), Huge("-0.0")}, false},
  };
  for (bool spread : {false, true}) {
    SCOPED_TRACE(spread ? "spread over chunks" : "in one chunk");
    Session session;
    OpenCube cube(session, EdgeCube("decimals.mdc", leaves, spread));
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    const auto results = XQuery(cube.connection, {},
                                {{kEdgeFirstLeaf, kEdgeHuge},
                                 {kEdgeFirstLeaf + 1, kEdgeHuge},
                                 {kEdgeFirstLeaf + 2, kEdgeHuge},
                                 {kEdgeFirstLeaf + 3, kEdgeHuge},
                                 {kEdgeFirstLeaf + 4, kEdgeHuge},
                                 {kEdgeGroup, kEdgeHuge}});
    ExpectAnswer(results[0], {ZVDS_CELL_VALUE, 0.3});
    ExpectAnswer(results[1], {ZVDS_CELL_VALUE, 10000});
    ExpectAnswer(results[2], {ZVDS_CELL_VALUE, 6442450.941});
    ExpectAnswer(results[3], {ZVDS_CELL_VALUE, -2147483.646});
    ExpectAnswer(results[4], {ZVDS_CELL_VALUE, 0.3});
    ExpectAnswer(results[5], {ZVDS_CELL_VALUE, 6452451.241});
  }
}

// The lowest 32-bit integer of units is one too: a fact of -21474836.48 leaves the column summed
// as its cents, so that tenths elsewhere still add up to what they say.
TEST(EdgeSums, TheLowest32BitUnitsAreUnitsToo) {
  const std::vector<EdgeLeaf> leaves = {
      {{Huge("0.1")}, false, 3},
      {{Huge("-21474836.48")}},
      {{Huge("19.99"), Huge("0.01"), Huge("-20")}},
  };
  Session session;
  OpenCube cube(session, EdgeCube("lowest.mdc", leaves, false));
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  const auto results = XQuery(
      cube.connection, {},
      {{kEdgeFirstLeaf, kEdgeHuge}, {kEdgeFirstLeaf + 1, kEdgeHuge}, {kEdgeFirstLeaf + 2, kEdgeHuge}});
  ExpectAnswer(results[0], {ZVDS_CELL_VALUE, 0.3});
  ExpectAnswer(results[1], {ZVDS_CELL_VALUE, -21474836.48});
  ExpectAnswer(results[2], {ZVDS_CELL_VALUE, 0});
}

// A double as SQL gives it back: the shortest decimal that reads as it.
std::string Literal(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A sum that passes the largest double and comes back is rounded once from its exact total, its
// spills of 2^1023 included: the facts here total 2^1023 + 2.5 units of the last place + 2^907,
// whose nearest double is three units up (rounded in a wider type first, the 2^907 is lost and the
// half goes to even). The same from the pieces of such a sum, at the edges of the rounding.
TEST(EdgeSums, APassBeyondTheLargestDoubleRoundsOnce) {
  const std::vector<EdgeLeaf> leaves = {
      {{Huge(Literal(0x1.0000000000001p+1023)), Huge(Literal(0x1.0000000000001p+1023)),
        Huge(Literal(0x1.0000000000001p+1022)), Huge(Literal(-0x1p+1022)),
        Huge(Literal(-0x1p+1023)), Huge(Literal(0x1p+907))}}};
  for (bool spread : {false, true}) {
    SCOPED_TRACE(spread ? "spread over chunks" : "in one chunk");
    Session session;
    OpenCube cube(session, EdgeCube("spilled.mdc", leaves, spread));
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    ExpectAnswer(XQuery(cube.connection, {}, {{kEdgeFirstLeaf, kEdgeHuge}})[0],
                 {ZVDS_CELL_VALUE, 0x1.0000000000003p+1023});
  }
  constexpr double kTiniest = 0x1p-1074;
  const struct {
    const char* name;
    std::int32_t spills;
    double sum, compensation, total;
  } cases[] = {
      {"a near-half decided 64 bits down", 1, 0x1.4p+972, 0x1p+907, 0x1.0000000000003p+1023},
      {"a half and the tiniest", 1, 0x1p+970, kTiniest, 0x1.0000000000001p+1023},
      {"a half less the tiniest", 1, 0x1p+970, -kTiniest, 0x1p+1023},
      {"a half to even", 1, 0x1p+970, 0, 0x1p+1023},
      {"below zero", -1, -0x1.4p+972, -0x1p+907, -0x1.0000000000003p+1023},
      {"back among the subnormals", 1, -0x1p+1023, 3 * kTiniest, 3 * kTiniest},
      {"halfway past the largest", 1, 0x1.fffffffffffffp+1022, 0, HUGE_VAL},
      {"just below halfway past the largest", 1, 0x1.fffffffffffffp+1022, -kTiniest, DBL_MAX},
      {"several spills", -3, 0x1.8p+1023, 0x1p+1000, -0x1.7ffffe0000000p+1023},
  };
  for (const auto& c : cases) {
    zvds::ExactSum total;
    for (std::int32_t i = 0; i < std::abs(c.spills); ++i)
      total.Add(std::copysign(0x1p1023, c.spills));
    total.Add(c.sum);
    total.Add(c.compensation);
    EXPECT_EQ(total.Nearest(), c.total) << c.name;
  }
}

// A 32-bit result worked out past its range at its scale is an overflow as an operand too, the
// gravest status of a calculation over it, even where its other operand is missing: here the
// ratio of "big less long B" (32-bit, scale 0) over the tenths, in ten-thousandths.
TEST(EdgeCalculations, AResultPast32BitsOverflowsTheCalculationsOverIt) {
  const std::vector<EdgeLeaf> leaves = {
      // 2147483648 / 214748364.7 would be 10.0000000005, within range.
      {{Row("NULL", "2147483647", "NULL", "NULL", "2147483647", "-1")}},
      {{Row("NULL", "2147483647", "NULL", "NULL", "NULL", "-1")}},
      {{Row("NULL", "5", "NULL", "NULL", "20", "1")}},
  };
  const std::string path = EdgeCube("worked.mdc", leaves, false);
  RunSql(path,
         "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label,"
         " non_rollup, denied) VALUES (215, 2, 200, 15, 21, 'PERT', 'Big less per tenths', 0, 0);"
         "INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation,"
         " operand_a, operand_b) VALUES (215, 1, 4, NULL, 2, 210, 213);");
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::uint32_t leaf = 0; leaf < leaves.size(); ++leaf)
    for (std::uint32_t measure : {kEdgeBigLess, 215u}) cells.push_back({kEdgeFirstLeaf + leaf, measure});
  const auto results = XQuery(cube.connection, {}, cells);
  const Expected expected[] = {{ZVDS_CELL_OVERFLOW}, {ZVDS_CELL_OVERFLOW},
                               {ZVDS_CELL_OVERFLOW}, {ZVDS_CELL_OVERFLOW},
                               {ZVDS_CELL_VALUE, 4},  {ZVDS_CELL_VALUE, 20000}};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("leaf " + std::to_string(i / 2) + ", measure " + std::to_string(cells[i][1]));
    ExpectAnswer(results[i], expected[i]);
  }
}

// Differences and ratios come from their operands' exact sums, an overflowed operand makes its
// calculation overflow, and 32-bit results round halves away from zero.
TEST(EdgeCalculations, ComeFromTheExactSumsAndTheOperandsStatus) {
  const std::vector<Case> cases = {
      {"(2^53 + 1) - 2^53",
       kEdgeLongLess,
       {Row("NULL", "NULL", "9007199254740993", "NULL", "NULL", "9007199254740992")},
       {ZVDS_CELL_VALUE, 1}},
      {"(2^62 + 3) - 2^62",
       kEdgeLongLess,
       {Row("NULL", "NULL", "4611686018427387907", "NULL", "NULL", "4611686018427387904")},
       {ZVDS_CELL_VALUE, 3}},
      {"0.30 at scale 2 less 0.1 at scale 1",
       kEdgeCentsLess,
       {Row("30", "NULL", "NULL", "NULL", "1")},
       {ZVDS_CELL_VALUE, 0.2}},
      {"57 / 200 in hundredths",
       kEdgeRatio,
       {Row("NULL", "57", "NULL", "NULL", "NULL", "200")},
       {ZVDS_CELL_VALUE, 29}},
      {"201 / 200 in hundredths",
       kEdgeRatio,
       {Row("NULL", "201", "NULL", "NULL", "NULL", "200")},
       {ZVDS_CELL_VALUE, 101}},
      {"-57 / 200 in hundredths",
       kEdgeRatio,
       {Row("NULL", "-57", "NULL", "NULL", "NULL", "200")},
       {ZVDS_CELL_VALUE, -29}},
      {"32-bit difference at the lowest value",
       kEdgeBigLess,
       {Row("NULL", "-2147483647", "NULL", "NULL", "NULL", "1")},
       {ZVDS_CELL_VALUE, -2147483648.0}},
      {"difference over a 32-bit sum past its range",
       kEdgeBigLessD,
       {Row("NULL", "2147483647", "NULL", "NULL", "NULL", "0"), Big("2147483647")},
       {ZVDS_CELL_OVERFLOW}},
      {"ratio over a double sum past the largest",
       kEdgeAmountPer,
       {Row("100", "NULL", "NULL", "1.5e308"), Huge("1.5e308")},
       {ZVDS_CELL_OVERFLOW}},
      {"ratio by a divisor that is zero",
       kEdgeAmountPer,
       {Row("100", "NULL", "NULL", "0")},
       {ZVDS_CELL_DIVIDE_BY_ZERO}},
  };
  std::vector<EdgeLeaf> leaves;
  for (const Case& c : cases) leaves.push_back({c.rows});
  Session session;
  OpenCube cube(session, EdgeCube("calculations.mdc", leaves, false));
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::size_t i = 0; i < cases.size(); ++i)
    cells.push_back({kEdgeFirstLeaf + static_cast<std::uint32_t>(i), cases[i].measure});
  const auto results = XQuery(cube.connection, {}, cells);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ExpectAnswer(results[i], cases[i].expected);
  }
}

// A ratio whose exact fraction needs a divisor of up to 127 bits is still rounded once from it,
// alone and converted into a display currency: dividing the rounded doubles misses by a unit of
// the last place in these cases.
TEST(EdgeCalculations, WideFractionsRoundOnce) {
  const std::vector<EdgeLeaf> leaves = {
      {{Row("NULL", "NULL", "NULL", "NULL", "123456789", "999999999999999989")}},
      {{Row("NULL", "NULL", "NULL", "NULL", "123456789", "999999999983")}},
  };
  const std::string path = EdgeCube("wide-fractions.mdc", leaves, false);
  // Tenths taken as billionths, over the 64-bit measure, and a rate of 17 digits.
  constexpr std::uint32_t kPerLong = 215;
  RunSql(path,
         "UPDATE measure SET scale = 9 WHERE category_id = 213;"
         "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label,"
         " non_rollup, denied) VALUES (215, 2, 200, 15, 21, 'PERLONG', 'Per long', 0, 0);"
         "INSERT INTO measure (category_id, value_kind, scale, fact_column, calculation,"
         " operand_a, operand_b) VALUES (215, 3, 0, NULL, 2, 213, 214);"
         "INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) "
         "VALUES (600, 'EUR', 'Euro', 'Austria', 'E', 0, 2, 1.0),"
         " (601, 'ODD', 'Odd', 'Nowhere', 'O', 0, 2, 1.2345678901234567);"
         "UPDATE cube SET default_currency_id = 600;");
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  const auto results =
      XQuery(cube.connection, {}, {{kEdgeFirstLeaf, kPerLong}, {kEdgeFirstLeaf + 1, kPerLong}});
  ExpectAnswer(results[0], {ZVDS_CELL_VALUE, 1.23456789e-19});
  ExpectAnswer(results[1], {ZVDS_CELL_VALUE, 1.2345678900209878e-13});
  ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, kPerLong, 601), ZVDS_OK);
  ExpectAnswer(XQuery(cube.connection, {}, {{kEdgeFirstLeaf + 1, kPerLong}})[0],
               {ZVDS_CELL_VALUE, 1.5241578751973784e-13});
}

// A 32-bit amount converted onto the lowest 32-bit value is that value.
TEST(EdgeCalculations, ConversionOntoTheLowest32BitValue) {
  const std::string path = EdgeCube("converted.mdc", {{{Amount("-1073741824")}}}, false);
  RunSql(path,
         "INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) "
         "VALUES (600, 'EUR', 'Euro', 'Austria', 'E', 0, 2, 1.0),"
         " (601, 'TWO', 'Two', 'Nowhere', 'T', 0, 2, 2.0);"
         "UPDATE cube SET default_currency_id = 600;");
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, kEdgeAmount, 601), ZVDS_OK);
  ExpectAnswer(XQuery(cube.connection, {}, {{kEdgeFirstLeaf, kEdgeAmount}})[0],
               {ZVDS_CELL_VALUE, -2147483648.0});
}

// Products that land among the subnormals are rounded once, to the nearest subnormal: the cases
// are ones a rounding to 53 bits first would put one unit off.
TEST(EdgeCalculations, ConvertedSubnormalsRoundOnce) {
  const struct {
    double amount;
    std::int64_t numerator, denominator;
    double converted;
  } cases[] = {
      {0x1.b6343c613a14cp-970, 315, 4285132215894397400, 0x0.91125639cb757p-1022},
      {0x1.5fdd254a8c1e2p-969, 32, 533095078041750194, 0x0.be3e531e8ec2dp-1022},
      {0x1.c7c871d856d0fp-971, 878, 4597840823911547364, 0x0.c3fccfc1e9875p-1022},
      {-0x1.c7c871d856d0fp-971, 878, 4597840823911547364, -0x0.c3fccfc1e9875p-1022},
  };
  for (const auto& c : cases) {
    const zvds::Conversion conversion{0, c.numerator, c.denominator};
    const auto converted = zvds::ConvertedAmount(c.amount, conversion);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(*converted, c.converted)
        << std::hexfloat << c.amount << " x " << c.numerator << " / " << c.denominator;
  }
}

}  // namespace
