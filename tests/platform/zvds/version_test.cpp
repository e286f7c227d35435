/*
 * Checks that the server reports version 27.1 and refuses a null place for it.
 */
#include <gtest/gtest.h>

#include "zvds/zvds.h"

namespace {

TEST(Version, Is27Point1) {
  ZVDS_VERSION version{};
  ASSERT_EQ(zvdsGetVersionInfo(&version), ZVDS_OK);
  EXPECT_EQ(version.major, 27u);
  EXPECT_EQ(version.minor, 1u);
  EXPECT_EQ(zvdsGetVersionInfo(nullptr), ZVDS_E_INVALID_ARGUMENT);
}

}  // namespace
