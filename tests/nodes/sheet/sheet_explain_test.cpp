// Explaining crosstab cells on the sales cube, and saving the sheet's slice as a sub-cube.
#include <gtest/gtest.h>

#include <cstdlib>

#include "nodes/labels/rank_definition.h"
#include "nodes/support/sheet_fixture.h"

namespace {

using namespace nodes_test;

// Explain gives back two texts, title and currency. The sheet writes the encoded query context
// first, and that one is checked here and dropped.
class CellExplanation : public SheetTest {
protected:
  // The texts of a cell; "-" for a text left untouched.
  std::vector<std::string> Explain(std::int32_t column, std::int32_t row) {
    // Each text starts as "-", so a call that writes nothing can be told from one that writes an
    // empty string.
    std::vector<std::string> texts(3, "-");
    status_ = sheet_.ExplainDataOnly(column, row, cube_.get(), texts[0], texts[1], texts[2]);
    if (texts[0] != "-") {
      EXPECT_EQ(texts[0], sheet_.GetPointerToQueryContext()->GetEncodedQueryContext());
    }
    texts.erase(texts.begin());
    return texts;
  }
  using Texts = std::vector<std::string>;

  // Holds the code of the latest Explain call, so a test must read it before explaining another
  // cell.
  std::int32_t status_ = 0;
};

// The second row level moves the data one column right. Column labels start at column 3, so (4, 3)
// is Camping by 2023 with Europe nested inside, and row 1 holds the column labels.
TEST_F(CellExplanation, TitlesOfTheCellsLabels) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  AddLevel(kRowAxis, {kEurope});
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Explain(4, 3), (Texts{"Camping 2023.Europe", "EUR"}));
  EXPECT_EQ(Explain(4, 1), (Texts{"Camping", "EUR"}));  // a column label: its title alone
  EXPECT_EQ(Explain(1, 3), (Texts{"2023", "EUR"}));
  // A cell beyond the crosstab leaves both texts untouched and is reported by status 3.
  EXPECT_EQ(Explain(9, 9), (Texts{"-", "-"}));
  EXPECT_EQ(status_, 3);
}

TEST_F(CellExplanation, CurrencyOfTheLabelsMeasure) {
  // The margin is kept in dollars.
  AddLevel(kRowAxis, {kMargin, kNorway});
  AddLevel(kColumnAxis, {kCamping});
  ASSERT_EQ(Update(), 0);
  // A measure among the cell's own labels decides the currency, whichever axis it is on. Row 3
  // holds Norway and no measure, so it falls back to euros.
  EXPECT_EQ(Explain(2, 2), (Texts{"Camping Margin", "USD"}));
  EXPECT_EQ(Explain(2, 3), (Texts{"Camping Norway", "EUR"}));
  EXPECT_EQ(Explain(1, 2), (Texts{"Margin", "USD"}));
  EXPECT_EQ(Explain(2, 1), (Texts{"Camping", "EUR"}));
}

TEST_F(CellExplanation, CurrencyOfTheMeasureTheCellShows) {
  // The filter's measure is the margin, kept in dollars; the measures root's column shows the
  // first measure, revenue, kept in euros.
  ASSERT_EQ(sheet_.SetInQueryContext(cube_->GetCategoryNodeFromID(kMargin), cube_.get()), 0);
  AddLevel(kRowAxis, {kNorway});
  AddLevel(kColumnAxis, {kMeasures, kCost});
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Explain(2, 2), (Texts{"Measures Norway", "EUR"}));
  EXPECT_EQ(Explain(3, 2), (Texts{"Cost Norway", "EUR"}));
  // A row label has no column beside it to supply a measure, so the filter's margin still decides
  // and gives dollars, although the data cells of the same row are in euros.
  EXPECT_EQ(Explain(1, 2), (Texts{"Norway", "USD"}));
}

TEST_F(CellExplanation, RankLabelsAreMarked) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  RankDefinitionRef definition{new CRankDefinition};
  definition->SetTitle("Rank(Camping)");
  CLabelNode* year = Root(kRowAxis)->GetNode(0, 1, false, -1, -1, false);
  ASSERT_EQ(sheet_.InsertRankLabelAt(year, false, definition.Get()), 0);
  ASSERT_EQ(Update(), 0);
  // Shown takes the row first, while Explain takes the column first: both lines speak of row 4,
  // just below 2023 in row 3.
  ASSERT_EQ(sheet_.Shown(4, 1), "Rank(Camping)");
  EXPECT_EQ(Explain(3, 4), (Texts{"Camping Rank(Camping)", "EUR"}));
}

TEST_F(CellExplanation, SubcubeOfTheFilterContext) {
  ASSERT_EQ(sheet_.SetInQueryContext(cube_->GetCategoryNodeFromID(kNorway), cube_.get()), 0);
  // ZVXL_HOME must be set, because a std::string cannot be built from the null pointer getenv
  // returns for an unset variable.
  const std::string path = std::string(std::getenv("ZVXL_HOME")) + "/norway.mdc";
  ASSERT_EQ(sheet_.SaveSubCube(path, cube_.get()), 0);
  auto part = Open(path);
  // The saved cube keeps its five dimensions. The filter on Norway cuts categories, so Austria can
  // no longer be found.
  EXPECT_EQ(part->GetNumDimensions(), 5);
  EXPECT_NE(part->GetCategoryNodeFromID(kNorway), nullptr);
  EXPECT_EQ(part->GetCategoryNodeFromID(kAustria), nullptr);

  auto closed = std::make_unique<TestCube>("closed.mdc");
  EXPECT_NE(sheet_.SaveSubCube(path, closed.get()), 0);
}

}  // namespace
