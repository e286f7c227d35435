// Main of every test program: the whole run gets its own ZVXL_HOME, removed afterwards.
#include <gtest/gtest.h>

#include "support/scoped_home.h"

namespace {

class HomeEnvironment : public ::testing::Environment {
public:
  void SetUp() override { home_ = std::make_unique<zvtest::ScopedHome>(); }
  void TearDown() override { home_.reset(); }

private:
  std::unique_ptr<zvtest::ScopedHome> home_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HomeEnvironment);
  return RUN_ALL_TESTS();
}
