// Cell keys: the currency a cell is shown in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nodes/sheet/sheet_manager.h"

namespace {

TEST(CellCurrency, OnlyADifferenceOnOneAxisWins) {
  struct Case {
    const char* column;
    const char* row;
    const char* chosen;
  };
  const Case cases[] = {
      {"USD", "EUR", "USD"},  // the column differs from the context, the row does not
      {"EUR", "USD", "USD"},  // the row differs
      {"EUR", "EUR", "EUR"},  // neither
      {"USD", "NOK", "EUR"},  // both: the context's
      {"eur", "EUR", "eur"},  // codes compare exactly
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSheetManager::ChooseCurrency(c.column, c.row, "EUR"), c.chosen)
        << c.column << " " << c.row;
}

}  // namespace

TEST(OrderQuery, DistinctIdsLeadInDescendingOrderThenZero) {
  struct Case {
    std::vector<std::uint32_t> ids;
    std::int32_t count;
    std::vector<std::uint32_t> ordered;
  };
  const Case cases[] = {
      {{3, 3, 1}, 3, {3, 1, 0}},
      {{1, 5, 0x80000000u, 5, 9}, 5, {0x80000000u, 9, 5, 1, 0}},  // unsigned order
      {{1, 2, 3}, 3, {3, 2, 0}},  // all distinct: the end mark takes the last place
      {{7, 7}, 2, {7, 0}},
      {{4, 2, 6}, 0x10002, {4, 0, 6}},  // the count is a 16-bit number
      {{4, 2, 6}, 0, {4, 2, 6}},
  };
  for (Case c : cases) {
    EXPECT_EQ(CSheetManager::OrderQuery(c.ids.data(), c.count), 0);
    EXPECT_EQ(c.ids, c.ordered) << c.count;
  }
}
