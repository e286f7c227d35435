/*
 * Checks how formulas and number formats written with US separators are turned into those of the
 * current locale. The fixture swaps the shared locale data that the functions read, so each
 * expectation depends on the latest Use call before it.
 */
#include "common/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A locale with other separators for the length of a test.
class LocaleTextTest : public ::testing::Test {
protected:
  void Use(const char* list, const char* decimal, const char* thousands) {
    win::LocaleData data = win::LocaleData::EnglishUnitedStates();
    data.list_separator = list;
    data.decimal_separator = decimal;
    data.thousands_separator = thousands;
    win::SetLocaleData(data);
  }
  // The locale data is shared and outlives a test, so it is put back for the tests that follow.
  void TearDown() override { win::SetLocaleData(win::LocaleData::EnglishUnitedStates()); }
};

TEST_F(LocaleTextTest, LocalSymbols) {
  EXPECT_EQ(GetLocalSymbol(win::LOCALE_SLIST), ',');
  Use(";", ",", "\xA0");
  EXPECT_EQ(GetLocalSymbol(win::LOCALE_SLIST), ';');
  EXPECT_EQ(GetLocalSymbol(win::LOCALE_SDECIMAL), ',');
  EXPECT_EQ(GetLocalSymbol(win::LOCALE_STHOUSAND), '\xA0');
  // An empty separator and an unknown id both answer the zero character.
  Use("", ".", ",");
  EXPECT_EQ(GetLocalSymbol(win::LOCALE_SLIST), '\0');
  EXPECT_EQ(GetLocalSymbol(0x7777), '\0');
}

TEST_F(LocaleTextTest, FormulasTakeTheListSeparatorOutsideQuotedTexts) {
  const std::string formula = R"(=ZVQuery(GetWB(), "Sales, 2000", "say ""a,b""", SUM(1,2)))";
  EXPECT_EQ(LocaliseFormulaString(formula), formula);
  Use(";", ",", ".");
  EXPECT_EQ(LocaliseFormulaString(formula),
            R"(=ZVQuery(GetWB(); "Sales, 2000"; "say ""a,b"""; SUM(1;2)))");
  // With no list separator to put in, the commas stay; dropping them would run the arguments
  // together.
  Use("", ".", ",");
  EXPECT_EQ(LocaliseFormulaString(formula), formula);
}

TEST_F(LocaleTextTest, NumberFormats) {
  EXPECT_EQ(LocaliseFormatString("$#,##0.00"), "#,##0.00");
  Use(";", ",", ".");
  // Both separators have to change in one pass. Commas first and points second would turn
  // "#,##0.00" into "#.##0.00" and then "#,##0,00".
  EXPECT_EQ(LocaliseFormatString("#,##0.00"), "#.##0,00");
  EXPECT_EQ(LocaliseFormatString("$#,##0.00\" p.c.\""), "#.##0,00\" p.c.\"");
  Use(";", ".", "'");
  EXPECT_EQ(LocaliseFormatString("#,##0.0$"), "#'##0.0$");
}

TEST(RemoveCurrencySymbol, OnlyALeadingDollar) {
  struct Case {
    const char* text;
    const char* result;
  };
  // One dollar goes per call, so "$$0" keeps its second one.
  const Case cases[] = {{"$#,##0", "#,##0"}, {"#,##0$", "#,##0$"}, {"$$0", "$0"}, {"", ""}};
  for (const Case& c : cases) {
    std::string text = c.text;
    RemoveCurrencySymbol(text);
    EXPECT_EQ(text, c.result);
  }
}

}  // namespace
