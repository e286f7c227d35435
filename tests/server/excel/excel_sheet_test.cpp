// The writers' operations that are not about cell contents, and what the sheet base adds to the
// engine: properties from the preferences, attaching, protection, clearing, column widths,
// recalculation, screen updating, the filter note, worksheet identity, the user's questions and
// the drill-through test.
#include "server/excel/excel_sheet.h"

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/person.h"
#include "excel/excel_testing.h"
#include "nodes/labels/rank_definition.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/sheet_scenarios.h"
#include "server/excel/excel_sheets.h"
#include "server/excel/sheet_dialogs.h"
#include "server/support/writer_fixture.h"
#include "support/shown_windows.h"
#include "ui/script_driver.h"
#include "win/modal_testing.h"

namespace {

using namespace server_test;
using nodes_test::ScenarioSheet;

// RangesOf reads the recorded automation calls, so a test clears the log first when only its own
// calls should count. Lay changes the layout only; the cells are written by a later UpDate.
class ExcelSheet : public WriterTest {
protected:
  // The worksheet ranges a member of the range was called on, as "A1:B2", oldest first.
  std::vector<std::string> RangesOf(const std::string& member) {
    // A logged call on a range does not say which range it was, so each one is credited to the
    // latest two-corner range asked of a worksheet. "C1" and "C1" followed by AutoFit gives
    // "C1:C1".
    std::vector<std::string> ranges;
    std::string last_range;
    for (const excel::MemberCall& call : Log().Calls()) {
      // The size check keeps args[1] in bounds. A range asked for with another number of arguments
      // leaves the remembered one as it was.
      if (call.object == "Worksheet" && call.member == "Range" && call.args.size() == 2)
        last_range = call.args[0] + ":" + call.args[1];
      // This holds as long as the writer uses a range before it asks for the next one. A call
      // logged before any two-corner range adds an empty text.
      if (call.object == "Range" && call.member == member) ranges.push_back(last_range);
    }
    return ranges;
  }
  // The step counts from 0, and at() throws for a step the scenario does not have. Steps work on
  // the layout already there, so a later step needs the earlier ones laid first, and laying a
  // drill step twice drills down and up again.
  void Lay(CSheetManager& sheet, const std::string& scenario, std::size_t step = 0) {
    ScenarioSheet on(sheet, cube_.get());
    nodes_test::Scenario(scenario).steps.at(step)(on);
  }
};

TEST_F(ExcelSheet, PreferencesGiveTheNewSheetsProperties) {
  // The preferences are set between Start and the construction, because the sheet must have its
  // properties as soon as it is built. Borders and the two suppress options are not set here, so
  // the last three checks hold their defaults.
  Start(excel::Version::kExcel97);
  settings_.show_filter_on_sheet = true;
  settings_.generate_queries = false;
  settings_.indent_categories = true;
  settings_.bold_drill_cues = false;
  CExcel8Sheet sheet(cube_.get());
  EXPECT_TRUE(sheet.GetDisplayContext());
  EXPECT_FALSE(sheet.GetQueriesProperty());
  EXPECT_TRUE(sheet.GetIndent());
  EXPECT_FALSE(sheet.GetBoldDrillUp());
  EXPECT_TRUE(sheet.GetFormatBorders());
  EXPECT_FALSE(sheet.GetSuppressRows());
  EXPECT_FALSE(sheet.GetSuppressColumns());
}

TEST_F(ExcelSheet, LimitsOfEachVersion) {
  struct Case {
    excel::Version version;
    std::int32_t rows;
  };
  for (const Case c : {Case{excel::Version::kExcel95, 16384}, Case{excel::Version::kExcel97, 65536},
                       Case{excel::Version::kExcel2000, 65536}}) {
    // Each version gets its own start, so that the writer and the Sheet() and book_ it is compared
    // with belong to the same run.
    Start(c.version);
    auto sheet = MakeWriter();
    EXPECT_EQ(sheet->GetMaxRowsInWkSheet(), c.rows);
    EXPECT_EQ(sheet->GetMaxColsInWkSheet(), 256);
    // The limit is exclusive: a label formula of 255 characters is kept and one of 256 is
    // replaced.
    EXPECT_EQ(sheet->GetMaxCharsInFormula(), 256);
    EXPECT_EQ(sheet->GetTitle(), "Sheet1");
    EXPECT_EQ(sheet->GetWorksheetDispatch(), &Sheet());
    EXPECT_EQ(sheet->GetSheetParent(), book_.Get());
  }
}

TEST_F(ExcelSheet, AttachWithoutUpdateTouchesNothing) {
  Start(excel::Version::kExcel97);
  // Starting and building the fixture may log calls of its own; they are dropped so that an empty
  // log speaks for Attach alone.
  Log().Clear();
  CExcel8Sheet sheet(cube_.get());
  EXPECT_EQ(sheet.Attach(&Sheet(), cube_.get(), false), 0);
  EXPECT_TRUE(Log().Calls().empty());
  EXPECT_FALSE(sheet.IsUpdated());

  CExcel8Sheet without(cube_.get());
  // A missing worksheet comes back as the code 3 instead of an exception, so callers have to look
  // at the result.
  EXPECT_EQ(without.Attach(nullptr, cube_.get(), false), 3);

  // With the last argument true, Attach runs the update itself: the first column label is in B1
  // without a separate UpDate.
  CExcel8Sheet updated(cube_.get());
  EXPECT_EQ(updated.Attach(&Sheet(), cube_.get(), true), 0);
  EXPECT_EQ(Shown(1, 2), "All products");
}

TEST_F(ExcelSheet, StartsOfTheLabelBlocks) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  Lay(*sheet, "NestedLevelsAndADrill");
  std::int32_t row = 0, column = 0;
  // Positions count from 1. Two row levels fill columns A and B and two column levels fill rows 1
  // and 2, so the column labels start at C1 (row 1, column 3) and the row labels at A3.
  EXPECT_TRUE(sheet->GetXStart(row, column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 3);
  EXPECT_TRUE(sheet->GetYStart(row, column));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 1);
}

// An update clears what the crosstab written last covers and no cell beside it: a total typed
// below it and a note right of it stay, whether the crosstab stays, grows, shrinks or turns.
// Before, the clearing reached one row below and one column right of it.
TEST_F(ExcelSheet, ClearingTakesTheCrosstabWrittenLastAndNoCellBeside) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  // 8 data columns right of 2 row levels, 6 data rows below 2 column levels: A1:J8.
  Lay(*sheet, "NestedLevelsAndADrill");
  // The first update fixes the extent A1:J8 that the next one clears. The two cells are filled
  // only afterwards, at C9 and K2, directly below and directly right of that extent.
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  Sheet().Cells().At({9, 3}).value = ole::Variant(42.0);
  Sheet().Cells().At({2, 11}).value = ole::Variant("note");
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_EQ(Shown(9, 3), "42");
  EXPECT_EQ(Shown(2, 11), "note");

  // The expected range is always the extent before the change, since clearing comes before the new
  // layout is written. Drilling down widens the crosstab to A1:N8 but clears A1:J8; the A1:N8
  // shows up one step later.
  const struct {
    const char* change;
    std::function<void()> make;
    const char* cleared;
  } steps[] = {
      {"Camping drilled down: four columns more", [&] { Lay(*sheet, "NestedLevelsAndADrill", 1); },
       "A1:J8"},
      {"Camping drilled up again", [&] { Lay(*sheet, "NestedLevelsAndADrill", 1); }, "A1:N8"},
      {"rows and columns swapped", [&] { sheet->TransposeLabels(cube_.get()); }, "A1:J8"},
      {"swapped back", [&] { sheet->TransposeLabels(cube_.get()); }, "A1:H10"},
  };
  // The steps build on one another and cannot be reordered. Swapping turns 8 data columns and 6
  // data rows into 8 rows and 6 columns, each beside two label levels: 10 rows by 8 columns, which
  // is the A1:H10 cleared when swapping back.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    // Clearing the log after the change leaves only the update's own calls to compare, and the
    // comparison of the whole list also fails if a second range is cleared.
    Log().Clear();
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    EXPECT_EQ(RangesOf("Clear"), std::vector<std::string>{step.cleared});
  }

  // A report rebuild's area is cleared once.
  Log().Clear();
  // The pending area is given as rows, then columns: 20 by 4 is A1:D20. The first ClearSheet uses
  // it up, and the second falls back to the crosstab written last, A1:J8 after the swap back.
  sheet->SetPendingClear(20, 4);
  sheet->ClearSheet();
  sheet->ClearSheet();
  EXPECT_EQ(RangesOf("Clear"), (std::vector<std::string>{"A1:D20", "A1:J8"}));
  EXPECT_FALSE(Sheet().ProtectContents());
}

TEST_F(ExcelSheet, ColumnsRightOf246AreNeverFitted) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  struct Case {
    std::int32_t first, last;
    const char* fitted;  // empty: nothing fitted
  };
  // Column 246 is IL (9 times 26 plus 12). A first column of 0 is raised to 1 and a last of 300
  // lowered to 246, giving A1:IL1. Reversed bounds, a last column of 0, or a start already past
  // 246 leave nothing to fit.
  const Case cases[] = {
      {0, 300, "A1:IL1"}, {3, 3, "C1:C1"}, {5, 3, ""}, {0, 0, ""}, {250, 256, ""}};
  for (const Case& c : cases) {
    Log().Clear();
    sheet->AutoSizeCols(c.first, c.last);
    const auto fitted = RangesOf("AutoFit");
    // Only the first fitted range is compared; an empty list counts as the empty text of the
    // cases.
    EXPECT_EQ(fitted.empty() ? "" : fitted.front(), c.fitted) << c.first << ".." << c.last;
  }
}

TEST_F(ExcelSheet, ProtectionWithAPasswordIsExplained) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  // The second argument receives the state before the call, so a caller can put it back later:
  // false when the sheet is first protected, true when that protection is lifted.
  bool was = false;
  EXPECT_TRUE(sheet->ProtectSheet(true, was));
  EXPECT_FALSE(was);
  EXPECT_TRUE(sheet->IsProtected());
  EXPECT_TRUE(sheet->ProtectSheet(false, was));
  EXPECT_TRUE(was);

  // ProtectSheet has no password to offer, so this protection cannot be lifted. The call then
  // returns false, still reports that the sheet was protected, and tells the user why.
  Sheet().Protect("secret", true);
  win::ClearAskedModals();
  EXPECT_FALSE(sheet->ProtectSheet(false, was));
  EXPECT_TRUE(was);
  const auto asked = win::AskedModals();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Zorvane for Excel can not proceed because the worksheet is protected.");
  EXPECT_EQ(asked[0].style, win::MB_ICONHAND);
  // The update gives up without writing.
  Lay(*sheet, "DefaultLayout");
  // The layout stays in the sheet object, but the update returns an error before any cell is
  // touched, so the worksheet has no cells at all.
  EXPECT_NE(sheet->UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_EQ(Sheet().Cells().Size(), 0u);
}

TEST_F(ExcelSheet, RecalculationAndScreenUpdating) {
  for (const auto version : {excel::Version::kExcel95, excel::Version::kExcel97}) {
    Start(version);
    auto sheet = MakeWriter();
    sheet->SetManualRecalc();
    EXPECT_EQ(sheet->GetRecalcState(), excel::xlCalculationManual);
    // 1 is not one of the calculation constants, so it is ignored and the manual mode set above
    // stays.
    sheet->SetRecalcState(1);
    EXPECT_EQ(app_->Calculation(), excel::xlCalculationManual);
    sheet->SetRecalcState(excel::xlCalculationAutomatic);
    EXPECT_EQ(app_->Calculation(), excel::xlCalculationAutomatic);

    sheet->SetStatusBar("Compiling data");
    // ScreenUpdating returns the previous state, not the new one: true when switched off, then
    // false when switched on again.
    EXPECT_TRUE(sheet->ScreenUpdating(false));
    EXPECT_FALSE(sheet->ScreenUpdating(true));
    // Excel 95 also gives the status bar back when the screen updates again.
    EXPECT_EQ(app_->StatusBarText(), version == excel::Version::kExcel95 ? "" : "Compiling data");
    // A null text hands the status bar back to the application, which then shows no text of the
    // writer's.
    sheet->SetStatusBar(nullptr);
    EXPECT_EQ(app_->StatusBarText(), "");
  }
}

TEST_F(ExcelSheet, GridlinesFollowTheBordersAndTheActiveSheetStays) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  // The added sheet becomes the active one, and the assertion below makes sure of it. Otherwise
  // the final check that the active sheet stays would prove nothing.
  book_->AddSheet();
  excel::Worksheet* active = app_->ActiveSheetObject();
  ASSERT_NE(active, &Sheet());
  sheet->SetFormatBorders(true);
  // In Excel, gridlines belong to the window and its active sheet, so setting them for another
  // sheet means activating it for a moment. The checks at the end make sure that the earlier sheet
  // is active and the screen updates again.
  sheet->SetGridlines();
  EXPECT_FALSE(Sheet().DisplayGridlines());
  sheet->SetFormatBorders(false);
  sheet->SetGridlines();
  EXPECT_TRUE(Sheet().DisplayGridlines());
  EXPECT_EQ(app_->ActiveSheetObject(), active);
  EXPECT_TRUE(app_->ScreenUpdating());
}

TEST_F(ExcelSheet, FilterNoteListsTheContextAndTheCurrency) {
  for (const auto version : {excel::Version::kExcel95, excel::Version::kExcel2000}) {
    Start(version);
    auto sheet = MakeWriter();
    sheet->SetDisplayContext(true);
    Lay(*sheet, "DefaultLayout");
    ASSERT_EQ(
        sheet->SetInQueryContext(cube_->GetCategoryNodeFromID(nodes_test::kNorway), cube_.get()),
        0);
    // Protection with an empty password can be lifted, unlike the one with a password that stops
    // the update. The update has to write the note and then protect the worksheet again, which the
    // last check of the loop confirms.
    Sheet().Protect("", true);
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    const excel::Cell* a1 = Sheet().Cells().Find({1, 1});
    // The cell may be missing and its comment unset; stopping here keeps the lines below from
    // dereferencing either.
    ASSERT_TRUE(a1 && a1->comment);
    std::string decoded;
    cube_->DecodeQuery(sheet->GetPointerToQueryContext()->GetEncodedQueryContext(), decoded);
    std::string expected = "Filter Information:" + CExcelSheet::ContextLines(decoded);
    // Only the newer version of the two gets the currency line. The byte \x80 is the euro sign in
    // the Windows-1252 code page, not UTF-8.
    if (version != excel::Version::kExcel95) expected += "\nAustria \"EUR\" (\x80)\n";
    EXPECT_EQ(*a1->comment, expected);
    // The expected text is built with ContextLines itself, so this separate check makes sure that
    // the filter really names Norway, at the start of a line.
    EXPECT_NE(a1->comment->str().find("\nNorway"), std::string::npos);
    EXPECT_TRUE(Sheet().ProtectContents());
  }
}

TEST(FilterNote, ItemsSplitOnlyAtTheirSeparators) {
  // The separator is a period with a space on both sides. "U.S." and "2.5 kg" therefore stay
  // whole, and each item gets a line break in front, the first one too.
  EXPECT_EQ(CExcelSheet::ContextLines("Time . U.S. . 2.5 kg"), "\nTime\nU.S.\n2.5 kg");
  EXPECT_EQ(CExcelSheet::ContextLines(""), "");
  // An item of 300 characters is cut to 255, with the line break not counted.
  EXPECT_EQ(CExcelSheet::ContextLines(std::string(300, 'x')), "\n" + std::string(255, 'x'));
}

TEST_F(ExcelSheet, Excel95KnowsAWorksheetByItsNames) {
  for (const auto version : {excel::Version::kExcel95, excel::Version::kExcel97}) {
    Start(version);
    auto sheet = MakeWriter();
    // The same names in another spreadsheet: Book1, Sheet1.
    auto other_app = ole::MakeRef<excel::Application>(version);
    // A fresh application numbers its books and sheets from 1 again, which is how two different
    // worksheets come to have equal names.
    auto other_book = other_app->AddWorkbook();
    excel::Worksheet& same_names = *other_book->Sheets().front();
    EXPECT_TRUE(sheet->IsWorksheet(&Sheet()));
    // Excel 95 takes the namesake for its own worksheet, while the later version tells the two
    // objects apart. Code that relies on IsWorksheet has to allow for that match under Excel 95.
    EXPECT_EQ(sheet->IsWorksheet(&same_names), version == excel::Version::kExcel95);
    EXPECT_FALSE(sheet->IsWorksheet(book_->AddSheet().Get()));
    EXPECT_FALSE(sheet->IsWorksheet(nullptr));
    // A worksheet deleted meanwhile is not ours, and asking does not raise.
    auto deleted = book_->AddSheet();
    excel::inject::DeleteWorksheet(*deleted);
    EXPECT_FALSE(sheet->IsWorksheet(deleted.Get()));
  }
}

TEST_F(ExcelSheet, ValidateDropsADeletedWorksheet) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  // A workbook has to keep at least one sheet, so another is added before the writer's own is
  // deleted.
  book_->AddSheet();
  EXPECT_TRUE(sheet->Validate());
  excel::inject::DeleteWorksheet(Sheet());
  EXPECT_FALSE(sheet->Validate());
  // Validate does more than answer: on failure it lets go of the worksheet, so the title turns
  // empty and a second call fails as well, without touching the deleted object.
  EXPECT_EQ(sheet->GetWorksheetDispatch(), nullptr);
  EXPECT_EQ(sheet->GetTitle(), "");
  EXPECT_FALSE(sheet->Validate());
}

TEST_F(ExcelSheet, BreakingASubsetAsksOnlyWhenThePreferenceSaysSo) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  zvtest::ShownWindows shown;
  settings_.warn_before_breaking_subsets = false;
  EXPECT_TRUE(sheet->SetBreakWarning());
  EXPECT_TRUE(shown.names.empty());

  settings_.warn_before_breaking_subsets = true;
  // Each queued answer serves one dialog, so it is queued right before the call that asks. Cancel
  // means the subset must not be broken.
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_FALSE(sheet->SetBreakWarning());
  win::QueueModalAnswer(win::IDOK);
  EXPECT_TRUE(sheet->SetBreakWarning());
  EXPECT_EQ(shown.names, (std::vector<std::string>{"DBreakSubset", "DBreakSubset"}));
}

TEST(DeleteSubsetQuestion, AnswersTheEnginesOptions) {
  TestSettings settings;
  // Pressing OK without touching the dialog deletes the subsets, so that is the preset choice;
  // breaking them has to be picked, and Cancel gives up the whole edit.
  const struct {
    const char* script;
    OPTIONS answer;
  } cases[] = {
      {"ok\n", DELETE_SUBSETS},
      {"click \"Break all affected subsets and leave them in the report\"\nok\n", BREAK_SUBSETS},
      {"cancel\n", ABORT_EDIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ui::ScriptDriver driver(c.script);
    ui::InputSourceScope scope(driver);
    EXPECT_EQ(RunDeleteSubsetDialog(&settings, win::kNoWindow), c.answer);
  }
}

// A queued answer presses that button of the rank dialog: OK hands back the label the chosen axis
// is ranked by.
TEST_F(ExcelSheet, RankDialogAnswers) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  Lay(*sheet, "NestedLevelsAndADrill");
  const auto first_label = [&](int axis) {
    return static_cast<std::int32_t>(
        sheet->GetRootNode(axis)->GetChildLabels().front()->GetHandle());
  };
  const std::int32_t column = first_label(CSheetManager::kColumnAxis);
  const std::int32_t row = first_label(CSheetManager::kRowAxis);
  struct Case {
    std::int32_t answer;
    std::int16_t axis;
    CRankDefinition::RANK_STATUS status;
    std::int32_t chosen;
  };
  const Case cases[] = {{win::IDOK, 0, CRankDefinition::kRankAccepted, column},
                        {win::IDOK, 1, CRankDefinition::kRankAccepted, row},
                        {win::IDCANCEL, 0, CRankDefinition::kRankCancelled, 5}};
  for (const Case& c : cases) {
    std::string shown;
    dialogs_test::Person look({[&](ui::HWND window) { shown = ui::GetWindowText(window); }});
    ui::InputSourceScope scope(look);
    win::QueueModalAnswer(c.answer);
    RankDefinitionRef definition(new CRankDefinition());
    // The 5 is a marker: Cancel must leave it as it is, while OK replaces it with the column
    // handle for axis 0 or the row handle for axis 1. Both handles are passed in every case, so
    // the axis alone decides.
    std::int32_t chosen = 5;
    EXPECT_EQ(sheet->ShowRankDialog(definition.Get(), chosen, column, row, c.axis, false, false,
                                    false, false, win::kNoWindow),
              c.status);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(shown, "Rank");
  }
}

TEST_F(ExcelSheet, SubsetDialogByTheDefinitionsOwnClass) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  CAdvSetDefinition advanced(&sheet->GetSetDefinitions());
  // With a level to take its categories from: the dialog accepts nothing less.
  advanced.SetRootCat(cube_->GetCategoryNodeFromID(nodes_test::kProducts));
  advanced.AddLevel(cube_->GetCategoryNodeFromID(nodes_test::kCamping));
  CFindSetDefinition find;
  CSetDefinition parentage(CSetDefinition::PARENTAGE_SUBSET);
  parentage.SetRootCat(cube_->GetCategoryNodeFromID(nodes_test::kCamping));
  CValueSetDefinition value;
  struct Case {
    CSetDefinition* definition;
    std::int32_t answer;  // 0: no dialog expected
    const char* dialog;
    CSetDefinition::SET_STATUS status;
  };
  // Cancel is not reported alike: the advanced dialog returns SET_DIALOG_CANCELLED, while find and
  // parentage return SET_OK. A value definition opens no dialog and gives SET_NOTHING_FOUND, so
  // callers cannot read SET_OK as a confirmed edit.
  const Case cases[] = {
      {&advanced, win::IDOK, "Advanced Subset", CSetDefinition::SET_ACCEPTED},
      {&advanced, win::IDCANCEL, "Advanced Subset", CSetDefinition::SET_DIALOG_CANCELLED},
      {&find, win::IDCANCEL, "Find in Cube", CSetDefinition::SET_OK},
      {&parentage, win::IDCANCEL, "Parentage Subset", CSetDefinition::SET_OK},
      {&value, 0, "", CSetDefinition::SET_NOTHING_FOUND},
  };
  for (const Case& c : cases) {
    // A dialog of the window model shows its caption; one not built yet is asked by name.
    std::string shown;
    dialogs_test::Person look({[&](ui::HWND window) { shown = ui::GetWindowText(window); }});
    ui::InputSourceScope scope(look);
    win::ClearAskedModals();
    // Nothing is queued where no dialog is expected, since an unused answer would wait for the
    // next dialog and press the wrong button there.
    if (c.answer) win::QueueModalAnswer(c.answer);
    EXPECT_EQ(sheet->EditSubsetDialog(win::kNoWindow, cube_.get(), c.definition), c.status)
        << c.dialog;
    const auto asked = win::AskedModals();
    if (!asked.empty()) shown = asked[0].text;
    EXPECT_EQ(shown, c.dialog);
  }
  // An edited parentage subset is accepted once its choice was touched.
  parentage.SetTitle("Camping");
  parentage.AddLevel(cube_->GetCategoryNodeFromID(nodes_test::kTents));
  ui::ScriptDriver person("[Parentage Subset] click \"Next level children\"\nok\n");
  {
    // The inner block ends the scripted input before its failures are read and before the next
    // dialog, which is answered from the queue again.
    ui::InputSourceScope scope(person);
    EXPECT_EQ(sheet->EditSubsetDialog(win::kNoWindow, cube_.get(), &parentage),
              CSetDefinition::SET_ACCEPTED);
  }
  EXPECT_TRUE(person.Failures().empty());
  // The find options' state is the sheet's own and survives the dialog.
  sheet->SetOptionsState(true);
  win::QueueModalAnswer(win::IDCANCEL);
  sheet->EditSubsetDialog(win::kNoWindow, cube_.get(), &find);
  EXPECT_TRUE(sheet->GetOptionsState());
}

TEST_F(ExcelSheet, TooMuchDataNamesTheSizesAndTheLimits) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  win::ClearAskedModals();
  // The sizes go in as rows, then columns, and the limits in the message are those of the running
  // version, here 65536 by 256.
  sheet->WarnTooMuchData(70000, 300);
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(win::AskedModals()[0].text,
            "There is too much data to write to the Excel Worksheet (70000 rows by 300 columns). "
            "Excel has a maximum of 65536 rows by 256 columns. Please reduce the number of rows "
            "or columns appropriately.");
}

TEST_F(ExcelSheet, DrillThroughNotFromCalculatedLabels) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  // CanDrillThrough takes the column before the row, the reverse of Shown: Margin is Shown(1, 3)
  // but column 3, row 1 here.
  EXPECT_FALSE(sheet->CanDrillThrough(cube_.get(), 2, 2));  // nothing written yet
  ScenarioSheet on(*sheet, cube_.get());
  on.InsertLevel(nodes_test::kRowAxis, -1, {nodes_test::kNorway});
  on.InsertLevel(nodes_test::kColumnAxis, -1, {nodes_test::kRevenue, nodes_test::kMargin});
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  ASSERT_EQ(Shown(1, 3), "Margin");
  EXPECT_TRUE(sheet->CanDrillThrough(cube_.get(), 2, 2));   // Revenue, Norway
  EXPECT_FALSE(sheet->CanDrillThrough(cube_.get(), 3, 2));  // Margin, Norway
  EXPECT_TRUE(sheet->CanDrillThrough(cube_.get(), 2, 1));   // the label Revenue
  EXPECT_FALSE(sheet->CanDrillThrough(cube_.get(), 3, 1));  // the label Margin
  EXPECT_TRUE(sheet->CanDrillThrough(cube_.get(), 1, 2));   // the label Norway
  // A cell outside the crosstab has no calculated label to forbid it, so the answer is true. A
  // caller must check separately that the cell belongs to the crosstab.
  EXPECT_TRUE(sheet->CanDrillThrough(cube_.get(), 9, 9));   // outside
}

}  // namespace
