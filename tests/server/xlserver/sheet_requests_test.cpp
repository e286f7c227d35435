// A crosstab run through the server on the spreadsheet stand-in, as the add-in drives it: a cube
// opened for a workbook, a worksheet attached, drilled, its context changed, brought up to date
// and let go. The values are checked against sums of the cube file's own facts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <span>

#include "excel/excel_testing.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sheet/sheet_manager.h"
#include "nodes/support/fact_sums.h"
#include "report_fixture.h"
#include "support/wal_writer.h"
#include "zvds/zvds.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::Variant;

constexpr std::uint32_t kTime = 100, k2023 = 101, k2024 = 102, kProducts = 200, kCamping = 201,
                        kHiking = 202, kWinter = 203, kWorld = 300, kNorway = 303, kChannels = 400;

// The default crosstab's revenue on the worksheet: the years by the product groups.
std::vector<double> Revenue(excel::Worksheet& sheet) {
  std::vector<double> cells;
  for (std::int32_t row = 2; row <= 4; ++row)
    for (std::int32_t column = 2; column <= 5; ++column) {
      const excel::Cell* cell = sheet.Cells().Find({row, column});
      const Variant value = cell ? cell->value.ToVariant() : Variant();
      cells.push_back(value.Vt() == ole::VT_R8 ? value.AsR8() : -1);
    }
  return cells;
}

void ExpectScaled(const std::vector<double>& shown, const std::vector<double>& original,
                  double factor) {
  ASSERT_EQ(shown.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i)
    EXPECT_DOUBLE_EQ(shown[i], original[i] * factor) << i;
}

class SheetRequests : public ReportFixture {
protected:
  excel::Worksheet& Worksheet() { return *book_->Sheets().front(); }
  Variant Value(std::int32_t row, std::int32_t column) {
    const excel::Cell* cell = Worksheet().Cells().Find({row, column});
    return cell ? cell->value.ToVariant() : Variant();
  }
  std::string Text(std::int32_t row, std::int32_t column) {
    const Variant value = Value(row, column);
    return value.Vt() == ole::VT_BSTR ? value.AsBStr().Text() : std::string();
  }
  // The data cells of the default crosstab: the years by the product groups, for the region.
  void ExpectRevenueFor(std::uint32_t region) {
    const std::uint32_t times[] = {kTime, k2023, k2024};
    const std::uint32_t products[] = {kProducts, kCamping, kHiking, kWinter};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        const Variant value = Value(2 + r, 2 + c);
        ASSERT_EQ(value.Vt(), ole::VT_R8) << r << "," << c;
        EXPECT_DOUBLE_EQ(value.AsR8(),
                         sums_.Sum("revenue_cents", times[r], products[c], region, kChannels) / 100)
            << r << "," << c;
      }
    }
  }

  nodes_test::FactSums sums_;
};

TEST_F(SheetRequests, AnAttachedWorksheetShowsTheDefaultCrosstab) {
  EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  EXPECT_EQ(Text(1, 2), "All products");
  EXPECT_EQ(Text(2, 1), "Time");
  ExpectRevenueFor(kWorld);
  EXPECT_EQ(Call("GetSheetDisp", {0, 0}).AsDispatch(), Sheet());
  EXPECT_EQ(server_->FindCubeBySheet(Sheet().Get(), nullptr), cube_);
  EXPECT_EQ(CallLong("UpdateSheet", {name_, Sheet()}), 0);
  EXPECT_EQ(CallLong("RefreshSheet", {name_, Sheet()}), 0);
  ExpectRevenueFor(kWorld);
}

TEST_F(SheetRequests, DrillingARowLabelShowsItsChildrenAndDeletingTheLevelHidesThem) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  server_->ClearDirty(Book().Get());
  EXPECT_EQ(CallLong("ZVDrill", {name_, Sheet(), 3, 1}), 0);  // 2023
  EXPECT_TRUE(server_->IsDirty(Book().Get()));
  const auto quarter = [&]() -> std::pair<std::int32_t, std::int32_t> {
    for (std::int32_t row = 1; row <= 12; ++row) {
      for (std::int32_t column = 1; column <= 2; ++column) {
        if (Text(row, column) == "Q1 2023") return {row, column};
      }
    }
    return {0, 0};
  };
  const auto [row, column] = quarter();
  ASSERT_NE(row, 0);
  EXPECT_EQ(CallLong("DeleteLevel", {name_, Sheet(), row, column}), 0);
  EXPECT_EQ(quarter().first, 0);
  EXPECT_EQ(CallLong("DeleteCategory", {name_, Sheet(), 2, 1}), 0);
}

TEST_F(SheetRequests, ANewContextCategoryChangesTheValues) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  CSheetManager* sheet = cube_->FindSheet(Sheet().Get());
  ASSERT_NE(sheet, nullptr);
  const std::int32_t handle = cube_->GetSheetHandle(sheet);
  const std::int32_t norway = cube_->GetCategoryNodeFromID(kNorway)->GetNodeID();
  EXPECT_EQ(CallLong("SetQueryContext", {handle, norway}), 0);
  ExpectRevenueFor(kNorway);
}

TEST_F(SheetRequests, AFailedAttachLetsTheWorkbookGoOnlyWhenNoOtherSheetWritesIntoIt) {
  EXPECT_EQ(cube_->AddSheet(nullptr, false), -1);
  EXPECT_FALSE(cube_->IsWorkbookOpen());
  cube_->AttachWorkbook(Book().Get());
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  EXPECT_EQ(cube_->AddSheet(nullptr, false), -1);
  EXPECT_TRUE(cube_->IsWorkbookOpen());
  EXPECT_EQ(cube_->GetNumSheets(), 1);
}

// A cube whose open did not finish (here never asked) lays nothing out: every attach answers it as
// no cube, the worksheet stays in no list, and the cube keeps its workbook for the next open.
TEST_F(SheetRequests, AnAttachToACubeNotOpenAnswersNoCubeEveryTime) {
  const BStr unopened(SamplePath("sales-europe.cub"));
  CallLong("InitCube", {unopened, Book()});
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(CallLong("AttachSheet", {unopened, Sheet(), Variant::Bool(true)}), 0);
    CWorkbookCube* cube = server_->FindCube(unopened.Text(), Book().Get());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetNumSheets(), 0);
  }
}

// A crosstab the data server refuses to retrieve is not laid out: the attach fails with the
// worksheet left as it was (and the cube still the workbook's, for its query formulas), and an
// update or a refresh answers the refusal with the former crosstab kept; each says why once.
TEST_F(SheetRequests, ACrosstabTheDataServerRefusesFailsTheAttachTheUpdateAndTheRefresh) {
  const std::string refusal = "More than 4 cells were asked at once.";
  zvds::testing::LimitCellsPerBatch(4);
  EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), -1);
  EXPECT_THAT(AskedTexts(), ::testing::ElementsAre(refusal));
  EXPECT_EQ(cube_->FindSheet(Sheet().Get()), nullptr);
  EXPECT_EQ(Worksheet().Cells().Find({2, 1}), nullptr);
  EXPECT_EQ(server_->FindCube(name_.Text(), Book().Get()), cube_);

  zvds::testing::LimitCellsPerBatch(0);
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  zvds::testing::LimitCellsPerBatch(4);
  for (const char* request : {"UpdateSheet", "RefreshSheet"}) {
    SCOPED_TRACE(request);
    win::ClearAskedModals();
    EXPECT_EQ(CallLong(request, {name_, Sheet()}), ZVDS_E_TOO_MANY_CELLS);
    EXPECT_THAT(AskedTexts(), ::testing::ElementsAre(refusal));
    ExpectRevenueFor(kWorld);
  }
}

// The word a sheet has is read as SetSheetProperties leaves it; a worksheet without a sheet
// answers 3 and leaves the word alone.
TEST_F(SheetRequests, GetSheetPropertiesAnswersTheWordTheSheetHas) {
  std::int32_t word = -1;
  EXPECT_EQ(CallLong("GetSheetProperties", {name_, Sheet(), Variant::ByRef(&word)}), 3);
  EXPECT_EQ(word, -1);
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  EXPECT_EQ(CallLong("GetSheetProperties", {name_, Sheet(), Variant::ByRef(&word)}), 0);
  EXPECT_EQ(word, cube_->FindSheet(Sheet().Get())->GetProperties());
  EXPECT_EQ(CallLong("SetSheetProperties", {name_, Sheet(), 0x291}), 0);
  EXPECT_EQ(CallLong("GetSheetProperties", {name_, Sheet(), Variant::ByRef(&word)}), 0);
  EXPECT_EQ(word, 0x291);
}

TEST_F(SheetRequests, AWorksheetThatIsGoneLetsItsCubeGo) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  const std::int32_t handle = cube_->GetSheetHandle(cube_->FindSheet(Sheet().Get()));
  EXPECT_EQ(CallLong("PurgeConnections", {}), 0);
  book_->AddSheet();
  excel::inject::DeleteWorksheet(Worksheet());
  EXPECT_EQ(CallLong("PurgeConnections", {}), 1);
  ExpectRaises(
      [&] {
        CallLong("SetQueryContext", {handle, handle});
      },
      3, "Invalid sheet ID (pointer).");
}

// A copy of the sample cube opened for the workbook, with its default crosstab on two worksheets.
class ChangingCube : public SheetRequests {
protected:
  ChangingCube() {
    std::filesystem::copy_file(SamplePath("sales.mdc"), copy_,
                               std::filesystem::copy_options::overwrite_existing);
    CallLong("InitCube", {copy_name_, Book()});
    EXPECT_NE(CallLong("Open", {Variant::ByRef(&copy_name_), Book(), 1}), 0);
    copy_cube_ = server_->FindCube(copy_name_.Text(), Book().Get());
    EXPECT_EQ(CallLong("AttachSheet", {copy_name_, first_, Variant::Bool(true)}), 0);
    EXPECT_GE(
        CallLong("AttachSheet", {copy_name_, ole::DispatchPtr(sheets_[1]), Variant::Bool(true)}),
        0);
  }

  const std::filesystem::path copy_ =
      std::filesystem::path(std::getenv("ZVXL_HOME")) / "changing.mdc";
  BStr copy_name_{copy_.string()};
  CWorkbookCube* copy_cube_ = nullptr;
  const ole::Ref<excel::Worksheet> sheets_[2] = {book_->Sheets().front(), book_->AddSheet()};
  const ole::DispatchPtr first_{sheets_[0]};
};

// A cube file changed on disk while its workbook has it open: each request that reaches the cube
// opens it again, and every worksheet of the cube shows the new numbers, not only the one asked.
TEST_F(ChangingCube, ARequestAfterTheCubeFileChangedShowsItsNewNumbersOnEveryWorksheet) {
  const std::vector<double> original = Revenue(*sheets_[0]);
  // Each change gives numbers other than the last ones shown; the sums stay within the
  // measure's 32 bits.
  const struct {
    const char* request;
    std::vector<Variant> arguments;
    const char* change;
    double factor;  // of the original revenue
  } requests[] = {
      {"RefreshSheet", {copy_name_, first_}, "* 2", 2},
      {"UpdateSheet", {copy_name_, first_}, "* 2", 4},
      {"Open", {Variant::ByRef(&copy_name_), Book(), 1}, "* 2", 8},
      {"AttachSheet", {copy_name_, first_, Variant::Bool(true)}, "/ 2", 4},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.request);
    ChangeCubeFile(copy_,
                   std::string("UPDATE fact SET revenue_cents = revenue_cents ") + r.change + ";");
    Call(r.request, r.arguments);
    for (const ole::Ref<excel::Worksheet>& sheet : sheets_)
      ExpectScaled(Revenue(*sheet), original, r.factor);
  }
}

// A writer in SQLite's WAL mode that keeps the cube file open leaves what it commits in the "-wal"
// file beside it, the cube file's size, time and change counter as they were: a refresh shows it.
TEST_F(ChangingCube, ARefreshShowsWhatAWriterInWalModeCommitted) {
  const std::vector<double> original = Revenue(*sheets_[0]);
  zvtest::WalWriter writer(copy_.string());
  ASSERT_TRUE(writer.Ready());
  for (const double factor : {1.0, 2.0, 4.0}) {
    if (factor != 1) {
      ASSERT_TRUE(writer.Run("UPDATE fact SET revenue_cents = revenue_cents * 2;"));
    }
    EXPECT_EQ(CallLong("RefreshSheet", {copy_name_, first_}), 0);
    ExpectScaled(Revenue(*sheets_[0]), original, factor);
  }
}

// A worksheet of query formulas, and a query formula typed on a worksheet of its own, show the
// changed cube file's numbers after a refresh, as the values worksheet does: what the cube's
// worksheets kept of the query results was the former file's.
TEST_F(ChangingCube, QueryFormulasShowTheChangedFileAfterARefresh) {
  // The worksheet function as the add-in registers it: the server answers the query formula.
  app_->RegisterFunction("ZVQuery", [this](std::span<const Variant> args) {
    double value = 0;
    const std::int32_t status =
        server_->ZVQ(args[1].AsBStr(), args[2].AsBStr(), args[3].AsBStr(), args[0].AsDispatch(),
                     args[4].AsBStr(), value, args[5].AsBStr());
    return status == 1 ? Variant(value) : Variant("status " + std::to_string(status));
  });
  const ole::Ref<excel::Worksheet>& formulas = sheets_[1];
  constexpr std::int32_t kAutoUpdateAndQueries = 0x81;
  ASSERT_EQ(CallLong("SetSheetProperties",
                     {copy_name_, ole::DispatchPtr(formulas), kAutoUpdateAndQueries}),
            0);
  ASSERT_EQ(CallLong("UpdateSheet", {copy_name_, ole::DispatchPtr(formulas)}), 0);
  const std::vector<double> original = Revenue(*sheets_[0]);
  ExpectScaled(Revenue(*formulas), original, 1);
  // The query formula of B2, the cube's total revenue.
  const std::string typed = formulas->Cells().Find({2, 2})->formula;
  ASSERT_TRUE(typed.starts_with("=ZVQuery(")) << typed;
  const ole::Ref<excel::Worksheet> plain = book_->AddSheet();

  ChangeCubeFile(copy_, "UPDATE fact SET revenue_cents = revenue_cents * 2;");
  for (const ole::Ref<excel::Worksheet>& sheet : sheets_)
    EXPECT_EQ(CallLong("RefreshSheet", {copy_name_, ole::DispatchPtr(sheet)}), 0);
  ExpectScaled(Revenue(*sheets_[0]), original, 2);
  ExpectScaled(Revenue(*formulas), original, 2);
  plain->Enter({1, 1}, Variant(typed));
  const Variant total = plain->Cells().Find({1, 1})->value.ToVariant();
  ASSERT_EQ(total.Vt(), ole::VT_R8);
  EXPECT_DOUBLE_EQ(total.AsR8(), original[0] * 2);
}

// The display currency chosen for revenue goes on with the cube opened again after its file
// changed, on every worksheet; a currency the new file no longer has gives way to the default.
TEST_F(ChangingCube, AReopenedCubeKeepsTheChosenDisplayCurrenciesItStillHas) {
  const std::vector<double> euros = Revenue(*sheets_[0]);
  const struct {
    const char* currency;
    const char* change;
    double rate;  // the chosen currency's over the default's, as shown after the reopen
  } cases[] = {
      {"USD", "", 1.08},
      {"NOK", "DELETE FROM currency WHERE code = 'NOK';", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currency);
    ZVDSCategory* revenue = copy_cube_->GetCategoryNodeFromCode("MEAS", "REV");
    ASSERT_NE(revenue, nullptr);
    ASSERT_EQ(copy_cube_->SetDisplayCurrency(revenue->GetCategoryID(),
                                             copy_cube_->GetCurrencyID(c.currency)),
              0);
    ChangeCubeFile(copy_, c.change);
    EXPECT_EQ(CallLong("UpdateSheet", {copy_name_, first_}), 0);
    for (const ole::Ref<excel::Worksheet>& sheet : sheets_)
      ExpectScaled(Revenue(*sheet), euros, c.rate);
  }
}

// A report read from a file sets the cube's display currencies: the worksheets the cube showed
// before show them too, not the former currency's numbers.
TEST_F(SheetRequests, AReportReadWithOtherCurrenciesConvertsEveryWorksheetOfTheCube) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  const ole::Ref<excel::Worksheet> shown = book_->Sheets().front();
  const std::vector<double> euros = Revenue(*shown);
  ZVDSCategory* revenue = cube_->GetCategoryNodeFromCode("MEAS", "REV");
  ASSERT_NE(revenue, nullptr);
  const std::uint32_t measure = revenue->GetCategoryID();
  ASSERT_EQ(cube_->SetDisplayCurrency(measure, cube_->GetCurrencyID("USD")), 0);
  const std::string path =
      (std::filesystem::path(std::getenv("ZVXL_HOME")) / "dollars.zvx").string();
  ASSERT_EQ(CallLong("WriteZVX", {Sheet(), BStr(path)}), 0);
  ASSERT_EQ(cube_->SetDisplayCurrency(measure, 0), 0);
  ASSERT_EQ(CallLong("ReadZVX", {Book(), Variant(), BStr(path)}), 1);
  ExpectScaled(Revenue(*shown), euros, 1.08);
}

}  // namespace
}  // namespace xlserver_test
