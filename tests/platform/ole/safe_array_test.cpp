/*
 * Checks arrays of one or two dimensions whose elements share one type, with bounds chosen per
 * dimension. Most tests fill an array through Put, then read it back through Get and Show as short
 * text. Put, Get and Redim report failure by status and must leave the array as it was, whereas
 * the constructor throws. Copies, nested arrays and object references are followed until their
 * owners go, to show who holds what.
 */
#include "ole/safe_array.h"

#include <gtest/gtest.h>

#include <limits>

#include "counted_object.h"
#include "ole/ole_exception.h"
#include "ole/variant.h"
#include "show_variant.h"
#include "win/exception.h"

namespace {

using namespace ole;
using ole_test::Show;

// Turns a failed Get into the text "failed", so that one comparison covers both the status and the
// value.
std::string ElementAt(const SafeArray& array, SafeArray::Index index) {
  Variant element;
  const HRESULT hr = array.Get(index, element);
  return SUCCEEDED(hr) ? Show(element) : "failed";
}

// A 2-by-3 array of I4 with rows from 1 and columns from 0, each element row * 10 + column.
SafeArray Grid() {
  SafeArray grid(VT_I4, {.lower = 1, .count = 2}, {.lower = 0, .count = 3});
  for (int32_t r = 1; r <= 2; ++r) {
    for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(grid.Put({r, c}, r * 10 + c), S_OK);
  }
  return grid;
}

TEST(SafeArray, EachDimensionHasItsOwnBounds) {
  const SafeArray grid = Grid();
  EXPECT_EQ(grid.GetDim(), 2u);
  EXPECT_EQ(grid.ElementCount(), 6u);
  int32_t lower = 99;
  int32_t upper = 99;
  EXPECT_EQ(grid.GetLBound(1, lower), S_OK);
  EXPECT_EQ(grid.GetUBound(1, upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(grid.GetLBound(2, lower), S_OK);
  EXPECT_EQ(grid.GetUBound(2, upper), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
  // Dimensions are numbered from 1.
  EXPECT_EQ(grid.GetLBound(0, lower), DISP_E_BADINDEX);
  // A refused call leaves its output alone: upper still holds the 2 from the successful call
  // above.
  EXPECT_EQ(grid.GetUBound(3, upper), DISP_E_BADINDEX);
  EXPECT_EQ(upper, 2);
}

TEST(SafeArray, AnEmptyDimensionEndsBelowItsLowerBound) {
  const SafeArray none(VT_BSTR, {.lower = 0, .count = 0});
  int32_t upper = 99;
  EXPECT_EQ(none.GetUBound(1, upper), S_OK);
  // The upper bound is lower + count - 1, here 0 + 0 - 1 = -1, so a loop from lower to upper runs
  // zero times.
  EXPECT_EQ(upper, -1);
  EXPECT_EQ(ElementAt(none, 0), "failed");
}

TEST(SafeArray, ElementsStartEmptyForTheirType) {
  const std::pair<VARTYPE, std::string> cases[] = {
      {VT_I2, "I2 0"},          {VT_I4, "I4 0"},      {VT_R8, "R8 0"},
      {VT_BOOL, "BOOL false"},  {VT_ERROR, "ERROR 0"}, {VT_BSTR, "BSTR null"},
      {VT_DISPATCH, "DISPATCH null"}, {VT_VARIANT, "EMPTY"},
  };
  for (const auto& [type, expected] : cases) {
    const SafeArray array(type, {.lower = 0, .count = 1});
    EXPECT_EQ(array.ElementType(), type);
    EXPECT_EQ(ElementAt(array, 0), expected) << type;
  }
}

TEST(SafeArray, RefusesIndicesOutsideTheBoundsAndChangesNothing) {
  SafeArray grid = Grid();
  // The first four miss a bound by one, on each side of each dimension; the last two give one
  // index for a two-dimensional array.
  const SafeArray::Index outside[] = {{0, 0}, {3, 0}, {1, -1}, {1, 3}, {1}, {2}};
  for (const SafeArray::Index& index : outside) {
    Variant out(BStr("unchanged"));
    EXPECT_EQ(grid.Get(index, out), DISP_E_BADINDEX);
    EXPECT_EQ(Show(out), "BSTR \"unchanged\"");
    EXPECT_EQ(grid.Put(index, 5), DISP_E_BADINDEX);
  }
  EXPECT_EQ(ElementAt(grid, {1, 0}), "I4 10");
  EXPECT_EQ(ElementAt(grid, {2, 2}), "I4 22");
}

TEST(SafeArray, IndicesAtTheEdgesOfTheIntegerRange) {
  SafeArray top(VT_I4, {.lower = std::numeric_limits<int32_t>::max() - 1, .count = 2});
  // The upper bound is 2147483646 + 2 - 1 = 2147483647, the last value an index can have.
  EXPECT_EQ(top.Put(std::numeric_limits<int32_t>::max(), 7), S_OK);
  EXPECT_EQ(ElementAt(top, std::numeric_limits<int32_t>::max()), "I4 7");
  // The distance from the lower bound, -2147483648 - 2147483646, does not fit in 32 bits, yet the
  // index must still be found out of bounds.
  EXPECT_EQ(ElementAt(top, std::numeric_limits<int32_t>::min()), "failed");
}

TEST(SafeArray, PutRefusesAValueOfAnotherTypeAndChangesNothing) {
  SafeArray names(VT_BSTR, {.lower = 0, .count = 1});
  ASSERT_EQ(names.Put(0, BStr("kept")), S_OK);
  EXPECT_EQ(names.Put(0, 5), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(names.Put(0, Variant()), DISP_E_TYPEMISMATCH);
  SafeArray numbers(VT_I4, {.lower = 0, .count = 1});
  // Types must match exactly: an I2 is not widened, although every I2 value would fit in an I4.
  EXPECT_EQ(numbers.Put(0, int16_t{5}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(numbers.Put(0, Variant::Bool(true)), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ElementAt(names, 0), "BSTR \"kept\"");
  EXPECT_EQ(ElementAt(numbers, 0), "I4 0");
}

TEST(SafeArray, AnArrayOfVariantsTakesAnyValue) {
  SafeArray cells(VT_VARIANT, {.lower = 1, .count = 2}, {.lower = 1, .count = 2});
  EXPECT_EQ(cells.Put({1, 1}, BStr("Region")), S_OK);
  EXPECT_EQ(cells.Put({2, 1}, 2.5), S_OK);
  EXPECT_EQ(cells.Put({1, 2}, Variant::Missing()), S_OK);
  EXPECT_EQ(ElementAt(cells, {1, 1}), "BSTR \"Region\"");
  EXPECT_EQ(ElementAt(cells, {2, 1}), "R8 2.5");
  EXPECT_EQ(ElementAt(cells, {1, 2}), "ERROR " + std::to_string(DISP_E_PARAMNOTFOUND));
  EXPECT_EQ(ElementAt(cells, {2, 2}), "EMPTY");
}

TEST(SafeArray, PutStoresACopyAndReadsReferencesThrough) {
  SafeArray cells(VT_VARIANT, {.lower = 0, .count = 2});
  BStr text("before");
  int32_t number = 1;
  // A reference is resolved when it is stored, so the element holds the value of that moment and
  // does not depend on the lifetime of text or number.
  ASSERT_EQ(cells.Put(0, Variant::ByRef(&text)), S_OK);
  ASSERT_EQ(cells.Put(1, Variant::ByRef(&number)), S_OK);
  text = BStr("after");
  number = 2;
  EXPECT_EQ(ElementAt(cells, 0), "BSTR \"before\"");
  EXPECT_EQ(ElementAt(cells, 1), "I4 1");

  // A nested array is copied as well.
  SafeArray inner(VT_I4, {.lower = 0, .count = 1});
  // The element gets its own array, so the 9 put into inner afterwards does not show in it.
  ASSERT_EQ(cells.Put(0, inner), S_OK);
  ASSERT_EQ(inner.Put(0, 9), S_OK);
  Variant element;
  ASSERT_EQ(cells.Get(0, element), S_OK);
  Variant nested;
  ASSERT_EQ(element.AsArray().Get(0, nested), S_OK);
  EXPECT_EQ(Show(nested), "I4 0");
}

TEST(SafeArray, DispatchElementsHoldACountedReference) {
  int destroyed = 0;
  {
    SafeArray objects(VT_DISPATCH, {.lower = 0, .count = 1});
    {
      DispatchPtr object = MakeRef<ole_test::CountedObject>(destroyed);
      ASSERT_EQ(objects.Put(0, object), S_OK);
      // The copy counts a reference of its own and gives it up at the end of this block together
      // with object, which leaves the element of objects as the last holder.
      const SafeArray copy = objects;
    }
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(SafeArray, CopiesAreDeep) {
  SafeArray original(VT_BSTR, {.lower = 0, .count = 1});
  ASSERT_EQ(original.Put(0, BStr("one")), S_OK);
  SafeArray copy = original;
  ASSERT_EQ(copy.Put(0, BStr("two")), S_OK);
  EXPECT_EQ(ElementAt(original, 0), "BSTR \"one\"");
  EXPECT_EQ(ElementAt(copy, 0), "BSTR \"two\"");
}

TEST(SafeArray, GetMayOverwriteTheVariantThatOwnsTheArray) {
  SafeArray numbers(VT_I4, {.lower = 0, .count = 1});
  ASSERT_EQ(numbers.Put(0, 4), S_OK);
  Variant holder(numbers);
  // The result replaces the very array being read, so the element has to be taken out before the
  // old value of holder is released.
  ASSERT_EQ(holder.AsArray().Get(0, holder), S_OK);
  EXPECT_EQ(Show(holder), "I4 4");
}

TEST(SafeArray, RedimKeepsTheElementsThatRemain) {
  SafeArray grid = Grid();
  // Redim changes the last dimension only: the rows stay 1 to 2 and the columns shrink to 0 and 1,
  // giving 2 * 2 = 4 elements.
  ASSERT_EQ(grid.Redim({.lower = 0, .count = 2}), S_OK);
  EXPECT_EQ(grid.ElementCount(), 4u);
  EXPECT_EQ(ElementAt(grid, {2, 1}), "I4 21");
  EXPECT_EQ(ElementAt(grid, {1, 2}), "failed");

  ASSERT_EQ(grid.Redim({.lower = 0, .count = 4}), S_OK);
  for (int32_t r = 1; r <= 2; ++r) {
    for (int32_t c = 0; c <= 3; ++c) {
      // Columns 0 and 1 lived through both calls. Column 2 was dropped by the first, so it comes
      // back as 0 and not as its old 12 or 22; column 3 is new.
      const int32_t kept = c <= 1 ? r * 10 + c : 0;
      EXPECT_EQ(ElementAt(grid, {r, c}), "I4 " + std::to_string(kept));
    }
  }
}

TEST(SafeArray, RedimMayMoveTheLowerBound) {
  SafeArray names(VT_BSTR, {.lower = 0, .count = 2});
  ASSERT_EQ(names.Put(1, BStr("second")), S_OK);
  ASSERT_EQ(names.Redim({.lower = 1, .count = 3}), S_OK);
  // Elements keep their distance from the lower bound, not their index: "second" was at 1 - 0 = 1
  // and is now found at 1 + 1 = 2.
  EXPECT_EQ(ElementAt(names, 2), "BSTR \"second\"");
  EXPECT_EQ(ElementAt(names, 3), "BSTR null");
}

TEST(SafeArray, RedimRefusesImpossibleBoundsAndChangesNothing) {
  SafeArray grid = Grid();
  // The limit applies to the whole array: two rows of kMaxElements columns make twice as many
  // elements as allowed.
  EXPECT_EQ(grid.Redim({.lower = 0, .count = SafeArray::kMaxElements}), E_OUTOFMEMORY);
  // The upper bound would be 2147483647 + 2 - 1, one more than an index can hold.
  EXPECT_EQ(grid.Redim({.lower = std::numeric_limits<int32_t>::max(), .count = 2}), E_INVALIDARG);
  EXPECT_EQ(grid.ElementCount(), 6u);
  EXPECT_EQ(ElementAt(grid, {2, 2}), "I4 22");
}

TEST(SafeArray, CreationRefusesImpossibleArrays) {
  EXPECT_THROW(SafeArray(VT_EMPTY, {.lower = 0, .count = 1}), OleException);
  EXPECT_THROW(SafeArray(VT_ARRAY | VT_I4, {.lower = 0, .count = 1}), OleException);
  EXPECT_THROW(SafeArray(VT_I4, {.lower = std::numeric_limits<int32_t>::max(), .count = 2}),
               OleException);
  // Even an empty dimension needs an upper bound that can be expressed, and here it would be one
  // below the smallest 32-bit integer.
  EXPECT_THROW(SafeArray(VT_I4, {.lower = std::numeric_limits<int32_t>::min(), .count = 0}),
               OleException);
  // Both bounds are valid, but 65536 * 257 = 16842752 elements are too many, which is reported as
  // a lack of memory and not as an OLE error.
  EXPECT_THROW(SafeArray(VT_I4, {.lower = 0, .count = 65536}, {.lower = 0, .count = 257}),
               win::MemoryException);
  try {
    SafeArray bad(VT_NULL, {.lower = 0, .count = 1});
    FAIL();
  } catch (const OleException& e) {
    EXPECT_EQ(e.Status(), DISP_E_BADVARTYPE);
  }
}

}  // namespace
