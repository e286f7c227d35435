#include <gtest/gtest.h>

#include "nodes/support/grid_sheet.h"
#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

class SheetUpdate : public SalesCubeTest {
protected:
  SheetUpdate() : sheet_(cube_.get()) { EXPECT_EQ(sheet_.Init(cube_.get(), true), 0); }
  GridSheet sheet_;
};

TEST_F(SheetUpdate, Probe) {
  ASSERT_EQ(sheet_.UpDate(cube_.get(), nullptr, false), 0);
  std::cout << sheet_.Print();
  for (auto& l : sheet_.log) std::cout << l << "\n";
  for (auto& m : sheet_.messages) std::cout << m.first << "\n";
}

}  // namespace
