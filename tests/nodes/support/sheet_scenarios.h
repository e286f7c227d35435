// Crosstabs the sheet's scenario tests lay out on the sales cube, shared by every kind of sheet
// that runs them: the grid sheet of the engine's tests and the server's worksheet writers. A
// scenario is a list of steps; the test updates the sheet after each step and checks it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

namespace nodes_test {

// The layout operations a step uses on a sheet of any kind.
class ScenarioSheet {
public:
  ScenarioSheet(CSheetManager& sheet, ZVDSCube* cube) : sheet_(sheet), cube_(cube) {}

  CSheetManager& Sheet() { return sheet_; }
  ZVDSCube* Cube() { return cube_; }
  NodeArray Categories(const std::vector<std::uint32_t>& ids);
  // A level of categories at `level` of the axis (-1: the first, on an empty axis).
  void InsertLevel(int axis, std::int32_t level, const std::vector<std::uint32_t>& ids);
  // Drills the label at (level, leaf index) of the axis down or up.
  void Drill(int axis, std::int32_t level, std::int32_t index);

private:
  CSheetManager& sheet_;
  ZVDSCube* cube_;
};

struct SheetScenario {
  std::string name;
  std::vector<std::function<void(ScenarioSheet&)>> steps;
};

const std::vector<SheetScenario>& SheetScenarios();
const SheetScenario& Scenario(const std::string& name);

}  // namespace nodes_test
