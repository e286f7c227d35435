// Query formulas and label blocks: the formula text and its quoting, the abbreviated context at
// the worksheet's limit, the last-level flag, progress, measure formats and indentation.
#include <gtest/gtest.h>

#include <utility>

#include "common/base129.h"
#include "common/zvq_args.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"
#include "nodes/support/test_cube.h"
#include "win/locale.h"

namespace {

using namespace nodes_test;

// A grid sheet that also records which labels were written with the last-level flag.
class RecordingSheet : public GridSheet {
public:
  using GridSheet::GridSheet;
  // Notes the title and flag, then passes every argument on unchanged, so the grid is written as
  // it would be without the recording.
  void WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row, std::int32_t last_row,
                     std::int32_t last_column, std::int32_t block_column, std::int32_t block_row,
                     const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                     ole::SafeArray& labels, bool localise) override {
    written.emplace_back(label->GetTitle(), last_level);
    GridSheet::WriteOutLabel(last_level, column, row, last_row, last_column, block_column,
                             block_row, cube_title, label, cube, labels, localise);
  }
  // Grows with each update and is not emptied by one, so a test that wants a single update's
  // labels must clear it first.
  std::vector<std::pair<std::string, bool>> written;
};

class SheetLabels : public SheetTestOf<RecordingSheet> {
protected:
  // The locale data is shared beyond the fixture. Restoring it in the destructor also covers a
  // test that a failed ASSERT ends early, so a changed separator cannot reach the next one.
  ~SheetLabels() override { win::SetLocaleData(win::LocaleData::EnglishUnitedStates()); }
};

TEST_F(SheetLabels, FormulaArgumentsAreQuotedAndCarryTheCachedValue) {
  CResult missing;
  missing.status = CELL_NOT_AVAILABLE;
  CResult half;
  half.status = CELL_VALUE;
  half.value = 0.5;
  // The key is the context followed directly by the currency: "A B" and "EUR" are looked up as "A
  // BEUR". The available value and the missing one take different forms in the formula.
  sheet_.CopyResultMap({{"A BEUR", missing}, {"A CEUR", half}});
  EXPECT_EQ(sheet_.GetZVQ("Bob\"s =cube", "X!Y", "A B", "EUR", false),
            "=ZVQuery(GetWB(), \"Bob\"\"s =cube\", \"X!Y\", \"A B\", \"!2\", \"EUR\")");
  // The formula is read back by the parser: the doubled quote in the cube name must come out
  // single, and the six arguments include GetWB().
  const std::string formula = sheet_.GetZVQ("Bob\"s =cube", "X!Y", "A C", "EUR", false);
  std::vector<std::string> arguments;
  ASSERT_EQ(ParseZVQ(formula, arguments, true), 6);
  EXPECT_EQ(arguments[ZVQ_CUBE], "Bob\"s =cube");
  EXPECT_EQ(arguments[ZVQ_CACHED_VALUE], DoubleToBase129(0.5));

  // Starts from the US data and changes the list separator alone, so the semicolons in the formula
  // can come from nowhere else. The last argument of GetZVQ is true here, unlike above.
  auto locale = win::LocaleData::EnglishUnitedStates();
  locale.list_separator = ";";
  win::SetLocaleData(locale);
  EXPECT_EQ(sheet_.GetZVQ("cube", "X!Y", "A B", "EUR", true),
            "=ZVQuery(GetWB(); \"cube\"; \"X!Y\"; \"A B\"; \"!2\"; \"EUR\")");
}

TEST_F(SheetLabels, FormulaAtTheLimitIsKeptOnePastItIsAbbreviated) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  // With this property set the cells hold formula text, whose length is what the limit applies to.
  sheet_.SetQueriesProperty(true);
  ASSERT_EQ(Update(), 0);
  const std::string full = sheet_.Cell(2, 2)->text;
  // The limit is taken from the formula itself, so the test holds whatever its length: a text of
  // exactly the limit stays whole, and one character less room forces the short form.
  sheet_.max_chars_in_formula = static_cast<std::int32_t>(full.size());
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Cell(2, 2)->text, full);
  sheet_.max_chars_in_formula -= 1;
  ASSERT_EQ(Update(), 0);
  std::string context;
  // The shortened formula must still parse. Its context argument then begins with "&" in place of
  // the full context.
  ASSERT_TRUE(ParseZVQ(sheet_.Cell(2, 2)->text, ZVQ_CONTEXT, context, true));
  EXPECT_TRUE(context.starts_with("&")) << context;
}

TEST_F(SheetLabels, OnlyTheDeepestOfSeveralLevelsIsTheLastLevel) {
  Layout({kNorway}, {kCamping, kHiking});
  ASSERT_EQ(Update(), 0);
  // With one level on each axis no label carries the flag, not even the deepest one.
  for (const auto& [title, last] : sheet_.written) EXPECT_FALSE(last) << title;

  ASSERT_EQ(sheet_.InsertLevelAt(0, 0, false, false, Categories({kRevenue, kUnits}),
                                 sheet_.GetRootNode(kColumnAxis), false),
            0);
  // Drops the records of the first update, whose labels were written before the second column
  // level existed.
  sheet_.written.clear();
  ASSERT_EQ(Update(), 0);
  // The flag belongs to the new inner level. The outer column labels and the single-level row axis
  // must stay without it.
  for (const auto& [title, last] : sheet_.written)
    EXPECT_EQ(last, title == "Revenue" || title == "Units sold") << title;
}

TEST_F(SheetLabels, MeasureFormatsFollowEachLeafsMeasure) {
  // Measures on the second column level: each leaf takes its own measure's format.
  RunStep("MeasureFormats", 0);
  ASSERT_EQ(Update(), 0);
  // The second column level is written in row 2, so data starts in row 3. Columns 4 and 5 of that
  // row differ in format, which shows that it is chosen per leaf and not per row or axis.
  EXPECT_EQ(sheet_.Shown(2, 5), "Units sold");
  EXPECT_EQ(sheet_.Cell(3, 4)->format, "#,##0~2");
  EXPECT_EQ(sheet_.Cell(3, 5)->format, "#,##0~0");
}

TEST_F(SheetLabels, ProgressShowsAtMostTwentySteps) {
  Layout({kNorway}, {kCamping, kHiking, kTents, kStoves, kRevenue});
  ASSERT_EQ(Update(), 0);
  std::vector<std::string> columns;
  // The history also holds other messages, so the column ones are picked out by their prefix, in
  // the order they were shown.
  for (const std::string& text : sheet_.status_history)
    if (text.starts_with("Compiling column labels")) columns.push_back(text);
  // Five columns are fewer than twenty steps, so each one reports: column 2 of 5 gives 40%.
  EXPECT_EQ(columns,
            (std::vector<std::string>{"Compiling column labels 20%", "Compiling column labels 40%",
                                      "Compiling column labels 60%", "Compiling column labels 80%",
                                      "Compiling column labels 100%"}));
}

TEST_F(SheetLabels, SingleLevelRowAxisIsIndentedByParentage) {
  RunStep("IndentedRows", 0);
  ASSERT_EQ(Update(), 0);
  std::vector<std::string> formats;
  for (std::int32_t row = 2; row <= 5; ++row) formats.push_back(sheet_.Cell(row, 1)->format);
  // Each "__" is one step of indentation. Rows 3 and 4 lie under the label in row 2, and row 5 is
  // back at the outer level.
  EXPECT_EQ(formats, (std::vector<std::string>{"@", "__@", "__@", "@"}));
}

// A subset's members are labels of the level like the others: each row is indented by the
// parentage of its own label, counted in the order the rows are written.
TEST_F(SheetLabels, RowsOfASubsetAreIndentedLikeTheLabelsBesideThem) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  sheet_.SetIndent(true);
  const auto months = EvaluatedSubset(*cube_, "Months", "TIME", {"MONTHS", "2023"});
  // The subset goes in front of the labels Init placed on the row axis, so its two members take
  // rows 2 and 3 and the time labels follow from row 4.
  ASSERT_EQ(sheet_.InsertSetAt(0, 0, months.get(), Root(kRowAxis), false, true), 0);
  ASSERT_EQ(Update(), 0);
  std::vector<std::string> rows;
  for (std::int32_t row = 2; row <= 6; ++row)
    rows.push_back(sheet_.Shown(row, 1) + " " + sheet_.Cell(row, 1)->format);
  // 2023 appears twice. As a subset member it comes before Time has been written and is not
  // indented; below Time it is indented by one step.
  EXPECT_EQ(rows, (std::vector<std::string>{"All months @", "2023 @", "Time @", "2023 __@",
                                            "2024 __@"}));
}

}  // namespace
