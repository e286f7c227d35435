// The workbook cube: recognising its workbook in each Excel version, whether the workbook still
// uses the cube, its cube-properties document and the host operations the cube code calls.
#include "server/excel/workbook_cube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "excel/excel_testing.h"
#include "excel/range.h"
#include "nodes/sheet/sheet_manager.h"
#include "server/automation/zvxlsrv_app_testing.h"
#include "server/support/test_settings.h"
#include "support/shown_windows.h"
#include "ui/script_driver.h"
#include "win/modal_testing.h"
#include "xmltr/translator/xml_translator.h"

namespace {

using excel::Version;

// A spreadsheet of the version with one workbook, the preferences planted, no modal asked yet.
class SpreadsheetBench {
protected:
  // The bases and members are built in declaration order, so the preferences are planted before
  // the application starts. Clearing the modals here keeps a box left by an earlier test out of
  // this test's counts.
  explicit SpreadsheetBench(Version version)
      : app_(ole::MakeRef<excel::Application>(version)), book_(app_->AddWorkbook()) {
    win::ClearAskedModals();
  }
  ~SpreadsheetBench() { win::ClearAskedModals(); }

  // Must stay above planted_, which holds its address: members are destroyed in reverse, so the
  // planting ends while the settings still exist. A test may also change a setting after
  // construction, as long as it does so before it builds its cube.
  TestSettings settings_;
  ScopedServerSettings planted_{&settings_};
  ole::Ref<excel::Application> app_;
  ole::Ref<excel::Workbook> book_;
};

class WorkbookCubeTest : public ::testing::TestWithParam<Version>, protected SpreadsheetBench {
protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
  // used in this initialiser.
  WorkbookCubeTest() : SpreadsheetBench(GetParam()) {}
};

TEST_P(WorkbookCubeTest, KeepsTheFirstWorkbookItIsGiven) {
  auto other = app_->AddWorkbook();
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  // The constructor has already given the cube book_, so this second workbook must change nothing:
  // book_ is still the one returned and other is still foreign.
  cube.AttachWorkbook(other.Get());
  EXPECT_EQ(cube.GetWorkbook(), book_.Get());
  EXPECT_TRUE(cube.IsWorkbook(book_.Get()));
  EXPECT_FALSE(cube.IsWorkbook(other.Get()));
  EXPECT_FALSE(cube.IsWorkbook(nullptr));
}

TEST_P(WorkbookCubeTest, Excel95RemembersAWorkbookItRecognisedByName) {
  // A second workbook object with the same name. The cube was never given it, so a match can come
  // from the name alone.
  auto same_name = app_->AddWorkbook();
  same_name->SetName(book_->Name());
  auto other_case = app_->AddWorkbook();
  // The prefix makes this a different name altogether, not a change of case; case by itself is
  // tried in the next test.
  other_case->SetName("X" + book_->Name());
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  EXPECT_TRUE(cube.IsWorkbook(same_name.Get()));
  EXPECT_FALSE(cube.IsWorkbook(other_case.Get()));
  // Excel 95 remembers the recognised dispatch: it matches again without its name being read.
  same_name->SetName("renamed");
  // One expectation serves all three versions: true for Excel 95, false for the other two, where
  // the earlier match does not outlast the new name.
  EXPECT_EQ(cube.IsWorkbook(same_name.Get()), GetParam() == Version::kExcel95);
}

TEST_P(WorkbookCubeTest, NamesThatDifferInCaseAreOtherWorkbooks) {
  auto upper = app_->AddWorkbook();
  std::string name = book_->Name();
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF. The test relies on the workbook's default name having a lower-case letter;
  // otherwise both names would be equal and the cube would match.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upper->SetName(name);
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  EXPECT_FALSE(cube.IsWorkbook(upper.Get()));
}

TEST_P(WorkbookCubeTest, AClosedWorkbookIsNeitherOpenNorInUse) {
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  EXPECT_TRUE(cube.IsWorkbookOpen());
  EXPECT_EQ(cube.GetWorkbookName(), book_->Name());
  // Closes the workbook in the host while book_ still holds its reference. The cube is thus left
  // with an object that exists but is no longer open, and must answer false rather than fail.
  excel::inject::CloseWorkbook(*book_);
  EXPECT_FALSE(cube.IsWorkbookOpen());
  EXPECT_FALSE(cube.IsInUse());
}

TEST_P(WorkbookCubeTest, IsInUseWhileAFormulaOfTheWorkbookNamesTheCube) {
  // The formula goes on an added sheet, so a search that stopped at the first one would miss it.
  auto second = book_->AddSheet();
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  EXPECT_FALSE(cube.IsInUse());
  second->Enter({3, 2}, ole::Variant("=ZVQuery(GetWB(), \"sales.mdc\", \"1!2\", \"3!4\", \"\")"));
  EXPECT_TRUE(cube.IsInUse());
  // The cube's name is matched whatever its case, unlike the workbook's name above. Each Enter
  // overwrites the same cell, so the plain text at the end leaves no formula that names the cube.
  second->Enter({3, 2}, ole::Variant("=ZVQuery(GetWB(), \"SALES.mdc\", \"1!2\", \"3!4\", \"\")"));
  EXPECT_TRUE(cube.IsInUse());
  second->Enter({3, 2}, ole::Variant("plain text"));
  EXPECT_FALSE(cube.IsInUse());
}

TEST_P(WorkbookCubeTest, ASearchThatFailsKeepsTheCubeInUse) {
  book_->Sheets().front()->Enter({3, 2}, ole::Variant("=ZVQuery(GetWB(), \"sales.mdc\")"));
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  // With Find failing, the formula cannot be found. The answer must still be true: a purge drops
  // cubes that are not in use, so taking a failure for "not found" would drop a cube that a
  // formula needs.
  excel::inject::FailMember(*app_, "Range", "Find");
  EXPECT_TRUE(cube.IsInUse());
}

TEST_P(WorkbookCubeTest, NoSheetDispatchOutsideTheSheetList) {
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  // The workbook has a worksheet, but none was added to the cube, so even index 0 lies past the
  // end of the cube's own list.
  for (std::int32_t index : {-1, 0, 1}) EXPECT_EQ(cube.GetSheetDispatch(index), nullptr);
}

TEST_P(WorkbookCubeTest, CellCommandsWithoutASheetManagerAnswer3) {
  CWorkbookCube cube("sales.mdc", book_.Get(), static_cast<std::int32_t>(GetParam()));
  ole::Dispatch* sheet = book_->Sheets().front().Get();
  EXPECT_EQ(cube.Drill(sheet, 2, 1), 3);
  EXPECT_EQ(cube.DeleteLevel(sheet, 2, 1), 3);
  EXPECT_EQ(cube.DeleteCategory(sheet, 2, 1), 3);
  // Answers 0 where the three cell commands answer 3, so a caller cannot test all four in the same
  // way. None of them shows a box.
  EXPECT_EQ(cube.SaveSubCube(sheet, "sub.mdc"), 0);
  EXPECT_TRUE(win::AskedModals().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, WorkbookCubeTest,
                         ::testing::Values(Version::kExcel95, Version::kExcel97,
                                           Version::kExcel2000),
                         [](const auto& info) {
                           // GoogleTest needs unique names of letters, digits and underscores. The
                           // enumerator's number gives that, and it is the same number the tests
                           // hand to the cube.
                           return "Excel" + std::to_string(static_cast<int>(info.param));
                         });

// The host stays Excel 97 here, while each test passes the cube a version number of its own: 8, 9
// or -1.
class WorkbookCubeHostTest : public ::testing::Test, protected SpreadsheetBench {
protected:
  WorkbookCubeHostTest() : SpreadsheetBench(Version::kExcel97) {}
};

TEST_F(WorkbookCubeHostTest, AnUnknownVersionTakesEveryOperationsOtherAnswer) {
  // -1 is also what the server reports until SetExcelVersion succeeds, so a cube can really be in
  // this state. It then does not recognise even its own workbook, yet still calls it open.
  CWorkbookCube cube("sales.mdc", book_.Get(), -1);
  EXPECT_FALSE(cube.IsWorkbook(book_.Get()));
  EXPECT_TRUE(cube.IsWorkbookOpen());
  EXPECT_EQ(cube.GetWorkbookName(), "");
  EXPECT_FALSE(cube.IsInUse());
  EXPECT_EQ(cube.AddSheet(book_->Sheets().front().Get(), false),
            CWorkbookCube::kNoWriterForVersion);
  EXPECT_EQ(cube.GetNumSheets(), 0);
}

TEST_F(WorkbookCubeHostTest, ReadsThePreferencesAsTheUserLeftThem) {
  // Three flags are turned off and two left alone. The two that stay true show that each
  // preference is read for itself and not from one common switch.
  settings_.auto_load = false;
  settings_.suppress_zeros = false;
  settings_.suppress_overflow_values = false;
  CWorkbookCube cube("sales.mdc", book_.Get(), 8);
  EXPECT_FALSE(cube.GetAutoLoad());
  EXPECT_FALSE(cube.GetSuppressZeros());
  EXPECT_TRUE(cube.GetSuppressMissing());
  EXPECT_TRUE(cube.GetSuppressDivByZero());
  EXPECT_FALSE(cube.GetSuppressOverflow());
}

TEST_F(WorkbookCubeHostTest, AFurtherCubeSharesTheWorkbookAndVersion) {
  CWorkbookCube cube("sales.mdc", book_.Get(), 9);
  std::unique_ptr<ZVDSCube> parent = cube.CreateCube("parent.mdc");
  // CreateCube returns the base type, so the cast holds only as long as a workbook cube makes
  // further workbook cubes.
  auto& made = static_cast<CWorkbookCube&>(*parent);
  EXPECT_EQ(made.GetTitle(), "parent.mdc");
  EXPECT_EQ(made.GetWorkbook(), book_.Get());
  EXPECT_EQ(made.GetExcelVersion(), 9);
  EXPECT_NE(made.GetHandle(), cube.GetHandle());
}

TEST_F(WorkbookCubeHostTest, PromptsAnswerAsTheUserDid) {
  CWorkbookCube cube("sales.mdc", book_.Get(), 8);
  win::QueueModalAnswer(win::IDNO);
  EXPECT_EQ(cube.MessageBox("Go on?", win::MB_YESNO | win::MB_ICONQUESTION), win::IDNO);
  ui::ScriptDriver driver("[Missing Cube] paste 1042 \"found.mdc\"\nok\n");
  ui::InputSourceScope scope(driver);
  EXPECT_EQ(cube.FindMissingCube("gone.mdc", 0), "found.mdc");
  // Built after the first dialog has closed, so its list holds the cancelled one alone.
  zvtest::ShownWindows shown;
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(cube.FindMissingCube("gone.mdc", 0), "");
  EXPECT_EQ(shown.names, std::vector<std::string>{"DMissingCube"});
  const auto asked = win::AskedModals();
  // One entry after a message box and two missing-cube dialogs: those dialogs are not counted
  // among the asked modals.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].style, win::MB_YESNO | win::MB_ICONQUESTION);
}

TEST_F(WorkbookCubeHostTest, CubePropertiesTravelThroughTheirDocument) {
  CWorkbookCube cube("/data/cubes/sales.mdc", book_.Get(), 8);
  // The flag is on by default, as the preferences test shows, so it is turned off here; otherwise
  // the copy would agree without loading anything.
  cube.SetAutoLoad(false);
  // 7 does not match the two map entries added below, so the counter must travel as its own value
  // and cannot be worked out from the size of the map.
  cube.SetXCodeCount(7);
  cube.AddXMapEntry("Region!North", CXCode("a"));
  cube.AddXMapEntry("Year!1999", CXCode("b1"));
  const std::string document = cube.GetCubePropertiesXML();

  XMLTranslator reader;
  CMetaNode* root = reader.ReadXML(document);
  ASSERT_NE(root, nullptr) << reader.GetReadError();
  const auto& node = static_cast<CMetaCubeNode&>(*root);
  EXPECT_EQ(node.m_nConnectionType, 1);
  EXPECT_EQ(node.m_strCubeName, "sales.mdc");
  EXPECT_EQ(node.m_strCubeLocation, "/data/cubes/");

  CWorkbookCube copy("/data/cubes/sales.mdc", book_.Get(), 8);
  EXPECT_EQ(copy.LoadCubeProperties(root), &copy);
  EXPECT_FALSE(copy.GetAutoLoad());
  EXPECT_EQ(copy.GetXCodeCount(), 7);
  EXPECT_EQ(copy.GetXCodeMap(), cube.GetXCodeMap());
}

// The XCodes are written in the order of their keys, however the map came by them: a workbook
// loaded and saved again, nothing changed, writes the same document.
TEST_F(WorkbookCubeHostTest, CubePropertiesListTheirXCodesInOneOrder) {
  CWorkbookCube cube("/data/cubes/sales.mdc", book_.Get(), 8);
  // Added from 40 down to 1, so the order of insertion cannot pass for the sorted one. The order
  // is that of text, not of numbers: "Key10" comes before "Key2".
  for (int i = 40; i > 0; --i) {
    cube.AddXMapEntry("Key" + std::to_string(i), CXCode(std::to_string(i).c_str()));
  }
  const std::string document = cube.GetCubePropertiesXML();
  XMLTranslator reader;
  CMetaNode* root = reader.ReadXML(document);
  ASSERT_NE(root, nullptr) << reader.GetReadError();
  std::vector<std::string> keys;
  for (const CMetaNode* node = root->GetChildOfType(kMetaXCodes, true)->m_pFirstChild; node;
       node = node->m_pNext) {
    keys.push_back(static_cast<const CMetaXCodeNode*>(node)->m_strCICode);
  }
  // Without the count, an empty list would pass as sorted.
  ASSERT_EQ(keys.size(), 40u);
  EXPECT_TRUE(std::ranges::is_sorted(keys));

  CWorkbookCube loaded("/data/cubes/sales.mdc", book_.Get(), 8);
  ASSERT_EQ(loaded.LoadCubeProperties(root), &loaded);
  EXPECT_EQ(loaded.GetCubePropertiesXML(), document);
}

TEST_F(WorkbookCubeHostTest, LoadingPropertiesWithoutXCodesStillTakesFlagAndCounter) {
  XMLTranslator translator;
  auto& node = static_cast<CMetaCubeNode&>(*translator.AccessMetaRoot()->AddChild(kMetaCubeRoot));
  node.m_bAutoOpen = false;
  node.m_nXCodeCount = 12;
  CWorkbookCube cube("sales.mdc", book_.Get(), 8);
  // A null result does not mean that nothing was taken: the flag and the counter are set although
  // the node has no XCodes child. Once the child is added below, the same call returns the cube.
  EXPECT_EQ(cube.LoadCubeProperties(&node), nullptr);
  EXPECT_FALSE(cube.GetAutoLoad());
  EXPECT_EQ(cube.GetXCodeCount(), 12);

  auto& code = static_cast<CMetaXCodeNode&>(*node.AddChild(kMetaXCodes)->AddChild(kMetaXCode));
  code.m_strCICode = "Region!North";
  code.m_strXCode = "abcdef";
  EXPECT_EQ(cube.LoadCubeProperties(&node), &cube);
  // An XCode keeps the first three characters: "abcdef" is held as "abc".
  EXPECT_STREQ(cube.GetXCodeMap().at("Region!North").Text(), "abc");
  EXPECT_EQ(cube.LoadCubeProperties(nullptr), nullptr);
}

TEST_F(WorkbookCubeHostTest, ARemoteCubeIsNamedByServerAndCube) {
  // The title is split at its semicolons: the second part becomes the location and the third the
  // cube name. The connection type is 2, against 1 for the cube given by a file path.
  CWorkbookCube cube("ZVDSRemote;olap01;Sales", book_.Get(), 8);
  XMLTranslator reader;
  const auto* node = static_cast<CMetaCubeNode*>(reader.ReadXML(cube.GetCubePropertiesXML()));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_nConnectionType, 2);
  EXPECT_EQ(node->m_strCubeLocation, "olap01");
  EXPECT_EQ(node->m_strCubeName, "Sales");
}

}  // namespace
