// The calls about the data server as a whole.
#include "zvds/zvds.h"

std::uint16_t zvdsGetVersionInfo(ZVDS_VERSION* version) {
  if (!version) return ZVDS_E_INVALID_ARGUMENT;
  *version = ZVDS_VERSION{ZVDS_VERSION_MAJOR, ZVDS_VERSION_MINOR, 0, 0};
  return ZVDS_OK;
}
