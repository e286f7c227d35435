#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nodes/cube/bes_stream.h"
#include "nodes/cube/data_server.h"
#include "nodes/cube/zvds_result.h"
#include "nodes/support/fact_sums.h"
#include "nodes/support/test_cube.h"
#include "nodes/support/test_sheet.h"
#include "win/modal_testing.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

constexpr std::uint32_t kTime = 100, k2024 = 102, kProducts = 200, kKettle = 213, kTent = 210,
                        kWorld = 300, kEurope = 301, kNorway = 303, kCanada = 305,
                        kChannels = 400, kOnline = 402, kMeasures = 500, kRevenue = 501,
                        kCost = 502, kUnits = 503;

using CubeQueries = SalesCubeTest;

TEST_F(CubeQueries, CellsAgreeWithSqlSums) {
  const std::vector<std::uint32_t> context = {kTime, kProducts, kWorld, kChannels, kRevenue, 0};
  const std::vector<std::vector<std::uint32_t>> cells = {
      {k2024, kNorway, 0}, {kEurope, kOnline, 0}, {kTent, kCanada, kCost, 0}, {kUnits, 0}};
  std::vector<const std::uint32_t*> lists;
  for (const auto& cell : cells) lists.push_back(cell.data());
  std::vector<double> values(cells.size(), -1);
  ASSERT_EQ(cube_->Query(context.data(), lists, values.data()), 0);

  FactSums sums;
  EXPECT_DOUBLE_EQ(values[0],
                   sums.Sum("revenue_cents", k2024, kProducts, kNorway, kChannels) / 100);
  EXPECT_DOUBLE_EQ(values[1], sums.Sum("revenue_cents", kTime, kProducts, kEurope, kOnline) / 100);
  EXPECT_DOUBLE_EQ(values[2], sums.Sum("cost_cents", kTime, kTent, kCanada, kChannels) / 100);
  EXPECT_DOUBLE_EQ(values[3], sums.Sum("units", kTime, kProducts, kWorld, kChannels));

  // The same cells as expressions.
  std::vector<std::uint8_t> expressions;
  for (const auto& cell : cells) {
    for (std::size_t i = 0; cell[i]; ++i) {
      expressions.push_back(28);
      for (int b = 0; b < 4; ++b)
        expressions.push_back(static_cast<std::uint8_t>(cell[i] >> (8 * b)));
    }
    expressions.insert(expressions.end(), {27, 1});
  }
  std::vector<ZVDS_RESULT> records(cells.size());
  ASSERT_EQ(cube_->XQuery(context.data(), expressions.data(), 4, records.data()), 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    double value = 0;
    CResult::ConvertResult(records[i], &value);
    EXPECT_DOUBLE_EQ(value, values[i]) << i;
  }
}

TEST_F(CubeQueries, RefusalsAreShownOrAnswered) {
  const std::vector<std::uint32_t> unknown = {999999, 0};
  std::vector<std::uint32_t> cell = {0};
  double value = -1;
  EXPECT_EQ(cube_->Query(unknown.data(), {cell.data()}, &value), 3);
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(win::AskedModals().empty());

  // An expression naming a category the cube lacks: that cell is missing, nothing is refused.
  std::vector<std::uint8_t> bad = {28, 0x3F, 0x42, 0x0F, 0, 27, 1};
  ZVDS_RESULT record{};
  EXPECT_EQ(cube_->XQuery(nullptr, bad.data(), 1, &record), 0);
  EXPECT_EQ(record.status, CELL_NOT_AVAILABLE);
  EXPECT_TRUE(win::AskedModals().empty());
  // A malformed one is refused, and the data server's explanation shown.
  bad[5] = 29;
  EXPECT_NE(cube_->XQuery(nullptr, bad.data(), 1, &record), 0);
  EXPECT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(cube_->SetCurrentQueryContext(nullptr), 3);
}

TEST_F(CubeQueries, FilterQueryCarriesTheHostsPreferences) {
  // Rows: a tent and the kettle, which sells nothing; columns: two regions; revenue.
  const std::vector<std::uint32_t> context = {kRevenue, 0};
  auto expression = [](std::uint32_t id) {
    std::vector<std::uint8_t> bytes = {28};
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
    bytes.insert(bytes.end(), {27, 1});
    return bytes;
  };
  BESStream empty(1, 2);
  empty.Close();
  std::vector<std::uint8_t> row_bytes = expression(kTent), column_bytes = expression(kNorway);
  for (auto b : expression(kKettle)) row_bytes.push_back(b);
  for (auto b : expression(kCanada)) column_bytes.push_back(b);
  const ZVDS_AXIS_MEMBER row_members[] = {{1, 0}, {2, 0}}, column_members[] = {{1, 0}, {2, 0}};
  const ZVDS_AXIS_SPEC rows = {2, 1, static_cast<std::uint32_t>(row_bytes.size()), row_members,
                               row_bytes.data(), empty.GetData()};
  const ZVDS_AXIS_SPEC columns = {2, 1, static_cast<std::uint32_t>(column_bytes.size()),
                                  column_members, column_bytes.data(), empty.GetData()};
  for (const bool zeros : {true, false}) {
    SCOPED_TRACE(zeros);
    cube_->suppress_zeros = zeros;
    DataServerAnswer<ZVDS_FQ, ZVDS_OBJECT_FILTER_ANSWER> answer(cube_->GetConnection());
    ASSERT_EQ(cube_->FilterQuery(context.data(), columns, rows, answer.get()), 0);
    ASSERT_EQ(answer->row_count, 2u);
    EXPECT_EQ(answer->rows[0].flags & ZVDS_FQ_SUPPRESSED, 0);
    EXPECT_EQ((answer->rows[1].flags & ZVDS_FQ_SUPPRESSED) != 0, zeros);
  }
}

TEST_F(CubeQueries, FormulaIsAnsweredBySheetsThenCacheThenDataServer) {
  const std::string context = Item("REG", "NO") + " " + Item("TIME", "2024");
  const std::string measure = Item("MEAS", "REV");
  auto* sheet = new TestSheet("Sheet1");
  cube_->AddSheet(std::unique_ptr<CSheetManager>(sheet));

  CResult result;
  ASSERT_EQ(cube_->ZVQ(context, measure, "", &result), 0);
  EXPECT_EQ(sheet->calls, std::vector<std::string>{"ZVQ " + context + "|" + measure + "|EUR"});
  FactSums sums;
  EXPECT_EQ(result.status, CELL_VALUE);
  EXPECT_DOUBLE_EQ(result.value,
                   sums.Sum("revenue_cents", k2024, kProducts, kNorway, kChannels) / 100);

  // The same formula again: from the cache, though the data server no longer answers.
  zvdsClose(cube_->GetConnection());
  CResult again;
  ASSERT_EQ(cube_->ZVQ(context, measure, "", &again), 0);
  EXPECT_DOUBLE_EQ(again.value, result.value);

  // A sheet that holds the cell answers first.
  sheet->answer.status = CELL_VALUE;
  sheet->answer.value = 42;
  ASSERT_EQ(cube_->ZVQ(context, measure, "", &again), 0);
  EXPECT_EQ(again.value, 42);
}

TEST_F(CubeQueries, CurrencyIsPartOfTheKey) {
  const std::string context = Item("REG", "NO");
  const std::string measure = Item("MEAS", "REV");
  CResult euros, dollars;
  ASSERT_EQ(cube_->ZVQ(context, measure, "EUR", &euros), 0);
  ASSERT_EQ(cube_->ZVQ(context, measure, "USD", &dollars), 0);
  EXPECT_NEAR(dollars.value, euros.value * 1.08, 0.01);
  // The measure's display currency is back to what it was.
  std::uint32_t display = 77;
  ASSERT_EQ(cube_->GetDisplayCurrency(kRevenue, display), 0);
  EXPECT_EQ(display, 0u);
}

TEST_F(CubeQueries, UnknownCategoryMarksTheResult) {
  // An XCode the cube never made: the item decodes to no category, wherever it stands. Left out,
  // it would leave the total of the items the cube knows. A sheet's n/a cell of that key (under
  // a crosstab label of a category the file lost) does not answer it either.
  const std::string norway = Item("REG", "NO"), revenue = Item("MEAS", "REV");
  auto* sheet = new TestSheet("Sheet1");
  sheet->answer.status = CELL_NOT_AVAILABLE;
  cube_->AddSheet(std::unique_ptr<CSheetManager>(sheet));
  const struct {
    std::string context, key;
  } cases[] = {
      {"Z!Z", revenue},
      {norway, "Z!Z " + revenue},
      {norway, revenue + " Z!Z"},
      {"Z!Z " + norway, revenue},
  };
  for (const auto& [context, key] : cases) {
    SCOPED_TRACE(context + "|" + key);
    CResult result;
    result.value = 5;
    cube_->ZVQ(context, key, "", &result);
    EXPECT_EQ(result.status, CELL_ERROR);
    EXPECT_EQ(result.value, 0);
  }
  // The sheet's n/a of a key the cube knows stands.
  CResult known;
  ASSERT_EQ(cube_->ZVQ(norway, revenue, "", &known), 0);
  EXPECT_EQ(known.status, CELL_NOT_AVAILABLE);
}

// A typed formula naming what the cube lacks answers an error, never another cell's number, and
// the argument at fault is named: the data server would have read a key without items as the
// context's cell, an item after a word as nothing, an unknown currency as the measure's own.
TEST_F(CubeQueries, FormulaNamingWhatTheCubeLacksIsAnErrorOfThatArgument) {
  const std::string norway = Item("REG", "NO"), revenue = Item("MEAS", "REV");
  std::string category_code;
  ASSERT_EQ(cube_->GetXCode("NO", category_code), 0);
  const struct {
    std::string context, key, currency;
    std::optional<ZVQ_ARGS> wrong;
  } cases[] = {
      {norway, revenue, "", std::nullopt},
      {norway, revenue, "USD", std::nullopt},
      {"", revenue, "", std::nullopt},
      {norway, "[MEAS].[COST]", "", ZVQ_LABEL_KEY},
      {norway, "", "", ZVQ_LABEL_KEY},
      {norway, "  ", "", ZVQ_LABEL_KEY},
      {norway, revenue + " COST", "", ZVQ_LABEL_KEY},
      {norway, "COST " + revenue, "", ZVQ_LABEL_KEY},
      {norway, revenue + "!" + category_code, "", ZVQ_LABEL_KEY},
      {"[REG].[NO]", revenue, "", ZVQ_CONTEXT},
      {norway + " NO", revenue, "", ZVQ_CONTEXT},
      {"&zz", revenue, "", ZVQ_CONTEXT},
      {"&" + category_code, revenue, "", ZVQ_CONTEXT},
      // One category a dimension: the data server would answer the first alone.
      {norway + " " + Item("REG", "CA"), revenue, "", ZVQ_CONTEXT},
      {Item("REG", "EU") + " " + Item("TIME", "2024") + " " + norway, revenue, "", ZVQ_CONTEXT},
      {norway + " " + Item("TIME", "2024"), revenue + " " + Item("REG", "CA"), "", std::nullopt},
      {norway, revenue, "XYZ", ZVQ_CURRENCY},
      {norway, revenue, "eur", ZVQ_CURRENCY},
      {"Z!Z", "COST", "XYZ", ZVQ_CONTEXT},  // the first argument at fault
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context + "|" + c.key + "|" + c.currency);
    EXPECT_EQ(cube_->WrongZVQArgument(c.context, c.key, c.currency), c.wrong);
    CResult result;
    result.value = 5;
    const std::uint16_t status = cube_->ZVQ(c.context, c.key, c.currency, &result);
    if (c.wrong) {
      EXPECT_NE(status, 0);
      EXPECT_EQ(result.status, CELL_ERROR);
      EXPECT_EQ(result.value, 0);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(result.status, CELL_VALUE);
    }
  }
}

TEST_F(CubeQueries, AbbreviatedContexts) {
  const std::string context = Item("REG", "NO") + " " + Item("TIME", "2024");
  std::string abbreviation;
  ASSERT_EQ(cube_->AbreviateCIQ(context, abbreviation), 0);
  auto* sheet = new TestSheet("Sheet1");
  cube_->AddSheet(std::unique_ptr<CSheetManager>(sheet));

  // The sheets see the context it stands for, and so does the data server.
  CResult full, abbreviated;
  ASSERT_EQ(cube_->ZVQ(context, Item("MEAS", "REV"), "", &full), 0);
  ASSERT_EQ(cube_->ZVQ(abbreviation, Item("MEAS", "REV"), "", &abbreviated), 0);
  EXPECT_EQ(sheet->calls.back(), "ZVQ " + context + "|" + Item("MEAS", "REV") + "|EUR");
  EXPECT_DOUBLE_EQ(abbreviated.value, full.value);

  // An abbreviation the cube does not know reaches the sheets as an empty context, and is no
  // cell of the cube: not the whole cube's number. Nor is the code of a category's own code.
  cube_->ZVQ("&" + std::string("zz"), Item("MEAS", "REV"), "", &abbreviated);
  EXPECT_EQ(sheet->calls.back(), "ZVQ |" + Item("MEAS", "REV") + "|EUR");
  EXPECT_EQ(abbreviated.status, CELL_ERROR);
  EXPECT_EQ(abbreviated.value, 0);
  std::string category;
  ASSERT_EQ(cube_->GetXCode("NO", category), 0);
  abbreviated.value = 5;
  cube_->ZVQ("&" + category, Item("MEAS", "REV"), "", &abbreviated);
  EXPECT_EQ(abbreviated.status, CELL_ERROR);
  EXPECT_EQ(abbreviated.value, 0);
}

// A workbook saved with abbreviated formulas brings its XCode map back into a cube opened anew:
// the abbreviation stands for the same context there.
TEST_F(CubeQueries, AbbreviationsOfARestoredXCodeMap) {
  const std::string context = Item("REG", "NO") + " " + Item("TIME", "2024");
  const std::string measure = Item("MEAS", "REV");
  std::string abbreviation;
  ASSERT_EQ(cube_->AbreviateCIQ(context, abbreviation), 0);
  CResult full;
  ASSERT_EQ(cube_->ZVQ(context, measure, "", &full), 0);

  const std::unique_ptr<TestCube> reopened = OpenSample("sales.mdc");
  for (const auto& [key, code] : cube_->GetXCodeMap()) reopened->AddXMapEntry(key, code);
  reopened->SetXCodeCount(cube_->GetXCodeCount());
  CResult restored;
  ASSERT_EQ(reopened->ZVQ(abbreviation, measure, "", &restored), 0);
  EXPECT_EQ(restored.status, CELL_VALUE);
  EXPECT_DOUBLE_EQ(restored.value, full.value);
}

TEST_F(CubeQueries, ReopeningEmptiesTheCache) {
  const std::string context = Item("REG", "NO");
  const std::string measure = Item("MEAS", "REV");
  CResult result;
  ASSERT_EQ(cube_->ZVQ(context, measure, "", &result), 0);
  std::uint16_t connection = 0;
  ASSERT_EQ(cube_->Open(session_.handle(), connection, "", ""), 0);
  // Unanswerable now: a result from before the reopening would still be found.
  zvdsClose(connection);
  EXPECT_NE(cube_->ZVQ(context, measure, "", &result), 0);
  EXPECT_EQ(result.status, CELL_ERROR);
}

TEST_F(CubeQueries, FormulaLabels) {
  std::string label;
  EXPECT_EQ(cube_->ZVQLabel("REG", "CA", label), 0);
  EXPECT_EQ(label, "Canada");
  EXPECT_NE(cube_->ZVQLabel("REG", "XX", label), 0);
  EXPECT_NE(cube_->ZVQLabel("XX", "CA", label), 0);
}

TEST(ZvdsResult, AssignmentsAndComparison) {
  ZVDS_RESULT record{};
  record.status = 1;
  record.kind = ZVDS_VALUE_INT32;
  const std::int32_t seven = 7;
  std::memcpy(record.value, &seven, 4);
  record.value[5] = 0xAB;  // the bytes past a 32-bit value play no part
  CZVDSResult result;
  result = 7;
  EXPECT_TRUE(result == record);
  record.scale = 2;
  EXPECT_FALSE(result == record);

  CZVDSResult nan, number;
  nan = std::numeric_limits<double>::quiet_NaN();
  number = 2.5;
  EXPECT_TRUE(nan == number);
  CZVDSResult other;
  other = 2.25;
  EXPECT_FALSE(other == number);
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CZVDSResult wide;
  wide = bytes;
  EXPECT_EQ(wide.GetData().kind, ZVDS_VALUE_INT64);
  EXPECT_EQ(wide.GetSInt64()[7], 8);
}

}  // namespace
