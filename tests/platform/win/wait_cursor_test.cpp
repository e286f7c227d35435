/*
 * Checks that the depth counts the wait cursors alive, nested ones included, and returns to zero
 * when the last ends.
 */
#include "win/wait_cursor.h"

#include <gtest/gtest.h>

#include <optional>

namespace win {
namespace {

TEST(WaitCursor, ShowsWhileAnyLives) {
  EXPECT_EQ(WaitCursor::Depth(), 0);
  std::optional<WaitCursor> outer(std::in_place);
  {
    WaitCursor inner;
    EXPECT_EQ(WaitCursor::Depth(), 2);
  }
  EXPECT_EQ(WaitCursor::Depth(), 1);
  outer.reset();
  EXPECT_EQ(WaitCursor::Depth(), 0);
}

}  // namespace
}  // namespace win
