// The file dialog as a person fills it in: the name typed and the type chosen in "Files of type".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/file_dialog.h"
#include "ui/script_driver.h"
#include "ui/user_input.h"
#include "win/home.h"

namespace ui {
namespace {

// A name typed without an extension takes the default one while the first type is chosen, and
// the extension of another type's single pattern while that one is; a pattern that names no one
// extension adds none, and an extension typed is kept.
TEST(FileDialog, ANameWithoutAnExtensionTakesTheExtensionOfTheTypeChosen) {
  constexpr const char* kReportOrCube =
      "Zorvane Portable Report (*.zvx)|*.zvx|Zorvane Cube (*.mdc)|*.mdc|"
      "Cubes (*.mdc;*.cub)|*.mdc;*.cub|";
  constexpr const char* kWorkbook = "Workbooks (*.zvw)|*.zvw|All Files (*.*)|*.*|";
  const struct {
    const char* filter;
    const char* default_extension;
    std::string steps;
    const char* file;
  } cases[] = {
      {kReportOrCube, "zvx", "type 1152 \"eu3\"\n", "eu3.zvx"},
      {kReportOrCube, "zvx", "select 1136 \"Zorvane Cube (*.mdc)\"\ntype 1152 \"eu3\"\n",
       "eu3.mdc"},
      {kReportOrCube, "zvx", "type 1152 \"eu3\"\nselect 1136 \"Zorvane Cube (*.mdc)\"\n",
       "eu3.mdc"},
      {kReportOrCube, "zvx",
       "select 1136 \"Zorvane Cube (*.mdc)\"\nselect 1136 \"Zorvane Portable Report (*.zvx)\"\n"
       "type 1152 \"eu3\"\n",
       "eu3.zvx"},
      {kReportOrCube, "zvx", "select 1136 \"Zorvane Cube (*.mdc)\"\ntype 1152 \"eu3.zvx\"\n",
       "eu3.zvx"},
      {kReportOrCube, "zvx", "select 1136 \"Cubes (*.mdc;*.cub)\"\ntype 1152 \"eu3\"\n", "eu3"},
      {kWorkbook, "zvw", "select 1136 \"All Files (*.*)\"\ntype 1152 \"book\"\n", "book"},
      {kWorkbook, "", "type 1152 \"book\"\n", "book"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    ScriptDriver person("[Save As] " + c.steps + "ok\n");
    InputSourceScope scope(person);
    CFileDialog dialog(false, c.default_extension, "", OFN_HIDEREADONLY, c.filter);
    dialog.m_ofn.lpstrInitialDir = win::HomeFolder();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_THAT(person.Failures(), ::testing::IsEmpty());
    EXPECT_EQ(dialog.GetPathName(), win::HomeFolder() + "/" + c.file);
  }
}

}  // namespace
}  // namespace ui
