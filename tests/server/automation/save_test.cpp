// Saving a workbook's cubes and reports as macro modules: the module texts line by line, the XML
// cut into string constants, the files and their order, and saves that must not look whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../xlserver/report_fixture.h"
#include "server/excel/server_sheet.h"
#include "support/scoped_home.h"
#include "win/error_codes.h"
#include "win/last_error.h"
#include "xmltr/xml/xml_allocation_testing.h"

namespace {

using namespace xlserver_test;
using ole::BStr;
using ole::Variant;
namespace fs = std::filesystem;

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The constants of a chain procedure, as written between their quotation marks.
std::vector<std::string> Constants(const std::string& procedure) {
  std::vector<std::string> constants;
  for (std::size_t at = procedure.find("\n strXML("); at != std::string::npos;
       at = procedure.find("\n strXML(", at + 1)) {
    const std::size_t start = procedure.find("= \"", at) + 3;
    const std::size_t end = procedure.find("\r\n", start) - 1;
    constants.push_back(procedure.substr(start, end - start));
  }
  return constants;
}

TEST(XMLChain, LongTextsAreCutIntoProceduresOf500Constants) {
  std::vector<std::string> texts;
  EXPECT_EQ(XLServer::BuildXMLChain(std::string(200000, 'a'), "OpenCube0ChainXML", 0, texts),
            "OpenCube0ChainXML0");
  ASSERT_EQ(texts.size(), 2u);
  // The last procedure comes first.
  const std::vector<std::string> second = Constants(texts[0]);
  const std::vector<std::string> first = Constants(texts[1]);
  ASSERT_EQ(first.size(), 500u);
  ASSERT_EQ(second.size(), 285u);
  EXPECT_EQ(first.front(), std::string(255, 'a'));
  EXPECT_EQ(first.back(), std::string(255, 'a'));
  EXPECT_EQ(second[283], std::string(255, 'a'));
  EXPECT_EQ(second.back(), std::string(80, 'a'));
  EXPECT_NE(texts[1].find(Lines({" Dim strXML(500) As String"})), std::string::npos);
  EXPECT_NE(texts[1].find(Lines({" Run \"AppendXML\", strXML", "", " Run \"OpenCube0ChainXML1\"",
                                 "", "End Sub", ""})),
            std::string::npos);
  EXPECT_NE(texts[0].find(Lines({"Sub OpenCube0ChainXML1()", "", " Dim strXML(285) As String"})),
            std::string::npos);
  EXPECT_EQ(texts[0].find("Run \"OpenCube0ChainXML2\""), std::string::npos);
}

// A constant never ends between the two marks of a doubled quotation mark.
TEST(XMLChain, PiecesKeepDoubledQuotationMarksWhole) {
  const std::string rest(200, 'y');
  const struct {
    std::string xml;
    std::string first_piece;
  } cases[] = {
      {std::string(254, 'x') + "\"" + rest, std::string(254, 'x') + "\"\""},
      {std::string(253, 'x') + "\"" + rest, std::string(253, 'x') + "\"\""},
      {std::string(252, 'x') + "\"\"" + rest, std::string(252, 'x') + "\"\"\"\""},
      {std::string(251, 'x') + "\"\"" + rest, std::string(251, 'x') + "\"\"\"\""},
      {std::string(255, 'x') + "\"" + rest, std::string(255, 'x')},
  };
  for (const auto& [xml, first_piece] : cases) {
    std::vector<std::string> texts;
    XLServer::BuildXMLChain(xml, "P", 0, texts);
    ASSERT_EQ(texts.size(), 1u);
    const std::vector<std::string> constants = Constants(texts[0]);
    ASSERT_EQ(constants.size(), 2u) << xml.size();
    EXPECT_EQ(constants[0], first_piece) << first_piece.size();
  }
}

TEST(XMLChain, LineEndsBecomeBlanksAndAnEmptyTextHasNoChain) {
  std::vector<std::string> texts{"kept"};
  EXPECT_EQ(XLServer::BuildXMLChain("", "P", 0, texts), "");
  EXPECT_EQ(texts, std::vector<std::string>{"kept"});
  XLServer::BuildXMLChain("<a>\r\n<b/>\n</a>", "P", 3, texts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], Lines({"", "", "Sub P3()", "", " Dim strXML(1) As String", "",
                             " strXML(0) = \"<a> <b/> </a>\"", "", " Run \"AppendXML\", strXML", "",
                             "End Sub", ""}));
}

// A server with the sample cube open for the workbook, a home of its own, and report worksheets
// to attach.
class SaveModules : public ReportFixture {
protected:
  ole::Ref<excel::Worksheet> AddReport(const std::string& name) {
    ole::Ref<excel::Worksheet> sheet =
        book_->Sheets().size() > reports_ ? book_->Sheets()[reports_] : book_->AddSheet();
    sheet->SetName(name);
    ++reports_;
    EXPECT_GE(CallLong("AttachSheet", {name_, ole::DispatchPtr(sheet), Variant::Bool(true)}), 0);
    return sheet;
  }
  std::int32_t Save(const ole::DispatchPtr& workbook) { return CallLong("Save", {workbook}); }
  BStr FileName(std::int32_t index) { return Call("GetFileNameAtIndex", {index}).AsBStr(); }
  std::vector<std::string> Files(std::int32_t count) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < count; ++i) texts.push_back(ReadAll(FileName(i).Text()));
    return texts;
  }
  fs::path ModuleFolder() const { return home_.path() / "modules"; }

  zvtest::ScopedHome home_;
  std::size_t reports_ = 0;
};

// Each text exactly as the add-in imports it.
TEST_F(SaveModules, ModuleTextsLineByLine) {
  AddReport("Q1 \"best\"\nNorth\x7F");
  std::vector<std::string> cube_texts, report_texts;
  ASSERT_EQ(XLServer::BuildCubeModules("OpenCube0", cube_, cube_texts), 2);
  ASSERT_EQ(
      XLServer::BuildReportModules("OpenReport0", cube_->GetSheetAtIndex(0), cube_, report_texts),
      2);
  ASSERT_EQ(Save(Book()), 5);
  const std::vector<std::string> files = Files(5);
  const std::string error_message =
      "    MsgBox \"Workbook contains Zorvane for Excel data but the Zorvane for Excel add-in is "
      "not installed. The workbook will be opened with Zorvane for Excel information removed.\"";
  const struct {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"cube module", cube_texts[1],
       Lines({"", "", "Sub OpenCube0()", "", " Run \"OpenCube0ChainXML0\"", "",
              " Run \"ExecuteXML\", ThisWorkbook.Name, -1", "", "End Sub", "", ""})},
      {"report module", report_texts[1],
       Lines({"",
              "",
              "Sub OpenReport0()",
              "",
              " Dim wSheet As Worksheet",
              " Dim lSheetIndex As Long",
              " Dim lIndex As Long",
              "",
              " Run \"OpenReport0ChainXML0\"",
              "",
              " 'Get our sheet index",
              " Set wSheet = ThisWorkbook.Worksheets(\"Q1 \"\"best\"\"\" & Chr(10) & \"North\" & "
              "Chr(127))",
              " lSheetIndex = wSheet.Index",
              "",
              " Run \"ExecuteXML\", ThisWorkbook.Name, lSheetIndex",
              "",
              " 'Set up the event handlers",
              " wSheet.OnDoubleClick = \"OnZVXLDoubleClickHandler\"",
              " wSheet.OnSheetActivate = \"OnZVXLSetSheetActive\"",
              " wSheet.OnSheetDeactivate = \"OnZVXLSetSheetNotActive\"",
              "",
              "End Sub",
              "",
              ""})},
      {"saved cube module", files[1], cube_texts[1]},
      {"saved report module", files[3], report_texts[1]},
      {"main module", files[4],
       Lines({"Option Explicit",
              "",
              "Sub Auto_Open()",
              " 'Valtrane, ZVXL. If Auto_Open already exists the following code should",
              " 'be cut and pasted into that location",
              "",
              " On Error GoTo ErrorHandler",
              " Dim lRes As Long",
              " lRes = Run(\"IsInstalled\")",
              "",
              " ThisWorkbook.OnSave = \"OnZVXLSaveHandler\"",
              " Application.ScreenUpdating = False",
              " lRes = Run(\"Purge\")",
              "",
              " lRes = Run(\"UpdateLinksToZVQ\")",
              "",
              " Run \"OpenCube0\"",
              " Run \"OpenReport0\"",
              "",
              " 'See if we need to force cells to re-calculate.",
              " Dim wSheet As Worksheet",
              " Dim ZVQCell As Range",
              "",
              " For Each wSheet In ThisWorkbook.Worksheets",
              "  Set ZVQCell = wSheet.UsedRange.Find(\"=ZVQ\", , xlFormulas, xlPart, , , True)",
              "  If Not ZVQCell Is Nothing Then",
              "   If IsError(ZVQCell.Value) Then",
              "    RecalcZVQs wSheet",
              "    Exit For",
              "   End If",
              "  End If",
              " Next wSheet",
              "",
              " Application.ScreenUpdating = True",
              "",
              " Exit Sub",
              "",
              " ErrorHandler:",
              error_message,
              "",
              " 'End of code that should be moved if Auto_Open already exists",
              "End Sub",
              "",
              "",
              "Sub RecalcZVQs(Optional wSheet As Variant)",
              " 'Force all ZVQ functions in the worksheet (or whole workbook) to recalculate.",
              "",
              " If IsMissing(wSheet) Then",
              "  Dim wS As Worksheet",
              "  For Each wS In ThisWorkbook.Worksheets",
              "   wS.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart, , True",
              "  Next wS",
              " Else",
              "  wSheet.UsedRange.Replace \"=ZVQ\", \"=ZVQ\", xlPart, , True",
              " End If",
              "End Sub",
              "",
              ""})},
  };
  for (const auto& [what, text, expected] : cases) EXPECT_EQ(text, expected) << what;

  // The chains carry the documents whole.
  std::string report_xml;
  for (const std::string& constant : Constants(files[2])) report_xml += constant;
  const std::string title = cube_->GetSheetAtIndex(0)->GetTitle();
  std::string expected_xml =
      static_cast<CServerSheet*>(cube_->GetSheetAtIndex(0))->GetReportXML(cube_, &title);
  EXPECT_FALSE(expected_xml.empty());
  std::erase(expected_xml, '\r');
  std::ranges::replace(expected_xml, '\n', ' ');
  for (std::size_t at = expected_xml.find('"'); at != std::string::npos;
       at = expected_xml.find('"', at + 2)) {
    expected_xml.insert(at, 1, '"');
  }
  EXPECT_EQ(report_xml, expected_xml);
}

TEST_F(SaveModules, FilesComeCubeThenEachReportThenTheMainModule) {
  AddReport("North");
  AddReport("South");
  ASSERT_EQ(Save(Book()), 7);
  const std::string procedures[] = {"OpenCube0ChainXML0",   "OpenCube0",
                                    "OpenReport0ChainXML0", "OpenReport0",
                                    "OpenReport1ChainXML0", "OpenReport1"};
  const std::vector<std::string> files = Files(7);
  for (std::size_t i = 0; i < std::size(procedures); ++i) {
    EXPECT_TRUE(files[i].starts_with(Lines({"", "", "Sub " + procedures[i] + "()"}))) << i;
  }
  EXPECT_NE(files[5].find("Worksheets(\"South\")"), std::string::npos);
  EXPECT_NE(files[6].find(
                Lines({" Run \"OpenCube0\"", " Run \"OpenReport0\"", " Run \"OpenReport1\"", ""})),
            std::string::npos);
  for (std::int32_t i = 0; i < 7; ++i) {
    const fs::path path = FileName(i).Text();
    EXPECT_EQ(path.parent_path(), ModuleFolder());
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_TRUE(FileName(7).IsNull());
  EXPECT_TRUE(FileName(-1).IsNull());
  EXPECT_FALSE(Call("GetDirty", {}).AsBool());
}

// Nothing to save answers 0, as a failed save does; the last error, success, tells them apart.
TEST_F(SaveModules, AWorkbookWithoutChangesOrReportsSavesNothing) {
  // Opening the cube made the workbook dirty; the cube, which nothing uses, is let go.
  ASSERT_EQ(Save(Book()), 1);
  win::SetLastError(win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(Save(Book()), 0);
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  EXPECT_TRUE(FileName(0).IsNull());
  EXPECT_EQ(Save(ole::DispatchPtr()), 0);
}

// A report worksheet renamed since the last save changes nothing the server sees, yet its
// module must look it up by its new name.
TEST_F(SaveModules, AWorkbookWithReportsGetsNewModulesAtEverySave) {
  const ole::Ref<excel::Worksheet> sheet = AddReport("North");
  ASSERT_EQ(Save(Book()), 5);
  const std::vector<fs::path> earlier{FileName(0).Text(), FileName(4).Text()};
  sheet->SetName("\tRenamed");
  ASSERT_FALSE(Call("GetDirty", {}).AsBool());
  ASSERT_EQ(Save(Book()), 5);
  EXPECT_NE(Files(5)[3].find("Worksheets(Chr(9) & \"Renamed\")"), std::string::npos);
  // The files of the earlier save are gone.
  for (const fs::path& path : earlier) EXPECT_FALSE(fs::exists(path)) << path;
}

// A report read for a worksheet while its cube could not be opened (the missing-cube dialog
// cancelled) is saved as it was read, with its cube's module, under the worksheet's name at the
// save; once the worksheet is deleted, neither is.
TEST_F(SaveModules, AReportWhoseCubeDidNotOpenIsSavedAsItWasRead) {
  const ole::Ref<excel::Worksheet> north = AddReport("North");
  const std::string title = "North";
  std::string xml = static_cast<CServerSheet*>(cube_->FindSheet(north.Get()))
                        ->GetReportXML(cube_, &title);
  const std::string folder = fs::path(name_.Text()).parent_path().string();
  for (std::size_t at = xml.find(folder); at != std::string::npos; at = xml.find(folder, at))
    xml.replace(at, folder.size(), "/nowhere");
  ASSERT_NE(xml.find("/nowhere"), std::string::npos);
  const ole::Ref<excel::Worksheet> lost = book_->AddSheet();
  lost->SetName("Lost");
  ole::SafeArray pieces(ole::VT_BSTR, {0, 1});
  pieces.Put(0, BStr(xml));
  Call("AppendXML", {Variant(std::move(pieces))});
  win::QueueModalAnswer(win::IDOK);      // the open's failure
  win::QueueModalAnswer(win::IDCANCEL);  // where the cube is now
  Call("ExecuteXML", {Book(), ole::DispatchPtr(lost)});
  ASSERT_EQ(server_->FindCubeBySheet(lost.Get(), Book().Get()), nullptr);

  lost->SetName("Renamed");
  ASSERT_EQ(Save(Book()), 9);
  const std::vector<std::string> files = Files(9);
  EXPECT_TRUE(files[5].starts_with(Lines({"", "", "Sub OpenCube1()"})));
  // The text is cut into constants wherever their length says: joined, it names the folder.
  std::string joined;
  for (const std::string& constant : Constants(files[6])) joined += constant;
  EXPECT_NE(joined.find("/nowhere"), std::string::npos);
  EXPECT_NE(files[7].find("Worksheets(\"Renamed\")"), std::string::npos);
  EXPECT_NE(files[8].find(Lines({" Run \"OpenCube1\"", " Run \"OpenReport1\"", ""})),
            std::string::npos);

  book_->DeleteSheet(*lost);
  EXPECT_EQ(Save(Book()), 5);
}

TEST_F(SaveModules, CubesOfOtherWorkbooksTakeNoNumber) {
  AddReport("North");
  BStr other_name = name_;
  CallLong("InitCube", {other_name, OtherBook()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&other_name), OtherBook(), 1}), 0);
  const ole::DispatchPtr other_sheet(other_book_->Sheets().front());
  ASSERT_GE(CallLong("AttachSheet", {name_, other_sheet, Variant::Bool(true)}), 0);

  ASSERT_EQ(Save(OtherBook()), 5);
  const std::vector<std::string> files = Files(5);
  EXPECT_TRUE(files[1].starts_with(Lines({"", "", "Sub OpenCube0()"})));
  EXPECT_TRUE(files[3].starts_with(Lines({"", "", "Sub OpenReport0()"})));
  EXPECT_NE(files[3].find("Worksheets(\"" + other_book_->Sheets().front()->Name() + "\")"),
            std::string::npos);
  // The first workbook's changes are still unsaved.
  EXPECT_TRUE(Call("GetDirty", {}).AsBool());
}

// A save that could not write every file deletes what it wrote, answers 0 and keeps the
// workbook's changes unsaved, so the next save writes the modules again.
TEST_F(SaveModules, AFolderThatCannotBeWrittenFailsTheSave) {
  AddReport("North");
  const fs::path elsewhere = home_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  // The last error is the cause, for the caller to tell a failed save from one with nothing to
  // save.
  const struct {
    std::function<void()> block;
    const char* cause;
    std::uint32_t status;
  } cases[] = {
      {[&] { std::ofstream(ModuleFolder()) << "a file"; }, "Error code: 3\nInvalid path",
       win::ERROR_PATH_NOT_FOUND},
      {[&] { fs::create_directory_symlink(elsewhere, ModuleFolder()); },
       "Error code: 5\nAccess denied", win::ERROR_ACCESS_DENIED},
  };
  for (const auto& [block, cause, status] : cases) {
    block();
    win::ClearAskedModals();
    EXPECT_EQ(Save(Book()), 0) << cause;
    EXPECT_EQ(win::GetLastError(), status) << cause;
    const std::vector<std::string> asked = AskedTexts();
    ASSERT_EQ(asked.size(), 2u) << cause;
    EXPECT_TRUE(
        asked[0].starts_with("Could not open the temporary file while saving.\nFile name: " +
                             (ModuleFolder() / "ZVXLTmp").string()));
    EXPECT_TRUE(asked[0].ends_with(cause)) << asked[0];
    EXPECT_EQ(asked[1],
              "Error: could not save Zorvane Cube connection information. This workbook may not "
              "update when re-opened.");
    EXPECT_TRUE(FileName(0).IsNull());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(Call("GetDirty", {}).AsBool());
    fs::remove(ModuleFolder());
  }
  EXPECT_EQ(Save(Book()), 5);
}

// The number of XML allocations a document takes: the fewest successes that build it whole.
int Allocations(const std::function<std::string()>& build) {
  const std::string whole = build();
  for (int successes = 0; successes < 100000; ++successes) {
    FailXMLAllocationAfter(successes);
    const bool built = build() == whole;
    FailXMLAllocationAfter(-1);
    if (built) return successes;
  }
  ADD_FAILURE() << "the document is never built whole";
  return 0;
}

// The second report's document fails to build once the cube's and the first report's files are
// written: they are deleted again and only the save's failure is told.
TEST_F(SaveModules, AReportWhoseXMLCannotBeBuiltFailsTheSave) {
  AddReport("North");
  AddReport("South");
  const int cube = Allocations([&] { return cube_->GetCubePropertiesXML(); });
  const int first_report = Allocations([&] {
    const std::string title = "North";
    return static_cast<CServerSheet*>(cube_->GetSheetAtIndex(0))->GetReportXML(cube_, &title);
  });
  win::ClearAskedModals();
  FailXMLAllocationAfter(cube + first_report);
  EXPECT_EQ(Save(Book()), 0);
  FailXMLAllocationAfter(-1);
  EXPECT_NE(win::GetLastError(), win::ERROR_SUCCESS);
  EXPECT_EQ(AskedTexts(),
            std::vector<std::string>{"Error: could not save Zorvane Cube connection information. "
                                     "This workbook may not update when re-opened."});
  EXPECT_TRUE(FileName(0).IsNull());
  EXPECT_TRUE(fs::is_empty(ModuleFolder()));
  EXPECT_TRUE(Call("GetDirty", {}).AsBool());
  EXPECT_EQ(Save(Book()), 7);
}

// Files of a save whose import never ended are removed by a later save, once no other process
// can still be importing them; other files of the folder stay.
TEST_F(SaveModules, LeftOversOfEarlierSavesAreRemoved) {
  fs::create_directory(ModuleFolder());
  const auto write = [&](const char* name, std::chrono::hours age) {
    std::ofstream(ModuleFolder() / name) << "Sub X()";
    fs::last_write_time(ModuleFolder() / name, fs::file_time_type::clock::now() - age);
  };
  write("ZVXLTmp0000ABCD", std::chrono::hours(2));
  write("ZVXLTmp0000ABCE", std::chrono::hours(0));
  write("notes.txt", std::chrono::hours(2));
  ASSERT_EQ(Save(Book()), 1);
  EXPECT_FALSE(fs::exists(ModuleFolder() / "ZVXLTmp0000ABCD"));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "ZVXLTmp0000ABCE"));
  EXPECT_TRUE(fs::exists(ModuleFolder() / "notes.txt"));
}

}  // namespace
