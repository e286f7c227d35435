/*
 * Checks what opening a cube leaves behind, on success and on several failures: the returned
 * status, the connection number, the dimension roots below the cube and the message boxes shown.
 * Tests use OpenSample when they need an open cube and TryOpen when the status itself is the
 * point. A failure comes from a bad input or from an injection, which hits the next call and so is
 * made just before the open. Message boxes collect in a list, so a loop that counts them clears it
 * for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/cube/nodes_app.h"
#include "nodes/support/test_cube.h"
#include "nodes/support/test_sheet.h"
#include "win/modal_testing.h"
#include "win/wait_cursor.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

// ZVXL_HOME must be set, since a path cannot be built from a null pointer. Two tests copy to the
// same name, packed.mdc, and without overwrite_existing the second copy_file would throw.
std::string CopyToHome(const std::string& sample, const std::string& as) {
  const auto folder = std::filesystem::path(std::getenv("ZVXL_HOME")) / "cubes";
  std::filesystem::create_directories(folder);
  const auto target = folder / as;
  std::filesystem::copy_file(SamplePath(sample), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target.string();
}

std::vector<std::string> Titles(BaseTypeNode& node) {
  std::vector<std::string> titles;
  NodeArray children;
  node.CountChildren(BaseTypeNode::kAnyType, &children);
  for (BaseTypeNode* child : children) titles.push_back(child->GetTitle());
  return titles;
}

class CubeOpen : public CubeTest {
protected:
  std::uint16_t TryOpen(TestCube& cube, std::uint16_t& connection) {
    return cube.Open(session_.handle(), connection, "", "");
  }
};

TEST_F(CubeOpen, OpensWithOneRootPerDimension) {
  auto cube = OpenSample("sales.mdc");
  EXPECT_TRUE(cube->IsOpen());
  EXPECT_STREQ(cube->GetServerType(), "ZVDSLocal");
  EXPECT_EQ(Titles(*cube), (std::vector<std::string>{"Time", "All products", "World",
                                                     "All channels", "Measures"}));
  EXPECT_EQ(cube->GetNumDimensions(), 5);
  ZVDSCategory* regions = cube->QuickGetNodeFromCode("REG", "WORLD");
  ASSERT_NE(regions, nullptr);
  EXPECT_EQ(regions->GetCategoryID(), 300u);
  EXPECT_EQ(regions->GetDimCode(), "REG");
  // Not fetched yet: the placeholder stands for the children.
  BaseTypeNode* first = nullptr;
  // GetChild reads the children as they stand, while listing a category's children with
  // CountChildren would fetch them and replace the placeholder.
  ASSERT_EQ(regions->GetChild(0, first), 0);
  EXPECT_EQ(first->GetTitle(), "Expand");
  EXPECT_TRUE(win::AskedModals().empty());
  EXPECT_EQ(win::WaitCursor::Depth(), 0);
}

TEST_F(CubeOpen, WritesItsLineToTheLibraryLog) {
  OpenSample("wide.mdc");
  std::ifstream log(std::filesystem::path(std::getenv("ZVXL_HOME")) / NodesApp().LogName());
  std::ostringstream text;
  // The log is searched for the line rather than compared whole, so other entries do not matter.
  text << log.rdbuf();
  EXPECT_NE(text.str().find("ZVXNodes - ZVDSCube::Open\r\n"), std::string::npos);
}

// Access denied and cancelled come back as their own codes with no message, leaving the caller to
// react. The other failures here are shown to the user and come back as 3.
TEST_F(CubeOpen, FailuresAreShownOrPassedBack) {
  struct Case {
    const char* name;
    std::uint16_t injected;  // 0: none
    std::uint16_t expected;
    bool shown;
  };
  const Case cases[] = {
      {"missing file", 0, 3, true},
      {"access denied", ZVDS_E_ACCESS_DENIED, ZVDS_E_ACCESS_DENIED, false},
      {"cancelled", ZVDS_E_CANCELLED, ZVDS_E_CANCELLED, false},
      {"other refusal", ZVDS_E_CORRUPT_CUBE, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ClearAskedModals();
    // Injected cases use a good file, so the injected code is the only reason to fail.
    TestCube cube(c.injected ? SamplePath("sales.mdc") : SamplePath("no-such.mdc"));
    if (c.injected) zvds::testing::FailNextCall(c.injected, "Injected %s reason");
    // Starts at a nonzero value, so the check for 0 below proves that a failed open resets it.
    std::uint16_t connection = 77;
    EXPECT_EQ(TryOpen(cube, connection), c.expected);
    EXPECT_EQ(connection, 0);
    EXPECT_FALSE(cube.IsOpen());
    EXPECT_EQ(cube.GetNumDimensions(), 0);
    const auto asked = win::AskedModals();
    ASSERT_EQ(asked.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      // rfind with position 0 matches at the start only, so this is a prefix test. The rest of the
      // text is compared only where the reason is injected and therefore known.
      EXPECT_EQ(asked[0].text.rfind("Unable to open the cube. Reason: ", 0), 0u) << asked[0].text;
      EXPECT_EQ(asked[0].style, 0u);
    }
    if (c.injected == ZVDS_E_CORRUPT_CUBE) {
      // The %s must come through literally: the reason is text to insert, never a format string to
      // expand.
      EXPECT_EQ(asked[0].text, "Unable to open the cube. Reason: Injected %s reason");
    }
  }
}

TEST_F(CubeOpen, PackedCubeIsUnpackedAndOpenedWithoutAMessage) {
  const std::string path = CopyToHome("sales-packed.mdc", "packed.mdc");
  TestCube cube(path);
  std::uint16_t connection = 0;
  ASSERT_EQ(TryOpen(cube, connection), 0);
  EXPECT_NE(connection, 0);
  EXPECT_EQ(cube.GetNumDimensions(), 5);
  EXPECT_TRUE(win::AskedModals().empty());
}

TEST_F(CubeOpen, FailedUnpackIsShown) {
  const std::string path = CopyToHome("sales-packed.mdc", "packed.mdc");
  // Only the unpacking fails here, so the message speaks of uncompressing, and the caller gets 3
  // instead of the injected code.
  zvds::testing::FailNextUnpack(ZVDS_E_WRITE_FAILED, "disk full");
  TestCube cube(path);
  std::uint16_t connection = 0;
  EXPECT_EQ(TryOpen(cube, connection), 3);
  const auto asked = win::AskedModals();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Unable to uncompress the cube.  Reason: disk full");
}

TEST_F(CubeOpen, OpeningAgainKeepsOneTree) {
  auto cube = OpenSample("sales.mdc");
  cube->GetCategoryNodeFromID(303);  // fetch part of the tree
  // The cube owns the sheet; the raw pointer is kept to read the recorded calls after the second
  // open.
  auto* sheet = new TestSheet("Sheet1");
  cube->AddSheet(std::unique_ptr<CSheetManager>(sheet));
  std::uint16_t connection = 0;
  ASSERT_EQ(TryOpen(*cube, connection), 0);
  // Five and not ten: the second open replaces the dimension roots instead of adding another set.
  EXPECT_EQ(cube->GetNumDimensions(), 5);
  EXPECT_EQ(cube->GetConnection(), connection);
  EXPECT_EQ(sheet->calls, std::vector<std::string>{"UpdateFromCube"});
  ZVDSCategory* norway = cube->GetCategoryNodeFromID(303);
  ASSERT_NE(norway, nullptr);
  EXPECT_EQ(norway->GetTitle(), "Norway");
}

TEST_F(CubeOpen, NoSessionOrOneDimensionIsAClearFailure) {
  // Each pair has one cause: a zero session handle with a good file, then a valid session with a
  // file that is refused.
  for (const auto& [handle_zero, file] :
       {std::pair{true, "sales.mdc"}, std::pair{false, "one-dimension.mdc"}}) {
    SCOPED_TRACE(file);
    win::ClearAskedModals();
    TestCube cube(SamplePath(file));
    std::uint16_t connection = 0;
    EXPECT_EQ(cube.Open(handle_zero ? 0 : session_.handle(), connection, "", ""), 3);
    EXPECT_EQ(connection, 0);
    EXPECT_FALSE(cube.IsOpen());
    EXPECT_EQ(cube.GetNumDimensions(), 0);
    ASSERT_EQ(win::AskedModals().size(), 1u);
    EXPECT_EQ(win::AskedModals()[0].text.rfind("Unable to open the cube. Reason: ", 0), 0u);
  }
}

TEST_F(CubeOpen, CubeTypeAndExtractionPermission) {
  // The last extension decides, whatever its case: a.cub.mdc counts as MDC and a.mdc.bak as OTHER.
  // These cubes are never opened, so the files need not exist.
  const std::pair<const char*, ZVDSCube::CUBE_TYPES> types[] = {
      {"a.CUB", ZVDSCube::CUBE_CUB}, {"a.mdc", ZVDSCube::CUBE_MDC}, {"cube", ZVDSCube::CUBE_OTHER},
      {"a.cub.mdc", ZVDSCube::CUBE_MDC}, {"a.mdc.bak", ZVDSCube::CUBE_OTHER}};
  for (const auto& [name, type] : types) EXPECT_EQ(TestCube(name).GetCubeType(), type) << name;

  EXPECT_TRUE(OpenSample("sales.mdc")->IsExtractionPermitted());
  EXPECT_FALSE(OpenSample("sales-europe.cub")->IsExtractionPermitted());
}

}  // namespace
