/*
 * Checks how a cube keeps its sheets, without opening the cube: the names given to TestCube are
 * never read as files here. AddSheet hands ownership to the cube, and the tests keep raw pointers
 * to look at the sheets afterwards. Sheets are addressed by index, and an index without a sheet is
 * tolerated by the getters and setters used here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nodes/support/test_cube.h"
#include "nodes/support/test_sheet.h"

namespace {

using namespace nodes_test;

TEST(CubeSheets, PurgingDeletesSheetsWhoseWorksheetIsGone) {
  // Declared outside the block because the sheets still set these flags when the cube is destroyed
  // at its end.
  bool first_deleted = false, second_deleted = false, third_deleted = false;
  {
    TestCube cube("closed.mdc");
    auto* first = new TestSheet("One", &first_deleted);
    auto* second = new TestSheet("Two", &second_deleted);
    cube.AddSheet(std::unique_ptr<CSheetManager>(first));
    cube.AddSheet(std::unique_ptr<CSheetManager>(second));
    cube.AddSheet(std::make_unique<TestSheet>("Three", &third_deleted));
    first->valid = false;
    // Asking for the count is what purges: the invalid sheet is deleted, first must not be used
    // afterwards, and the later sheets move down, so "Three" goes from index 2 to 1.
    EXPECT_EQ(cube.GetNumSheets(), 2);
    EXPECT_TRUE(first_deleted);
    EXPECT_EQ(cube.GetSheetAtIndex(0), second);
    EXPECT_EQ(cube.GetSheetTitle(1), "Three");
    EXPECT_EQ(cube.GetSheetTitle(2), "");
    EXPECT_EQ(cube.GetSheetAtIndex(-1), nullptr);

    cube.UpDateAllSheets();
    EXPECT_EQ(second->calls, std::vector<std::string>{"UpDate"});
  }
  EXPECT_TRUE(second_deleted);
  EXPECT_TRUE(third_deleted);
}

TEST(CubeSheets, PropertiesOfOneSheet) {
  using Get = bool (ZVDSCube::*)(std::int32_t) const;
  using Set = void (ZVDSCube::*)(std::int32_t, bool);
  struct Property {
    Get get;
    Set set;
    std::int32_t bit;
  };
  const Property properties[] = {
      {&ZVDSCube::GetSheetAutoUpdate, &ZVDSCube::SetSheetAutoUpdate, 0x001},
      {&ZVDSCube::GetSheetAutoUpdateCats, &ZVDSCube::SetSheetAutoUpdateCats, 0x002},
      {&ZVDSCube::GetSheetSuppressRows, &ZVDSCube::SetSheetSuppressRows, 0x004},
      {&ZVDSCube::GetSheetSuppressColumns, &ZVDSCube::SetSheetSuppressColumns, 0x008},
      {&ZVDSCube::GetSheetFormatMeasures, &ZVDSCube::SetSheetFormatMeasures, 0x010},
      {&ZVDSCube::GetSheetFormatBorders, &ZVDSCube::SetSheetFormatBorders, 0x020},
      {&ZVDSCube::GetSheetIndent, &ZVDSCube::SetSheetIndent, 0x040},
      {&ZVDSCube::GetSheetAutoQuery, &ZVDSCube::SetSheetAutoQuery, 0x080},
      {&ZVDSCube::GetSheetBoldDrillCue, &ZVDSCube::SetSheetBoldDrillCue, 0x100},
      {&ZVDSCube::GetSheetFilterInSheet, &ZVDSCube::SetSheetFilterInSheet, 0x200},
  };
  TestCube cube("closed.mdc");
  EXPECT_FALSE(cube.GetSheetAutoUpdate(0));
  cube.SetSheetAutoUpdate(0, true);  // no sheet: nothing happens
  auto* other = new TestSheet("Other");
  auto* sheet = new TestSheet("Sheet");
  cube.AddSheet(std::unique_ptr<CSheetManager>(other));
  cube.AddSheet(std::unique_ptr<CSheetManager>(sheet));
  for (const Property& property : properties) {
    SCOPED_TRACE(property.bit);
    (cube.*property.set)(1, true);
    // Comparing the whole value, not just one bit, shows that the setter touched nothing else.
    // This relies on each pass clearing its bit again at the end.
    EXPECT_EQ(sheet->GetProperties(), property.bit);
    EXPECT_TRUE((cube.*property.get)(1));
    EXPECT_FALSE((cube.*property.get)(0));
    // Index 2 is one past the last sheet: reading gives false, and the write below changes neither
    // sheet.
    EXPECT_FALSE((cube.*property.get)(2));
    (cube.*property.set)(2, true);
    (cube.*property.set)(1, false);
    EXPECT_EQ(sheet->GetProperties(), 0);
    EXPECT_EQ(other->GetProperties(), 0);
  }

  cube.SuppressRows(true);
  cube.SuppressColumns(true);
  // Both suppress bits on every sheet: 0x004 | 0x008 = 0x00C. Clearing rows afterwards leaves
  // 0x008.
  EXPECT_EQ(other->GetProperties(), 0x00C);
  EXPECT_EQ(sheet->GetProperties(), 0x00C);
  cube.SuppressRows(false);
  EXPECT_EQ(sheet->GetProperties(), 0x008);
}

}  // namespace
