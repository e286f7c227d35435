/*
 * Tests DispatchDriver, the caller's side of an automation call, from both ends. A mock object
 * shows what InvokeHelper, GetProperty and SetProperty pass to Invoke and supplies the results and
 * statuses, which the driver converts to the asked type or raises as exceptions. Objects that
 * count their destruction show who owns a reference after attaching, detaching, releasing and
 * moving.
 */
#include "ole/dispatch_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "counted_object.h"
#include "ole/ole_exception.h"
#include "show_variant.h"

namespace {

using namespace ole;
using ole_test::Show;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;

// Reference counting is inherited and real, so the mock is deleted, and its expectations are
// checked, when the last reference goes.
class MockDispatch : public Dispatch {
public:
  MOCK_METHOD(HRESULT, GetIDsOfNames, (std::string_view name, DISPID& dispid), (override));
  MOCK_METHOD(HRESULT, Invoke,
              (DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
               Variant* result, ExcepInfo* excep_info, std::uint32_t* arg_err),
              (override));
};

// Shows the arguments of a call in one line, as the callee saw them.
std::string ShowArgs(std::span<const Variant> args) {
  // Built while the call runs, since the span is a view of arguments that need not outlive it.
  std::string text;
  for (const Variant& arg : args) text += (text.empty() ? "" : ", ") + Show(arg);
  return text;
}

class DispatchDriverTest : public ::testing::Test {
protected:
  // Must stay ahead of driver_, which is initialized from it. The fixture's own reference keeps
  // the mock alive even when the driver lets go.
  Ref<MockDispatch> mock_ = MakeRef<MockDispatch>();
  DispatchDriver driver_{mock_};
};

TEST_F(DispatchDriverTest, PassesArgumentsInCallOrder) {
  std::string seen;
  EXPECT_CALL(*mock_, Invoke(7, DISPATCH_METHOD, _, _, _, _))
      .WillOnce([&](DISPID, std::uint16_t, std::span<const Variant> args, Variant* result,
                    ExcepInfo*, std::uint32_t*) {
        seen = ShowArgs(args);
        *result = Variant(1);
        return S_OK;
      });
  // VT_VARIANT asks for the result as the member gave it, so the integer 1 arrives unconverted.
  const Variant result = driver_.InvokeHelper(7, DISPATCH_METHOD, VT_VARIANT, BStr("A1"), 2.5,
                                              Variant::Missing(), Variant::Bool(true));
  // An omitted argument travels as an error value holding DISP_E_PARAMNOTFOUND and keeps its
  // place, so those after it don't shift.
  EXPECT_EQ(seen, "BSTR \"A1\", R8 2.5, ERROR " + std::to_string(DISP_E_PARAMNOTFOUND) +
                      ", BOOL true");
  EXPECT_EQ(Show(result), "I4 1");
}

TEST_F(DispatchDriverTest, AsksForNoResultWhenNoneIsWanted) {
  // With VT_EMPTY the member gets a null result pointer and can tell that nobody wants a value.
  EXPECT_CALL(*mock_, Invoke(7, DISPATCH_METHOD, _, nullptr, _, _)).WillOnce(Return(S_OK));
  EXPECT_EQ(Show(driver_.InvokeHelper(7, DISPATCH_METHOD, VT_EMPTY)), "EMPTY");
}

TEST_F(DispatchDriverTest, ConvertsTheResultToTheAskedType) {
  EXPECT_CALL(*mock_, Invoke(_, DISPATCH_PROPERTYGET, _, _, _, _))
      .WillRepeatedly([](DISPID, std::uint16_t, std::span<const Variant>, Variant* result,
                         ExcepInfo*, std::uint32_t*) {
        *result = Variant("12");
        return S_OK;
      });
  EXPECT_EQ(Show(driver_.GetProperty(1, VT_I4)), "I4 12");
  EXPECT_EQ(Show(driver_.GetProperty(1, VT_BSTR)), "BSTR \"12\"");
  // The call itself succeeds here; it is the conversion of "12" to an object that fails, and it
  // raises the same kind of exception as a failed call.
  try {
    driver_.GetProperty(1, VT_DISPATCH);
    FAIL();
  } catch (const OleException& e) {
    EXPECT_EQ(e.Status(), DISP_E_TYPEMISMATCH);
  }
}

TEST_F(DispatchDriverTest, SetsAPropertyWithTheValueAsOnlyArgument) {
  std::string seen;
  // The value is passed as an ordinary argument, and a put asks for no result.
  EXPECT_CALL(*mock_, Invoke(4, DISPATCH_PROPERTYPUT, _, nullptr, _, _))
      .WillOnce([&](DISPID, std::uint16_t, std::span<const Variant> args, Variant*, ExcepInfo*,
                    std::uint32_t*) {
        seen = ShowArgs(args);
        return S_OK;
      });
  driver_.SetProperty(4, Variant::Bool(false));
  EXPECT_EQ(seen, "BOOL false");
}

TEST_F(DispatchDriverTest, RaisesDispatchExceptionWithWhatTheMemberReported) {
  EXPECT_CALL(*mock_, Invoke(_, _, _, _, _, _))
      .WillOnce([](DISPID, std::uint16_t, std::span<const Variant>, Variant*, ExcepInfo* info,
                   std::uint32_t*) {
        // The member fills in a source and an scode but neither code nor description.
        info->source = "Sheet engine";
        info->scode = E_OUTOFMEMORY;
        return DISP_E_EXCEPTION;
      });
  try {
    driver_.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY);
    FAIL();
  } catch (const DispatchException& e) {
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Scode(), E_OUTOFMEMORY);
    EXPECT_EQ(e.Source(), "Sheet engine");
    // Without a description there must still be some message to show.
    EXPECT_STRNE(e.what(), "");
  }
}

TEST_F(DispatchDriverTest, RaisesOleExceptionForOtherFailures) {
  for (HRESULT status : {DISP_E_MEMBERNOTFOUND, DISP_E_TYPEMISMATCH, E_FAIL}) {
    // Every pass adds an expectation that is used up by its one call. The newest is matched first,
    // so the earlier ones don't get in the way.
    EXPECT_CALL(*mock_, Invoke(_, _, _, _, _, _)).WillOnce(Return(status));
    try {
      driver_.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY);
      FAIL();
    } catch (const OleException& e) {
      EXPECT_EQ(e.Status(), status);
    }
  }
}

TEST_F(DispatchDriverTest, RefusesToCallWithoutAnObject) {
  driver_.ReleaseDispatch();
  EXPECT_EQ(driver_.GetDispatch(), nullptr);
  try {
    driver_.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY);
    FAIL();
  } catch (const OleException& e) {
    // The check comes before the call: the mock has no expectation set, so reaching Invoke would
    // fail the test too.
    EXPECT_EQ(e.Status(), E_POINTER);
  }
}

TEST(DispatchDriver, KeepsTheObjectAliveOnlyWithAutoRelease) {
  int destroyed = 0;
  DispatchDriver keeping;
  DispatchDriver borrowing;
  {
    DispatchPtr object = MakeRef<ole_test::CountedObject>(destroyed);
    keeping.AttachDispatch(object);
    borrowing.AttachDispatch(object, false);
    EXPECT_EQ(borrowing.GetDispatch(), object.Get());
  }
  // The local reference has ended with the block, so the one held by the first driver is all that
  // keeps the object alive.
  EXPECT_EQ(destroyed, 0);
  // The borrower lets go first, while its uncounted pointer still refers to a live object.
  borrowing.ReleaseDispatch();  // releases nothing it does not hold
  EXPECT_EQ(destroyed, 0);
  keeping.ReleaseDispatch();
  EXPECT_EQ(destroyed, 1);
}

TEST(DispatchDriver, DetachHandsOverACountedReference) {
  int destroyed = 0;
  DispatchPtr object = MakeRef<ole_test::CountedObject>(destroyed);
  DispatchDriver keeping(object);
  DispatchDriver borrowing(object, false);
  // A keeping driver gives its own reference away, while a borrowing one has none and must add one
  // for the caller. With the local one that makes three references, and the object goes with the
  // third Reset.
  DispatchPtr from_keeping = keeping.DetachDispatch();
  DispatchPtr from_borrowing = borrowing.DetachDispatch();
  EXPECT_EQ(keeping.GetDispatch(), nullptr);
  EXPECT_EQ(borrowing.GetDispatch(), nullptr);
  object.Reset();
  from_keeping.Reset();
  EXPECT_EQ(destroyed, 0);
  from_borrowing.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(DispatchDriver, AMovedDriverLeavesNothingBehind) {
  int destroyed = 0;
  DispatchDriver first(MakeRef<ole_test::CountedObject>(destroyed));
  DispatchDriver second(std::move(first));
  EXPECT_EQ(first.GetDispatch(), nullptr);
  // The target was emptied by the first move, so it takes over the reference without releasing
  // one. The count stays at one throughout, which the single destruction at the end confirms.
  first = std::move(second);
  EXPECT_EQ(second.GetDispatch(), nullptr);
  EXPECT_EQ(destroyed, 0);
  first.ReleaseDispatch();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
