// Sub-cubes: a cube file holding part of an open cube, written from the model in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvds/cube_model.h"

namespace zvds {

struct SubcubeRequest {
  // Per dimension (index), the category (index) that becomes the sub-cube's root; kNone keeps
  // the dimension whole. For the measures dimension a measure keeps that measure and its
  // operands under the measures root.
  std::vector<std::uint32_t> roots;
  std::string parent_name;  // the parent reference, Windows-1252
  std::uint32_t stamp = 0;
};

// The bytes of the sub-cube's file (format kCubeFormatVersion); ZVDS_OK or a status with the
// explanation (UTF-8).
std::uint16_t BuildSubcube(const CubeModel& model, const SubcubeRequest& request,
                           std::string& bytes, std::string& explanation);

}  // namespace zvds
