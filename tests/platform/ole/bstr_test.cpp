#include "ole/bstr.h"

#include <gtest/gtest.h>

namespace {

using ole::BStr;

TEST(BStr, NullDiffersFromEmpty) {
  const BStr null;
  const BStr empty("");
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_NE(null, empty);
  EXPECT_LT(null, empty);
  EXPECT_EQ(null, BStr(static_cast<const char*>(nullptr)));
  // Both read as no text.
  EXPECT_EQ(null.Length(), 0u);
  EXPECT_EQ(null.Text(), "");
}

TEST(BStr, KeepsEveryByte) {
  // Windows-1252 letters and an embedded NUL, which a string from a std::string keeps and one
  // from a C string ends at.
  const std::string text("Gr\xFC\xDF" "e\0x", 7);
  const BStr b(text);
  EXPECT_EQ(b.Length(), 7u);
  EXPECT_EQ(b.Text(), text);
  EXPECT_EQ(BStr(text.c_str()), "Gr\xFC\xDF" "e");
}

TEST(BStr, ComparesByByte) {
  EXPECT_EQ(BStr("abc"), "abc");
  EXPECT_NE(BStr("abc"), "ABC");
  EXPECT_LT(BStr("ab"), BStr("abc"));
  // Bytes above 0x7F order after ASCII, as unsigned bytes do.
  EXPECT_LT(BStr("z"), BStr("\xE4"));
}

}  // namespace
