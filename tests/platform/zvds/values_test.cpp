/*
 * Compares the data server's cell answers with SQL sums over the same cube file, and with fixed
 * statuses and values elsewhere. Each fixture opens a session, then a cube, and a test stops at
 * once if the cube did not open. Queries are lists of category ids, sent together through XQuery
 * or queued and answered by a flush. The last test alters a copy of the sales cube and bounds the
 * time its calculated measures take.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using namespace zvds_test;

// Sales cube IDs.
constexpr std::uint32_t kTime = 100, k2023 = 101, k2024 = 102, kAllMonths = 135, k2023Q2 = 104,
                        k2024Q1 = 107, kJan2023 = 111, kDec2024 = 134;
constexpr std::uint32_t kProducts = 200, kCamping = 201, kTents = 204, kRidgeTent = 210,
                        kKettle = 213, kSnowshoes = 218;
constexpr std::uint32_t kWorld = 300, kEurope = 301, kNorway = 303, kCanada = 305, kUS = 306;
constexpr std::uint32_t kChannels = 400, kRetail = 401, kOnline = 402;
constexpr std::uint32_t kMeasures = 500, kRevenue = 501, kCost = 502, kUnits = 503,
                        kMargin = 504, kMarginPct = 505, kDiscount = 506;
constexpr double kUsdRate = 1.08;

class SalesValues : public ::testing::Test {
protected:
  SalesValues() : cube_(session_, SamplePath("sales.mdc")) {}
  // An assertion that returns cannot stand in a constructor, so the open is checked here, before
  // the test body runs. A failed open leaves connection 0, so the explanation is asked for with 0
  // too.
  void SetUp() override { ASSERT_NE(cube_.connection, 0) << Explanation(0); }

  // Fact columns of the dimensions, for the SQL sums.
  static std::vector<std::pair<std::string, std::uint32_t>> Where(
      const std::vector<std::uint32_t>& ids) {
    std::vector<std::pair<std::string, std::uint32_t>> where;
    for (std::uint32_t id : ids) {
      // The id's range picks the column: 102 gives time_id, 201 product_id, 301 region_id and 402
      // channel_id. Anything from 400 on becomes a channel, so a measure id has to be taken off
      // the list first.
      const char* column = id < 200 ? "time_id" : id < 300 ? "product_id"
                           : id < 400 ? "region_id" : "channel_id";
      where.emplace_back(column, id);
    }
    return where;
  }
  SqlSum Sql(const std::string& column, const std::vector<std::uint32_t>& ids) {
    return SumBySql(SamplePath("sales.mdc"), column, Where(ids));
  }

  // Declared before the cube because the cube opens with this session's handle; members are
  // destroyed in reverse, so the cube closes before the session ends.
  Session session_;
  OpenCube cube_;
};

TEST_F(SalesValues, StoredMeasuresEqualTheSumsOfSql) {
  // Totals, leaves, mixed levels and the alternate drill path of all months.
  const std::vector<std::vector<std::uint32_t>> places = {
      {kTime, kProducts, kWorld, kChannels},
      {kJan2023, kRidgeTent, kNorway, kRetail},
      {k2023, kCamping, kEurope, kOnline},
      {k2023Q2, kTents, kCanada},
      {kAllMonths},
      {kAllMonths, kCamping, kUS},
  };
  std::vector<std::vector<std::uint32_t>> cells;
  // Each place yields three neighbouring cells in measure order, so cell i belongs to place i / 3:
  // cell 12 is the revenue of place 4, all months, which the last check compares with cell 0, the
  // revenue of the overall total.
  for (const auto& place : places)
    for (std::uint32_t measure : {kRevenue, kUnits, kDiscount}) {
      cells.push_back(place);
      cells.back().push_back(measure);
    }
  const auto results = XQuery(cube_.connection, {}, cells);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    std::vector<std::uint32_t> place = cells[i];
    const std::uint32_t measure = place.back();
    place.pop_back();
    const ZVDS_RESULT& result = results[i];
    ASSERT_EQ(result.status, ZVDS_CELL_VALUE);
    if (measure == kRevenue) {
      EXPECT_EQ(result.kind, ZVDS_VALUE_INT32);
      EXPECT_EQ(result.scale, 2);
      // With scale 2 the integer holds hundredths, so it equals the sum of revenue_cents without
      // conversion: 12.34 is held as 1234.
      EXPECT_EQ(Int32Of(result), Sql("revenue_cents", place).sum);
    } else if (measure == kUnits) {
      EXPECT_EQ(result.kind, ZVDS_VALUE_DOUBLE);  // 64-bit integers answer as doubles
      EXPECT_EQ(DoubleOf(result), static_cast<double>(Sql("units", place).sum));
    } else {
      EXPECT_EQ(result.kind, ZVDS_VALUE_DOUBLE);
      EXPECT_NEAR(DoubleOf(result), Sql("discount", place).total, 1e-9);
    }
  }
  // The alternate path totals the same leaves as the time dimension's root.
  EXPECT_EQ(Int32Of(results[0]), Int32Of(results[12]));
}

TEST_F(SalesValues, CellCategoriesLieOverTheContextAndTheDescendantWins) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> context;
    std::vector<std::uint32_t> cell;
    std::vector<std::uint32_t> means;  // the categories the value must equal
  };
  // With 2024 and Europe as context, a cell of 2023 displaces only the time category, leaving 2023
  // in Europe. A year and its own quarter come down to the quarter in either order. The measures
  // root is not in means, since Sql would filter channels by 500.
  const std::vector<Case> cases = {
      {"context only", {k2024, kEurope}, {kCamping}, {k2024, kEurope, kCamping}},
      {"cell replaces context", {k2024, kEurope}, {k2023}, {k2023, kEurope}},
      {"descendant after", {}, {k2024, k2024Q1}, {k2024Q1}},
      {"descendant before", {}, {k2024Q1, k2024}, {k2024Q1}},
      {"context descendant replaced", {k2024Q1}, {k2023}, {k2023}},
      {"measures root means the first measure", {}, {kMeasures, kNorway}, {kNorway}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto results = XQuery(cube_.connection, c.context, {c.cell});
    ASSERT_EQ(results[0].status, ZVDS_CELL_VALUE);
    EXPECT_EQ(Int32Of(results[0]), Sql("revenue_cents", c.means).sum);
  }
  // Unrelated categories of one dimension share no leaves.
  EXPECT_EQ(XQuery(cube_.connection, {}, {{k2023, k2024Q1}})[0].status, ZVDS_CELL_MISSING);
}

TEST_F(SalesValues, CalculatedMeasuresComeFromTheAggregatedInputs) {
  // Both measures are worked out from the place's sums, not row by row. For rows with revenue 100
  // and 300 and costs 50 and 270, margin % is 80 / 400 = 0.2, while the mean of the rows' ratios
  // would be 0.3.
  const std::vector<std::uint32_t> place = {k2024, kNorway};
  const auto results = XQuery(cube_.connection, {}, {{k2024, kNorway, kMargin},
                                                     {k2024, kNorway, kMarginPct}});
  const SqlSum revenue = Sql("revenue_cents", place);
  const SqlSum cost = Sql("cost_cents", place);
  ASSERT_EQ(results[0].status, ZVDS_CELL_VALUE);
  // Margin is shown in its own display currency (dollars); margin % has no currency.
  EXPECT_EQ(Int32Of(results[0]),
            std::llround(static_cast<double>(revenue.sum - cost.sum) * kUsdRate));
  ASSERT_EQ(results[1].status, ZVDS_CELL_VALUE);
  EXPECT_DOUBLE_EQ(DoubleOf(results[1]),
                   static_cast<double>(revenue.sum - cost.sum) / static_cast<double>(revenue.sum));
}

TEST_F(SalesValues, EmptyAndZeroCellsGiveTheirStatuses) {
  // Snowshoes in the US have no revenue to add up, so their calculated measures are missing too,
  // and margin % does not become a division by zero. December 2024 has inputs, but its revenue,
  // the divisor, is 0.
  const auto results = XQuery(cube_.connection, {},
                              {{kSnowshoes, kUS, kRevenue},
                               {kSnowshoes, kUS, kMargin},
                               {kSnowshoes, kUS, kMarginPct},
                               {kDec2024, kMarginPct},
                               {kKettle, kRevenue}});
  EXPECT_EQ(results[0].status, ZVDS_CELL_MISSING);
  EXPECT_EQ(results[1].status, ZVDS_CELL_MISSING);
  EXPECT_EQ(results[2].status, ZVDS_CELL_MISSING);
  EXPECT_EQ(results[3].status, ZVDS_CELL_DIVIDE_BY_ZERO);
  ASSERT_EQ(results[4].status, ZVDS_CELL_VALUE);  // sold nothing: a value of 0
  EXPECT_EQ(Int32Of(results[4]), 0);
}

TEST_F(SalesValues, QueuedQueriesAreAnsweredAtTheFlushLikeTheExtendedQuery) {
  // The context ends with 0, as do the lists given to zvdsQuery; it is set before queueing and
  // applies to the cells queued after it.
  const std::uint32_t context[] = {k2024, kOnline, 0};
  ASSERT_EQ(zvdsSetQueryContext(cube_.connection, context), ZVDS_OK);
  const std::vector<std::vector<std::uint32_t>> cells = {
      {kEurope, kRevenue}, {kCanada, kMargin}, {kMarginPct}, {kAllMonths, kCost}};
  // Sized once and not resized until the flush, because the queued queries keep the addresses of
  // its elements and write there later.
  std::vector<ZVDS_RESULT> queued(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::vector<std::uint32_t> list = cells[i];
    list.push_back(0);
    ASSERT_EQ(zvdsQuery(cube_.connection, list.data(), &queued[i]), ZVDS_OK);
  }
  EXPECT_EQ(queued[0].status, 0);  // written by the flush only
  ASSERT_EQ(zvdsFlushQueries(cube_.connection), ZVDS_OK);
  const auto expected = XQuery(cube_.connection, {k2024, kOnline}, cells);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Equal bytes alone would also pass if both routes failed alike, so the status is checked as
    // well.
    EXPECT_EQ(queued[i].status, ZVDS_CELL_VALUE);
    EXPECT_EQ(std::memcmp(&queued[i], &expected[i], sizeof(ZVDS_RESULT)), 0) << i;
  }
  EXPECT_EQ(zvdsFlushQueries(cube_.connection), ZVDS_OK);  // nothing queued: harmless
}

TEST_F(SalesValues, CellFormatIsTheCellMeasuresOwn) {
  const std::uint32_t context[] = {k2024, kRevenue, 0};
  struct Case {
    std::uint32_t first;
    std::uint32_t format;
  };
  // The cell's measure wins over the context's revenue in the first two cases. Europe brings no
  // measure, so the context's revenue decides and gives 700.
  for (const Case c : {Case{kMarginPct, 701}, Case{kUnits, 702}, Case{kEurope, 700}}) {
    const std::uint32_t cell[] = {c.first, 0};
    // 99 is none of the expected formats, so a call that succeeds without writing one is noticed.
    std::uint32_t format = 99;
    ASSERT_EQ(zvdsGetCellFormatID(cube_.connection, context, cell, &format), ZVDS_OK);
    EXPECT_EQ(format, c.format) << c.first;
  }
}

TEST_F(SalesValues, BadRequestsGiveClearStatuses) {
  const std::uint16_t connection = cube_.connection;
  // A category the cube lacks makes its cell missing, not the call fail.
  const auto answered = XQuery(connection, {}, {{kNorway}, {99999}});
  EXPECT_EQ(answered[0].status, ZVDS_CELL_VALUE);
  EXPECT_EQ(answered[1].status, ZVDS_CELL_MISSING);
  XQuery(connection, {99999}, {{kNorway}}, ZVDS_E_NOT_FOUND);  // in the context it is refused

  ZVDS_RESULT result{};
  const std::uint8_t malformed[] = {28, 47, 1, 0, 0, 29, 27, 1};
  EXPECT_EQ(zvdsXQuery(connection, nullptr, malformed, 1, 0, &result, nullptr, nullptr, 0),
            ZVDS_E_BAD_EXPRESSION);
  const std::uint8_t unclosed[] = {28, 47, 1, 0, 0, 27, 0};
  EXPECT_EQ(zvdsXQuery(connection, nullptr, unclosed, 1, 0, &result, nullptr, nullptr, 0),
            ZVDS_E_BAD_EXPRESSION);
  const auto fine = CellExpression({kNorway});
  // The expression is good this time, so the refusal comes from the 7, where the calls above pass
  // 0. The next call fails for its null result array.
  EXPECT_EQ(zvdsXQuery(connection, nullptr, fine.data(), 1, 7, &result, nullptr, nullptr, 0),
            ZVDS_E_INVALID_ARGUMENT);
  EXPECT_EQ(zvdsXQuery(connection, nullptr, fine.data(), 1, 0, nullptr, nullptr, nullptr, 0),
            ZVDS_E_INVALID_ARGUMENT);

  const std::vector<std::uint32_t> endless(5000, kNorway);  // no closing 0 within the bound
  EXPECT_EQ(zvdsSetQueryContext(connection, endless.data()), ZVDS_E_INVALID_ARGUMENT);
  EXPECT_EQ(zvdsSetQueryContext(connection, nullptr), ZVDS_E_INVALID_ARGUMENT);
  // The queue is stricter than the extended query: an unknown id in the cell refuses the call at
  // once, where XQuery above answered with a missing cell.
  const std::uint32_t unknown[] = {kNorway, 4242, 0};
  EXPECT_EQ(zvdsQuery(connection, unknown, &result), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(zvdsFlushQueries(connection), ZVDS_OK);  // the refused query was not queued
  EXPECT_EQ(zvdsFlushQueries(4000), ZVDS_E_INVALID_CONNECTION);
}

class StatusValues : public ::testing::Test {
protected:
  StatusValues() : cube_(session_, SamplePath("checks.mdc")) {}
  void SetUp() override { ASSERT_NE(cube_.connection, 0) << Explanation(0); }
  Session session_;
  OpenCube cube_;
};

TEST_F(StatusValues, EveryStatusOfTheCallersTable) {
  constexpr std::uint32_t kWorldX = 100, kEuropeX = 101, kSecret = 102, kPlanned = 103,
                          kNorwayX = 110, kSomewhere = 112, kIceland = 113;
  constexpr std::uint32_t kAmount = 201, kBig = 202, kLong = 203, kHuge = 204, kSalary = 205,
                          kNet = 206;
  // value counts only where status is ZVDS_CELL_VALUE; the 0 in the other rows is a filler that is
  // not compared.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> cell;
    std::uint8_t status;
    double value;
  };
  // Norway's 2000000001 still fits below 2147483647, while Europe's sum of the same measure passes
  // it and gives a status, not a wrapped number. The world together with Iceland comes down to
  // Iceland, hence 0.90 and not 23.50.
  const std::vector<Case> cases = {
      {"world leaves out the non-rollup branch", {kWorldX, kAmount}, ZVDS_CELL_VALUE, 23.50},
      {"non-rollup branch has its own total", {kPlanned, kAmount}, ZVDS_CELL_VALUE, 0.90},
      {"descendant in a non-rollup branch", {kWorldX, kIceland, kAmount}, ZVDS_CELL_VALUE, 0.90},
      {"32-bit sum that fits", {kNorwayX, kBig}, ZVDS_CELL_VALUE, 2000000001},
      {"32-bit sum past its range", {kEuropeX, kBig}, ZVDS_CELL_OVERFLOW, 0},
      {"64-bit sum past its range", {kEuropeX, kLong}, ZVDS_CELL_OVERFLOW, 0},
      {"double sum past the largest", {kEuropeX, kHuge}, ZVDS_CELL_OVERFLOW, 0},
      {"denied category", {kSecret, kAmount}, ZVDS_CELL_NOT_AUTHORISED, 0},
      {"below a denied category", {kSomewhere, kAmount}, ZVDS_CELL_NOT_AUTHORISED, 0},
      {"denied measure", {kNorwayX, kSalary}, ZVDS_CELL_NOT_AUTHORISED, 0},
      {"calculated from a denied measure", {kNorwayX, kNet}, ZVDS_CELL_NOT_AUTHORISED, 0},
  };
  std::vector<std::vector<std::uint32_t>> cells;
  for (const Case& c : cases) cells.push_back(c.cell);
  const auto results = XQuery(cube_.connection, {}, cells);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(results[i].status, cases[i].status);
    if (cases[i].status == ZVDS_CELL_VALUE) {
      EXPECT_DOUBLE_EQ(ValueOf(results[i]), cases[i].value);
    }
  }
}

// 15 differences, each of the one before with itself, and 4000 measures on top of the last: every
// measure is 16 steps deep, and has 2^16 paths down to revenue. Checking and evaluating each
// shared step once takes well under a second (a few under the sanitizers on a busy machine);
// walking every path took over a minute.
TEST(CalculatedMeasures, SharedStepsAreCheckedAndEvaluatedOnce) {
  const std::string path = CopyOfSample("sales.mdc", "shared-steps.mdc");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // k runs from 1 to 4015 and gives the ids 9001 to 13015. Measure 9001 takes 501 as both
  // operands, k from 2 to 15 takes the id just below its own (k = 2: 8999 + 2 = 9001), and from 16
  // on it takes 9015, the end of the chain.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TEMP TABLE n AS WITH RECURSIVE k(k) AS (SELECT 1 UNION ALL "
                         "SELECT k + 1 FROM k WHERE k < 4015) SELECT k FROM k;"
                         "INSERT INTO category (id, dimension_id, parent_id, position, level_id, "
                         "code, label) SELECT 9000 + k, 5, 500, 6 + k, 45, 'C' || k, 'C' || k "
                         "FROM n;"
                         "INSERT INTO measure (category_id, value_kind, flags, calculation, "
                         "operand_a, operand_b) SELECT 9000 + k, 3, 4096, 1, o, o FROM (SELECT "
                         "k, CASE WHEN k = 1 THEN 501 WHEN k <= 15 THEN 8999 + k ELSE 9015 END "
                         "AS o FROM n);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  const auto start = std::chrono::steady_clock::now();
  Session session;
  OpenCube cube(session, path);
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  std::vector<std::vector<std::uint32_t>> cells;
  for (std::uint32_t id = 9016; id <= 13015; ++id) cells.push_back({kTime, id});
  const auto results = XQuery(cube.connection, {}, cells);
  // Half a minute leaves room for slow machines, yet stays under the time that walking every path
  // takes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  for (const ZVDS_RESULT& result : results) {
    ASSERT_EQ(result.status, ZVDS_CELL_VALUE);
    // Every step subtracts a value from itself, so the answer is 0 whatever the revenue is.
    EXPECT_EQ(ValueOf(result), 0);
  }
}

}  // namespace
