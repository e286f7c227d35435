/*
 * Checks that spaces and tabs are trimmed from the ends only.
 */
#include "ole/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, TrimsBlanks) {
  EXPECT_EQ(ole::TrimBlanks(" \t 1.5 \t"), "1.5");
  EXPECT_EQ(ole::TrimBlanks("a b"), "a b");
  EXPECT_EQ(ole::TrimBlanks("  "), "");
}

}  // namespace
