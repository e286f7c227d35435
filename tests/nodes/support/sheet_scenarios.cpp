#include "nodes/support/sheet_scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nodes/support/sheet_fixture.h"

namespace nodes_test {
namespace {

// The label manager's layout operations, reached on any sheet as the tests' sheets reach them.
struct LayoutAccess : CSheetManager {
  using CLabelManager::DrillLabels;
  using CLabelManager::InsertLevelAt;
};

constexpr std::uint32_t kAxes = 219;

// One level of categories on each empty axis.
void Layout(ScenarioSheet& sheet, const std::vector<std::uint32_t>& rows,
            const std::vector<std::uint32_t>& columns) {
  sheet.InsertLevel(kRowAxis, -1, rows);
  sheet.InsertLevel(kColumnAxis, -1, columns);
}

void Init(ScenarioSheet& sheet) { ASSERT_EQ(sheet.Sheet().Init(sheet.Cube(), true), 0); }

}  // namespace

NodeArray ScenarioSheet::Categories(const std::vector<std::uint32_t>& ids) {
  NodeArray categories;
  for (const std::uint32_t id : ids) categories.push_back(cube_->GetCategoryNodeFromID(id));
  return categories;
}

void ScenarioSheet::InsertLevel(int axis, std::int32_t level,
                                const std::vector<std::uint32_t>& ids) {
  ASSERT_EQ((sheet_.*&LayoutAccess::InsertLevelAt)(level, 0, false, false, Categories(ids),
                                                   sheet_.GetRootNode(axis), false),
            0);
}

void ScenarioSheet::Drill(int axis, std::int32_t level, std::int32_t index) {
  ASSERT_EQ(
      (sheet_.*&LayoutAccess::DrillLabels)(level, index, cube_, sheet_.GetRootNode(axis), false),
      0);
}

const std::vector<SheetScenario>& SheetScenarios() {
  static const std::vector<SheetScenario> scenarios{
      {"DefaultLayout", {Init}},
      // Measures below the products and regions below the years; then Camping drilled down,
      // which widens the crosstab past a band of ten columns.
      {"NestedLevelsAndADrill",
       {[](ScenarioSheet& sheet) {
          Init(sheet);
          sheet.InsertLevel(kColumnAxis, 0, {kRevenue, kCost});
          sheet.InsertLevel(kRowAxis, 0, {kEurope, kNorthAmerica});
        },
        [](ScenarioSheet& sheet) { sheet.Drill(kColumnAxis, 0, 2); }}},
      // No snowshoes are sold in the United States: its row is suppressed, then shown again.
      {"SuppressedRows",
       {[](ScenarioSheet& sheet) {
          Layout(sheet, {kNorway, kAustria, kCanada, kUnitedStates}, {kSnowshoes});
          sheet.Sheet().SetSuppressRows(true);
        },
        [](ScenarioSheet& sheet) { sheet.Sheet().SetSuppressRows(false); }}},
      {"SuppressedColumns", {[](ScenarioSheet& sheet) {
         Layout(sheet, {kUnitedStates}, {kSnowshoes, kAxes});
         sheet.Sheet().SetSuppressColumns(true);
       }}},
      // Each leaf takes its own measure's format.
      {"MeasureFormats", {[](ScenarioSheet& sheet) {
         Layout(sheet, {kNorway}, {kCamping, kHiking});
         sheet.InsertLevel(kColumnAxis, 0, {kRevenue, kUnits});
         sheet.Sheet().SetFormatMeasures(true);
       }}},
      // A percentile measure beside a plain one.
      {"PercentMeasure", {[](ScenarioSheet& sheet) {
         Layout(sheet, {kNorway}, {kRevenue, kMarginPercent});
         sheet.Sheet().SetFormatMeasures(true);
       }}},
      {"IndentedRows", {[](ScenarioSheet& sheet) {
         Layout(sheet, {kCamping, kTents, kStoves, kHiking}, {kRevenue});
         sheet.Sheet().SetIndent(true);
       }}},
      // The filter context changes to Norway.
      {"ContextChange",
       {Init,
        [](ScenarioSheet& sheet) {
          ASSERT_EQ(sheet.Sheet().SetInQueryContext(sheet.Cube()->GetCategoryNodeFromID(kNorway),
                                                    sheet.Cube()),
                    0);
        }}},
  };
  return scenarios;
}

const SheetScenario& Scenario(const std::string& name) {
  const auto& scenarios = SheetScenarios();
  const auto found = std::find_if(scenarios.begin(), scenarios.end(),
                                  [&](const SheetScenario& s) { return s.name == name; });
  EXPECT_NE(found, scenarios.end()) << name;
  return *found;
}

}  // namespace nodes_test
