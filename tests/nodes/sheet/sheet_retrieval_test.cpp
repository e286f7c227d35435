// Cell keys: the currency a cell is shown in.
#include <gtest/gtest.h>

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
