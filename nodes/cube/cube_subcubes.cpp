// Sub-cubes. (Being built: the refresh and switch come next.)
#include "nodes/cube/zvds_cube.h"

std::uint16_t ZVDSCube::UpdateSubcube(std::uint32_t, bool) { return kStatusOk; }
bool ZVDSCube::GetExtractionPermission(std::span<const std::uint8_t>, std::int32_t& reason) {
  reason = 5;
  return false;
}
