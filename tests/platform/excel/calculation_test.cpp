// Formulas evaluated through registered worksheet functions, by calculation mode.
#include <gtest/gtest.h>

#include "excel/workbook.h"
#include "excel_fixture.h"
#include "win/locale.h"

namespace excel_test {
namespace {

using namespace ole;

// Registers one worksheet function that echoes its arguments, so a cell's value shows exactly what
// the evaluator parsed and passed on.
class CalculationTest : public SpreadsheetFixture, public ::testing::Test {
protected:
  CalculationTest() : SpreadsheetFixture(Version::kExcel2000) {
    // Answers its arguments joined by "|", the workbook shown by its name.
    app_->RegisterFunction("ZVQueryLabel", [this](std::span<const Variant> args) {
      ++calls_;
      std::string joined;
      for (const Variant& arg : args) {
        // Only an object argument is tried as a workbook; any other leaves `book` null and is
        // joined by its shown text.
        const auto* book = arg.Vt() == VT_DISPATCH ? dynamic_cast<Workbook*>(arg.AsDispatch().Get())
                                                   : nullptr;
        // The bar goes in only once `joined` holds text, so leading empty arguments leave no
        // trace: "" and then "a" give "a", not "|a".
        joined += (joined.empty() ? "" : "|") + (book ? "[" + book->Name() + "]" : ShownText(arg));
      }
      return Variant(joined);
    });
  }
  // The locale outlives the test that sets it, so it is put back here, even after a failed
  // assertion, or later tests would parse with ";".
  ~CalculationTest() override { win::SetLocaleData(win::LocaleData::EnglishUnitedStates()); }

  int calls_ = 0;
};

TEST_F(CalculationTest, FormulaArgumentsReachTheRegisteredFunction) {
  struct Case {
    const char* formula;
    const char* shown;
  };
  // Names match in any case, doubled quotes stand for one and blanks around arguments are dropped.
  // Text the evaluator can't parse shows the same #NAME? as an unregistered function.
  const Case cases[] = {
      {"=ZVQueryLabel(GetWB(), \"Sales.mdc\", \"P\", 12.5)", "[Book1]|Sales.mdc|P|12.5"},
      {"=zvquerylabel( \"say \"\"hi\"\"\" ,  -2 )", "say \"hi\"|-2"},
      {"=ZVQueryLabel()", ""},
      {"=NotRegistered(1)", "#NAME?"},
      {"=ZVQueryLabel(\"open", "#NAME?"},
      {"=ZVQueryLabel(1 2)", "#NAME?"},
      {"=1+2", "#NAME?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Cell("A1").SetFormula(c.formula);
    EXPECT_EQ(ShownText(ValueOf("A1")), c.shown);
    // The formula reads back as entered, even when its value is #NAME?.
    EXPECT_EQ(Cell("A1").Formula().AsBStr().Text(), c.formula);
  }
}

TEST_F(CalculationTest, LocalFormsSeparateArgumentsByTheListSeparator) {
  win::LocaleData german = win::LocaleData::EnglishUnitedStates();
  german.list_separator = ";";
  win::SetLocaleData(german);
  // The comma inside the quotes is text, not a separator.
  Cell("A1").SetFormula("=ZVQueryLabel(GetWB(); \"a,b\"; 3)");
  EXPECT_EQ(TextOf("A1"), "[Book1]|a,b|3");
  // With ";" as list separator, a formula written with commas is still split into its arguments.
  Cell("A2").SetFormula("=ZVQueryLabel(GetWB(), \"a\")");
  EXPECT_EQ(TextOf("A2"), "[Book1]|a");
}

TEST_F(CalculationTest, ManualModeKeepsLastValuesUntilAutomaticReturns) {
  Cell("A1").SetFormula("=ZVQueryLabel(\"first\")");
  ASSERT_EQ(app_->EvaluationCount(), 1u);

  xl_.SetCalculation(xlCalculationManual);
  Cell("A1").SetFormula("=ZVQueryLabel(\"second\")");
  Cell("B1").SetFormula("=ZVQueryLabel(\"new\")");
  // A1 keeps the value of its former formula, while B1, never calculated, is empty.
  EXPECT_EQ(TextOf("A1"), "first");
  EXPECT_EQ(ValueOf("B1").Vt(), VT_EMPTY);
  EXPECT_EQ(app_->EvaluationCount(), 1u);

  // Leaving manual mode calculates the two waiting cells, taking the count from 1 to 3.
  xl_.SetCalculation(xlCalculationSemiautomatic);
  EXPECT_EQ(TextOf("A1"), "second");
  EXPECT_EQ(TextOf("B1"), "new");
  EXPECT_EQ(app_->EvaluationCount(), 3u);
  xl_.SetCalculation(xlCalculationAutomatic);
  EXPECT_EQ(app_->EvaluationCount(), 3u) << "nothing was left dirty";

  // A value that is no calculation mode raises and leaves the mode as it was.
  EXPECT_THROW(xl_.SetCalculation(1), DispatchException);
  EXPECT_EQ(xl_.Calculation(), xlCalculationAutomatic);
}

TEST_F(CalculationTest, AFunctionThatRaisesShowsValueError) {
  // The exception ends as the cell's error value and does not escape from SetFormula.
  app_->RegisterFunction("Broken", [](std::span<const Variant>) -> Variant {
    throw DispatchException(3, "Invalid pointer.");
  });
  Cell("A1").SetFormula("=Broken()");
  EXPECT_EQ(ShownText(ValueOf("A1")), "#VALUE!");
}

TEST_F(CalculationTest, ApplicationStateRoundTrips) {
  xl_.SetScreenUpdating(false);
  EXPECT_FALSE(xl_.ScreenUpdating());
  xl_.SetStatusBar("Updating the worksheet 40%");
  EXPECT_EQ(xl_.StatusBar().AsBStr().Text(), "Updating the worksheet 40%");
  // False clears the text and reads back as False, not as an empty string.
  xl_.SetStatusBar(Variant::Bool(false));
  EXPECT_FALSE(xl_.StatusBar().AsBool());
  EXPECT_EQ(app_->StatusBarText(), "");
  EXPECT_FALSE(xl_.DefaultFilePath().empty());
}

}  // namespace
}  // namespace excel_test
