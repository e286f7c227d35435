// A sheet's report document: crosstabs of the sales cube written, compared with their golden
// documents, read into a fresh sheet and written again to the same bytes; then what applying a
// document does with a sheet that holds a report, with a document lacking a part and with sizes
// from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/connection_string.h"
#include "common/zvq_args.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/query_byte_array.h"
#include "nodes/sets/value_set_definition.h"
#include "nodes/support/sheet_fixture.h"
#include "server/excel/excel_sheets.h"
#include "server/support/writer_fixture.h"
#include "xmltr/translator/xml_translator.h"

namespace {

using namespace server_test;
using nodes_test::kColumnAxis;
using nodes_test::kRowAxis;

// A writer whose ranks and subsets are put in place without the dialogs and the navigator.
class ReportSheet : public CExcel8Sheet {
public:
  using CExcel8Sheet::CExcel8Sheet;
  using CLabelManager::InsertRankLabelAt;
  using CLabelManager::InsertSetAt;
  using CLabelManager::InsertSetAtLevel;
  using CServerSheet::TakePendingClear;
};

std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(ZVXL_REPORT_DATA_DIR) / name;
}

// The golden document, or the written one stored as the new golden document when
// ZVXL_UPDATE_GOLDEN is set (review the difference before committing it).
std::string Golden(const std::string& name, const std::string& written) {
  if (std::getenv("ZVXL_UPDATE_GOLDEN")) {
    std::ofstream(GoldenPath(name), std::ios::binary) << written;
    return written;
  }
  std::ifstream file(GoldenPath(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ReportXML : public WriterTest {
protected:
  ReportXML() {
    Start(excel::Version::kExcel97);
    std::string file;
    ParseLocalConnectionString(cube_->GetTitle(), folder_, file);
  }

  ZVDSCategory* Cat(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
  std::unique_ptr<ReportSheet> NewSheet() { return std::make_unique<ReportSheet>(cube_.get()); }
  std::string Write(ReportSheet& sheet) {
    const std::string title = "Sales report";
    return sheet.GetReportXML(cube_.get(), &title);
  }
  // The document with the build folder of the sample cube left out, as the golden files keep it.
  std::string Portable(std::string text) {
    for (std::size_t at; (at = text.find(folder_)) != std::string::npos;) {
      text.replace(at, folder_.size(), "SAMPLES/");
    }
    return text;
  }
  // The document read and applied to a fresh sheet; 0 or ApplyReportXML's answer.
  std::int32_t Apply(const std::string& text, ReportSheet& sheet) {
    XMLTranslator reader;
    CMetaNode* report = reader.ReadXML(text);
    EXPECT_NE(report, nullptr) << reader.GetReadError();
    return sheet.ApplyReportXML(cube_.get(), report);
  }
  // Applied to a fresh sheet and written again: the same bytes.
  void ExpectRoundTrip(const std::string& text) {
    auto read = NewSheet();
    ASSERT_EQ(Apply(text, *read), 0);
    EXPECT_EQ(Write(*read), text);
  }

  // Regions across the columns with a subset of product lines below each, Time drilled to its
  // years down the rows with a governing sorting rank beside 2023, revenue shown in dollars, a
  // subset of every kind, a deployment record and a news item.
  void BuildFullReport(ReportSheet& sheet) {
    ASSERT_EQ(sheet.Attach(&Sheet(), cube_.get(), false), 0);
    ASSERT_EQ(sheet.Init(cube_.get(), true), 0);
    ASSERT_EQ(sheet.UpDate(cube_.get(), nullptr, false), 0);
    nodes_test::ScenarioSheet on(sheet, cube_.get());
    sheet.GetRootNode(kColumnAxis)->RemoveAllChildren();
    on.InsertLevel(kColumnAxis, -1, {nodes_test::kEurope, nodes_test::kNorthAmerica});
    on.InsertLevel(kRowAxis, 0, {nodes_test::k2023, nodes_test::k2024});
    ASSERT_EQ(sheet.UpDate(cube_.get(), nullptr, false), 0);
    ASSERT_EQ(cube_->SetDisplayCurrency(nodes_test::kRevenue, cube_->GetCurrencyID("USD")), 0);

    auto parentage = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
    parentage->SetTitle("Lines");
    parentage->SetRootCat(Cat(nodes_test::kProducts));
    parentage->AddLevel(Cat(nodes_test::kCamping));
    // The parentage subset before the find and value subsets an advanced subset needs, which a
    // sheet read from the document applies first: the sheet read keeps the order all the same.
    CSetArray& list = sheet.GetSetDefinitions();
    list.push_back(std::move(parentage));
    list.push_back(std::make_unique<CFindSetDefinition>(
        find_flag::kBeginsWith | find_flag::kEndsWith | find_flag::kLongNames,
        std::vector<ZVDSCategory*>{Cat(nodes_test::kProducts)}, "Trek*", "Treks", nullptr));
    CZVDSResult count;
    count = 2;
    const ZVDS_RESULT two = count.GetData();
    list.push_back(std::make_unique<CValueSetDefinition>(
        CSetDefinition::LARGEST,
        std::vector<ZVDSCategory*>{Cat(nodes_test::kTime), Cat(nodes_test::kProducts),
                                   Cat(nodes_test::kWorld), Cat(nodes_test::kChannels),
                                   Cat(nodes_test::kUnits)},
        two, two, "Best two"));
    auto advanced = std::make_unique<CAdvSetDefinition>(&list);
    advanced->SetTitle("Chosen");
    advanced->SetRootCat(Cat(nodes_test::kProducts));
    advanced->AddLevel(Cat(210));
    advanced->Include(Cat(nodes_test::kCamping));
    advanced->Exclude(Cat(nodes_test::kStoves));
    advanced->SetFindSelState(0, true);
    advanced->SetSelectedValueRestriction(0);
    list.push_back(std::move(advanced));
    ASSERT_EQ(sheet.DropOnto(64, 3, 1, list[0].get(), cube_.get()), 0);
    RankDefinitionRef definition(new CRankDefinition());
    definition->SetTitle("Line rank");
    definition->SetSortOrder(2);
    definition->SetShowOrdinalsValue(0);
    definition->SetQueryContext(*sheet.GetPointerToQueryContext());
    CLabelNode* label =
        sheet.AxisLabelAt(kRowAxis, sheet.GetRootNode(kRowAxis)->GetNumLevels() - 1, 0);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(sheet.InsertRankLabelAt(label, false, definition.Get()), 0);
    NodeArray ranks;
    sheet.GetRootNode(kRowAxis)->GetRankLeaves(false, true, &ranks, false, -1);
    ASSERT_FALSE(ranks.empty());
    sheet.SetGoverningRank(static_cast<CRankNode*>(ranks.front()));
    ASSERT_EQ(sheet.UpDate(cube_.get(), nullptr, false), 0);

    auto deployment = std::make_unique<CDeployment>();
    deployment->currency = 1;
    deployment->swap_row_column = 1;
    deployment->filters = {"time", "products"};
    sheet.SetDeployment(std::move(deployment));
    sheet.SetNewsItemId("news-7");
  }

  std::string folder_;
};

TEST_F(ReportXML, TheDefaultCrosstabMatchesItsGoldenDocumentAndRoundTrips) {
  auto sheet = NewSheet();
  ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
  const std::string text = Write(*sheet);
  EXPECT_EQ(Portable(text), Golden("default_report.xml", Portable(text)));
  ExpectRoundTrip(text);
}

TEST_F(ReportXML, AFullReportMatchesItsGoldenDocumentAndRoundTrips) {
  auto sheet = NewSheet();
  BuildFullReport(*sheet);
  const std::string text = Write(*sheet);
  EXPECT_EQ(Portable(text), Golden("full_report.xml", Portable(text)));
  ExpectRoundTrip(text);
}

// A governing rank that keeps only its best or worst leaf: the rebuilt sheet keeps the same
// leaves, so it saves the same crosstab size; so does a document written before the leaves left
// out were kept, whose rank decides them again from its ordinals.
TEST_F(ReportXML, AGoverningRankKeepingItsTopOrBottomRoundTrips) {
  for (const std::int32_t shown : {1, -1}) {
    auto sheet = NewSheet();
    BuildFullReport(*sheet);
    NodeArray ranks;
    sheet->GetRootNode(kRowAxis)->GetRankLeaves(false, true, &ranks, false, -1);
    ASSERT_FALSE(ranks.empty());
    static_cast<CRankNode*>(ranks.front())->GetRankDataPtr()->SetShowOrdinalsValue(shown);
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    const std::string text = Write(*sheet);
    ASSERT_NE(text.find(" InRank=\"false\""), std::string::npos);
    ExpectRoundTrip(text);
    std::string older = text;
    for (const std::string attribute : {" InRankKept=\"true\"", " InRank=\"false\""})
      for (std::size_t at; (at = older.find(attribute)) != std::string::npos;)
        older.erase(at, attribute.size());
    auto read = NewSheet();
    ASSERT_EQ(Apply(older, *read), 0);
    EXPECT_EQ(Write(*read), text);
  }
}

// A hidden rank is saved with its definition, ordinals and sort state and read back hidden: the
// crosstab read back is the one shown (the rank's top or bottom N, the order it gave a find
// subset's members, which are read back in their own order), it is written as it was read, and
// Unhide shows the rank again as on the sheet that saved it.
TEST_F(ReportXML, AHiddenRankIsReadBackAsItWasShown) {
  const struct {
    const char* what;
    bool quarters;  // the rows a find subset of the quarters, else the default years
    std::int16_t sort_order;
    std::int32_t shown;
  } cases[] = {
      {"keeping the top 2", false, 0, 2},
      {"keeping the bottom 1", false, 0, -1},
      {"sorting a find subset", true, 1, 0},
      {"sorting a find subset the other way, keeping the top 3", true, 2, 3},
  };
  // The crosstab the sheet shows now, written anew.
  const auto shown = [this](ReportSheet& sheet) {
    if (const auto used = Sheet().Cells().UsedRect()) Sheet().Cells().Erase(*used);
    EXPECT_EQ(sheet.UpDate(cube_.get(), nullptr, false), 0);
    return Print();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->Attach(&Sheet(), cube_.get(), false), 0);
    ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
    if (c.quarters) {
      CSetArray& list = sheet->GetSetDefinitions();
      list.push_back(std::make_unique<CFindSetDefinition>(
          find_flag::kContains | find_flag::kLongNames,
          std::vector<ZVDSCategory*>{Cat(nodes_test::kTime)}, "Q", "Quarters", nullptr));
      CLabelRoot* rows = sheet->GetRootNode(kRowAxis);
      rows->RemoveAllChildren();
      ASSERT_EQ(sheet->InsertSetAtLevel(-1, 0, false, false, list.back().get(), rows, false), 0);
    }
    RankDefinitionRef definition(new CRankDefinition());
    definition->SetTitle("By revenue");
    definition->SetSortOrder(c.sort_order);
    definition->SetShowOrdinalsValue(c.shown);
    definition->SetQueryContext(*sheet->GetPointerToQueryContext());
    CLabelNode* products = sheet->AxisLabelAt(kColumnAxis, 0, 0);
    ASSERT_NE(products, nullptr);
    ASSERT_EQ(sheet->InsertRankLabelAt(products, false, definition.Get()), 0);
    auto* rank = dynamic_cast<CRankNode*>(products->GetNextSibling());
    ASSERT_NE(rank, nullptr);
    sheet->SetGoverningRank(rank);
    rank->SetForceRank(true);
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    rank->SetHidden(true);
    const std::string hidden = shown(*sheet);
    const std::string text = Write(*sheet);
    sheet->UnHide(cube_.get());
    const std::string unhidden = shown(*sheet);
    ASSERT_NE(unhidden.find("By revenue"), std::string::npos) << unhidden;
    sheet.reset();

    auto read = NewSheet();
    ASSERT_EQ(read->Attach(&Sheet(), cube_.get(), false), 0);
    ASSERT_EQ(Apply(text, *read), 0);
    EXPECT_EQ(shown(*read), hidden);
    EXPECT_EQ(Write(*read), text);
    ASSERT_TRUE(read->CanUnhide());
    read->UnHide(cube_.get());
    EXPECT_EQ(shown(*read), unhidden);
  }
}

// A subset location takes the set id of the last axis subset of its name; a value restriction of
// that name is never its target.
TEST_F(ReportXML, LocationsTakeTheLastAxisSubsetOfTheirName) {
  auto sheet = NewSheet();
  ASSERT_EQ(sheet->Attach(&Sheet(), cube_.get(), false), 0);
  ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
  sheet->GetRootNode(kColumnAxis)->RemoveAllChildren();
  nodes_test::ScenarioSheet(*sheet, cube_.get())
      .InsertLevel(kColumnAxis, -1, {nodes_test::kEurope, nodes_test::kNorthAmerica});
  ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
  CSetArray& list = sheet->GetSetDefinitions();
  for (int i = 0; i < 2; ++i) {
    auto lines = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
    lines->SetTitle("Lines");
    lines->SetRootCat(Cat(nodes_test::kProducts));
    lines->AddLevel(Cat(nodes_test::kCamping));
    list.push_back(std::move(lines));
  }
  CZVDSResult count;
  count = 2;
  list.push_back(std::make_unique<CValueSetDefinition>(
      CSetDefinition::LARGEST,
      std::vector<ZVDSCategory*>{Cat(nodes_test::kTime), Cat(nodes_test::kProducts),
                                 Cat(nodes_test::kWorld), Cat(nodes_test::kChannels),
                                 Cat(nodes_test::kUnits)},
      count.GetData(), count.GetData(), "Lines"));
  ASSERT_EQ(sheet->DropOnto(64, 2, 1, list.front().get(), cube_.get()), 0);
  const std::string text = Write(*sheet);
  EXPECT_NE(text.find("<Category QueryKey=\"1\"/>"), std::string::npos);
  EXPECT_EQ(text.find("<Category QueryKey=\"0\"/>"), std::string::npos);
  EXPECT_EQ(text.find("<Category QueryKey=\"2\"/>"), std::string::npos);
}

// Each flag of a find subset is saved as the definition holds it and comes back unchanged.
TEST_F(ReportXML, FindFlagsRoundTripOneByOne) {
  using namespace find_flag;
  for (const std::uint32_t flags :
       {kContains, kBeginsWith, kEndsWith, kBeginsWith | kEndsWith, kContains | kMatchCase,
        kContains | kLongNames, kContains | kWildCards}) {
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
    sheet->GetSetDefinitions().push_back(std::make_unique<CFindSetDefinition>(
        flags, std::vector<ZVDSCategory*>{Cat(nodes_test::kProducts)}, "T", "Find", nullptr));
    auto read = NewSheet();
    ASSERT_EQ(Apply(Write(*sheet), *read), 0);
    ASSERT_EQ(read->GetSetDefinitions().size(), 1u) << flags;
    auto* find = dynamic_cast<CFindSetDefinition*>(read->GetSetDefinitions().front().get());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->GetFlags(), flags);
  }
}

// A document lacking a required part changes nothing; applying a whole document to a sheet that
// holds a report replaces it instead of adding to it.
TEST_F(ReportXML, ApplyingIsAllOrNothingAndReplacesTheFormerReport) {
  auto source = NewSheet();
  BuildFullReport(*source);
  const std::string text = Write(*source);
  auto target = NewSheet();
  ASSERT_EQ(Apply(text, *target), 0);
  for (const std::uint64_t part :
       {kMetaXAxisCats, kMetaYAxisCats, kMetaFilter, kMetaReportSettings}) {
    XMLTranslator reader;
    CMetaNode* report = reader.ReadXML(text);
    ASSERT_NE(report, nullptr);
    CMetaNode* removed = report->GetChildOfType(part, true);
    ASSERT_NE(removed, nullptr) << part;
    report->Detach(removed);
    delete removed;
    EXPECT_EQ(target->ApplyReportXML(cube_.get(), report), 1) << part;
    EXPECT_EQ(Write(*target), text) << part;
  }
  EXPECT_EQ(target->ApplyReportXML(cube_.get(), nullptr), 1);
  ASSERT_EQ(Apply(text, *target), 0);
  EXPECT_EQ(target->GetSetDefinitions().size(), source->GetSetDefinitions().size());
  EXPECT_EQ(Write(*target), text);
}

// A document whose advanced subset has no level is read as a subset that places nothing: the
// crosstab is written without it, before the first column label as alone on the rows, and the
// report is saved and read again as it was.
TEST_F(ReportXML, AnAdvancedSubsetWithoutALevelIsReadAsPlacingNothing) {
  const struct {
    const char* where;
    bool alone;
    std::int32_t columns, rows;
  } cases[] = {{"before the first column label", false, 4, 3}, {"alone on the rows", true, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->Attach(&Sheet(), cube_.get(), false), 0);
    ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
    CSetArray& list = sheet->GetSetDefinitions();
    auto years = std::make_unique<CAdvSetDefinition>(&list);
    years->SetTitle("Years");
    years->SetRootCat(Cat(nodes_test::kTime));
    years->AddLevel(Cat(nodes_test::k2023));
    list.push_back(std::move(years));
    CLabelRoot* row_root = sheet->GetRootNode(kRowAxis);
    CLabelRoot* column_root = sheet->GetRootNode(kColumnAxis);
    CSetDefinition* subset = list.front().get();
    if (c.alone) {
      row_root->RemoveAllChildren();
      ASSERT_EQ(sheet->InsertSetAtLevel(-1, 0, false, false, subset, row_root, false), 0);
    } else {
      ASSERT_EQ(sheet->InsertSetAt(0, 1, subset, column_root, false, true), 0);
    }
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    std::string text = Write(*sheet);
    const std::size_t level = text.find("<Level RefId=");
    ASSERT_NE(level, std::string::npos);
    const std::size_t line = text.rfind('\n', level) + 1;
    text.erase(line, text.find('\n', level) + 1 - line);

    for (int reading = 0; reading < 2; ++reading) {
      auto read = NewSheet();
      ASSERT_EQ(read->Attach(&Sheet(), cube_.get(), false), 0);
      ASSERT_EQ(Apply(text, *read), 0) << reading;
      ASSERT_EQ(read->UpDate(cube_.get(), nullptr, false), 0) << reading;
      EXPECT_EQ(read->GetxNumColumns(), c.columns) << reading;
      EXPECT_EQ(read->GetyNumRows(), c.rows) << reading;
      text = Write(*read);
      EXPECT_EQ(text.find("<Level RefId="), std::string::npos) << reading;
    }
  }
}

// A document of the sales cube whose axes hold the given nest groups (each the "Category"
// elements of one group, followed by its levels), with a subset of the product lines (key 2) and
// advanced subsets of products (key 3) and of regions (key 4) without a level, which place no
// member.
std::string EmptySubsetReport(const std::vector<std::string>& columns,
                              const std::vector<std::string>& rows, int levels = 1) {
  const auto axis = [levels](const char* identifier, const std::vector<std::string>& groups) {
    std::string text = std::string("<ReportAxis Identifier='") + identifier + "'>";
    for (const std::string& group : groups) {
      text += "<NestGroup>" + group;
      for (int level = 0; level < levels; ++level) text += "<NestLevel/>";
      text += "</NestGroup>";
    }
    return text + "</ReportAxis>";
  };
  return "<?xml version='1.0' standalone='yes'?><Document><ZorvaneReport><ZVDSConnection>"
         "<DataPool><Dimension DimIdx='0' Code='TIME'/><Dimension DimIdx='1' Code='PROD'/>"
         "<Dimension DimIdx='2' Code='REG'/><Dimension DimIdx='3' Code='CHAN'/>"
         "<Dimension DimIdx='4' Code='MEAS'/><ZVDSID CatId='301' DimIdx='2' Code='EU'/>"
         "<ZVDSID CatId='302' DimIdx='2' Code='NA'/><ZVDSID CatId='100' DimIdx='0' Code='TIME'/>"
         "<ZVDSID CatId='101' DimIdx='0' Code='2023'/><ZVDSID CatId='102' DimIdx='0' Code='2024'/>"
         "<ZVDSID CatId='107' DimIdx='0' Code='2024Q1'/>"
         "<ZVDSID CatId='108' DimIdx='0' Code='2024Q2'/>"
         "<ZVDSID CatId='200' DimIdx='1' Code='PROD'/><ZVDSID CatId='201' DimIdx='1' Code='CAMP'/>"
         "<ZVDSID CatId='202' DimIdx='1' Code='HIKE'/><ZVDSID CatId='203' DimIdx='1' Code='WINT'/>"
         "<ZVDSID CatId='206' DimIdx='1' Code='BOOT'/><ZVDSID CatId='207' DimIdx='1' Code='PACK'/>"
         "<ZVDSID CatId='501' DimIdx='4' Code='REV'/>"
         "</DataPool><Filter RefIds='501'/></ZVDSConnection><ReportSpecification>" +
         axis("col", columns) + axis("row", rows) +
         "<ReportSettings><StandardReporting><QueryList>"
         "<ParentageQuery Type='1' RefId='200' Key='2' Name='Lines'/>"
         "<AdvancedSubset Dimension='1' Key='3' Name='None'/>"
         "<AdvancedSubset Dimension='2' Key='4' Name='Nowhere'/></QueryList></StandardReporting>"
         "<Ranking/></ReportSettings></ReportSpecification></ZorvaneReport></Document>";
}

// Wherever a subset that places nothing stands in the nest groups of either axis, the crosstab
// is the one laid out without it (where it is alone in every group, the axis has no labels), with
// suppression too; written and read again, the report lays out the same crosstab.
TEST_F(ReportXML, AnEmptySubsetInTheNestGroupsTakesNoPlace) {
  const std::string none = "<Category QueryKey='3'/>";
  const std::string regions = "<Category RefId='301'/><Category RefId='302'/>";
  const std::string lines = "<Category QueryKey='2'/>";
  const std::string years = "<Category RefId='100'/><Category RefId='101'/><Category RefId='102'/>";
  const struct {
    const char* where;
    std::vector<std::string> groups, without;
  } cases[] = {
      {"first in the first group", {none + regions, lines}, {regions, lines}},
      {"first in both groups", {none + regions, none + lines}, {regions, lines}},
      {"last in both groups", {regions + none, lines + none}, {regions, lines}},
      {"alone in the first group", {none, lines}, {lines}},
      {"alone in the second group", {regions, none}, {regions}},
      {"alone in both groups", {none, none}, {}},
  };
  const auto lay_out = [&](const std::string& text, bool suppress) {
    if (const auto used = Sheet().Cells().UsedRect()) Sheet().Cells().Erase(*used);
    auto sheet = NewSheet();
    EXPECT_EQ(sheet->Attach(&Sheet(), cube_.get(), false), 0);
    EXPECT_EQ(Apply(text, *sheet), 0);
    sheet->SetSuppressColumns(suppress);
    sheet->SetSuppressRows(suppress);
    EXPECT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    return std::pair{Print(), Write(*sheet)};
  };
  for (const auto& c : cases) {
    for (const bool columns : {true, false}) {
      SCOPED_TRACE(std::string(c.where) + (columns ? " of the columns" : " of the rows"));
      const std::vector<std::string> other{years};
      const auto document = [&](const std::vector<std::string>& groups) {
        return columns ? EmptySubsetReport(groups, other) : EmptySubsetReport(other, groups);
      };
      for (const bool suppress : {false, true}) {
        const std::string expected = lay_out(document(c.without), suppress).first;
        const auto [shown, written] = lay_out(document(c.groups), suppress);
        EXPECT_EQ(shown, expected) << suppress;
        EXPECT_EQ(written.find("QueryKey=\"\""), std::string::npos) << written;
        EXPECT_EQ(lay_out(written, suppress).first, expected) << suppress;
      }
    }
  }
}

// A report read back is written as it was read, however often: a subset placed twice side by side
// stays two placements, and a hidden member of the product lines (Hiking) stays hidden.
TEST_F(ReportXML, AReadReportIsWrittenAsItWasRead) {
  const std::string lines = "<Category QueryKey='2'/>";
  const std::string hiking = "<Set QueryKey='2'><SetFormatEntries RefId='202' Hidden='true'/></Set>";
  const std::string years = "<Category RefId='101'/><Category RefId='102'/>";
  const struct {
    const char* what;
    std::string columns, set;
    std::int32_t shown;
  } cases[] = {
      {"placed twice", lines + lines, "", 6},
      {"a member hidden", lines, hiking, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = EmptySubsetReport({c.columns}, {years});
    text.insert(text.find("<QueryList>"), c.set);
    for (int reading = 0; reading < 3; ++reading) {
      auto read = NewSheet();
      ASSERT_EQ(read->Attach(&Sheet(), cube_.get(), false), 0);
      ASSERT_EQ(Apply(text, *read), 0) << reading;
      ASSERT_EQ(read->UpDate(cube_.get(), nullptr, false), 0) << reading;
      EXPECT_EQ(read->GetxNumColumns(), c.shown) << reading;
      text = Write(*read);
    }
  }
}

// A subset that places nothing as the only child of a label, on an axis where another label has
// a level below it: the label is a leaf whose cells and query formulas show its own numbers
// (Camping x 2023: 323200), whichever axis and dimension the subset is of.
TEST_F(ReportXML, ALabelOverAnEmptySubsetShowsItsOwnNumbers) {
  const auto over = [](const char* label, const char* key) {
    return std::string("<Category RefId='") + label + "'><Category QueryKey='" + key +
           "'/></Category>";
  };
  const std::string winter = "<Category RefId='203'/>", in_2023 = "<Category RefId='101'/>";
  const std::pair camping{"PROD", "CAMP"}, year{"TIME", "2023"};
  const std::string hiking =
      "<Category RefId='202'><Category RefId='206'/><Category RefId='207'/></Category>";
  const std::string quarters =
      "<Category RefId='102'><Category RefId='107'/><Category RefId='108'/></Category>";
  const std::string columns_shown =
      " | Camping | Hiking |  | Winter\n"
      " |  | Boots | Packs\n"
      "2023 | 323200 | 202100 | 203700 | 187087.5\n";
  const struct {
    const char* where;
    std::vector<std::string> columns, rows;
    std::string shown;
    std::int32_t row, column;  // Camping x 2023
    std::vector<std::pair<const char*, const char*>> key;
  } cases[] = {
      {"a product subset below Camping",
       {over("201", "3") + hiking + winter},
       {in_2023},
       columns_shown,
       3,
       2,
       {camping, camping, year}},
      {"a region subset below Camping",
       {over("201", "4") + hiking + winter},
       {in_2023},
       columns_shown,
       3,
       2,
       {camping, camping, year}},
      {"a region subset below 2023",
       {"<Category RefId='201'/>"},
       {"<Category RefId='100'/>" + over("101", "4") + quarters},
       " |  | Camping\n"
       "Time |  | 602200\n"
       "2023 |  | 323200\n"
       "2024 | Q1 2024 | 72275\n"
       " | Q2 2024 | 74200\n",
       3,
       3,
       {camping, year, year}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    if (const auto used = Sheet().Cells().UsedRect()) Sheet().Cells().Erase(*used);
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->Attach(&Sheet(), cube_.get(), false), 0);
    ASSERT_EQ(Apply(EmptySubsetReport(c.columns, c.rows, 2), *sheet), 0);
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    EXPECT_EQ(Print(), c.shown);
    // Its query formula names the label on each of the axis's levels, as a padded label does.
    sheet->SetQueriesProperty(true);
    ASSERT_EQ(sheet->UpDate(cube_.get(), nullptr, false), 0);
    const excel::Cell* cell = Sheet().Cells().Find({c.row, c.column});
    ASSERT_NE(cell, nullptr);
    std::string key;
    ASSERT_TRUE(ParseZVQ(cell->formula, ZVQ_LABEL_KEY, key, true)) << cell->formula;
    std::string expected;
    for (const auto& [dimension, category] : c.key)
      expected += (expected.empty() ? "" : " ") + Item(dimension, category);
    EXPECT_EQ(key, expected);
  }
}

// A report rebuilt from its saved form shows its context measure in that measure's format, as the
// sheet that saved it did, whatever measure a fresh sheet starts with.
TEST_F(ReportXML, ARebuiltReportKeepsItsMeasuresFormat) {
  for (const std::uint32_t measure : {nodes_test::kUnits, nodes_test::kMarginPercent}) {
    SCOPED_TRACE(measure);
    auto source = NewSheet();
    ASSERT_EQ(source->Init(cube_.get(), true), 0);
    ASSERT_EQ(source->SetInQueryContext(Cat(measure), cube_.get()), 0);
    const std::string format = source->GetPointerToQueryContext()->GetFormat();
    auto read = NewSheet();
    ASSERT_EQ(Apply(Write(*source), *read), 0);
    EXPECT_EQ(read->GetPointerToQueryContext()->GetFormat(), format);
    EXPECT_NE(format, NewSheet()->GetPointerToQueryContext()->GetFormat());
  }
}

// Each suppression kind is saved and applied as the sheet's two bits.
TEST_F(ReportXML, SuppressionKindsRoundTrip) {
  for (const auto& [rows, columns] : {std::pair{false, false}, std::pair{true, false},
                                      std::pair{false, true}, std::pair{true, true}}) {
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
    sheet->SetSuppressRows(rows);
    sheet->SetSuppressColumns(columns);
    auto read = NewSheet();
    ASSERT_EQ(read->Init(cube_.get(), true), 0);
    // Kinds that suppress only add their bits; the kind without suppression clears both.
    const bool none = !rows && !columns;
    read->SetSuppressRows(none);
    read->SetSuppressColumns(none);
    ASSERT_EQ(Apply(Write(*sheet), *read), 0);
    EXPECT_EQ(read->GetSuppressRows(), rows);
    EXPECT_EQ(read->GetSuppressColumns(), columns);
  }
}

// Whether the axes' categories are refreshed before an update is saved and applied, whatever the
// sheet read into starts with; a document written before it was saved leaves the sheet's own.
TEST_F(ReportXML, UpdateCategoriesRoundTrips) {
  for (const bool saved : {false, true}) {
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->Init(cube_.get(), true), 0);
    sheet->SetAutoUpdateCats(saved);
    std::string text = Write(*sheet);
    auto read = NewSheet();
    read->SetAutoUpdateCats(!saved);
    ASSERT_EQ(Apply(text, *read), 0);
    EXPECT_EQ(read->GetAutoUpdateCats(), saved);
    EXPECT_EQ(Write(*read), text);

    const std::string attribute = saved ? " UpdateCategories=\"1\"" : " UpdateCategories=\"0\"";
    ASSERT_NE(text.find(attribute), std::string::npos);
    text.erase(text.find(attribute), attribute.size());
    auto older = NewSheet();
    older->SetAutoUpdateCats(!saved);
    ASSERT_EQ(Apply(text, *older), 0);
    EXPECT_EQ(older->GetAutoUpdateCats(), !saved);
  }
}

// The saved crosstab size is the next clearing's area, kept inside the worksheet.
TEST_F(ReportXML, TheSavedSizeIsKeptInsideTheWorksheet) {
  auto source = NewSheet();
  ASSERT_EQ(source->Init(cube_.get(), true), 0);
  XMLTranslator reader;
  CMetaNode* report = reader.ReadXML(Write(*source));
  ASSERT_NE(report, nullptr);
  auto* properties =
      static_cast<CMetaSheetPropsNode*>(report->GetChildOfType(kMetaReportSettings, true)
                                            ->GetChildOfType(kMetaSheetProperties, true));
  ASSERT_NE(properties, nullptr);
  const struct {
    std::int32_t rows, columns, expected_rows, expected_columns;
  } cases[] = {{5, 7, 5, 7}, {0, 9, 0, 0}, {-4, -3, 0, 0}, {1 << 30, 1 << 30, 65536, 256}};
  for (const auto& c : cases) {
    properties->m_nRows = c.rows;
    properties->m_nCols = c.columns;
    auto sheet = NewSheet();
    ASSERT_EQ(sheet->ApplyReportXML(cube_.get(), report), 0);
    std::int32_t rows = 0, columns = 0;
    sheet->TakePendingClear(rows, columns);
    EXPECT_EQ(rows, c.expected_rows) << c.rows;
    EXPECT_EQ(columns, c.expected_columns) << c.columns;
  }

  // A sheet that wrote a crosstab (A1:E4) clears it too, and no cell beside it.
  properties->m_nRows = 2;
  properties->m_nCols = 7;
  auto written = NewSheet();
  ASSERT_EQ(written->Attach(&Sheet(), cube_.get(), true), 0);
  ASSERT_EQ(written->ApplyReportXML(cube_.get(), report), 0);
  std::int32_t rows = 0, columns = 0;
  written->TakePendingClear(rows, columns);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(columns, 7);
}

}  // namespace
