// Drill targets of a cube: which of them a cell lists, the drill list text, and the link that
// leads from a cell to one target (docs/cube-format.md, "drill_target").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvds/cube_model.h"

namespace zvds {

// Field and entry separators of the drill list.
inline constexpr char kDrillFieldSeparator = '\x1C';
inline constexpr char kDrillEntrySeparator = '\x1E';

// The loader's rules for the texts of one target; false with the reason (UTF-8).
bool CheckDrillTarget(const DrillTarget& target, std::string& reason);

// Whether the cell (category indexes) with this measure (a category ID) lists the target.
bool ListsDrillTarget(const CubeModel& model, const DrillTarget& target, std::uint32_t measure_id,
                      const std::vector<std::uint32_t>& cell);

// The drill list text of the cell: its targets, in the cube's order; `count` entries.
std::string DrillList(const CubeModel& model, std::uint32_t measure_id,
                      const std::vector<std::uint32_t>& cell, std::size_t& count);

// The first target the cell lists whose type is `type` and whose identifier names the same file
// as `identifier` (the last path component, without regard to case); null when none does.
const DrillTarget* FindDrillTarget(const CubeModel& model, std::uint32_t measure_id,
                                   const std::vector<std::uint32_t>& cell, std::uint32_t type,
                                   const std::string& identifier);

// The link text: `identifier`, a TAB and the open text when there is one, a line feed and the
// cell's context text (its categories other than roots and measures).
std::string DrillLink(const CubeModel& model, const DrillTarget& target,
                      const std::string& identifier, const std::vector<std::uint32_t>& cell);

}  // namespace zvds
