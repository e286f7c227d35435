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

// A name the list cannot show as it is (not UTF-8, a character the system's set lacks, a control
// character, a backslash) is shown escaped; no two names look alike.
TEST(FileDialog, ListsANameItCannotShowAsItIsEscaped) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"book.zvw", "book.zvw"},
      {"caf\xC3\xA9.zvw", "caf\xE9.zvw"},  // UTF-8 "é", shown as the system's "é"
      {"caf\xE9.zvw", "caf\\xE9.zvw"},      // Latin-1 "é", not UTF-8
      {"caf\\xE9.zvw", "caf\\\\xE9.zvw"},   // a backslash and "xE9"
      {"a\nb.zvw", "a\\x0Ab.zvw"},
      {"\xE2\x82\xAC \xCE\xA9\xFF.zvw", "\x80 \\xCE\\xA9\\xFF.zvw"},  // "€", "Ω", a stray byte
      {"\xC2\x81.zvw", "\\xC2\\x81.zvw"},  // U+0081, a byte the system's set leaves undefined
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListedFileName(c.name), c.shown);
  }
}

// Choosing a listed name that is shown escaped picks that very file, also where another file's
// name is the escaped text itself.
TEST(FileDialog, ChoosingAnEscapedNamePicksThatFile) {
  const std::string folder = win::HomeFolder();
  for (const std::string name : {"caf\xE9.zvw", "caf\\xE9.zvw", "a\nb.zvw"})
    win::WriteFileAtomically(folder + "/" + name, "a workbook");
  for (const std::string name : {"caf\xE9.zvw", "caf\\xE9.zvw", "a\nb.zvw"}) {
    SCOPED_TRACE(name);
    ScriptDriver person("[Open] select 1120 \"" + ListedFileName(name) + "\"\nok\n");
    InputSourceScope scope(person);
    CFileDialog dialog(true, "zvw", "", OFN_FILEMUSTEXIST, "Workbooks (*.zvw)|*.zvw|");
    dialog.m_ofn.lpstrInitialDir = folder;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_THAT(person.Failures(), ::testing::IsEmpty());
    EXPECT_EQ(dialog.GetFilePath(), folder + "/" + name);
  }
}

}  // namespace
}  // namespace ui
