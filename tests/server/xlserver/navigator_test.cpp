// The navigator over a report worksheet, run through ShowNavigator against a recording navigator
// control: what the host renders into the control's grid, how it answers the control's events
// fired from inside the control's modal loop, its undo steps, and what lands on the worksheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "excel/excel_testing.h"
#include "excel/number_format.h"
#include "nodes/cube/zvds_category.h"
#include "ole/handle_table.h"
#include "recording_navigator.h"
#include "report_fixture.h"
#include "server/excel/navigator_host_wnd.h"
#include "ui/modal_loop.h"
#include "ui/script_driver.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "win/interrupt.h"
#include "win/launcher_testing.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::Variant;

constexpr std::uint32_t k2023 = 101, kProducts = 200, kEurope = 301, kMeasures = 500;
constexpr std::int32_t kPlaceInCurrent = 1, kPlaceInNew = 99, kCancel = 2;

// The elements of a one-dimensional array the host sent, each read by `read`.
template <class Read>
auto Elements(const Variant& array, Read read) {
  std::vector<decltype(read(Variant()))> values;
  const ole::SafeArray& elements = array.AsArray();
  for (std::uint32_t i = 0; i < elements.ElementCount(); ++i) {
    Variant element;
    elements.Get(static_cast<std::int32_t>(i), element);
    values.push_back(read(element));
  }
  return values;
}
std::vector<std::int32_t> Longs(const Variant& array) {
  return Elements(array, [](const Variant& element) { return element.AsI4(); });
}
std::vector<std::string> Texts(const Variant& array) {
  return Elements(array, [](const Variant& element) { return element.AsBStr().Text(); });
}

// Answers every dialog that opens with a button, recording each one's owner.
class DialogOwners : public ui::InputSource {
public:
  explicit DialogOwners(int button) : button_(button) {}
  bool Step(const ui::ModalRun& run) override {
    owners.push_back(ui::GetOwner(run.window));
    return ui::PressButton(run.window, button_);
  }
  std::vector<ui::HWND> owners;

private:
  int button_;
};

class Report : public ReportFixture {
protected:
  Report() : report_(book_->Sheets().front()) {
    EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
    server_->ClearDirty(Book().Get());
  }

  // The report's worksheet; a worksheet added later may come before it.
  ole::Ref<excel::Worksheet> report_;
};

class Navigator : public Report {
protected:
  static std::string Text(excel::Worksheet& sheet, std::int32_t row, std::int32_t column) {
    const excel::Cell* cell = sheet.Cells().Find({row, column});
    return cell && cell->value.Vt() == ole::VT_BSTR ? cell->value.Text() : std::string();
  }
  // A worksheet value as the worksheet shows it, in its cell's number format.
  std::string ValueText(std::int32_t row, std::int32_t column) {
    return excel::DisplayedText(*report_->Cells().Find({row, column}));
  }
  // Turns the report's measure formats on or off, puts `measure` into its context when given,
  // and updates the worksheet.
  void Reformat(bool measure_formats, std::uint32_t measure = 0) {
    CWorkbookCube* cube = server_->FindCube(name_.Text(), Book().Get());
    CSheetManager* sheet = cube->FindSheet(ole::DispatchPtr(report_).Get());
    ASSERT_NE(sheet, nullptr);
    sheet->SetFormatMeasures(measure_formats);
    if (measure) sheet->SetInQueryContext(cube->GetCategoryNodeFromID(measure), cube);
    ASSERT_EQ(sheet->UpDate(cube, nullptr, false), 0);
  }
  // Each grid cell the worksheet holds a number for (one row and column further on) against
  // that number as the worksheet shows it; answers how many there were.
  int ExpectNumbersAsOnTheWorksheet(const RecordingNavigator::Grid& grid) {
    int numbers = 0;
    for (const auto& [place, text] : grid) {
      const excel::Cell* cell = report_->Cells().Find({place.first + 1, place.second + 1});
      if (!cell || cell->value.Vt() != ole::VT_R8) continue;
      ++numbers;
      EXPECT_EQ(text, excel::DisplayedText(*cell)) << place.first << " " << place.second;
    }
    return numbers;
  }
  // Runs the navigator over the first worksheet: the body inside its modal loop, then the
  // person's choice.
  std::int32_t Show(std::function<void(RecordingNavigator&)> body, std::int32_t choice = kCancel) {
    bool ran = false;
    navigator_.script = [&](RecordingNavigator& nav) {
      ran = true;
      body(nav);
      return choice;
    };
    const std::int32_t answer = CallLong("ShowNavigator", {name_, ole::DispatchPtr(report_)});
    EXPECT_TRUE(ran);
    return answer;
  }
  std::int32_t Handle(std::uint32_t category) {
    return cube_->GetCategoryNodeFromID(category)->GetNodeID();
  }

  // Events as the control fires them, its id first.
  static void Fire(RecordingNavigator& nav, ole::DISPID event, std::vector<Variant> args) {
    args.insert(args.begin(), Variant(nav.Id()));
    nav.Fire(event, std::move(args));
  }
  static bool Verify(RecordingNavigator& nav, std::int32_t action, std::int32_t row = 1,
                     std::int32_t column = 1) {
    ole::VARIANT_BOOL result = ole::VARIANT_FALSE;
    Fire(nav, kEvVerifyAction, {row, column, action, Variant::ByRefBool(&result)});
    return result == ole::VARIANT_TRUE;
  }
  static std::int32_t ReportRows(RecordingNavigator& nav) {
    Fire(nav, kEvGetData, {0, -1, -1, -1, -1});
    return nav.ReportSize().first;
  }
  // Makes the parentage subset of the products' next level in the subset viewer and drops it
  // after the last column label; answers its node id.
  std::int32_t DropNextLevelOfProducts(RecordingNavigator& nav) {
    {
      ui::ScriptDriver person(
          "click \"Next level children\"\nclick \"Save Subset\"\nclick Close\n");
      ui::InputSourceScope scope(person);
      nav.Fire(kEvParentageSubset,
               {kNavSubsetViewerId, CNavigatorControl::Longs({Handle(kProducts)})});
    }
    const std::int32_t subset = Longs(nav.CallsOf(kNavPopulate).back()->args[4]).at(0);
    ReportRows(nav);
    const std::int32_t columns = nav.ReportSize().second;
    std::int32_t region = 0, types = 0;
    Fire(nav, kEvOLEDragOverGrid,
         {0, 0, columns - 1, Variant::ByRef(&region), Variant::ByRef(&types)});
    nav.Fire(kEvDropOnGrid, {kNavSubsetViewerId, 0, columns - 1, types & -types,
                             CNavigatorControl::Longs({subset})});
    return subset;
  }
  // Saves a find subset of the categories whose names hold `text` from the find dialog, which is
  // then closed; answers the subset's node id.
  std::int32_t SaveFindSubset(RecordingNavigator& nav, const std::string& text) {
    ui::ScriptDriver person("[Find in Cube] type 1207 \"" + text +
                            "\"\nclick 1231\nclick 1228\nclick 2\n");
    ui::InputSourceScope scope(person);
    nav.Fire(kEvFindInCubeSubset, {kNavSubsetViewerId});
    EXPECT_TRUE(person.Failures().empty()) << person.Failures().front();
    return Longs(nav.CallsOf(kNavPopulate).back()->args[4]).at(0);
  }
  // What the navigator shows: the report's cells, the context and the subset definitions.
  std::string Shown(RecordingNavigator& nav) {
    nav.grid.clear();
    ReportRows(nav);
    std::string shown;
    for (const auto& [place, text] : nav.grid) shown += text + " | ";
    const auto titles = [&](ole::DISPID event, std::vector<Variant> args) {
      const std::size_t answers = nav.CallsOf(kNavPopulate).size();
      Fire(nav, event, std::move(args));
      if (nav.CallsOf(kNavPopulate).size() == answers) return;
      for (const std::string& title : Texts(nav.CallsOf(kNavPopulate).back()->args[5]))
        shown += "\n" + title;
    };
    titles(kEvLoadContext, {kNavDimensionLineId, 0});
    const std::int32_t host = nav.CallsOf(kNavInitialise)[0]->args[2].AsI4();
    titles(kEvGetChildren, {kNavSubsetViewerId, 0, host});
    return shown;
  }

  RegisteredNavigator navigator_;
};

// ---------------------------------------------------------------------------------------------
// The request

TEST_F(Navigator, RequestsThatCannotRunAnswer3AndChangeNothing) {
  EXPECT_EQ(CallLong("ShowNavigator", {name_, Variant(ole::DispatchPtr())}), 3);
  book_->AddSheet();
  EXPECT_EQ(CallLong("ShowNavigator", {name_, ole::DispatchPtr(book_->Sheets().back())}), 3);
  EXPECT_EQ(navigator_.made, nullptr);
}

TEST_F(Report, WithoutANavigatorControlShowNavigatorShowsAMessageAndChangesNothing) {
  win::ClearAskedModals();
  EXPECT_EQ(CallLong("ShowNavigator", {name_, Sheet()}), 3);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{
                              "The Zorvane Navigator could not be started: its control is not "
                              "installed."});
  EXPECT_FALSE(server_->IsDirty(Book().Get()));
}

TEST_F(Navigator, OpensOnTheWorksheetsCrosstabAndRendersTheViewport) {
  std::int32_t cube_root = 0, subset_root = 0;
  EXPECT_EQ(Show([&](RecordingNavigator& nav) {
              const auto init = nav.CallsOf(kNavInitialise);
              ASSERT_EQ(init.size(), 1u);
              cube_root = init[0]->args[1].AsI4();
              subset_root = init[0]->args[2].AsI4();
              Fire(nav, kEvGetData, {0, -1, -1, -1, -1});
              EXPECT_EQ(nav.ReportSize(), std::make_pair(4, 5));
              // Labels and values at grid positions from 0, values as the worksheet shows them.
              EXPECT_EQ(nav.Cell(0, 1), "All products");
              EXPECT_EQ(nav.Cell(1, 0), "Time");
              EXPECT_EQ(nav.Cell(3, 4), ValueText(4, 5));
            }),
            0);
  EXPECT_EQ(cube_root, cube_->GetHandle());
  EXPECT_NE(subset_root, 0);
}

// A value shows in the grid as the worksheet's formats show it: under the measure's #,##0.00 its
// 15 significant digits rounded to two decimals, halves away from zero, so 2.675 (a double a
// little below it) shows 2.68.
TEST_F(Navigator, ShowsAValueRoundedAsTheWorksheetDoes) {
  const std::filesystem::path copy = std::filesystem::path(std::getenv("ZVXL_HOME")) / "d.mdc";
  std::filesystem::copy_file(SamplePath("sales.mdc"), copy);
  ChangeCubeFile(copy,
                 "UPDATE measure SET value_kind = 3, scale = 0 WHERE category_id = 501;"
                 "UPDATE fact SET revenue_cents = CASE WHEN time_id = 111 AND product_id = 210"
                 " AND region_id = 303 AND channel_id = 401 THEN 2.675 ELSE 0 END;");
  name_ = BStr(copy.string());
  CallLong("InitCube", {name_, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&name_), Book(), 1}), 0);
  report_ = book_->AddSheet();
  ASSERT_EQ(CallLong("AttachSheet", {name_, ole::DispatchPtr(report_), Variant::Bool(true)}), 0);
  Reformat(true);
  Show([&](RecordingNavigator& nav) {
    ReportRows(nav);
    EXPECT_EQ(nav.Cell(1, 1), "2.68");  // all products in all years
  });
}

// The grid shows each value in the number format its worksheet cell has: General without
// measure formats, else the context measure's (a percentage for Margin %, grouping without
// decimals for the units), and along a row of a measure of its own, that measure's.
TEST_F(Navigator, ShowsEachValueInTheFormatOfItsWorksheetCell) {
  for (const bool measure_formats : {false, true}) {
    for (const std::uint32_t measure : {501u, 503u, 505u}) {
      SCOPED_TRACE(std::to_string(measure) + (measure_formats ? " formatted" : ""));
      Reformat(measure_formats, measure);
      Show([&](RecordingNavigator& nav) {
        ReportRows(nav);
        EXPECT_EQ(ExpectNumbersAsOnTheWorksheet(nav.grid), 3 * 4);
      });
    }
  }
  // Revenue, units sold and Margin % below Time: rows in three formats, and in the context's
  // Revenue format the rows of 2023 and 2024.
  Reformat(true, 501);
  RecordingNavigator::Grid grid;
  Show(
      [&](RecordingNavigator& nav) {
        ReportRows(nav);
        nav.Fire(kEvDropOnGrid, {kNavDimensionViewerId, 1, 0, 2,
                                 CNavigatorControl::Longs({Handle(501), Handle(503), Handle(505)})});
        ReportRows(nav);
        grid = nav.grid;
      },
      kPlaceInCurrent);
  EXPECT_EQ(ExpectNumbersAsOnTheWorksheet(grid), 5 * 4);
  const auto shown = [&](std::int32_t row) {
    return std::vector<std::string>{grid[{row, 2}], grid[{row, 5}]};
  };
  EXPECT_EQ(shown(1), (std::vector<std::string>{"1,751,312.50", "355,012.50"}));
  EXPECT_EQ(shown(2), (std::vector<std::string>{"22,448", "3,986"}));
  EXPECT_EQ(shown(3), (std::vector<std::string>{"36.0%", "36.0%"}));
  EXPECT_EQ(shown(5), (std::vector<std::string>{"835,225.00", "167,925.00"}));
}

TEST_F(Navigator, TheViewportGetsOnlyTheCellsItShows) {
  Show([&](RecordingNavigator& nav) {
    nav.top_row = 2, nav.left_col = 3, nav.viewport_rows = 2, nav.viewport_cols = 1;
    Fire(nav, kEvGetData, {0, -1, -1, -1, -1});
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (const auto& [cell, text] : nav.grid) cells.push_back(cell);
    EXPECT_EQ(cells, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 3}, {3, 3}}));
    EXPECT_EQ(nav.Cell(2, 3), ValueText(3, 4));
    EXPECT_EQ(nav.Cell(3, 3), ValueText(4, 4));
  });
}

TEST_F(Navigator, TheResultGoesWhereThePersonAsksAndCancelDropsIt) {
  const auto transposed = [&](RecordingNavigator& nav) { Fire(nav, kEvTranspose, {}); };
  EXPECT_EQ(Show(transposed, kCancel), 0);
  EXPECT_EQ(Text(*report_, 1, 2), "All products");
  EXPECT_FALSE(server_->IsDirty(Book().Get()));

  EXPECT_EQ(Show(transposed, kPlaceInNew), 0);
  ASSERT_EQ(book_->Sheets().size(), 2u);
  EXPECT_EQ(Text(*report_, 1, 2), "All products");  // the worksheet the navigator was opened for
  excel::Worksheet& added =
      *book_->Sheets()[book_->Sheets().front().Get() == report_.Get() ? 1 : 0];
  EXPECT_NE(cube_->FindSheet(&added), nullptr);
  EXPECT_EQ(added.Name(), "sales");
  EXPECT_EQ(Text(added, 1, 2), "Time");
  EXPECT_EQ(Text(added, 2, 1), "All products");

  const bool was_protected = report_->ProtectContents();
  EXPECT_EQ(Show(transposed, kPlaceInCurrent), 0);
  EXPECT_EQ(Text(*report_, 1, 2), "Time");
  EXPECT_TRUE(server_->IsDirty(Book().Get()));
  EXPECT_EQ(report_->ProtectContents(), was_protected);
}

// ---------------------------------------------------------------------------------------------
// Trees and the dimension line

TEST_F(Navigator, TreeQuestionsAreAnsweredWithPopulate) {
  Show([&](RecordingNavigator& nav) {
    const std::int32_t cube = nav.CallsOf(kNavInitialise)[0]->args[1].AsI4();
    const std::int32_t host = nav.CallsOf(kNavInitialise)[0]->args[2].AsI4();
    BStr text;
    std::int32_t flags = 7;
    Fire(nav, kEvGetNodeInfo,
         {kNavDimensionViewerId, cube, Variant::ByRef(&text), Variant::ByRef(&flags)});
    EXPECT_EQ(text.Text(), name_.Text());
    EXPECT_EQ(flags, 0x42);
    Fire(nav, kEvGetNodeInfo,
         {kNavSubsetViewerId, host, Variant::ByRef(&text), Variant::ByRef(&flags)});
    EXPECT_EQ(text.Text(), "Subset Definitions");
    EXPECT_EQ(flags, 0x42);  // unchanged

    Fire(nav, kEvGetChildren, {kNavDimensionViewerId, 0, cube});
    auto populate = nav.CallsOf(kNavPopulate);
    ASSERT_EQ(populate.size(), 1u);
    EXPECT_EQ(populate[0]->args[1].AsI4(), kNavDimensionViewerId);
    EXPECT_EQ(populate[0]->args[3].AsI4(), cube);
    const std::vector<std::string> dimensions = Texts(populate[0]->args[5]);
    EXPECT_EQ(dimensions.size(), static_cast<std::size_t>(cube_->GetNumDimensions()));

    Fire(nav, kEvGetFamily, {kNavDimensionLineId, 800, Handle(k2023)});
    populate = nav.CallsOf(kNavPopulate);
    ASSERT_EQ(populate.size(), 2u);
    const std::vector<std::int32_t> ids = Longs(populate[1]->args[4]);
    const std::vector<std::int32_t> family_flags = Longs(populate[1]->args[6]);
    const auto self = std::find(ids.begin(), ids.end(), Handle(k2023)) - ids.begin();
    ASSERT_GT(self, 0);
    EXPECT_TRUE(family_flags[self] & 0x01);
    EXPECT_TRUE(family_flags[self - 1] & 0x02);  // the parent, last of the ancestors

    // An id that names nothing ends the event: nothing is sent.
    Fire(nav, kEvGetChildren, {kNavDimensionViewerId, 0, 0x7FFFFFF0});
    Fire(nav, kEvContextChange, {0x7FFFFFF0});
    EXPECT_EQ(nav.CallsOf(kNavPopulate).size(), 2u);
    EXPECT_TRUE(nav.CallsOf(kNavSetDirty).empty());
  });
}

TEST_F(Navigator, AContextChangeRedrawsAndMarksTheDialogDirty) {
  Show([&](RecordingNavigator& nav) {
    Fire(nav, kEvGetData, {0, -1, -1, -1, -1});
    const std::string before = nav.Cell(1, 1);
    Fire(nav, kEvLoadContext, {kNavDimensionLineId, 0});
    const auto context = nav.CallsOf(kNavPopulate);
    ASSERT_EQ(context.size(), 1u);
    EXPECT_EQ(context[0]->args[1].AsI4(), kNavDimensionLineId);
    const std::vector<std::int32_t> slots = Longs(context[0]->args[4]);
    ASSERT_FALSE(slots.empty());
    // A region below the context's top region.
    const std::int32_t norway = Handle(303);
    Fire(nav, kEvContextChange, {norway});
    EXPECT_EQ(nav.CallsOf(kNavSetDirty).size(), 1u);
    EXPECT_NE(nav.Cell(1, 1), before);
  });
}

// ---------------------------------------------------------------------------------------------
// Grid commands

TEST_F(Navigator, VerifyActionAnswersByTheCrosstabsState) {
  Show([&](RecordingNavigator& nav) {
    Fire(nav, kEvGetData, {0, -1, -1, -1, -1});  // as the control asks when it opens
    const struct {
      std::int32_t action;
      bool applies;
    } cases[] = {
        {1, true},  {7, true},   {8, false},  {9, false},  {10, false}, {15, false},
        {16, true}, {17, false}, {23, false}, {24, false}, {25, false}, {40, true},
    };
    for (const auto& test : cases)
      EXPECT_EQ(Verify(nav, test.action, 1, 0), test.applies) << test.action;
    Fire(nav, kEvSuppressZeros, {9});
    EXPECT_TRUE(Verify(nav, 9));
    EXPECT_FALSE(Verify(nav, 8));
    EXPECT_TRUE(Verify(nav, 17));  // a change made an undo step
    Fire(nav, kEvSuppressZeros, {9});
    EXPECT_FALSE(Verify(nav, 9));
    Fire(nav, kEvSuppressZeros, {8});
    EXPECT_TRUE(Verify(nav, 8));
    EXPECT_FALSE(Verify(nav, 10));
  });
}

TEST_F(Navigator, DrillsHidesAndDeletesResizeTheReport) {
  Show([&](RecordingNavigator& nav) {
    const auto drill_type = [&](std::int32_t row, std::int32_t column) {
      Fire(nav, kEvCursorCellChange, {0, row, column});
      const auto& answer = nav.CallsOf(kNavSetDrillType).back()->args;
      EXPECT_EQ(answer[0].AsI4(), nav.Id());
      return answer[1].AsI4();
    };
    EXPECT_EQ(ReportRows(nav), 4);
    EXPECT_EQ(drill_type(0, 0), 0);  // the grid's corner
    Fire(nav, kEvDrill, {2, 0});     // 2023
    const std::int32_t drilled = nav.ReportSize().first;
    EXPECT_GT(drilled, 4);
    EXPECT_EQ(drill_type(3, 1), 1);  // its first quarter
    // The selection may run from its end back to its anchor.
    Fire(nav, kEvHideSelected, {3, 1, 3, 1});
    EXPECT_EQ(nav.ReportSize().first, drilled - 1);
    Fire(nav, kEvUnhide, {});
    EXPECT_EQ(nav.ReportSize().first, drilled);
    // On a data cell both axes lose their deepest level: nothing is left.
    Fire(nav, kEvDeleteLevels, {3, 1, 3, 1});
    EXPECT_EQ(nav.ReportSize(), std::make_pair(0, 0));
  });
}

// Ctrl-C while a step draws its report stops the step and leaves the navigator as it was before
// it: the same report, nothing to undo, and a tree list stopped before it is answered.
TEST_F(Navigator, CtrlCDuringAStepLeavesTheNavigatorAsItWas) {
  settings_.max_undos = 10;
  Show([&](RecordingNavigator& nav) {
    const std::string before = Shown(nav);
    const std::vector<Variant> row_2023{2, 0, 2, 0};
    const std::pair<ole::DISPID, std::vector<Variant>> steps[] = {
        {kEvDrill, {2, 0}},
        {kEvDrillToLowest, {1, 0}},
        {kEvHideSelected, row_2023},
        {kEvHideUnselected, row_2023},
        {kEvDeleteCategories, row_2023},
        {kEvDeleteLevels, {2, 0, 2, 0}},
        {kEvTranspose, {}},
    };
    // Ctrl-C pressed as the step starts: it is taken at the last point before the grid is
    // cleared, where the sheet engine still stops (once it clears, it draws the whole report).
    for (const auto& [event, args] : steps) {
      SCOPED_TRACE(event);
      win::RequestInterrupt();
      Fire(nav, event, args);
      EXPECT_TRUE(win::InterruptTaken());
      win::ClearInterrupt();
      EXPECT_EQ(Shown(nav), before);
      EXPECT_FALSE(Verify(nav, 17));
    }
    // A scroll's redraw stopped is drawn whole all the same.
    const auto grid = nav.grid;
    win::RequestInterrupt();
    Fire(nav, kEvGetData, {0, -1, -1, -1, -1});
    EXPECT_TRUE(win::InterruptTaken());
    win::ClearInterrupt();
    EXPECT_EQ(nav.grid, grid);
    const std::size_t lists = nav.CallsOf(kNavPopulate).size();
    win::RequestInterrupt();
    Fire(nav, kEvGetChildren, {kNavDimensionViewerId, 0, Handle(kProducts)});
    EXPECT_TRUE(win::InterruptTaken());
    win::ClearInterrupt();
    EXPECT_EQ(nav.CallsOf(kNavPopulate).size(), lists);
  });
}

TEST_F(Navigator, ALabelAtTheGridsCornerIsARealSelection) {
  Show([&](RecordingNavigator& nav) {
    // Without column labels the first row label takes the grid's first cell.
    Fire(nav, kEvDeleteLevels, {0, 1, 0, 1});
    EXPECT_EQ(ReportRows(nav), 3);
    Fire(nav, kEvHideSelected, {0, 0, 0, 0});
    EXPECT_EQ(nav.ReportSize().first, 2);
  });
}

TEST_F(Navigator, DropsTakeCategoriesOrASubsetAndResizeEveryTime) {
  Show([&](RecordingNavigator& nav) {
    const std::int32_t cube = nav.CallsOf(kNavInitialise)[0]->args[1].AsI4();
    std::int32_t region = -1, types = -1;
    Fire(nav, kEvOLEDragOverGrid, {0, 1, 0, Variant::ByRef(&region), Variant::ByRef(&types)});
    EXPECT_EQ(region, 2);
    EXPECT_NE(types, 0);
    Fire(nav, kEvOLEDragOverGrid, {0, 1, 1, Variant::ByRef(&region), Variant::ByRef(&types)});
    EXPECT_EQ(region, 3);
    EXPECT_EQ(types, 0x14);

    const std::size_t sizes = nav.CallsOf(kNavSetReportSize).size();
    // A node of another kind among the categories: nothing is dropped.
    nav.Fire(kEvDropOnGrid, {kNavDimensionViewerId, 1, 0, types,
                             CNavigatorControl::Longs({Handle(kProducts), cube})});
    EXPECT_EQ(nav.CallsOf(kNavSetReportSize).size(), sizes + 1);
    EXPECT_EQ(nav.ReportSize().first, 4);
  });
}

// ---------------------------------------------------------------------------------------------
// Undo

TEST_F(Navigator, UndoStepsBackWithinTheLimit) {
  settings_.max_undos = 1;
  Show([&](RecordingNavigator& nav) {
    const std::int32_t start = ReportRows(nav);
    EXPECT_FALSE(Verify(nav, 17));  // an update that changes nothing takes no step
    Fire(nav, kEvDrill, {2, 0});
    const std::int32_t once = nav.ReportSize().first;
    Fire(nav, kEvDrill, {once - 1, 0});  // 2024, now the last row
    const std::int32_t twice = nav.ReportSize().first;
    ASSERT_GT(twice, once);
    Fire(nav, kEvUndo, {});
    EXPECT_EQ(nav.ReportSize().first, once);
    Fire(nav, kEvUndo, {});  // one step only
    EXPECT_EQ(nav.ReportSize().first, once);
    EXPECT_FALSE(Verify(nav, 17));
    EXPECT_GT(once, start);
  });
}

// The grid's first request after a step is answered from the report as the step drew it: what it
// shows is what a whole drawing shows, the rank's ordinals included, after undos too.
TEST_F(Navigator, AfterEachStepTheGridShowsWhatAWholeDrawingShows) {
  settings_.max_undos = 4;
  Show([&](RecordingNavigator& nav) {
    DialogOwners person(ui::IDOK);
    ui::InputSourceScope scope(person);
    const std::vector<std::pair<ole::DISPID, std::vector<Variant>>> steps = {
        {kEvRank, {2, 1}}, {kEvDrill, {2, 0}},      {kEvHideSelected, {3, 1, 3, 1}},
        {kEvUndo, {}},     {kEvUndo, {}},           {kEvTranspose, {}},
        {kEvUnhide, {}},   {kEvSuppressZeros, {9}}, {kEvDeleteLevels, {3, 1, 3, 1}}};
    for (const auto& [event, args] : steps) {
      Fire(nav, event, args);
      const std::string after_step = Shown(nav);
      Fire(nav, kEvContextChange, {0x7FFFFFF0});  // no category: a step that draws nothing
      EXPECT_EQ(after_step, Shown(nav)) << "event " << event;
    }
  });
}

TEST_F(Navigator, WithoutUndoLevelsUndoChangesNothing) {
  settings_.max_undos = 0;
  Show([&](RecordingNavigator& nav) {
    Fire(nav, kEvDrill, {2, 0});
    const std::int32_t drilled = nav.ReportSize().first;
    EXPECT_FALSE(Verify(nav, 17));
    Fire(nav, kEvUndo, {});
    EXPECT_EQ(nav.ReportSize().first, drilled);
  });
}

// Undo after steps that save and drop subsets and change the context: the restored subsets are
// drawn anew, and that redraw is no step of its own, so each undo brings back exactly what was
// shown before the step it undoes.
TEST_F(Navigator, EachUndoRestoresWhatWasShownBeforeItsStep) {
  settings_.max_undos = 10;
  Show([&](RecordingNavigator& nav) {
    std::int32_t subset = 0;
    const std::function<void()> steps[] = {
        [&] { subset = SaveFindSubset(nav, "Q1"); },
        [&] {  // the measures, a level of rows after the time's
          nav.Fire(kEvDropOnGrid, {kNavDimensionViewerId, 1, 0, 2,
                                   CNavigatorControl::Longs({Handle(kMeasures)})});
        },
        [&] { Fire(nav, kEvContextChange, {Handle(kEurope)}); },
        [&] {  // the subset, after the row of 2023
          nav.Fire(kEvDropOnGrid,
                   {kNavSubsetViewerId, 2, 0, 128, CNavigatorControl::Longs({subset})});
        },
        [&] { SaveFindSubset(nav, "Q2"); },
    };
    std::vector<std::string> before;
    for (const auto& step : steps) {
      before.push_back(Shown(nav));
      step();
      ASSERT_NE(Shown(nav), before.back()) << before.size();
    }
    for (std::size_t i = before.size(); i-- > 0;) {
      Fire(nav, kEvUndo, {});
      EXPECT_EQ(Shown(nav), before[i]) << i;
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Subsets

TEST_F(Navigator, ADeleteInTheDimensionViewerLeavesTheSubsetViewerAlone) {
  Show([&](RecordingNavigator& nav) {
    nav.Fire(kEvFindInCubeSubset, {kNavSubsetViewerId});  // the find dialog, cancelled unattended
    nav.Fire(kEvDeleteNodes,
             {nav.Id(), kNavDimensionViewerId, CNavigatorControl::Longs({Handle(k2023)})});
    nav.Fire(kEvParentageSubset,
             {kNavSubsetViewerId, CNavigatorControl::Longs({Handle(k2023), Handle(kProducts)})});
    Fire(nav, kEvUndo, {});
    const auto populate = nav.CallsOf(kNavPopulate);
    ASSERT_EQ(populate.size(), 1u);
    EXPECT_EQ(populate[0]->args[1].AsI4(), kNavSubsetViewerId);
    EXPECT_TRUE(Longs(populate[0]->args[4]).empty());
    EXPECT_TRUE(nav.CallsOf(kNavDeleteNodes).empty());
  });
}

TEST_F(Navigator, AParentageSubsetMadeInTheNavigatorJoinsTheSubsetViewerAndLeavesIt) {
  Show([&](RecordingNavigator& nav) {
    const std::int32_t host = nav.CallsOf(kNavInitialise)[0]->args[2].AsI4();
    // Two selected categories make no parentage subset.
    nav.Fire(kEvParentageSubset,
             {kNavSubsetViewerId, CNavigatorControl::Longs({Handle(k2023), Handle(kProducts)})});
    {
      ui::ScriptDriver person(
          "click \"Next level children\"\nclick \"Save Subset\"\nclick Close\n");
      ui::InputSourceScope scope(person);
      nav.Fire(kEvParentageSubset,
               {kNavSubsetViewerId, CNavigatorControl::Longs({Handle(kProducts)})});
      EXPECT_TRUE(person.Failures().empty()) << person.Failures().front();
    }
    const auto added = nav.CallsOf(kNavPopulate);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->args[1].AsI4(), kNavSubsetViewerId);
    EXPECT_EQ(added[0]->args[3].AsI4(), host);
    const std::vector<std::int32_t> subset = Longs(added[0]->args[4]);
    ASSERT_EQ(subset.size(), 1u);
    EXPECT_TRUE(Longs(added[0]->args[6])[0] & 0x400);  // a parentage subset

    Fire(nav, kEvGetChildren, {kNavSubsetViewerId, 0, subset[0]});  // its members
    EXPECT_EQ(Texts(nav.CallsOf(kNavPopulate).back()->args[5]),
              (std::vector<std::string>{"Camping - All products", "Hiking - All products",
                                        "Winter - All products"}));

    nav.Fire(kEvDeleteNodes, {nav.Id(), kNavSubsetViewerId, CNavigatorControl::Longs({subset[0]})});
    const auto deleted = nav.CallsOf(kNavDeleteNodes);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(Longs(deleted[0]->args[2]), subset);
    // Its id names nothing any more.
    const std::size_t answers = nav.CallsOf(kNavPopulate).size();
    Fire(nav, kEvGetChildren, {kNavSubsetViewerId, 0, subset[0]});
    EXPECT_EQ(nav.CallsOf(kNavPopulate).size(), answers);
  });
}

// A subset dropped on the grid and then deleted in the subset viewer: the report shrinks and the
// control hears its new size; Undo brings back the definition and the subset in the report.
TEST_F(Navigator, UndoAfterDeletingADroppedSubsetBringsItBackInTheReport) {
  Show([&](RecordingNavigator& nav) {
    ReportRows(nav);
    const std::int32_t columns = nav.ReportSize().second;
    const std::int32_t subset = DropNextLevelOfProducts(nav);
    const std::int32_t dropped = nav.ReportSize().second;
    ASSERT_GT(dropped, columns);

    {
      ui::ScriptDriver person("click \"Delete all affected subsets from the report\"\nok\n");
      ui::InputSourceScope scope(person);
      nav.Fire(kEvDeleteNodes, {nav.Id(), kNavSubsetViewerId, CNavigatorControl::Longs({subset})});
      EXPECT_TRUE(person.Failures().empty()) << person.Failures().front();
    }
    ASSERT_EQ(nav.CallsOf(kNavDeleteNodes).size(), 1u);
    EXPECT_EQ(nav.ReportSize().second, columns);

    Fire(nav, kEvUndo, {});
    EXPECT_EQ(nav.ReportSize().second, dropped);
    EXPECT_EQ(Texts(nav.CallsOf(kNavPopulate).back()->args[5]),
              (std::vector<std::string>{"Next level children of (All products)"}));
  });
}

// Editing a subset the report shows redraws it with the subset's new members, and the control
// hears the new size.
TEST_F(Navigator, EditingADroppedSubsetResizesTheReport) {
  Show([&](RecordingNavigator& nav) {
    const std::int32_t subset = DropNextLevelOfProducts(nav);
    const std::int32_t dropped = nav.ReportSize().second;
    ui::ScriptDriver person("[Parentage Subset] click \"Next two levels' children\"\nok\n");
    ui::InputSourceScope scope(person);
    nav.Fire(kEvEditSubset, {kNavSubsetViewerId, subset});
    EXPECT_TRUE(person.Failures().empty()) << person.Failures().front();
    ASSERT_FALSE(nav.CallsOf(kNavRefreshNode).empty());
    EXPECT_EQ(nav.CallsOf(kNavRefreshNode).back()->args[3].AsBStr().Text(),
              "Next two levels' children of (All products)");
    EXPECT_GT(nav.ReportSize().second, dropped);
  });
}

TEST_F(Navigator, NestedDialogsBelongToTheNavigatorsWindowAndNeedIt) {
  Reformat(true);
  Show([&](RecordingNavigator& nav) {
    DialogOwners person(ui::IDOK);
    ui::InputSourceScope scope(person);
    const std::int32_t columns = [&] {
      ReportRows(nav);
      return nav.ReportSize().second;
    }();
    Fire(nav, kEvRank, {2, 1});  // 2023 by All products
    EXPECT_EQ(nav.ReportSize().second, columns + 1);
    // The rank's ordinals show without decimals, the values in the measure's #,##0.00.
    ReportRows(nav);
    std::vector<std::string> whole;
    for (std::int32_t column = 1; column <= columns; ++column) {
      if (nav.Cell(2, column).find('.') == std::string::npos) whole.push_back(nav.Cell(2, column));
    }
    EXPECT_EQ(whole.size(), 1u);
    Fire(nav, kEvExplain, {2, 2});
    EXPECT_EQ(person.owners, (std::vector<ui::HWND>{nav.DialogWindow(), nav.DialogWindow()}));

    nav.window_found = false;
    Fire(nav, kEvRank, {3, 2});
    Fire(nav, kEvExplain, {2, 2});
    nav.Fire(kEvFindInCubeSubset, {kNavSubsetViewerId});
    EXPECT_EQ(person.owners.size(), 2u);
    EXPECT_EQ(nav.ReportSize().second, columns + 1);
  });
}

TEST_F(Navigator, MenusColumnWidthAndReturnAreAnswered) {
  settings_.column_width = 1440;
  Show([&](RecordingNavigator& nav) {
    Fire(nav, kEvGetColWidth, {});
    EXPECT_EQ(nav.CallsOf(kNavSetColWidth).back()->args[0].AsI4(), 1440);
    Fire(nav, kEvGetValtraneOnWebMenu, {});
    Fire(nav, kEvGetBooksForPrintingMenu, {});
    EXPECT_EQ(nav.CallsOf(kNavSetValtraneOnWebMenu).size(), 1u);
    EXPECT_EQ(nav.CallsOf(kNavSetBooksForPrintingMenu).size(), 1u);
    ole::VARIANT_BOOL can = ole::VARIANT_FALSE;
    Fire(nav, kEvCanReturn, {Variant::ByRefBool(&can)});
    EXPECT_EQ(can, ole::VARIANT_TRUE);
  });
}

// The control hands over a handle of the help record: the host asks for the popup of its context,
// owned by the window asked about; a record without a context, or a handle of no record, asks
// for nothing.
TEST_F(Navigator, HelpOnAControlAsksForThePopupOfItsContext) {
  settings_.help_file_path = "/opt/zvxl/doc/zvxlsrv.hlp";
  Show([&](RecordingNavigator& nav) {
    ui::HELPINFO info;
    info.iCtrlId = 752;
    info.hItemHandle = nav.DialogWindow();
    const ole::HandleRegistration<ui::HELPINFO> record(&info);
    const struct {
      const char* what;
      std::uint32_t context;
      ole::Handle handle;
      bool asked;
    } cases[] = {
        {"a context", 131175, record.handle(), true},
        {"no context", 0, record.handle(), false},
        {"no record", 131175, ole::kNoHandle, false},
    };
    for (const auto& c : cases) {
      win::ClearLaunchRequests();
      info.dwContextId = c.context;
      Fire(nav, kEvHelpContext, {c.handle});
      const auto requests = win::LaunchRequests();
      ASSERT_EQ(requests.size(), c.asked ? 1u : 0u) << c.what;
      if (!c.asked) continue;
      EXPECT_EQ(requests[0].file, "/opt/zvxl/doc/zvxlsrv.hlp");
      EXPECT_EQ(requests[0].command, win::HELP_CONTEXTPOPUP);
      EXPECT_EQ(requests[0].data, 131175u);
      EXPECT_EQ(requests[0].owner, nav.DialogWindow());
    }
  });
}

// ---------------------------------------------------------------------------------------------
// What may happen while the navigator runs

TEST_F(Navigator, APurgeDuringTheNavigatorLeavesNothingDangling) {
  EXPECT_EQ(Show(
                [&](RecordingNavigator& nav) {
                  Fire(nav, kEvTranspose, {});
                  book_->AddSheet();
                  excel::inject::DeleteWorksheet(*report_);
                  EXPECT_EQ(CallLong("PurgeConnections", {}), 1);
                  Fire(nav, kEvDrill, {1, 0});
                },
                kPlaceInCurrent),
            3);
}

// The cube file changes on disk (only its time here) while the navigator has the report: the cube
// opened again for the new worksheet the result is placed on, or for a request made while the
// navigator runs, rebinds the navigator's crosstab and its undo steps, and the navigator's report
// lands where the person asks.
TEST_F(Navigator, ACubeOpenedAgainUnderTheNavigatorRebindsItsCrosstab) {
  const std::filesystem::path copy =
      std::filesystem::path(std::getenv("ZVXL_HOME")) / "changing.mdc";
  std::filesystem::copy_file(SamplePath("sales.mdc"), copy);
  name_ = BStr(copy.string());
  CallLong("InitCube", {name_, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&name_), Book(), 1}), 0);
  report_ = book_->AddSheet();
  ASSERT_EQ(CallLong("AttachSheet", {name_, ole::DispatchPtr(report_), Variant::Bool(true)}), 0);
  const auto change_file = [&] {
    std::filesystem::last_write_time(
        copy, std::filesystem::last_write_time(copy) + std::chrono::hours(1));
  };
  const struct {
    const char* when;
    bool during;  // a request made inside the navigator opens the cube again, else the placing
    std::int32_t place;
  } cases[] = {
      {"placed on a new worksheet", false, kPlaceInNew},
      {"a request while the navigator runs", true, kPlaceInCurrent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const auto before = book_->Sheets();
    const std::int32_t answer = Show(
        [&](RecordingNavigator& nav) {
          Fire(nav, kEvTranspose, {});
          Fire(nav, kEvSuppressZeros, {2});
          change_file();
          if (!c.during) return;
          const std::int32_t rows = ReportRows(nav);
          Fire(nav, kEvDrill, {0, 2});  // 2023
          EXPECT_EQ(CallLong("UpdateSheet", {name_, ole::DispatchPtr(report_)}), 0);
          Fire(nav, kEvUndo, {});
          EXPECT_EQ(ReportRows(nav), rows);
        },
        c.place);
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(book_->Sheets().size(), before.size() + (c.place == kPlaceInNew ? 1 : 0));
    excel::Worksheet* placed = report_.Get();
    for (const auto& sheet : book_->Sheets())
      if (std::ranges::find(before, sheet) == before.end()) placed = sheet.Get();
    EXPECT_EQ(Text(*placed, 1, 2), "Time");
    EXPECT_EQ(Text(*placed, 2, 1), "All products");
    EXPECT_EQ(Text(*placed, 5, 1), "Winter");
    // Its context names categories of the cube as it is now, as the filter line asks them.
    CWorkbookCube* cube = server_->FindCube(name_.Text(), Book().Get());
    CSheetManager* sheet = cube->FindSheet(placed);
    ASSERT_NE(sheet, nullptr);
    ole::SafeArray ids{ole::VT_I4, {0, 1}}, titles{ole::VT_BSTR, {0, 1}}, flags{ole::VT_I4, {0, 1}};
    EXPECT_EQ(CallLong("GetContextInfo", {cube->GetSheetHandle(sheet), Variant::ByRef(&ids),
                                          Variant::ByRef(&titles), Variant::ByRef(&flags)}),
              0);
    EXPECT_EQ(Texts(Variant(titles)),
              (std::vector<std::string>{"Time", "All products", "World", "All channels", "Revenue"}));
  }
}

TEST_F(Navigator, ANewWorksheetThatCannotBeAddedWritesNothing) {
  excel::inject::FailMember(*app_, "Worksheets", "Add");
  win::ClearAskedModals();
  EXPECT_EQ(Show([&](RecordingNavigator& nav) { Fire(nav, kEvTranspose, {}); }, kPlaceInNew), 0);
  EXPECT_EQ(book_->Sheets().size(), 1u);
  EXPECT_EQ(Text(*report_, 1, 2), "All products");
  EXPECT_EQ(AskedTexts().back(),
            "No worksheet could be added for the navigator's report. Nothing was written.");
}

TEST_F(Navigator, AFailedClearStillHandsTheNavigatorsCrosstabToTheWorksheet) {
  excel::inject::FailMember(*app_, "Range", "Clear");
  EXPECT_EQ(Show([&](RecordingNavigator& nav) { Fire(nav, kEvTranspose, {}); }, kPlaceInCurrent),
            0);
  excel::inject::ClearFaults(*app_);
  EXPECT_EQ(CallLong("UpdateSheet", {name_, Sheet()}), 0);
  EXPECT_EQ(Text(*report_, 1, 2), "Time");
}

}  // namespace
}  // namespace xlserver_test
