// Faults injected into the data server (zvds_testing.h) last until they are reset: each test of
// this program ends with a reset, so that a test run after another in the same process (the
// program run whole rather than a test at a time) begins without the faults the other left.
#include <gtest/gtest.h>

#include "zvds/zvds_testing.h"

namespace {

class ResetFaultsAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { zvds::testing::ResetFaults(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetFaultsAfterEachTest);
  return true;
}();

}  // namespace
