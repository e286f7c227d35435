/*
 * Tests DispatchObject, the server's side of automation, through a small Workbook whose
 * constructor ties names and ids to typed C++ callables. Invoke picks a member by id and flags,
 * checks the argument count, converts the arguments to the declared types and then runs the
 * callable, whose return value or exception becomes the result, status and exception information.
 * Most tests go through the fixture's Call, which fills the outputs with marker values first so
 * that it shows which of them were written. The last test puts a DispatchDriver in front to cover
 * the whole way from caller to member and back.
 */
#include "ole/dispatch_object.h"

#include <gtest/gtest.h>

#include "counted_object.h"
#include "ole/dispatch_driver.h"
#include "ole/ole_exception.h"
#include "show_variant.h"
#include "win/exception.h"

namespace {

using namespace ole;
using ole_test::Show;

// The ids run from 1 to 11, which leaves 99 free to stand for an unknown member in the flags test.
enum : DISPID {
  kAdd = 1,
  kJoin,
  kDescribe,
  kSplit,
  kFillNames,
  kSelectSheet,
  kName,
  kCount,
  kNegate,
  kKeep,
  kRaise,
};

// A small server object with one member of each kind the tests need.
class Workbook : public DispatchObject {
public:
  // The declared types decide how arguments are converted, and the callable's parameters have to
  // agree with them: VT_I4 arrives as int32_t, and VT_BYREF | VT_I4 as int32_t&. Member functions
  // and lambdas can both be registered.
  explicit Workbook(int& destroyed) : destroyed_(destroyed) {
    Method("Add", kAdd, Returns<VT_I4>, Params<VT_I4, VT_I4>, &Workbook::Add);
    Method("Join", kJoin, Returns<VT_BSTR>, Params<VT_BSTR, VT_BSTR>,
           [](const BStr& a, const BStr& b) { return BStr(a.Text() + b.Text()); });
    Method("Describe", kDescribe, Returns<VT_BSTR>, Params<VT_VARIANT>, &Workbook::Describe);
    Method("Split", kSplit, Returns<VT_EMPTY>,
           Params<VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_I4>, &Workbook::Split);
    Method("FillNames", kFillNames, Returns<VT_I4>, Params<VT_BYREF | VT_ARRAY | VT_BSTR, VT_I4>,
           &Workbook::FillNames);
    Method("SelectSheet", kSelectSheet, Returns<VT_EMPTY>, Params<VT_I4>,
           &Workbook::SelectSheet);
    Property("Name", kName, OfType<VT_BSTR>, &Workbook::Name, &Workbook::SetName);
    // Having no setter makes the property read-only, so a put is answered as if there were no such
    // member.
    Property("Count", kCount, OfType<VT_I4>, [this] { return count_; });
    Method("Negate", kNegate, Returns<VT_BOOL>, Params<VT_BOOL>, [](bool b) { return !b; });
    Method("Keep", kKeep, Returns<VT_DISPATCH>, Params<VT_DISPATCH>, &Workbook::Keep);
    Method("Raise", kRaise, Returns<VT_EMPTY>, Params<VT_I4>, &Workbook::Raise);
  }
  ~Workbook() override { ++destroyed_; }

private:
  int32_t Add(int32_t a, int32_t b) { return a + b; }

  // Missing needs its own branch because a VT_VARIANT parameter gets the omitted argument as it
  // is, without being refused.
  BStr Describe(const Variant& v) const {
    return v.IsMissing() ? BStr("missing") : BStr(Show(v));
  }

  void Split(const BStr& text, BStr& first, int32_t& parts) {
    // For "North,South" the comma is at 5, so the first part is "North" and parts is 2. Without a
    // comma find returns npos, substr then takes the whole text, and parts is 1.
    const auto comma = text.Text().find(',');
    first = BStr(text.Text().substr(0, comma));
    parts = comma == std::string::npos ? 1 : 2;
  }

  // Works on the caller's own array. It is given the lower bound 1, so for a count of 3 the valid
  // indexes are 1 to 3.
  int32_t FillNames(SafeArray& names, int32_t count) {
    EXPECT_EQ(names.Redim({.lower = 1, .count = static_cast<uint32_t>(count)}), S_OK);
    for (int32_t i = 1; i <= count; ++i) {
      EXPECT_EQ(names.Put(i, BStr("Sheet" + std::to_string(i))), S_OK);
    }
    return count;
  }

  void SelectSheet(int32_t sheet) {
    // Thrown before the counter moves, so a refused sheet leaves Count unchanged.
    if (sheet <= 0) throw DispatchException(3, "Invalid sheet ID (pointer).", 1234);
    ++count_;
  }

  BStr Name() const { return name_; }
  void SetName(const BStr& name) { name_ = name; }

  // Adds a reference of its own beside the one it returns, which lets a test check who keeps the
  // argument alive.
  DispatchPtr Keep(const DispatchPtr& object) {
    kept_ = object;
    return object;
  }

  // Gives two kinds of platform failure, as opposed to the DispatchException with which
  // SelectSheet reports an error of its own.
  void Raise(int32_t which) {
    if (which == 1) throw OleException(E_INVALIDARG);
    throw win::MemoryException();
  }

  int& destroyed_;
  int32_t count_ = 0;
  BStr name_;
  DispatchPtr kept_;
};

class DispatchObjectTest : public ::testing::Test {
protected:
  // Resets all three outputs before each call, so values from an earlier call can't pass for new
  // ones. The 99 is no index that these short argument lists could produce.
  HRESULT Call(DISPID dispid, std::uint16_t flags, std::vector<Variant> args) {
    result_ = Variant(BStr("untouched"));
    excep_ = ExcepInfo();
    arg_err_ = 99;
    return workbook_->Invoke(dispid, flags, args, &result_, &excep_, &arg_err_);
  }

  // Declared ahead of the workbook, which holds a reference to it and writes to it on destruction,
  // so it has to be created first and outlive it.
  int destroyed_ = 0;
  DispatchPtr workbook_ = MakeRef<Workbook>(destroyed_);
  Variant result_;
  ExcepInfo excep_;
  std::uint32_t arg_err_ = 0;
};

TEST_F(DispatchObjectTest, FindsNamesWithoutRegardToCase) {
  // "Ad" checks that the beginning of a name is not enough.
  const std::pair<const char*, DISPID> cases[] = {
      {"Add", kAdd}, {"add", kAdd}, {"FILLNAMES", kFillNames}, {"fIlLnAmEs", kFillNames},
      {"name", kName}, {"Subtract", DISPID_UNKNOWN}, {"Ad", DISPID_UNKNOWN}, {"", DISPID_UNKNOWN},
  };
  for (const auto& [name, expected] : cases) {
    // The odd starting value proves that a failed lookup does write DISPID_UNKNOWN.
    DISPID dispid = 12345;
    const HRESULT hr = workbook_->GetIDsOfNames(name, dispid);
    EXPECT_EQ(hr, expected == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK) << name;
    EXPECT_EQ(dispid, expected) << name;
  }
}

TEST_F(DispatchObjectTest, CoercesArgumentsToTheDeclaredTypes) {
  struct Case {
    std::vector<Variant> args;
    std::string expected;
  };
  // The sums show the conversions: 2.5 rounds to the even 2, so "2" and 2.5 give 4; True counts as
  // -1, so 7 becomes 6; an empty variant adds 0.
  const Case cases[] = {
      {{2, 3}, "I4 5"},
      {{"2", 2.5}, "I4 4"},
      {{" 7 ", Variant::Bool(true)}, "I4 6"},
      {{int16_t{1}, Variant()}, "I4 1"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Call(kAdd, DISPATCH_METHOD, c.args), S_OK);
    EXPECT_EQ(Show(result_), c.expected);
  }
  ASSERT_EQ(Call(kJoin, DISPATCH_METHOD, {12, Variant::Bool(false)}), S_OK);
  EXPECT_EQ(Show(result_), "BSTR \"12False\"");
  ASSERT_EQ(Call(kNegate, DISPATCH_METHOD, {"true"}), S_OK);
  EXPECT_EQ(Show(result_), "BOOL false");
}

TEST_F(DispatchObjectTest, ABadArgumentGivesTypeMismatchAndItsIndex) {
  int destroyed = 0;
  const DispatchPtr other = MakeRef<ole_test::CountedObject>(destroyed);
  struct Case {
    DISPID dispid;
    std::vector<Variant> args;
    std::uint32_t bad;
  };
  BStr text;
  int16_t small = 0;
  // The index counts from zero in call order. Whatever the reason for the failure, the status is a
  // type mismatch: 1e12 is a number, but too large for VT_I4, and is not reported as an overflow.
  const Case cases[] = {
      {kAdd, {"x", 1}, 0},
      {kAdd, {1, "1,5"}, 1},
      {kAdd, {1, Variant::Missing()}, 1},
      {kAdd, {other, 1}, 0},
      {kAdd, {1, 1e12}, 1},
      {kKeep, {5}, 0},
      // By-reference parameters take a reference of the very same type.
      {kSplit, {"a", BStr("b"), Variant::ByRef(&small)}, 1},
      {kSplit, {"a", Variant::ByRef(&text), Variant::ByRef(&small)}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.dispid, DISPATCH_METHOD, c.args), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(arg_err_, c.bad);
    EXPECT_EQ(Show(result_), "BSTR \"untouched\"");
  }
  // The reference to this string was acceptable, but the one after it was not. It is still null,
  // so the method didn't run with only part of its arguments ready.
  EXPECT_TRUE(text.IsNull());
}

TEST_F(DispatchObjectTest, TheArgumentCountMustMatch) {
  EXPECT_EQ(Call(kAdd, DISPATCH_METHOD, {1}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(kAdd, DISPATCH_METHOD, {1, 2, 3}), DISP_E_BADPARAMCOUNT);
  // A property get takes no arguments and a put takes exactly one, the new value.
  EXPECT_EQ(Call(kName, DISPATCH_PROPERTYGET, {1}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(kName, DISPATCH_PROPERTYPUT, {}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Show(result_), "BSTR \"untouched\"");
}

TEST_F(DispatchObjectTest, TheFlagsMustFitTheMember) {
  const std::pair<DISPID, std::uint16_t> refused[] = {
      {99, DISPATCH_METHOD},         {kAdd, DISPATCH_PROPERTYPUT},
      {kCount, DISPATCH_PROPERTYPUT}, {kCount, DISPATCH_METHOD},
      {kName, DISPATCH_METHOD},      {kAdd, 0},
  };
  for (const auto& [dispid, flags] : refused) {
    // One argument is too few for Add and too many for a get, yet the answer is "member not
    // found", so the flags are checked before the count.
    EXPECT_EQ(Call(dispid, flags, {1}), DISP_E_MEMBERNOTFOUND) << dispid << " " << flags;
  }
  // Scripting callers set both method and property get.
  EXPECT_EQ(Call(kCount, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(Call(kAdd, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {1, 1}), S_OK);
}

TEST_F(DispatchObjectTest, PropertiesTakeTheNewValueLast) {
  ASSERT_EQ(Call(kName, DISPATCH_PROPERTYPUT, {2.5}), S_OK);
  // A successful put has no value to return and clears the result, unlike a failed call, which
  // leaves it alone.
  EXPECT_EQ(Show(result_), "EMPTY");
  ASSERT_EQ(Call(kName, DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(Show(result_), "BSTR \"2.5\"");
  // A put by reference reaches the same setter, and the null string comes back as null rather than
  // empty.
  ASSERT_EQ(Call(kName, DISPATCH_PROPERTYPUTREF, {BStr()}), S_OK);
  ASSERT_EQ(Call(kName, DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(Show(result_), "BSTR null");
}

TEST_F(DispatchObjectTest, VariantParametersTakeAnyArgumentAsItIs) {
  int32_t number = 3;
  // The by-reference case shows that even a reference is passed on without being read through.
  const std::pair<Variant, std::string> cases[] = {
      {Variant::Missing(), "missing"},
      {Variant::Null(), "NULL"},
      {Variant(int16_t{4}), "I2 4"},
      {Variant::ByRef(&number), "BYREF 3"},
  };
  for (const auto& [arg, expected] : cases) {
    ASSERT_EQ(Call(kDescribe, DISPATCH_METHOD, {arg}), S_OK);
    EXPECT_EQ(result_.AsBStr(), expected);
  }
}

TEST_F(DispatchObjectTest, WritesOutArgumentsThroughReferences) {
  BStr first("old");
  int32_t parts = 0;
  // Split returns nothing, so both answers travel through the references, which the caller reads
  // directly from its own variables.
  ASSERT_EQ(Call(kSplit, DISPATCH_METHOD,
                 {"North,South", Variant::ByRef(&first), Variant::ByRef(&parts)}),
            S_OK);
  EXPECT_EQ(first, "North");
  EXPECT_EQ(parts, 2);
}

TEST_F(DispatchObjectTest, TheCalleeResizesAndFillsTheCallersArray) {
  SafeArray names(VT_BSTR, {.lower = 0, .count = 0});
  // The count is given as text and converted, while the array must already be a reference to an
  // array of strings.
  ASSERT_EQ(Call(kFillNames, DISPATCH_METHOD, {Variant::ByRef(&names), "3"}), S_OK);
  EXPECT_EQ(Show(result_), "I4 3");
  int32_t lower = 0;
  int32_t upper = 0;
  ASSERT_EQ(names.GetLBound(1, lower), S_OK);
  ASSERT_EQ(names.GetUBound(1, upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  Variant name;
  ASSERT_EQ(names.Get(3, name), S_OK);
  EXPECT_EQ(Show(name), "BSTR \"Sheet3\"");

  SafeArray numbers(VT_I4, {.lower = 0, .count = 0});
  // An array of another element type, or an array passed by value, is refused before the method
  // runs, so the numbers are not resized.
  EXPECT_EQ(Call(kFillNames, DISPATCH_METHOD, {Variant::ByRef(&numbers), 3}),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Call(kFillNames, DISPATCH_METHOD, {names, 3}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(numbers.ElementCount(), 0u);
}

TEST_F(DispatchObjectTest, AMethodsOwnErrorBecomesExceptionInformation) {
  ASSERT_EQ(Call(kSelectSheet, DISPATCH_METHOD, {0}), DISP_E_EXCEPTION);
  EXPECT_EQ(excep_.code, 3);
  EXPECT_EQ(excep_.description, "Invalid sheet ID (pointer).");
  EXPECT_EQ(excep_.help_context, 1234u);
  // An error of the method's own is told by its code; the scode stays at S_OK, so a caller can
  // tell the two kinds apart.
  EXPECT_EQ(excep_.scode, S_OK);
  EXPECT_EQ(Show(result_), "BSTR \"untouched\"");
  // Nowhere to put the information: the status still says what happened.
  EXPECT_EQ(workbook_->Invoke(kSelectSheet, DISPATCH_METHOD, std::vector<Variant>{0}, nullptr,
                              nullptr, nullptr),
            DISP_E_EXCEPTION);
}

TEST_F(DispatchObjectTest, PlatformFailuresInAMethodBecomeItsScode) {
  ASSERT_EQ(Call(kRaise, DISPATCH_METHOD, {1}), DISP_E_EXCEPTION);
  // Here it is the other way round: the code is 0 and the scode carries the status. The exception
  // for exhausted memory, which is not an OleException, is mapped to E_OUTOFMEMORY.
  EXPECT_EQ(excep_.code, 0);
  EXPECT_EQ(excep_.scode, E_INVALIDARG);
  ASSERT_EQ(Call(kRaise, DISPATCH_METHOD, {2}), DISP_E_EXCEPTION);
  EXPECT_EQ(excep_.scode, E_OUTOFMEMORY);
}

TEST_F(DispatchObjectTest, ResultsAreOptional) {
  EXPECT_EQ(workbook_->Invoke(kSelectSheet, DISPATCH_METHOD, std::vector<Variant>{1}, nullptr,
                              nullptr, nullptr),
            S_OK);
  ASSERT_EQ(Call(kCount, DISPATCH_PROPERTYGET, {}), S_OK);
  // The count of 1 proves that the call without any output pointers did run the method.
  EXPECT_EQ(Show(result_), "I4 1");
}

TEST_F(DispatchObjectTest, IsDeletedOnceWhenTheLastReferenceGoes) {
  Dispatch* raw = workbook_.Get();
  DispatchPtr second = workbook_;
  // The three references are the fixture's, the second pointer's and this manual one, which the
  // Release on the next line must balance.
  EXPECT_EQ(raw->AddRef(), 3u);
  EXPECT_EQ(raw->Release(), 2u);
  workbook_.Reset();
  EXPECT_EQ(destroyed_, 0);
  second.Reset();
  EXPECT_EQ(destroyed_, 1);
}

TEST_F(DispatchObjectTest, HoldsDispatchArgumentsItKeeps) {
  int destroyed = 0;
  {
    const DispatchPtr sheet = MakeRef<ole_test::CountedObject>(destroyed);
    ASSERT_EQ(Call(kKeep, DISPATCH_METHOD, {sheet}), S_OK);
    EXPECT_EQ(result_.AsDispatch(), sheet);
    // The returned object is a reference as well and has to be dropped, or it would hide whether
    // the workbook keeps the sheet alive.
    result_.Clear();
  }
  EXPECT_EQ(destroyed, 0);
  // Done within the test, because the sheet counts its destruction in a local variable that would
  // be gone by the time the fixture is torn down.
  workbook_.Reset();
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(DispatchObjectTest, ADriverCallsItAndRaisesItsErrors) {
  DispatchDriver driver(workbook_);
  // Converts in both directions: the callee turns "2" into a number for the sum, and the driver
  // turns the resulting 42 into text.
  EXPECT_EQ(driver.InvokeHelper(kAdd, DISPATCH_METHOD, VT_BSTR, 40, "2").AsBStr(), "42");
  driver.SetProperty(kName, "Budget");
  EXPECT_EQ(driver.GetProperty(kName, VT_BSTR).AsBStr(), "Budget");
  try {
    // The exception thrown in SelectSheet crosses Invoke as a status with exception information,
    // and the driver raises it again with the same code and description.
    driver.InvokeHelper(kSelectSheet, DISPATCH_METHOD, VT_EMPTY, -1);
    FAIL();
  } catch (const DispatchException& e) {
    EXPECT_EQ(e.Code(), 3);
    EXPECT_EQ(e.Description(), "Invalid sheet ID (pointer).");
    EXPECT_STREQ(e.what(), "Invalid sheet ID (pointer).");
  }
  try {
    // A call refused before the member runs has no exception information, so it arrives as a plain
    // OleException with the status.
    driver.InvokeHelper(kAdd, DISPATCH_METHOD, VT_I4, 1);
    FAIL();
  } catch (const OleException& e) {
    EXPECT_EQ(e.Status(), DISP_E_BADPARAMCOUNT);
  }
}

}  // namespace
