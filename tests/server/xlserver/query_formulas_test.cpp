// Query formulas typed or copied outside the crosstabs: their cached argument follows what the
// cell shows, and a cube found under another name takes its formulas along. The worksheet
// functions here show what a test plants for each category, so that cached and shown values can
// be set apart at will.

#include <gtest/gtest.h>

#include <map>
#include <span>

#include "common/cell_text.h"
#include "common/zvq_args.h"
#include "excel/excel_error.h"
#include "nodes/sheet/sheet_manager.h"
#include "report_fixture.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::Variant;

std::string Arg(std::span<const Variant> args, std::size_t index) {
  return index < args.size() && args[index].Vt() == ole::VT_BSTR ? args[index].AsBStr().Text()
                                                                 : std::string();
}

std::string Query(const std::string& cube, const std::string& key, const std::string& cached) {
  return "=ZVQuery(GetWB(), \"" + cube + "\", \"ctx\", \"" + key + "\", \"" + cached + "\")";
}
std::string LabelQuery(const std::string& cube, const std::string& key, const std::string& cached) {
  return "=ZVQueryLabel(GetWB(), \"" + cube + "\", \"dim\", \"" + key + "\", \"" + cached + "\")";
}

std::string Base129(double value) {
  std::string text;
  EncodeCellValue(value, text);
  return text;
}

// Both functions show the value planted for their category (argument 3), 0 when none is.
template <class Base>
class PlantedValues : public Base {
protected:
  using Base::Base;
  void RegisterFunctions() {
    const auto shown = [this](std::span<const Variant> args) {
      const auto found = shown_.find(Arg(args, 3));
      return found != shown_.end() ? found->second : Variant(0.0);
    };
    this->app_->RegisterFunction("ZVQuery", shown);
    this->app_->RegisterFunction("ZVQueryLabel", shown);
  }
  excel::Worksheet& Worksheet() { return *this->book_->Sheets().front(); }
  void Enter(std::int32_t row, std::int32_t column, const std::string& text) {
    Worksheet().Enter({row, column}, Variant(text));
  }
  // The formula, or the text of a constant.
  std::string Formula(std::int32_t row, std::int32_t column) {
    const excel::Cell* cell = Worksheet().Cells().Find({row, column});
    if (!cell) return {};
    if (!cell->formula.empty() || cell->value.Vt() != ole::VT_BSTR) return cell->formula;
    return cell->value.Text();
  }
  std::string CachedArg(std::int32_t row, std::int32_t column) {
    std::string cached;
    EXPECT_TRUE(ParseZVQ(Formula(row, column), ZVQ_CACHED_VALUE, cached, true));
    return cached;
  }

  std::map<std::string, Variant> shown_;
};

class QueryFormulas : public PlantedValues<ServerFixture>,
                      public ::testing::WithParamInterface<excel::Version> {
protected:
  QueryFormulas() : PlantedValues(GetParam()) {
    SetVersion(GetParam());
    RegisterFunctions();
  }
  std::int32_t Repoint(bool match_case, bool query_formulas_only) {
    return server_->RepointQueryFormulas("Sales.mdc", "Moved.mdc", Book(), match_case,
                                         query_formulas_only, true);
  }
};

TEST_P(QueryFormulas, CachedArgumentsFollowWhatTheCellsShow) {
  shown_ = {{"num", Variant(12.5)},
            {"na", Variant("n/a")},
            {"err", excel::ErrorValue(excel::kErrNA)},
            {"label", Variant("Camping")},
            {"zero", Variant("0")}};
  struct Case {
    std::string typed;
    std::string cached_after;  // empty: the cell keeps what was typed
  };
  const std::vector<Case> cases = {
      {Query("c", "num", "stale"), Base129(12.5)},
      {Query("c", "na", "stale"), "!2"},
      {Query("c", "zero", "stale"), "!0"},
      {Query("c", "err", "stale"), ""},
      {LabelQuery("c", "label", "old"), "Camping"},
      // A label that reads like a status word is still a label.
      {LabelQuery("c", "na", "old"), "n/a"},
      {LabelQuery("c", "zero", "old"), "0"},
      // Text that mentions a query formula is not one.
      {"see " + Query("c", "num", "stale"), ""},
  };
  // Row 1 holds a formula too: a worksheet without a crosstab is searched from A1 on.
  for (std::size_t i = 0; i < cases.size(); ++i)
    Enter(static_cast<std::int32_t>(i) + 1, 1, cases[i].typed);

  std::int32_t changed = 0;
  for (const Case& c : cases) changed += c.cached_after.empty() ? 0 : 1;
  EXPECT_EQ(CallLong("UpdateFormulasInWBook", {Book()}), changed);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto row = static_cast<std::int32_t>(i) + 1;
    if (cases[i].cached_after.empty()) {
      EXPECT_EQ(Formula(row, 1), cases[i].typed) << row;
    } else {
      EXPECT_EQ(CachedArg(row, 1), cases[i].cached_after) << row;
    }
  }
  EXPECT_EQ(CallLong("UpdateFormulasInWBook", {Book()}), 0);
}

TEST_P(QueryFormulas, RepointingRewritesOnlyTheCubeArgumentThatIsTheOldName) {
  struct Cell {
    std::string typed;
    std::string exact;     // after re-pointing with match case and query formulas only
    std::string any_case;  // after re-pointing without either
  };
  const std::vector<Cell> cells = {
      {Query("Sales.mdc", "k", "x"), Query("Moved.mdc", "k", "x"), Query("Moved.mdc", "k", "x")},
      // A cube whose name merely holds the old one keeps its formulas.
      {Query("EuroSales.mdc", "k", "x"), Query("EuroSales.mdc", "k", "x"),
       Query("EuroSales.mdc", "k", "x")},
      // The cached label keeps its text even when it reads as the cube's name.
      {LabelQuery("Sales.mdc", "k", "Sales.mdc"), LabelQuery("Moved.mdc", "k", "Sales.mdc"),
       LabelQuery("Moved.mdc", "k", "Sales.mdc")},
      {Query("SALES.MDC", "k", "x"), Query("SALES.MDC", "k", "x"), Query("Moved.mdc", "k", "x")},
      {"Sales.mdc figures", "Sales.mdc figures", "Moved.mdc figures"},
  };
  for (std::size_t i = 0; i < cells.size(); ++i)
    Enter(1, static_cast<std::int32_t>(i) + 1, cells[i].typed);

  EXPECT_EQ(Repoint(true, true), 2);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(Formula(1, static_cast<std::int32_t>(i) + 1), cells[i].exact) << i;
  }
  EXPECT_EQ(Repoint(true, true), 0);
  EXPECT_EQ(Repoint(false, false), 2);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(Formula(1, static_cast<std::int32_t>(i) + 1), cells[i].any_case) << i;
  }
}

TEST_P(QueryFormulas, AProtectedWorksheetIsRewrittenOnlyWithoutAPassword) {
  shown_ = {{"num", Variant(3.0)}};
  Enter(2, 2, Query("Sales.mdc", "num", "stale"));
  Worksheet().Protect("", true);
  EXPECT_EQ(CallLong("UpdateFormulasInWBook", {Book()}), 1);
  EXPECT_EQ(CachedArg(2, 2), Base129(3.0));
  EXPECT_TRUE(Worksheet().ProtectContents());

  shown_["num"] = Variant(4.0);
  Worksheet().Unprotect("");
  Worksheet().Protect("secret", true);
  EXPECT_EQ(CallLong("UpdateFormulasInWBook", {Book()}), 0);
  EXPECT_EQ(server_->RepointQueryFormulas("Sales.mdc", "Moved.mdc", Book(), true, true, true), 0);
  EXPECT_EQ(Formula(2, 2), Query("Sales.mdc", "num", Base129(3.0)));
  EXPECT_TRUE(Worksheet().ProtectContents());
  EXPECT_EQ(Worksheet().Password(), "secret");
}

INSTANTIATE_TEST_SUITE_P(Versions, QueryFormulas,
                         ::testing::Values(excel::Version::kExcel95, excel::Version::kExcel97,
                                           excel::Version::kExcel2000));

// A report worksheet: its crosstab's own query formulas belong to the sheet engine.
class QueryFormulasBesideACrosstab : public PlantedValues<ReportFixture> {
protected:
  QueryFormulasBesideACrosstab() { RegisterFunctions(); }
};

TEST_F(QueryFormulasBesideACrosstab, OnlyCellsOutsideTheCrosstabAreRewritten) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  CSheetManager* sheet = cube_->FindSheet(Sheet().Get());
  ASSERT_NE(sheet, nullptr);
  sheet->SetQueriesProperty(true);
  ASSERT_EQ(CallLong("UpdateSheet", {name_, Sheet()}), 0);
  const std::int32_t rows = sheet->GetCrosstabRows(), columns = sheet->GetCrosstabCols();
  const std::string inside = Formula(rows, columns);
  ASSERT_TRUE(inside.starts_with("=ZVQuery(")) << inside;
  // The planted functions show 0 everywhere, which no crosstab cell caches.
  EXPECT_EQ(CallLong("UpdateFormulasInWBook", {Book()}), 0);
  EXPECT_EQ(server_->RepointQueryFormulas(name_.Text(), "Moved.mdc", Book(), true, true, true), 0);

  Enter(rows + 2, 1, Query(name_.Text(), "k", "stale"));
  Enter(1, columns + 1, Query(name_.Text(), "k", "stale"));
  EXPECT_EQ(CallLong("UpdateFormulasInWBook", {Book()}), 2);
  EXPECT_EQ(CachedArg(rows + 2, 1), Base129(0));
  EXPECT_EQ(server_->RepointQueryFormulas(name_.Text(), "Moved.mdc", Book(), true, true, true), 2);
  EXPECT_EQ(Formula(rows, columns), inside);
  EXPECT_EQ(Formula(1, columns + 1), Query("Moved.mdc", "k", Base129(0)));
}

}  // namespace
}  // namespace xlserver_test
