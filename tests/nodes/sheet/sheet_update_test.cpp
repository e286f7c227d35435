// Crosstabs laid out end to end on the sales cube: each update is printed from the grid sheet and
// compared with the crosstab expected, and its values with SQL sums over the cube file.
#include <gtest/gtest.h>

#include <functional>

#include "common/zvq_args.h"
#include "nodes/support/fact_sums.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"
#include "nodes/support/test_cube.h"
#include "win/exception.h"
#include "win/interrupt.h"
#include "win/modal_testing.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

// A grid sheet whose writes can be made to fail the way an automation call does, and that can
// press Ctrl-C at a point of the update.
class FailingSheet : public GridSheet {
public:
  using GridSheet::GridSheet;
  void SetStatusBar(const char* text) override {
    if (text && interrupt_at_status == text) win::RequestInterrupt();
    GridSheet::SetStatusBar(text);
  }
  // Asked once the data block is retrieved, before formulas are made of it.
  std::int32_t GetMaxCharsInFormula() override {
    if (interrupt_at_formulas) win::RequestInterrupt();
    return GridSheet::GetMaxCharsInFormula();
  }
  void WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                              std::int32_t first_row, std::int32_t first_column,
                              std::int32_t end_row, std::int32_t end_column,
                              const ole::SafeArray& labels, bool column_axis) override {
    if (fail_writes) throw win::PlatformException("the worksheet went away");
    GridSheet::WriteOutLabelSafeArray(block_row, block_column, first_row, first_column, end_row,
                                      end_column, labels, column_axis);
  }
  void WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row, std::int32_t last_row,
                     std::int32_t last_column, std::int32_t block_column, std::int32_t block_row,
                     const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                     ole::SafeArray& labels, bool localise) override {
    written_labels.push_back({row, column, last_row, last_column, last_level, label});
    GridSheet::WriteOutLabel(last_level, column, row, last_row, last_column, block_column,
                             block_row, cube_title, label, cube, labels, localise);
  }
  bool fail_writes = false;
  std::string interrupt_at_status;
  bool interrupt_at_formulas = false;
  // Each label written: its cell, the last row and column of its span, whether it is on the last
  // level, and the label.
  struct WrittenLabel {
    std::int32_t row, column, last_row, last_column;
    bool last_level;
    CLabelNode* label;
    bool operator==(const WrittenLabel&) const = default;
  };
  std::vector<WrittenLabel> written_labels;
};

class SheetUpdate : public SheetTestOf<FailingSheet> {
protected:
  // The data cell at (row, column) shows the measure's sum over the categories.
  void ExpectSum(std::int32_t row, std::int32_t column, const char* measure, std::uint32_t time,
                 std::uint32_t product, std::uint32_t region) {
    const GridCell* cell = sheet_.Cell(row, column);
    ASSERT_NE(cell, nullptr) << row << "," << column;
    ASSERT_TRUE(cell->is_number) << row << "," << column;
    EXPECT_NEAR(cell->number, sums_.Sum(measure, time, product, region, kChannels) / 100, 1e-6)
        << row << "," << column;
  }

  FactSums sums_;
};

TEST_F(SheetUpdate, DefaultLayout) {
  RunStep("DefaultLayout", 0);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(),
            " | All products | Camping | Hiking | Winter\n"
            "Time | 1751312.5 | 602200 | 794100 | 355012.5\n"
            "2023 | 916087.5 | 323200 | 405800 | 187087.5\n"
            "2024 | 835225 | 279000 | 388300 | 167925\n");
  const std::uint32_t times[] = {kTime, k2023, k2024};
  const std::uint32_t products[] = {kProducts, kCamping, kHiking, kWinter};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      ExpectSum(2 + r, 2 + c, "revenue_cents", times[r], products[c], kWorld);
  EXPECT_TRUE(sheet_.IsUpdated());
  EXPECT_EQ(sheet_.GetxNumColumns(), 4);
  EXPECT_EQ(sheet_.GetyNumRows(), 3);
  // The worksheet is given back as it was found.
  EXPECT_FALSE(sheet_.is_protected);
  EXPECT_TRUE(sheet_.screen_updating);
  EXPECT_EQ(sheet_.recalc, GridSheet::kAutomatic);
  EXPECT_EQ(sheet_.status_bar, "");
  EXPECT_EQ(sheet_.log.back(), "DisplayQueryContext");
}

TEST_F(SheetUpdate, NestedLevelsOnBothAxesAndADrill) {
  RunStep("NestedLevelsAndADrill", 0);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(),
            " |  | All products |  | Camping |  | Hiking |  | Winter\n"
            " |  | Revenue | Cost | Revenue | Cost | Revenue | Cost | Revenue | Cost\n"
            "Time | Europe | 903062.5 | 577960 | 302462.5 | 193576 | 396037.5 | 253464 | "
            "204562.5 | 130920\n"
            " | North America | 848250 | 542880 | 299737.5 | 191832 | 398062.5 | 254760 | "
            "150450 | 96288\n"
            "2023 | Europe | 472287.5 | 302264 | 163312.5 | 104520 | 201950 | 129248 | 107025 | "
            "68496\n"
            " | North America | 443800 | 284032 | 159887.5 | 102328 | 203850 | 130464 | 80062.5 "
            "| 51240\n"
            "2024 | Europe | 430775 | 275696 | 139150 | 89056 | 194087.5 | 124216 | 97537.5 | "
            "62424\n"
            " | North America | 404450 | 258848 | 139850 | 89504 | 194212.5 | 124296 | 70387.5 "
            "| 45048\n");
  ExpectSum(5, 5, "revenue_cents", k2023, kCamping, kEurope);
  ExpectSum(8, 10, "cost_cents", k2024, kWinter, kNorthAmerica);

  // Camping drilled down: its product types follow it, the crosstab grows by four columns.
  RunStep("NestedLevelsAndADrill", 1);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Shown(1, 7), "Tents");
  EXPECT_EQ(sheet_.Shown(1, 9), "Stoves");
  EXPECT_EQ(sheet_.Shown(1, 11), "Hiking");
  ExpectSum(3, 7, "revenue_cents", kTime, kTents, kEurope);
  ExpectSum(8, 10, "cost_cents", k2024, kStoves, kNorthAmerica);
  EXPECT_EQ(sheet_.GetxNumColumns(), 12);
  EXPECT_EQ(sheet_.GetxNumRows(), 2);
  EXPECT_EQ(sheet_.GetyNumColumns(), 2);
}

TEST_F(SheetUpdate, QueryModeWritesFormulasCarryingTheValues) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  ASSERT_EQ(Update(), 0);
  const std::string values = sheet_.Print();
  sheet_.SetQueriesProperty(true);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(), values);

  const GridCell* cell = sheet_.Cell(3, 3);  // 2023, Camping
  ASSERT_TRUE(cell && cell->formula);
  std::vector<std::string> arguments;
  ASSERT_EQ(ParseZVQ(cell->text, arguments, true), 6);
  EXPECT_TRUE(cell->text.starts_with("=ZVQuery(GetWB(), \""));
  EXPECT_EQ(arguments[ZVQ_CUBE], cube_->GetTitle());
  EXPECT_EQ(arguments[ZVQ_CONTEXT], sheet_.GetPointerToQueryContext()->GetEncodedQueryContext());
  EXPECT_EQ(arguments[ZVQ_CURRENCY], "EUR");
  // The cube answers the worksheet's formula from the sheet's results.
  CResult answer;
  ASSERT_EQ(sheet_.ZVQ(arguments[ZVQ_CONTEXT], arguments[ZVQ_LABEL_KEY], "EUR", &answer), 0);
  EXPECT_DOUBLE_EQ(answer.value,
                   sums_.Sum("revenue_cents", k2023, kCamping, kWorld, kChannels) / 100);
  // A key differing only in case is another key.
  std::string key = arguments[ZVQ_LABEL_KEY];
  for (char& c : key) c = static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
  if (key != arguments[ZVQ_LABEL_KEY]) {
    EXPECT_EQ(sheet_.ZVQ(arguments[ZVQ_CONTEXT], key, "EUR", &answer), 3);
  }

  // A second update asks nothing of the data server: every cell is cached.
  zvdsClose(cube_->GetConnection());
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(), values);
}

TEST_F(SheetUpdate, FormulaTooLongCarriesTheContextsAbbreviation) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  sheet_.SetQueriesProperty(true);
  sheet_.max_chars_in_formula = 40;
  ASSERT_EQ(Update(), 0);
  std::string context;
  ASSERT_TRUE(ParseZVQ(sheet_.Cell(2, 2)->text, ZVQ_CONTEXT, context, true));
  ASSERT_TRUE(context.starts_with("&"));
  std::string key;
  ASSERT_TRUE(ParseZVQ(sheet_.Cell(2, 2)->text, ZVQ_LABEL_KEY, key, true));
  // The cube expands the abbreviation for its sheets and for the data server alike.
  CResult answer;
  ASSERT_EQ(cube_->ZVQ(context, key, "EUR", &answer), 0);
  EXPECT_DOUBLE_EQ(answer.value,
                   sums_.Sum("revenue_cents", kTime, kProducts, kWorld, kChannels) / 100);
}

TEST_F(SheetUpdate, SuppressionOnEachAxis) {
  // No snowshoes are sold in the United States.
  RunStep("SuppressedRows", 0);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(),
            " | Snowshoes\n"
            "Norway | 50350\n"
            "\xD6sterreich | 51537.5\n"
            "Canada | 51512.5\n");
  ExpectSum(3, 2, "revenue_cents", kTime, kSnowshoes, kAustria);
  EXPECT_TRUE(static_cast<CLabelNode*>(Root(kRowAxis)->GetChildLabels()[3])->IsSuppressed());
  EXPECT_EQ(sheet_.GetyNumRows(), 3);

  // Without suppression the row is back, showing the missing cell.
  RunStep("SuppressedRows", 1);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Shown(5, 1), "United States");
  EXPECT_EQ(sheet_.Shown(5, 2), "n/a");

  // The same on the columns, with a second column that stays.
  FailingSheet columns(cube_.get());
  ScenarioSheet on_columns(columns, cube_.get());
  Scenario("SuppressedColumns").steps[0](on_columns);
  ASSERT_EQ(columns.UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_EQ(columns.Print().substr(0, columns.Print().find('\n')), " | Ice Axe");
  EXPECT_EQ(columns.GetxNumColumns(), 1);
}

TEST_F(SheetUpdate, CurrenciesDoNotDependOnSuppression) {
  Layout({kNorway, kCanada}, {kRevenue, kCost});
  sheet_.SetQueriesProperty(true);
  ASSERT_EQ(Update(), 0);
  const auto plain = sheet_.GetResultMap();
  sheet_.ClearResultMap();
  sheet_.SetSuppressRows(true);
  ASSERT_EQ(Update(), 0);
  ASSERT_EQ(sheet_.GetResultMap().size(), plain.size());
  for (const auto& [key, result] : plain) EXPECT_TRUE(sheet_.GetResultMap().contains(key)) << key;
}

TEST_F(SheetUpdate, ContextChangeRequeriesUnderTheNewContext) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  sheet_.SetQueriesProperty(true);
  ASSERT_EQ(Update(), 0);
  const std::string old_context = sheet_.GetPointerToQueryContext()->GetEncodedQueryContext();
  std::string key;
  ASSERT_TRUE(ParseZVQ(sheet_.Cell(3, 3)->text, ZVQ_LABEL_KEY, key, true));

  ASSERT_EQ(sheet_.SetInQueryContext(cube_->GetCategoryNodeFromID(kNorway), cube_.get()), 0);
  EXPECT_TRUE(sheet_.GetResultMap().empty());
  CResult answer;
  EXPECT_EQ(sheet_.ZVQ(old_context, key, "EUR", &answer), 3);
  ASSERT_EQ(Update(), 0);
  ASSERT_EQ(
      sheet_.ZVQ(sheet_.GetPointerToQueryContext()->GetEncodedQueryContext(), key, "EUR", &answer),
      0);
  EXPECT_DOUBLE_EQ(answer.value,
                   sums_.Sum("revenue_cents", k2023, kCamping, kNorway, kChannels) / 100);
  sheet_.SetQueriesProperty(false);
  ASSERT_EQ(Update(), 0);
  ExpectSum(3, 3, "revenue_cents", k2023, kCamping, kNorway);
}

TEST_F(SheetUpdate, LabelThatOutlivedItsCategoryShowsMissing) {
  Layout({kNorway, kCanada}, {kRevenue});
  // A label whose category the cube no longer has (kept by a refresh, shown "n/a").
  new CLabelNode(false, false, true, "REG", "GONE", 77777, "n/a", BaseTypeNode::kLabel,
                 Root(kRowAxis), false, nullptr, nullptr, false);
  for (const bool suppress : {false, true}) {
    sheet_.SetSuppressColumns(suppress);
    ASSERT_EQ(Update(), 0) << suppress;
    EXPECT_EQ(sheet_.Shown(4, 1), "n/a");
    EXPECT_EQ(sheet_.Shown(4, 2), "n/a");
    ExpectSum(2, 2, "revenue_cents", kTime, kProducts, kNorway);
  }
}

TEST_F(SheetUpdate, EmptySubsetAmongLabelsTakesNoPlace) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  CLabelNode* camping = Root(kColumnAxis)->GetChildLabels()[1];
  ASSERT_EQ(camping->GetCatID(), kCamping);
  // An instance of a subset without members, placed between Camping and Hiking.
  EvaluatedSubset(*cube_, "None", "PROD", {})
      ->GetSetNodePtr(cube_.get(), Root(kColumnAxis), false, camping, false);
  for (const bool suppress : {false, true}) {
    sheet_.SetSuppressColumns(suppress);
    ASSERT_EQ(Update(), 0) << suppress;
    EXPECT_EQ(sheet_.Print(),
              " | All products | Camping | Hiking | Winter\n"
              "Time | 1751312.5 | 602200 | 794100 | 355012.5\n"
              "2023 | 916087.5 | 323200 | 405800 | 187087.5\n"
              "2024 | 835225 | 279000 | 388300 | 167925\n")
        << suppress;
    EXPECT_EQ(sheet_.GetxNumColumns(), 4);
  }
}

// A subset without members takes no place wherever it stands on an axis's top level: before the
// axis's first label (a drop before it) the labels after it still make the axis, and alone on the
// axis it leaves the axis without labels, so only the other axis's labels are written.
TEST_F(SheetUpdate, EmptySubsetOnAnAxisTopLevelTakesNoPlace) {
  const std::string column_labels = "All products | Camping | Hiking | Winter\n";
  const struct {
    const char* where;
    bool alone;
    std::string printed;
    std::int32_t columns, rows;
  } cases[] = {
      {"before the first column label", false,
       " | " + column_labels +
           "Time | 1751312.5 | 602200 | 794100 | 355012.5\n"
           "2023 | 916087.5 | 323200 | 405800 | 187087.5\n"
           "2024 | 835225 | 279000 | 388300 | 167925\n",
       4, 3},
      {"alone on the row axis", true, column_labels, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    for (const int axis : {kColumnAxis, kRowAxis}) Root(axis)->RemoveAllChildren();
    ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
    const auto subset = EvaluatedSubset(*cube_, "None", "PROD", {});
    if (c.alone) {
      Root(kRowAxis)->RemoveAllChildren();
      subset->GetSetNodePtr(cube_.get(), Root(kRowAxis), false, nullptr, false);
    } else {
      ASSERT_EQ(sheet_.InsertSetAt(0, 1, subset.get(), Root(kColumnAxis), false, true), 0);
    }
    for (const bool suppress : {false, true}) {
      sheet_.SetSuppressColumns(suppress);
      sheet_.SetSuppressRows(suppress);
      ASSERT_EQ(Update(), 0) << suppress;
      EXPECT_EQ(sheet_.Print(), c.printed) << suppress;
      EXPECT_EQ(sheet_.GetxNumColumns(), c.columns) << suppress;
      EXPECT_EQ(sheet_.GetyNumRows(), c.rows) << suppress;
    }
  }
}

// With a kept layout an update draws what a viewport asks for just as an update that walks the
// axes draws it, wherever the viewport stands (labels where their first leaf is shown, values,
// rank ordinals, query formulas, indents, suppressed leaves left out), and every position on the
// axes finds the label the walk finds.
TEST_F(SheetUpdate, AKeptLayoutDrawsEachViewportAsTheWalkOfTheAxesDoes) {
  const auto lines = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"});
  const auto none = EvaluatedSubset(*cube_, "None", "PROD", {});
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetTitle("By sales"); };
  const struct {
    const char* shape;
    std::function<void()> make;
  } shapes[] = {
      {"nested levels and a drill, in query mode",
       [&] {
         RunStep("NestedLevelsAndADrill", 0);
         RunStep("NestedLevelsAndADrill", 1);
         sheet_.SetQueriesProperty(true);
       }},
      {"subsets beside labels and below one, a hidden label",
       [&] {
         AddLevel(kColumnAxis, {kEurope, kNorthAmerica});
         ASSERT_EQ(sheet_.InsertSetAt(0, 1, lines.get(), Root(kColumnAxis), false, false), 0);
         none->GetSetNodePtr(cube_.get(), Root(kRowAxis)->GetChildLabels()[1], false, nullptr,
                             false);
         ASSERT_EQ(sheet_.HideSelectionRange({3, 1, 3, 1}, cube_.get()), 0);
       }},
      {"a rank of the rows, indented",
       [&] {
         ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
         sheet_.SetIndent(true);
       }},
      {"suppressed rows", [&] { RunStep("SuppressedRows", 0); }},
      {"suppressed columns", [&] { RunStep("SuppressedColumns", 0); }},
  };
  // The cells shown, the indents of the rows the viewport shows, and the labels written there with
  // their spans.
  const auto drawn = [&] {
    std::string printed = sheet_.Print();
    while (printed.ends_with("\n\n")) printed.pop_back();
    std::int32_t y_row = 0, y_column = 0, x_row = 0, x_column = 0;
    sheet_.GetYStart(y_row, y_column);
    sheet_.GetXStart(x_row, x_column);
    const CellRect& leaves = *sheet_.viewport;
    for (std::int32_t row = leaves.top; row <= leaves.bottom; ++row) {
      const GridCell* label = sheet_.Cell(y_row + row, y_column);
      printed += "|" + (label ? label->format : std::string());
    }
    for (const FailingSheet::WrittenLabel& label : sheet_.written_labels) {
      const bool row_label = label.column < x_column;
      const std::int32_t leaf = row_label ? label.row - y_row : label.column - x_column;
      if (leaf < (row_label ? leaves.top : leaves.left) ||
          leaf > (row_label ? leaves.bottom : leaves.right))
        continue;
      printed += "\n" + label.label->GetTitle() + " at " + std::to_string(label.row) + "," +
                 std::to_string(label.column) + " to " + std::to_string(label.last_row) + "," +
                 std::to_string(label.last_column) + (label.last_level ? " last" : "");
    }
    sheet_.written_labels.clear();
    return printed;
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.shape);
    sheet_.ForgetLayout();
    for (const int axis : {kColumnAxis, kRowAxis}) Root(axis)->RemoveAllChildren();
    sheet_.viewport.reset();
    sheet_.SetQueriesProperty(false);
    sheet_.SetIndent(false);
    sheet_.SetSuppressRows(false);
    sheet_.SetSuppressColumns(false);
    ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
    shape.make();
    ASSERT_EQ(Update(), 0);
    const std::int32_t rows = sheet_.AxisLeafCount(kRowAxis, sheet_.GetSuppressRows());
    const std::int32_t columns = sheet_.AxisLeafCount(kColumnAxis, sheet_.GetSuppressColumns());
    for (std::int32_t top = 0; top < rows; ++top) {
      for (std::int32_t left = 0; left < columns; ++left) {
        sheet_.viewport = CellRect{left, top, left + 1, top + 2};
        sheet_.ForgetLayout();
        sheet_.written_labels.clear();
        ASSERT_EQ(Update(), 0);
        const std::string walked = drawn();
        sheet_.KeepLayout();
        ASSERT_TRUE(sheet_.IsLayoutKept());
        ASSERT_EQ(Update(), 0);
        EXPECT_EQ(drawn(), walked) << top << "," << left;
        EXPECT_EQ(sheet_.GetxNumColumns(), columns);
        EXPECT_EQ(sheet_.GetyNumRows(), rows);
      }
    }
    for (const int axis : {kColumnAxis, kRowAxis}) {
      const std::int32_t levels = Root(axis)->GetNumLevels();
      const std::int32_t leaves = axis == kColumnAxis ? columns : rows;
      for (std::int32_t level = -1; level <= levels; ++level) {
        for (std::int32_t index = -1; index <= leaves; ++index) {
          sheet_.ForgetLayout();
          CLabelNode* walked = sheet_.AxisLabelAt(axis, level, index);
          sheet_.KeepLayout();
          EXPECT_EQ(sheet_.AxisLabelAt(axis, level, index), walked)
              << axis << ": " << level << "," << index;
        }
      }
    }
  }
}

// Ctrl-C during an update, before the data block is asked for or once it is retrieved, ends the
// update before anything is written: the worksheet keeps the crosstab it had and is given back as
// found, nothing is shown, and the next update writes the sheet's layout.
TEST_F(SheetUpdate, CtrlCEndsTheUpdateBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    bool queries;
    const char* status;
  } cases[] = {
      {"before the data block is asked for", false, "Compiling data"},
      {"once the data block is retrieved", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sheet_.SetQueriesProperty(c.queries);
    ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
    ASSERT_EQ(Update(), 0);
    const std::string before = sheet_.Print();
    const std::size_t logged = sheet_.log.size();
    AddLevel(kRowAxis, {kEurope, kNorthAmerica});
    sheet_.interrupt_at_status = c.status;
    sheet_.interrupt_at_formulas = c.queries;
    EXPECT_EQ(Update(), kStatusInterrupted);
    win::ClearInterrupt();
    sheet_.interrupt_at_status.clear();
    sheet_.interrupt_at_formulas = false;
    EXPECT_EQ(sheet_.Print(), before);
    for (std::size_t i = logged; i < sheet_.log.size(); ++i)
      EXPECT_FALSE(sheet_.log[i].starts_with("ClearSheet") || sheet_.log[i].starts_with("Write"))
          << sheet_.log[i];
    EXPECT_TRUE(sheet_.messages.empty());
    EXPECT_TRUE(win::AskedModals().empty());
    EXPECT_FALSE(sheet_.is_protected);
    EXPECT_TRUE(sheet_.screen_updating);
    EXPECT_EQ(sheet_.recalc, GridSheet::kAutomatic);
    EXPECT_EQ(sheet_.status_bar, "");
    ASSERT_EQ(Update(), 0);
    EXPECT_NE(sheet_.Print(), before);
  }
}

// Ctrl-C once the worksheet is cleared (while the column labels are compiled, or between the two
// axes' labels) stops nothing: numbers without their labels are no crosstab, so the write goes to
// its end. The request stays for whoever reports it, not taken as a stop.
TEST_F(SheetUpdate, CtrlCOnceTheWorksheetIsClearedFinishesTheWrite) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  ASSERT_EQ(Update(), 0);
  const std::string whole = sheet_.Print();
  for (const char* status : {"Compiling column labels 100%", "Updating worksheet"}) {
    SCOPED_TRACE(status);
    sheet_.ClearSheet();
    sheet_.interrupt_at_status = status;
    EXPECT_EQ(Update(), 0);
    sheet_.interrupt_at_status.clear();
    EXPECT_TRUE(win::InterruptPending());
    EXPECT_FALSE(win::InterruptTaken());
    win::ClearInterrupt();
    EXPECT_EQ(sheet_.Print(), whole);
    EXPECT_TRUE(sheet_.messages.empty());
    EXPECT_FALSE(sheet_.is_protected);
    EXPECT_TRUE(sheet_.screen_updating);
    EXPECT_EQ(sheet_.status_bar, "");
  }
}

TEST_F(SheetUpdate, ClosedCubeChangesNothing) {
  auto closed = std::make_unique<TestCube>("closed.mdc");
  sheet_.Put(1, 1, "kept");
  EXPECT_NE(sheet_.UpDate(closed.get(), nullptr, false), 0);
  EXPECT_EQ(sheet_.Print(), "kept\n");
  EXPECT_TRUE(sheet_.log.empty());
  EXPECT_FALSE(sheet_.IsUpdated());
}

TEST_F(SheetUpdate, FailuresLeaveTheWorksheetAsFound) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  ASSERT_EQ(Update(), 0);
  const std::string before = sheet_.Print();
  sheet_.is_protected = true;
  auto expect_as_found = [&] {
    EXPECT_TRUE(sheet_.is_protected);
    EXPECT_TRUE(sheet_.screen_updating);
    EXPECT_EQ(sheet_.recalc, GridSheet::kAutomatic);
    EXPECT_EQ(sheet_.status_bar, "");
  };

  // Protection refused: nothing is touched; the writer said why.
  sheet_.refuse_protection = true;
  EXPECT_NE(Update(), 0);
  ASSERT_EQ(sheet_.messages.size(), 1u);
  expect_as_found();
  sheet_.refuse_protection = false;

  // A write fails part way: the failure is shown.
  sheet_.fail_writes = true;
  EXPECT_NE(Update(), 0);
  ASSERT_EQ(sheet_.messages.size(), 2u);
  EXPECT_EQ(sheet_.messages[1].first,
            "An error has occurred. Zorvane for Excel is unable to update the crosstab.");
  EXPECT_EQ(sheet_.messages[1].second, 0x10u);
  expect_as_found();
  sheet_.fail_writes = false;

  // The data server fails the query: its explanation is shown, the crosstab stays.
  ASSERT_EQ(Update(), 0);
  zvdsClose(cube_->GetConnection());
  EXPECT_NE(Update(), 0);
  EXPECT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(sheet_.Print(), before);
  expect_as_found();
}

TEST_F(SheetUpdate, RangeUpdateNeitherClearsNorFits) {
  ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
  ASSERT_EQ(Update(), 0);
  sheet_.log.clear();
  // 2024's row of Camping and Hiking, reaching past the crosstab's last row.
  const CellRect range{3, 4, 4, 9};
  ASSERT_EQ(sheet_.UpDate(cube_.get(), &range, false), 0);
  // Only the data cells: the range lies right of the row labels and below the column labels.
  EXPECT_EQ(sheet_.log,
            (std::vector<std::string>{"Unprotect", "WriteOutZVQ 2", "DisplayQueryContext"}));
  ExpectSum(4, 3, "revenue_cents", k2024, kCamping, kWorld);
}

}  // namespace
