// The formula reader: what it takes apart and what it refuses.
#include "excel/formula.h"

#include <gtest/gtest.h>

namespace excel_test {
namespace {

using excel::FormulaArg;
using excel::ParseFormula;

// ParseFormula splits a call into its name and typed arguments, or gives back something that tests
// false. Commas part arguments here even though the separator passed is a semicolon.
TEST(FormulaTest, ReadsNameAndArguments) {
  const auto formula = ParseFormula("=ZVQuery(GetWB(); \"a\"\"b\", 1.5E2 ,\"\")", ";");
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->name, "ZVQuery");
  ASSERT_EQ(formula->args.size(), 4u);
  EXPECT_EQ(formula->args[0].kind, FormulaArg::Kind::kWorkbook);
  EXPECT_EQ(formula->args[1].text, "a\"b");
  EXPECT_EQ(formula->args[2].number, 150);
  EXPECT_EQ(formula->args[3].text, "");
}

TEST(FormulaTest, RefusesWhatIsNoCall) {
  // With a comma as separator, the semicolon in "=F(1;2)" is refused.
  for (const char* text : {"", "ZVQuery()", "=ZVQuery(", "=(1)", "=F(1;2)", "=F(\"x\" \"y\")",
                           "=F(GetWB)", "=F(1,)", "=F() x", "=F(1e999)"}) {
    EXPECT_FALSE(ParseFormula(text, ",")) << text;
  }
  // Forty thousand digits exceed a double's range, as 1e999 does.
  EXPECT_FALSE(ParseFormula("=F(" + std::string(40000, '1') + ")", ","));
}

}  // namespace
}  // namespace excel_test
