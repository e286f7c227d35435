/*
 * Exercises the calls that start and end a session and those that answer without a cube: version,
 * byte blocks, database types and error texts. Tests about the end of a handle call zvdsInitialEx
 * and zvdsFinal directly, so that they choose the moment it dies and can use it afterwards. The
 * install type and injected failures are set through zvds::testing before the call they are to
 * affect, and errors are read back through handle 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zvds/zvds.h"
#include "zvds/zvds_testing.h"
#include "zvds_fixture.h"

namespace {

using zvds_test::Session;

TEST(Session, VersionIs27Point1) {
  ZVDS_VERSION version{};
  ASSERT_EQ(zvdsGetVersionInfo(&version), ZVDS_OK);
  EXPECT_EQ(version.major, 27u);
  EXPECT_EQ(version.minor, 1u);
  EXPECT_EQ(zvdsGetVersionInfo(nullptr), ZVDS_E_INVALID_ARGUMENT);
}

TEST(Session, InitialAnswerIsAType6BlockWithTheInstallType) {
  zvds::testing::SetInstallType(2);
  Session session;
  ASSERT_NE(session.handle(), 0u);
  // The first four bytes are the length of the whole block, 12, high byte first; the 210, 2 before
  // the closing 201 carries the install type set above.
  const std::uint8_t expected[] = {0, 0, 0, 12, 200, 6, 210, 1, 2, 210, 2, 201};
  EXPECT_EQ(std::memcmp(session.answer(), expected, sizeof expected), 0);
}

TEST(Session, HandlesAreDistinctAndDieWithFinal) {
  Session a;
  Session b;
  EXPECT_NE(a.handle(), b.handle());
  std::uint8_t answer[ZVDS_INIT_ANSWER_SIZE];
  const std::uint32_t handle = zvdsInitialEx(0, answer);
  EXPECT_EQ(zvdsFinal(handle), ZVDS_OK);
  EXPECT_EQ(zvdsFinal(handle), ZVDS_E_INVALID_HANDLE);
  EXPECT_EQ(zvdsGetError(0), ZVDS_E_INVALID_HANDLE);
  EXPECT_EQ(zvdsInitialEx(0, nullptr), 0u);
}

TEST(Session, FinalClosesTheSessionsCubes) {
  std::uint8_t answer[ZVDS_INIT_ANSWER_SIZE];
  const std::uint32_t handle = zvdsInitialEx(0, answer);
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER open{};
  const std::string path = zvds_test::SamplePath("sales.mdc");
  const std::uint16_t connection =
      zvdsOpenEx(handle, path.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, &open);
  ASSERT_NE(connection, 0);
  ASSERT_EQ(zvdsFinal(handle), ZVDS_OK);
  ZVDS_CATEGORY category{};
  // The connection was never closed on its own, so this error shows that ending the session closed
  // it.
  EXPECT_EQ(zvdsGetCategory(connection, 100, &category), ZVDS_E_INVALID_CONNECTION);
  // The answer outlives the cube until it is handed back.
  EXPECT_STREQ(open.texts[0].text, "TIME");
  EXPECT_EQ(zvdsDestroyAllocatedObject(0, ZVDS_OBJECT_OPEN_ANSWER, &open), ZVDS_OK);
}

TEST(Session, FileTypesAreAClosedType12Block) {
  const std::uint8_t* block = nullptr;
  ASSERT_EQ(zvdsGetFileTypes(0, &block), ZVDS_OK);
  // The first byte is widened before the shift because a promoted int could run into its sign bit;
  // bytes 0, 0, 1, 4 would give 260.
  const std::uint32_t length = std::uint32_t{block[0]} << 24 | block[1] << 16 | block[2] << 8 | block[3];
  EXPECT_EQ(block[4], 200);
  EXPECT_EQ(block[5], 12);
  EXPECT_EQ(block[6], 210);  // version 1 as a one-byte unsigned item
  EXPECT_EQ(block[length - 1], 201);
  EXPECT_EQ(zvdsGetFileTypes(0, nullptr), ZVDS_E_INVALID_ARGUMENT);
}

TEST(Session, DatabaseTypes) {
  EXPECT_EQ(zvdsGetDBType("ZVDSLocal"), ZVDS_DBTYPE_LOCAL);
  EXPECT_EQ(zvdsGetDBType("ZVDSRemote"), ZVDS_DBTYPE_REMOTE);
  EXPECT_EQ(zvdsGetDBType("ZVDSCub"), 12);
  EXPECT_EQ(zvdsGetDBType("Other"), 0);
  EXPECT_EQ(zvdsGetDBType(nullptr), 0);
}

TEST(Session, ExplainCutsAndTerminatesLongTexts) {
  const std::string text(1500, 'x');
  zvds::testing::FailNextCall(ZVDS_E_READ_FAILED, text);
  ZVDS_VERSION version{};
  EXPECT_EQ(zvdsGetVersionInfo(&version), ZVDS_E_READ_FAILED);
  EXPECT_EQ(zvdsGetError(0), ZVDS_E_READ_FAILED);
  // The terminator counts towards the size: 512 leaves 511 characters, while 2048 holds all 1500.
  // The extra '#' behind the buffer shows a write past the given size.
  for (std::uint16_t size : {512, 1024, 2048}) {
    std::vector<char> buffer(size + 1, '#');
    ASSERT_EQ(zvdsExplain(0, buffer.data(), size), ZVDS_OK);
    EXPECT_EQ(std::string(buffer.data()), text.substr(0, size - 1u)) << size;
    EXPECT_EQ(buffer[size], '#');
  }
  EXPECT_EQ(zvdsGetVersionInfo(&version), ZVDS_OK);  // the injection fires once
}

}  // namespace
