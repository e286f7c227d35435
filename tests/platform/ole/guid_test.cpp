/*
 * Checks that a GUID is parsed from braced registry text in either letter case and printed back in
 * capitals, and that text departing from that form gives no value.
 */
#include "ole/guid.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, ReadsAndWritesTheRegistryForm) {
  const auto guid = ole::Guid::Parse("{49bd2740-12A8-11d9-A80B-0080c7564adb}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->data1, 0x49BD2740u);
  EXPECT_EQ(guid->data2, 0x12A8u);
  EXPECT_EQ(guid->data3, 0x11D9u);
  EXPECT_EQ(guid->data4[0], 0xA8u);
  EXPECT_EQ(guid->data4[7], 0xDBu);
  EXPECT_EQ(guid->ToString(), "{49BD2740-12A8-11D9-A80B-0080C7564ADB}");
}

TEST(Guid, RefusesMalformedText) {
  // Each text breaks the form in one place; the sixth keeps the right length but has a brace where
  // the last digit belongs.
  for (const char* text : {"", "49BD2740-12A8-11D9-A80B-0080C7564ADB",
                           "{49BD2740-12A8-11D9-A80B-0080C7564ADB", "{49BD2740x12A8-11D9-A80B-0080C7564ADB}",
                           "{49BD274G-12A8-11D9-A80B-0080C7564ADB}", "{49BD2740-12A8-11D9-A80B-0080C7564AD}}",
                           "{49BD2740-12A8-11D9-A80B-0080C7564ADB}x"})
    EXPECT_FALSE(ole::Guid::Parse(text)) << text;
}

}  // namespace
