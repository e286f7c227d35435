/*
 * Checks the setters that store one element in a one- or two-dimensional array. They return no
 * result here, so each test writes inside and outside the bounds and then reads elements back
 * through At.
 */
#include "common/safe_array_setters.h"

#include <gtest/gtest.h>

#include "ole/variant.h"

namespace {

using ole::SafeArray;
using ole::Variant;

Variant At(const SafeArray& array, SafeArray::Index index) {
  // EXPECT is used because ASSERT would need a function that returns void.
  Variant value;
  EXPECT_EQ(array.Get(index, value), ole::S_OK);
  return value;
}

TEST(SafeArraySetters, StringsWithinTheUpperBounds) {
  // Each pair is a lower bound and a count: rows 1 to 3 and columns 0 to 1, so row 4, column 2 and
  // row 0 all lie outside.
  SafeArray grid(ole::VT_BSTR, {1, 3}, {0, 2});
  SafeArraySetStringElement(3, 1, "North", grid);
  SafeArraySetStringElement(4, 1, "past the rows", grid);
  SafeArraySetStringElement(1, 2, "past the columns", grid);
  SafeArraySetStringElement(0, 0, "before the rows", grid);
  EXPECT_EQ(At(grid, {3, 1}).AsBStr().Text(), "North");
  for (auto index : {SafeArray::Index(1, 0), SafeArray::Index(1, 1)})
    EXPECT_TRUE(At(grid, index).AsBStr().IsNull());

  SafeArray list(ole::VT_BSTR, {0, 2});
  SafeArraySet1DStringElement(1, "\xE9t\xE9", list);
  SafeArraySet1DStringElement(2, "past the end", list);
  EXPECT_EQ(At(list, 1).AsBStr().Text(), "\xE9t\xE9");
  EXPECT_TRUE(At(list, 0).AsBStr().IsNull());
}

TEST(SafeArraySetters, VariantsAndIntegers) {
  SafeArray ids(ole::VT_I4, {0, 2});
  SafeArraySetLongInVariantElement(1, -7, ids);
  SafeArraySetLongInVariantElement(5, 9, ids);
  EXPECT_EQ(At(ids, 1).AsI4(), -7);

  // Elements start as VT_EMPTY, and a setter gives its element the type of the value stored.
  SafeArray cells(ole::VT_VARIANT, {1, 2}, {1, 2});
  SafeArraySetDoubleInVariantElement(1, 2, 2.5, cells);
  SafeArraySetStringInVariantElement(2, 1, "n/a", cells);
  SafeArraySetDoubleInVariantElement(3, 3, 1.0, cells);
  EXPECT_EQ(At(cells, {1, 2}).Vt(), ole::VT_R8);
  EXPECT_EQ(At(cells, {1, 2}).AsR8(), 2.5);
  EXPECT_EQ(At(cells, {2, 1}).Vt(), ole::VT_BSTR);
  EXPECT_EQ(At(cells, {2, 1}).AsBStr().Text(), "n/a");
  EXPECT_EQ(At(cells, {1, 1}).Vt(), ole::VT_EMPTY);
}

}  // namespace
