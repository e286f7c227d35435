// Cell contents: data blocks as formulas and pasted values, their order and sizes per version,
// progress, label cells and their formulas, number formats and indents.
#include <gtest/gtest.h>

#include <memory>

#include "common/cell_text.h"
#include "excel/excel_testing.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/sheet_scenarios.h"
#include "ole/safe_array.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/block_walk.h"
#include "server/excel/excel_sheets.h"
#include "server/support/writer_fixture.h"
#include "win/clipboard.h"
#include "win/locale.h"

namespace {

using namespace server_test;
using nodes_test::ScenarioSheet;

class ExcelCells : public WriterTest {
protected:
  ~ExcelCells() override { win::SetLocaleData(win::LocaleData::EnglishUnitedStates()); }

  std::unique_ptr<CExcelSheet> Writer(excel::Version version, const std::string& scenario) {
    Start(version);
    auto sheet = MakeWriter();
    ScenarioSheet on(*sheet, cube_.get());
    nodes_test::Scenario(scenario).steps.at(0)(on);
    return sheet;
  }
  // The texts put into the status bar, in order.
  std::vector<std::string> StatusTexts() {
    std::vector<std::string> texts;
    for (const excel::MemberCall& call : Log().Calls())
      if (call.object == "Application" && call.member == "StatusBar=")
        texts.push_back(call.args[0]);
    return texts;
  }
  // The ranges given the number format, as "C2:C2".
  std::vector<std::string> RangesWithFormat(const std::string& format) {
    std::vector<std::string> ranges;
    std::string range;
    for (const excel::MemberCall& call : Log().Calls()) {
      if (call.object == "Worksheet" && call.member == "Range")
        range = call.args[0] + ":" + call.args[1];
      if (call.member == "NumberFormat=" && call.args[0] == format) ranges.push_back(range);
    }
    return ranges;
  }
  static void UseSemicolons() {
    auto locale = win::LocaleData::EnglishUnitedStates();
    locale.list_separator = ";";
    win::SetLocaleData(locale);
  }
};

TEST(BlockWalk, BandsLeftToRightEachTopToBottom) {
  auto blocks = [](std::int32_t band, std::int32_t rows) {
    std::vector<CellRect> seen;
    ForEachBlock(CellRect{1, 1, 12, 600}, band, rows, [&](const CellRect& block) {
      seen.push_back(block);
      return true;
    });
    return seen;
  };
  EXPECT_EQ(blocks(10, 500),
            (std::vector<CellRect>{
                {1, 1, 10, 500}, {1, 501, 10, 600}, {11, 1, 12, 500}, {11, 501, 12, 600}}));
  const auto small = blocks(50, 50);
  ASSERT_EQ(small.size(), 12u);
  EXPECT_EQ(small.back(), (CellRect{1, 551, 12, 600}));
}

TEST(FormatForXl, DataServerFormatsAsWorksheetFormats) {
  const std::pair<const char*, const char*> cases[] = {
      {"#,##0~2", "#,##0.00"},
      {"0%~1", "0.0%"},
      {"#,##0~0", "#,##0"},
      {"#,##0 K~0", "#,##0"},
      {"#,##0 M~1", "#,##0.0"},
      {"K~0", ""},
      {"#,##0", ""},
      {"2", ".00"},
      {"0.0%", "0.0%"},
      {"0~99999999", "0.000000000000000000000000000000"},
  };
  CExcel8Sheet sheet(nullptr);
  for (const auto& [from, to] : cases) EXPECT_EQ(sheet.FormatForXl(from), to) << from;
}

TEST_F(ExcelCells, OnePastePerBlockOfTheVersionsSize) {
  struct Case {
    excel::Version version;
    std::vector<std::int32_t> data_block_columns;
  };
  // 12 data columns by 6 rows below two column levels, right of two row levels.
  for (const Case& c :
       {Case{excel::Version::kExcel95, {12}}, Case{excel::Version::kExcel97, {10, 2}}}) {
    auto sheet = Writer(c.version, "NestedLevelsAndADrill");
    ScenarioSheet on(*sheet, cube_.get());
    nodes_test::Scenario("NestedLevelsAndADrill").steps[1](on);
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    std::vector<std::int32_t> data_columns;
    for (const pump::PastedBlock& block : Pump().Blocks()) {
      EXPECT_EQ(block.workbook, "Book1");
      EXPECT_EQ(block.sheet, "Sheet1");
      EXPECT_EQ(block.owner, win::MainWindow());
      if (block.top == 2 && block.left >= 2) {  // data blocks start at C3
        EXPECT_EQ(block.rows, 6);
        data_columns.push_back(block.columns);
      }
    }
    EXPECT_EQ(data_columns, c.data_block_columns);
    // The clipboard keeps the last block.
    EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_TEXT));
  }
}

TEST_F(ExcelCells, ProgressOnlyOnChangeAndClearedAtTheEnd) {
  auto sheet = Writer(excel::Version::kExcel97, "SuppressedRows");
  sheet->SetSuppressRows(false);
  Log().Clear();
  std::vector<CResult> values(4);
  for (CResult& value : values) value.status = CELL_VALUE;
  const CellRect range{2, 2, 2, 5};  // the four data cells
  sheet->WriteOutZVQ(values, {}, &range, false);
  EXPECT_EQ(StatusTexts(),
            (std::vector<std::string>{"Updating the worksheet 0%", "Updating the worksheet 25%",
                                      "Updating the worksheet 50%", "Updating the worksheet 75%",
                                      "False"}));

  // A whole update never sends the same text twice running.
  Log().Clear();
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  const auto texts = StatusTexts();
  for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i], texts[i - 1]) << i;
}

TEST_F(ExcelCells, ValuesAndErrorTextsThroughThePump) {
  auto sheet = Writer(excel::Version::kExcel97, "DefaultLayout");
  std::vector<CResult> values(12);
  values[0].status = CELL_VALUE;
  values[0].value = 12.5;
  values[1].status = CELL_DIV_BY_ZERO;
  sheet->WriteOutZVQ(values, {}, nullptr, false);
  ASSERT_FALSE(Pump().Blocks().empty());
  const pump::PastedBlock& block = Pump().Blocks().back();
  EXPECT_EQ(block.top, 1);  // B2, counted from 0
  EXPECT_EQ(block.left, 1);
  EXPECT_EQ(Sheet().Cells().Find({2, 2})->value.AsR8(), 12.5);
  EXPECT_EQ(Shown(2, 3), ZVError(CELL_DIV_BY_ZERO));

  // Nothing is pasted into a protected worksheet.
  const std::size_t pasted = Pump().Blocks().size();
  Sheet().Protect("", true);
  sheet->WriteOutZVQ(values, {}, nullptr, false);
  EXPECT_EQ(Pump().Blocks().size(), pasted);
}

TEST_F(ExcelCells, WithoutADataPumpTheUpdateFails) {
  auto sheet = Writer(excel::Version::kExcel97, "DefaultLayout");
  ServerApp().DataPump().ReleaseDispatch();
  win::ClearAskedModals();
  EXPECT_NE(sheet->UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_EQ(win::AskedModals().size(), 1u);
  EXPECT_TRUE(app_->ScreenUpdating());
}

TEST_F(ExcelCells, DataFormulasInTheUsersNotationPerVersion) {
  struct Case {
    excel::Version version;
    bool localise;
    bool semicolons;
  };
  const Case cases[] = {{excel::Version::kExcel95, false, true},
                        {excel::Version::kExcel97, false, false},
                        {excel::Version::kExcel97, true, true},
                        {excel::Version::kExcel2000, true, false}};
  for (const Case& c : cases) {
    auto sheet = Writer(c.version, "DefaultLayout");
    sheet->SetQueriesProperty(true);
    UseSemicolons();
    // Formulas as the engine builds them: with commas unless asked for the user's notation.
    const std::vector<std::string> formulas(
        12, c.localise ? "=ZVQuery(GetWB(); \"a,b\")" : "=ZVQuery(GetWB(), \"a,b\")");
    sheet->WriteOutZVQ({}, formulas, nullptr, c.localise);
    const std::string written = Sheet().Cells().Find({2, 2})->formula;
    EXPECT_EQ(written, c.semicolons ? "=ZVQuery(GetWB(); \"a,b\")" : formulas[0])
        << static_cast<int>(c.version) << c.localise;
    win::SetLocaleData(win::LocaleData::EnglishUnitedStates());
  }
}

TEST_F(ExcelCells, LabelFormulasAreQuotedAndKeptShort) {
  auto sheet = Writer(excel::Version::kExcel97, "DefaultLayout");
  sheet->SetQueriesProperty(true);
  sheet->SetBoldDrillUp(false);
  sheet->SetFormatBorders(false);
  CLabelNode* root = sheet->GetRootNode(nodes_test::kColumnAxis);
  ole::SafeArray labels(ole::VT_BSTR, {0, 1}, {0, 1});
  auto content = [&](CLabelNode& label, const std::string& cube_title, bool localise = false) {
    sheet->WriteOutLabel(false, 1, 1, 1, 1, 1, 1, cube_title, &label, cube_.get(), labels,
                         localise);
    ole::Variant element;
    labels.Get({0, 0}, element);
    return element.AsBStr().Text();
  };
  // The axis owns its labels.
  auto& quoted = *new CLabelNode(false, false, true, "PROD", "T\"4", 211, "Tent \"4P\"",
                                 BaseTypeNode::kLabel, root, false, nullptr, nullptr, false);
  EXPECT_EQ(content(quoted, "Bob's \"cube\""),
            "=ZVQueryLabel(GetWB(), \"Bob's \"\"cube\"\"\", \"PROD\", \"T\"\"4\", "
            "\"Tent \"\"4P\"\"\")");

  // In the user's notation when the update asks for it.
  UseSemicolons();
  EXPECT_EQ(content(quoted, "c", true),
            "=ZVQueryLabel(GetWB(); \"c\"; \"PROD\"; \"T\"\"4\"; \"Tent \"\"4P\"\"\")");
  win::SetLocaleData(win::LocaleData::EnglishUnitedStates());

  // 255 characters are kept, 256 give the too-long formula naming the cube.
  const std::size_t base =
      std::string("=ZVQueryLabel(GetWB(), \"c\", \"PROD\", \"T\", \"\")").size();
  auto& fits = *new CLabelNode(false, false, true, "PROD", "T", 1, std::string(255 - base, 'x'),
                               BaseTypeNode::kLabel, root, false, nullptr, nullptr, false);
  EXPECT_EQ(content(fits, "c").size(), 255u);
  auto& too_long = *new CLabelNode(false, false, true, "PROD", "T", 1, std::string(256 - base, 'x'),
                                   BaseTypeNode::kLabel, root, false, nullptr, nullptr, false);
  EXPECT_EQ(content(too_long, "c"),
            "=ZVQueryLabel(GetWB(), \"c\", \"#LABEL_TOO_LONG\", \"#LABEL_TOO_LONG\", "
            "\"#LABEL_TOO_LONG\")");

  // A rank label shows its title; in plain mode a label is its text as it stands.
  auto& rank = *new CLabelNode(false, false, true, "", "", 0, "Rank(Revenue)",
                               BaseTypeNode::kRankNode, root, false, nullptr, nullptr, false);
  EXPECT_EQ(content(rank, "c"), "Rank(Revenue)");
  sheet->SetQueriesProperty(false);
  EXPECT_EQ(content(quoted, "c"), "Tent \"4P\"");
}

TEST_F(ExcelCells, BoldDrillCuesAndBorders) {
  auto sheet = Writer(excel::Version::kExcel97, "NestedLevelsAndADrill");
  ScenarioSheet on(*sheet, cube_.get());
  nodes_test::Scenario("NestedLevelsAndADrill").steps[1](on);
  sheet->SetBoldDrillUp(true);
  sheet->SetFormatBorders(true);
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  // Camping is drilled down in place: its types follow it and it is bold; they are not.
  ASSERT_EQ(Shown(1, 5), "Camping");
  EXPECT_TRUE(Sheet().Cells().Find({1, 5})->bold);
  ASSERT_EQ(Shown(1, 7), "Tents");
  EXPECT_FALSE(Sheet().Cells().Find({1, 7})->bold);
  EXPECT_TRUE(Sheet().Cells().Find({1, 3})->bold);    // All products, followed by its lines
  EXPECT_FALSE(Sheet().Cells().Find({1, 11})->bold);  // Hiking
  // A top-level column label has a box down to the last row; a measure below it a dashed right
  // edge and a continuous top one, the last of its siblings only the top one.
  const auto edge = [&](std::int32_t row, std::int32_t column, excel::Edge e) {
    const excel::Cell* cell = Sheet().Cells().Find({row, column});
    return cell ? cell->borders[static_cast<std::size_t>(e)] : 0;
  };
  EXPECT_EQ(edge(8, 3, excel::Edge::kLeft), excel::xlContinuous);
  EXPECT_EQ(edge(8, 4, excel::Edge::kBottom), excel::xlContinuous);
  EXPECT_EQ(edge(8, 3, excel::Edge::kRight), excel::xlDash);
  EXPECT_EQ(edge(2, 3, excel::Edge::kTop), excel::xlContinuous);
  EXPECT_EQ(edge(2, 4, excel::Edge::kTop), excel::xlContinuous);
}

// A label whose rows are all hidden (left out by a rank) comes with a band that ends above where
// it starts: nothing of it is formatted, not the row past the crosstab, where borders would stay
// after the crosstab shrank.
TEST_F(ExcelCells, ALabelSpanningNoRowIsNotFormatted) {
  auto sheet = Writer(excel::Version::kExcel97, "DefaultLayout");
  sheet->SetBoldDrillUp(true);
  sheet->SetFormatBorders(true);
  CLabelNode* root = sheet->GetRootNode(nodes_test::kRowAxis);
  auto& hidden = *new CLabelNode(false, false, true, "PROD", "CAMP", 201, "Camping",
                                 BaseTypeNode::kLabel, root, false, nullptr, nullptr, false);
  ole::SafeArray labels(ole::VT_BSTR, {0, 1}, {0, 1});
  sheet->WriteOutLabel(false, 1, 5, 4, 6, 1, 5, "c", &hidden, cube_.get(), labels, false);
  for (std::int32_t row : {4, 5})
    for (std::int32_t column = 1; column <= 6; ++column) {
      const excel::Cell* cell = Sheet().Cells().Find({row, column});
      if (!cell) continue;
      for (std::int32_t border : cell->borders) EXPECT_EQ(border, 0) << row << "," << column;
      EXPECT_FALSE(cell->bold) << row << "," << column;
    }
}

TEST_F(ExcelCells, LabelsInBlocksOfTheVersionsSize) {
  // 25 column labels in plain mode go out in pastes of 10, 10 and 5 columns.
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  ole::SafeArray labels(ole::VT_BSTR, {0, 1}, {0, 25});
  sheet->WriteOutLabelSafeArray(1, 2, 0, 0, 1, 25, labels, true);
  std::vector<std::int32_t> columns;
  for (const pump::PastedBlock& block : Pump().Blocks()) columns.push_back(block.columns);
  EXPECT_EQ(columns, (std::vector<std::int32_t>{10, 10, 5}));
  EXPECT_EQ(Pump().Blocks().back().left, 21);
}

TEST_F(ExcelCells, MeasureAndPercentFormats) {
  auto sheet = Writer(excel::Version::kExcel97, "MeasureFormats");
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  // The data server's "#,##0~2" reaches the worksheet as the spreadsheet's own format.
  EXPECT_EQ(Sheet().Cells().Find({3, 2})->number_format, "#,##0.00");

  // A percentile measure's column takes the percentage format, then its own measure's.
  auto percent = Writer(excel::Version::kExcel97, "PercentMeasure");
  Log().Clear();
  ASSERT_EQ(percent->UpDate(cube_.get(), nullptr, false), 0);
  ASSERT_EQ(Shown(1, 3), "Margin %");
  EXPECT_EQ(RangesWithFormat("0.00%"), std::vector<std::string>{"C2:C2"});
  EXPECT_EQ(Sheet().Cells().Find({2, 3})->number_format, "0.0%");
  EXPECT_EQ(Sheet().Cells().Find({2, 2})->number_format, "#,##0.00");
}

TEST_F(ExcelCells, IndentsOfASingleLevelRowAxis) {
  auto sheet = Writer(excel::Version::kExcel95, "IndentedRows");
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  std::vector<std::string> formats;
  for (std::int32_t row = 2; row <= 5; ++row)
    formats.push_back(Sheet().Cells().Find({row, 1})->number_format);
  EXPECT_EQ(formats, (std::vector<std::string>{"@", "__@", "__@", "@"}));
}

}  // namespace

namespace {

TEST_F(ExcelCells, Excel95StopsWhereARangeHasNoObject) {
  auto sheet = Writer(excel::Version::kExcel95, "DefaultLayout");
  sheet->SetQueriesProperty(true);
  sheet->SetFormatMeasures(true);
  excel::inject::AnswerRangeWithoutDispatch(*app_);
  Log().Clear();
  sheet->WriteOutZVQ({}, std::vector<std::string>(12, "=1"), nullptr, false);
  sheet->AutoSizeCols(1, 5);
  sheet->ApplyIndent(0, "@");
  ole::SafeArray labels(ole::VT_BSTR, {0, 1}, {0, 4});
  sheet->WriteOutLabelSafeArray(1, 2, 0, 0, 1, 4, labels, true);
  EXPECT_EQ(Log().Count("Range", "FormulaArray"), 0u);
  EXPECT_EQ(Log().Count("Range", "NumberFormat="), 0u);
  EXPECT_EQ(app_->StatusBarText(), "");
}

}  // namespace
