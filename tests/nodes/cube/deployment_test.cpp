/*
 * Checks how CDeployment is copied, assigned and built from a null pointer. Both tests start from
 * the same filled record and compare results field by field through one helper.
 */
#include "nodes/cube/deployment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

CDeployment Sample() {
  CDeployment record;
  // Each number is different and none is zero, so a copy that skips or swaps a field fails in
  // ExpectSample.
  record.has_filters = 1;
  record.currency = 2;
  record.long_short_names = 3;
  record.suppression = 4;
  record.swap_row_column = 5;
  record.filters = {"Region", "Products", "Years"};
  return record;
}

void ExpectSample(const CDeployment& record) {
  EXPECT_EQ(record.has_filters, 1u);
  EXPECT_EQ(record.currency, 2u);
  EXPECT_EQ(record.long_short_names, 3u);
  EXPECT_EQ(record.suppression, 4u);
  EXPECT_EQ(record.swap_row_column, 5u);
  EXPECT_THAT(record.filters, ElementsAre("Region", "Products", "Years"));
}

TEST(CDeployment, CopiesAreIndependent) {
  const CDeployment source = Sample();
  CDeployment copy(&source);
  ExpectSample(copy);
  copy.filters[1] = "Channels";
  copy.filters.push_back("Measures");
  copy.currency = 0;
  ExpectSample(source);

  CDeployment assigned;
  assigned = source;
  ExpectSample(assigned);
}

TEST(CDeployment, SelfAssignmentAndNullSourceChangeNothing) {
  CDeployment record = Sample();
  // Source and target are one object here, so an assignment that emptied filters before copying
  // would lose the three names.
  CDeployment& same = record;
  record = same;
  ExpectSample(record);

  const CDeployment from_null(nullptr);
  EXPECT_EQ(from_null.has_filters, 0u);
  EXPECT_EQ(from_null.swap_row_column, 0u);
  EXPECT_TRUE(from_null.filters.empty());
}

}  // namespace
