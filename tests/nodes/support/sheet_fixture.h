// A grid sheet on the open sales cube, with the layout helpers the sheet's scenario tests share.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/cube/zvds_cube.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/sheet_scenarios.h"
#include "nodes/support/test_cube.h"

namespace nodes_test {

// Category IDs of the sales cube.
inline constexpr std::uint32_t kTime = 100, k2023 = 101, k2024 = 102, kQ1Of2023 = 103,
                               kJanuary2023 = 111, kAllMonths = 135, kProducts = 200,
                               kCamping = 201, kHiking = 202, kWinter = 203, kTents = 204,
                               kStoves = 205, kSnowGear = 208, kSnowshoes = 218, kWorld = 300,
                               kEurope = 301, kNorthAmerica = 302, kNorway = 303, kAustria = 304,
                               kCanada = 305, kUnitedStates = 306, kChannels = 400, kMeasures = 500,
                               kRevenue = 501, kCost = 502, kUnits = 503,
                               kMargin = 504, kMarginPercent = 505;

inline constexpr int kRowAxis = CSheetManager::kRowAxis;
inline constexpr int kColumnAxis = CSheetManager::kColumnAxis;

// `Sheet` is the grid sheet or a test's own kind of it.
template <class Sheet>
class SheetTestOf : public SalesCubeTest {
protected:
  SheetTestOf() : sheet_(cube_.get()) {}

  BaseTypeNode* Category(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
  NodeArray Categories(const std::vector<std::uint32_t>& ids) {
    NodeArray categories;
    for (const std::uint32_t id : ids) categories.push_back(Category(id));
    return categories;
  }
  CLabelRoot* Root(int axis) { return sheet_.GetRootNode(axis); }
  // A level of categories below every label of the axis's deepest level (on an empty axis, its
  // first level).
  void AddLevel(int axis, const std::vector<std::uint32_t>& ids) {
    const std::int32_t level = Root(axis)->GetNumLevels() - 1;
    ASSERT_EQ(sheet_.InsertLevelAt(level, 0, false, false, Categories(ids), Root(axis), false), 0);
  }
  // One level of categories on each empty axis.
  void Layout(const std::vector<std::uint32_t>& rows, const std::vector<std::uint32_t>& columns) {
    ASSERT_EQ(sheet_.InsertLevelAt(-1, 0, false, false, Categories(rows), Root(kRowAxis), false),
              0);
    ASSERT_EQ(
        sheet_.InsertLevelAt(-1, 0, false, false, Categories(columns), Root(kColumnAxis), false),
        0);
  }
  std::int16_t Update() { return sheet_.UpDate(cube_.get(), nullptr, false); }
  // Step `step` of a shared scenario, on this test's sheet.
  void RunStep(const std::string& scenario, std::size_t step) {
    ScenarioSheet on(sheet_, cube_.get());
    Scenario(scenario).steps.at(step)(on);
  }

  // The crosstab as printed, every data cell shown as "#": the labels alone.
  std::string Labels() {
    std::string table;
    std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
    sheet_.GetXStart(x_row, x_column);
    sheet_.GetYStart(y_row, y_column);
    std::istringstream lines(sheet_.Print());
    std::string line;
    for (std::int32_t row = 1; std::getline(lines, line); ++row) {
      if (row >= y_row) {
        std::string masked;
        std::size_t start = 0;
        for (std::int32_t column = 1; start <= line.size(); ++column) {
          std::size_t end = line.find(" | ", start);
          if (end == std::string::npos) end = line.size();
          masked += (column > 1 ? " | " : "") +
                    (column >= x_column ? std::string("#") : line.substr(start, end - start));
          start = end + 3;
        }
        line = masked;
      }
      table += line + "\n";
    }
    return table;
  }

  Sheet sheet_;
};

using SheetTest = SheetTestOf<GridSheet>;

}  // namespace nodes_test
