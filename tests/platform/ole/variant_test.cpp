/*
 * Checks a value that carries its type code, either holding its content or referring to storage of
 * the caller. Copies of held values are independent and count object references, while copies of a
 * reference share its target. The As readers look through a reference but do not convert;
 * ChangeType converts and CopyInd yields a plain value, both reporting failure by status where the
 * readers throw.
 */
#include "ole/variant.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "counted_object.h"
#include "ole/ole_exception.h"
#include "show_variant.h"

namespace {

using namespace ole;
using ole_test::Show;

// A BOOL is never made by accident from a comparison or a pointer.
static_assert(!std::is_constructible_v<Variant, bool>);
static_assert(!std::is_constructible_v<Variant, int*>);

TEST(Variant, HoldsEachTypeWithItsCode) {
  int destroyed = 0;
  const std::pair<Variant, VARTYPE> cases[] = {
      {Variant(), VT_EMPTY},
      {Variant::Null(), VT_NULL},
      {Variant(int16_t{-2}), VT_I2},
      {Variant(7), VT_I4},
      {Variant(0.5), VT_R8},
      {Variant::Bool(true), VT_BOOL},
      {Variant("text"), VT_BSTR},
      {Variant(BStr()), VT_BSTR},
      {Variant(MakeRef<ole_test::CountedObject>(destroyed)), VT_DISPATCH},
      {Variant::Error(E_FAIL), VT_ERROR},
      {Variant(SafeArray(VT_BSTR, {.lower = 0, .count = 2})), VT_ARRAY | VT_BSTR},
  };
  for (const auto& [value, vt] : cases) EXPECT_EQ(value.Vt(), vt) << Show(value);
}

TEST(Variant, TrueIsAllBitsSet) {
  VARIANT_BOOL flag = VARIANT_FALSE;
  Variant out = Variant::ByRefBool(&flag);
  *out.Target<VARIANT_BOOL>() = VARIANT_TRUE;
  // VARIANT_TRUE is -1, not 1, and the conversion to I2 below must keep that number.
  EXPECT_EQ(flag, -1);
  Variant truth = Variant::Bool(true);
  ASSERT_EQ(truth.ChangeType(VT_I2), S_OK);
  EXPECT_EQ(truth.AsI2(), -1);
}

TEST(Variant, MissingIsTheParamNotFoundError) {
  const Variant missing = Variant::Missing();
  EXPECT_TRUE(missing.IsMissing());
  EXPECT_EQ(missing.Vt(), VT_ERROR);
  EXPECT_EQ(missing.AsError(), DISP_E_PARAMNOTFOUND);
  EXPECT_FALSE(Variant::Error(E_FAIL).IsMissing());
  EXPECT_FALSE(Variant().IsMissing());
  EXPECT_FALSE(Variant(DISP_E_PARAMNOTFOUND).IsMissing());  // the number, not the error
}

TEST(Variant, ReadingAnotherTypeThrows) {
  const Variant number(5);
  EXPECT_THROW(number.AsI2(), OleException);
  EXPECT_THROW(number.AsBStr(), OleException);
  EXPECT_THROW(Variant::Bool(true).AsI2(), OleException);
  try {
    number.AsR8();
    FAIL();
  } catch (const OleException& e) {
    EXPECT_EQ(e.Status(), DISP_E_TYPEMISMATCH);
  }
}

TEST(Variant, ACopyCountsTheDispatchReference) {
  int destroyed = 0;
  Variant copy;
  {
    const Variant original(DispatchPtr(MakeRef<ole_test::CountedObject>(destroyed)));
    copy = original;
  }
  EXPECT_EQ(destroyed, 0);
  // The original is already gone, so this releases the last reference and destroys the object.
  copy.Clear();
  EXPECT_EQ(destroyed, 1);
}

TEST(Variant, ByReferenceCopiesShareTheCallersStorage) {
  int32_t count = 1;
  const Variant ref = Variant::ByRef(&count);
  const Variant copy = ref;
  *copy.Target<int32_t>() = 5;
  EXPECT_EQ(count, 5);
  EXPECT_EQ(ref.Vt(), VT_BYREF | VT_I4);
  EXPECT_EQ(ref.AsI4(), 5);
  // Asking for the wrong target type gives null, unlike the As readers, which throw; a reference
  // to nothing is refused when it is made.
  EXPECT_EQ(ref.Target<double>(), nullptr);
  EXPECT_THROW(Variant::ByRef(static_cast<BStr*>(nullptr)), OleException);
}

TEST(Variant, ReadsThroughAReferencedVariant) {
  Variant inner("abc");
  const Variant ref = Variant::ByRef(&inner);
  EXPECT_EQ(ref.Vt(), VT_BYREF | VT_VARIANT);
  EXPECT_EQ(ref.AsBStr(), "abc");
  inner = Variant(3);
  EXPECT_EQ(ref.AsI4(), 3);
}

TEST(Variant, AByReferenceArrayHasItsTargetsCurrentType) {
  SafeArray array(VT_I4, {.lower = 0, .count = 1});
  const Variant ref = Variant::ByRef(&array);
  EXPECT_EQ(ref.Vt(), VT_BYREF | VT_ARRAY | VT_I4);
  array = SafeArray(VT_BSTR, {.lower = 0, .count = 3});
  // The type is not fixed when the reference is made: it follows the array, here from I4 to BSTR.
  EXPECT_EQ(ref.Vt(), VT_BYREF | VT_ARRAY | VT_BSTR);
  EXPECT_EQ(ref.AsArray().ElementCount(), 3u);
}

TEST(Variant, CopyIndGivesAValue) {
  BStr text("abc");
  Variant inner = Variant::ByRef(&text);
  // Two steps lead to the text, outer to inner and inner to text. CopyInd follows both and copies
  // the string, so the later change to text does not reach copy.
  const Variant outer = Variant::ByRef(&inner);
  Variant copy;
  ASSERT_EQ(outer.CopyInd(copy), S_OK);
  EXPECT_EQ(Show(copy), "BSTR \"abc\"");
  text = BStr("changed");
  EXPECT_EQ(copy.AsBStr(), "abc");
}

TEST(Variant, AReferenceToAReferencedVariantIsRefused) {
  Variant target(1);
  Variant middle = Variant::ByRef(&target);
  const Variant outer = Variant::ByRef(&middle);
  middle = Variant::ByRef(&middle);  // points at itself
  Variant copy(7);
  // A referenced variant may itself refer to a plain value, but not to another variant. That limit
  // ends the walk here, where following middle would never finish, and the refused call leaves the
  // 7 in copy.
  EXPECT_EQ(outer.CopyInd(copy), DISP_E_BADVARTYPE);
  EXPECT_EQ(middle.CopyInd(copy), DISP_E_BADVARTYPE);
  EXPECT_EQ(copy.AsI4(), 7);
  EXPECT_THROW(middle.AsI4(), OleException);
  EXPECT_EQ(middle.ChangeType(VT_I4), DISP_E_BADVARTYPE);
}

}  // namespace
