#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using namespace zvds_test;

constexpr std::uint32_t kEuro = 600, kDollar = 601, kKrone = 602;
constexpr std::uint32_t kNorway = 303, kRevenue = 501, kUnits = 503, kMargin = 504;

class Currencies : public ::testing::Test {
protected:
  Currencies() : cube_(session_, SamplePath("sales.mdc")) {}
  void SetUp() override { ASSERT_NE(cube_.connection, 0) << Explanation(0); }
  ZVDS_RESULT Cell(std::uint32_t measure) {
    return XQuery(cube_.connection, {}, {{kNorway, measure}})[0];
  }
  std::uint32_t Display(std::uint32_t measure) {
    std::uint32_t currency = 12345;
    EXPECT_EQ(zvdsGetDisplayCurrency(cube_.connection, measure, &currency), ZVDS_OK);
    return currency;
  }
  Session session_;
  OpenCube cube_;
};

TEST_F(Currencies, ListAndDefaultAsTheCubeHoldsThem) {
  ZVDS_CURRENCY records[2] = {};
  std::uint16_t count = 0;
  ASSERT_EQ(zvdsGetCurrencyList(cube_.connection, records, 2, &count), ZVDS_OK);
  EXPECT_EQ(count, 4);  // more than the room: ask again
  EXPECT_STREQ(records[0].code, "EUR");
  EXPECT_EQ(records[1].currency_id, kDollar);
  EXPECT_DOUBLE_EQ(records[1].rate, 1.08);
  std::uint32_t fallback = 0;
  ASSERT_EQ(zvdsGetDefaultCurrency(cube_.connection, &fallback), ZVDS_OK);
  EXPECT_EQ(fallback, kEuro);
}

TEST_F(Currencies, DisplayCurrencyConvertsMoneyByTheRates) {
  const std::int32_t euros = Int32Of(Cell(kRevenue));
  EXPECT_EQ(Display(kRevenue), 0u);       // the cube's default
  EXPECT_EQ(Display(kMargin), kDollar);   // the measure's own
  ASSERT_EQ(zvdsSetDisplayCurrency(cube_.connection, kRevenue, kKrone), ZVDS_OK);
  EXPECT_EQ(Display(kRevenue), kKrone);
  EXPECT_EQ(Int32Of(Cell(kRevenue)), std::llround(euros * 11.5));
  // Not an amount of money: units stay as they are in any currency.
  const double units = DoubleOf(Cell(kUnits));
  ASSERT_EQ(zvdsSetDisplayCurrency(cube_.connection, kUnits, kKrone), ZVDS_OK);
  EXPECT_EQ(DoubleOf(Cell(kUnits)), units);
  // Margin in euros, then back in dollars.
  const std::int32_t dollars = Int32Of(Cell(kMargin));
  ASSERT_EQ(zvdsSetDisplayCurrency(cube_.connection, kMargin, 0), ZVDS_OK);
  EXPECT_NEAR(Int32Of(Cell(kMargin)) * 1.08, dollars, 1.0);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube_.connection, kRevenue, 0), ZVDS_OK);
  EXPECT_EQ(Int32Of(Cell(kRevenue)), euros);
}

TEST_F(Currencies, AQueuedQueryKeepsTheCurrencyOfItsTime) {
  const std::uint32_t cell[] = {kNorway, kRevenue, 0};
  ZVDS_RESULT in_krone{};
  ASSERT_EQ(zvdsSetDisplayCurrency(cube_.connection, kRevenue, kKrone), ZVDS_OK);
  ASSERT_EQ(zvdsQuery(cube_.connection, cell, &in_krone), ZVDS_OK);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube_.connection, kRevenue, 0), ZVDS_OK);
  ASSERT_EQ(zvdsFlushQueries(cube_.connection), ZVDS_OK);
  EXPECT_EQ(Int32Of(in_krone), std::llround(Int32Of(Cell(kRevenue)) * 11.5));
}

TEST_F(Currencies, UnknownCurrenciesAndMeasuresAreRefused) {
  std::uint32_t currency = 0;
  EXPECT_EQ(zvdsSetDisplayCurrency(cube_.connection, kRevenue, 999), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(zvdsSetDisplayCurrency(cube_.connection, kRevenue, kNorway), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(zvdsGetDisplayCurrency(cube_.connection, kNorway, &currency), ZVDS_E_NOT_A_MEASURE);
  EXPECT_EQ(zvdsGetDisplayCurrency(cube_.connection, 4242, &currency), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(zvdsGetDisplayCurrency(cube_.connection, kRevenue, nullptr), ZVDS_E_INVALID_ARGUMENT);
  EXPECT_EQ(Display(kRevenue), 0u);  // nothing changed
}

// Margins of one cent a fact row, gained in retail and lost online, shown in a currency at 187.5
// to the euro: every cell of an odd number of rows lands on a half of the last digit, which
// rounds away from zero in every cell, whatever the sums its margin was worked out from.
TEST(CurrencyHalves, RoundAwayFromZeroInEveryCell) {
  constexpr std::uint32_t kYen = 604, kRetail = 401, kOnline = 402;
  const std::string path = CopyOfSample("sales.mdc", "halves.mdc");
  RunSql(path,
         "UPDATE fact SET cost_cents = revenue_cents + CASE channel_id WHEN 401 THEN -1 ELSE 1 END;"
         "INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) "
         "VALUES (604, 'JPY', 'Yen', 'Japan', 'Y', 0, 2, 187.5);");
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, kMargin, kYen), ZVDS_OK);
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::uint32_t month = 111; month <= 134; ++month)
    for (std::uint32_t product : {201u, 204u, 210u})
      for (std::uint32_t region : {301u, 303u, 305u})
        for (std::uint32_t channel : {kRetail, kOnline})
          cells.push_back({month, product, region, channel, kMargin});
  const auto results = XQuery(cube.connection, {}, cells);
  int halves = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto& cell = cells[i];
    const std::int64_t rows = SumBySql(path, "revenue_cents",
                                       {{"time_id", cell[0]}, {"product_id", cell[1]},
                                        {"region_id", cell[2]}, {"channel_id", cell[3]}})
                                  .count;
    // Hundredths of a yen: 187.5 for each cent, the half rounded away from zero.
    const std::int64_t hundredths = (rows * 1875 + 5) / 10;
    halves += rows % 2;
    ASSERT_EQ(results[i].status, ZVDS_CELL_VALUE);
    EXPECT_EQ(Int32Of(results[i]), cell[3] == kRetail ? hundredths : -hundredths)
        << "cell " << i << " of " << rows << " rows";
  }
  EXPECT_GT(halves, 50);
}

// Doubles and 64-bit integers convert by the exact ratio of the rates as written, as scaled
// integers do, rounded once: a product that is a half of a cent answers that half, which is then
// shown rounded away from zero, and not the double below it. The default currency's rate is not 1.
TEST(CurrencyHalves, DoublesAndWholeNumbersAnswerTheExactProduct) {
  constexpr std::uint32_t kPound = 605, kDiscount = 506, kRetail = 401, kOnline = 402;
  const std::string path = CopyOfSample("sales.mdc", "exact.mdc");
  RunSql(path,
         "UPDATE currency SET rate = 1.25 WHERE id = 600;"
         "UPDATE currency SET rate = 14.325 WHERE id = 602;"
         "INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) "
         "VALUES (605, 'GBP', 'Pound', 'United Kingdom', 'L', 0, 2, 1.071875);"
         "UPDATE measure SET flags = 0 WHERE category_id IN (503, 506);"
         "UPDATE fact SET revenue_cents = 375,"
         " discount = CASE channel_id WHEN 401 THEN 3.75 ELSE -131.25 END,"
         " units = CASE channel_id WHEN 401 THEN 1650 ELSE -1650 END;");
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, kDiscount, kKrone), ZVDS_OK);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, kRevenue, kKrone), ZVDS_OK);
  ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, kUnits, kPound), ZVDS_OK);
  const struct {
    std::uint32_t channel, measure;
    double converted;
  } cases[] = {
      {kRetail, kDiscount, 42.975},  // 3.75 x 14.325 / 1.25
      {kOnline, kDiscount, -1504.125},
      {kRetail, kUnits, 1414.875},  // 1650 x 1.071875 / 1.25
      {kOnline, kUnits, -1414.875},
  };
  // One fact row: a month, a product, a country and a channel.
  const auto row = [&](std::uint32_t channel, std::uint32_t measure) {
    return XQuery(cube.connection, {}, {{111, 210, kNorway, channel, measure}})[0];
  };
  for (const auto& c : cases) {
    const ZVDS_RESULT result = row(c.channel, c.measure);
    ASSERT_EQ(result.status, ZVDS_CELL_VALUE);
    EXPECT_EQ(DoubleOf(result), c.converted) << c.measure << " in channel " << c.channel;
  }
  EXPECT_EQ(Int32Of(row(kRetail, kRevenue)), 4298);  // the scaled integer beside it, in cents
}

// The decimal digits of an unsigned 128-bit integer.
std::string Digits(unsigned __int128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

// Rates of 17 significant digits, shown over a default rate of 1 and of 1.25: each product
// answers the nearest double to the exact product of the amount and the rates as written (a
// ratio whose denominator passes 64 bits), which strtod finds from its decimal digits.
TEST(CurrencyHalves, RatesOfSeventeenDigitsConvertToTheNearestDouble) {
  constexpr std::uint32_t kUnits = 503, kDiscount = 506, kRetail = 401, kFirst = 5000;
  constexpr int kRates = 410;
  std::string sql =
      "UPDATE measure SET flags = 0 WHERE category_id IN (503, 506);"
      "UPDATE fact SET units = 3, discount = 0.75;";
  std::vector<double> rates;
  for (int i = 0; i < kRates; ++i) {
    // 17 digits from 1.0000000000000001 to 9.9..., at powers of ten from 1e-6 to 1e3.
    const std::uint64_t digits = 10000000000000001 + static_cast<std::uint64_t>(i) * 219512195121951;
    const std::string text = std::to_string(digits) + "e" + std::to_string(i % 10 - 22);
    rates.push_back(std::strtod(text.c_str(), nullptr));
    sql += "INSERT INTO currency (id, code, name, country, symbol, own_symbol, decimals, rate) "
           "VALUES (" + std::to_string(kFirst + i) + ", 'Q" + static_cast<char>('A' + i / 26) +
           static_cast<char>('A' + i % 26) + "', 'Q', 'Q', 'q', 0, 2, " + text + ");";
  }
  // Over the default rate: times 1, or times 8 / 10 for 1.25.
  const struct {
    const char* rate;
    unsigned times;
    int power;
  } defaults[] = {{"1", 1, 0}, {"1.25", 8, -1}};
  for (const auto& d : defaults) {
    const std::string default_rate = d.rate;
    SCOPED_TRACE("default rate " + default_rate);
    const std::string path = CopyOfSample("sales.mdc", "rates.mdc");
    RunSql(path, sql + "UPDATE currency SET rate = " + default_rate + " WHERE id = 600;");
    Session session;
    OpenCube cube(session, path);
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    // The amounts as integers over powers of ten: 3 and 0.75.
    const struct {
      std::uint32_t measure;
      unsigned amount, amount_decimals;
    } amounts[] = {{kUnits, 3, 0}, {kDiscount, 75, 2}};
    for (int i = 0; i < kRates; ++i) {
      // The rate as the shortest decimal that reads back as it: digits x 10^exponent.
      char buffer[40];
      const std::string text(
          buffer,
          std::to_chars(buffer, buffer + sizeof buffer, rates[i], std::chars_format::scientific).ptr);
      const std::size_t mark = text.find('e');
      std::string mantissa = text.substr(0, mark);
      const std::size_t point = mantissa.find('.');
      const int fraction =
          point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
      if (point != std::string::npos) mantissa.erase(point, 1);
      const int exponent = std::stoi(text.substr(mark + 1)) - fraction;
      for (const auto& a : amounts) {
        ASSERT_EQ(zvdsSetDisplayCurrency(cube.connection, a.measure, kFirst + i), ZVDS_OK);
        const unsigned __int128 product =
            static_cast<unsigned __int128>(std::stoull(mantissa)) * a.amount * d.times;
        const int power = exponent - static_cast<int>(a.amount_decimals) + d.power;
        const std::string exact = Digits(product) + "e" + std::to_string(power);
        const ZVDS_RESULT result =
            XQuery(cube.connection, {}, {{111, 210, kNorway, kRetail, a.measure}})[0];
        ASSERT_EQ(result.status, ZVDS_CELL_VALUE);
        EXPECT_EQ(DoubleOf(result), std::strtod(exact.c_str(), nullptr))
            << "rate " << text << ", measure " << a.measure;
      }
    }
  }
}

}  // namespace
