// A sheet with protected contents refuses every write; Unprotect needs the password.
#include <gtest/gtest.h>

#include <functional>

#include "excel_fixture.h"

namespace excel_test {
namespace {

using namespace ole;

// Protects a sheet that holds one value, tries a table of writes against it, and then unprotects
// it to show that writing works again. The writes are stored as functions so that they run after
// Protect, inside the loop that expects each to raise. The value "kept" must survive them all.
class ProtectionTest : public EachVersion {};

TEST_P(ProtectionTest, EveryWriteRaisesWhileContentsAreProtected) {
  Cell("A1").SetValue("kept");
  sheet_.Protect("secret");
  ASSERT_TRUE(sheet_.ProtectContents());

  const std::pair<const char*, std::function<void()>> writes[] = {
      {"value", [&] { Cell("A1").SetValue(1); }},
      {"formula", [&] { Cell("A1").SetFormula("=F()"); }},
      {"formula array", [&] { sheet_.Range("A1", "A1").SetFormulaArray(TextArray({{"1"}})); }},
      {"number format", [&] { Cell("A1").SetNumberFormat("0"); }},
      {"bold", [&] { Cell("A1").SetBold(true); }},
      {"border", [&] {
         // The border index differs by version, so one table serves all three.
         Cell("A1").SetBorderLineStyle(GetParam() == Version::kExcel95 ? 1 : 7, xlContinuous);
       }},
      {"border around", [&] { Cell("A1").BorderAround(2, xlColorIndexAutomatic); }},
      {"comment", [&] { Cell("A1").SetComment("note"); }},
      {"clear", [&] { Cell("A1").Clear(); }},
      {"replace", [&] { Cell("A1").Replace("kept", "lost", true); }},
      {"fit", [&] { Cell("A1").EntireColumn().AutoFit(); }},
  };
  for (const auto& [what, write] : writes) {
    // Names the write in a failure message, as the loop shares one check.
    SCOPED_TRACE(what);
    EXPECT_THROW(write(), DispatchException);
  }
  EXPECT_EQ(TextOf("A1"), "kept");

  // A wrong password raises and leaves the protection on.
  EXPECT_THROW(sheet_.Unprotect(""), DispatchException);
  EXPECT_TRUE(sheet_.ProtectContents());
  sheet_.Unprotect("secret");
  EXPECT_FALSE(sheet_.ProtectContents());
  Cell("A1").SetValue(2);
  EXPECT_EQ(ValueOf("A1").AsR8(), 2);
}

ZV_FOR_EACH_VERSION(ProtectionTest);

}  // namespace
}  // namespace excel_test
