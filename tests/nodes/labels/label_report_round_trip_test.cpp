// A crosstab with subsets on both axes saved as a report (labels to metadata to report XML) and
// read back (XML to metadata to labels, subsets bound to the cube, evaluated and rebuilt), as the
// server saves and reopens a report: it gives the same label trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nodes/labels/label_manager.h"
#include "nodes/sets/set_definition.h"
#include "nodes/sets/set_node.h"
#include "nodes/support/label_tree.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"
#include "xmltr/translator/xml_translator.h"

namespace {

using namespace nodes_test;

class Crosstab : public CLabelManager {
public:
  using CLabelManager::CLabelManager;
  void CheckSetDefinitions() override {}
  bool SetBreakWarning() override { return false; }
  using CLabelManager::DeleteCategoryAt;
  using CLabelManager::InsertCategoryAt;
  using CLabelManager::InsertLevelAt;
  using CLabelManager::InsertSetAt;
  using CLabelManager::InsertSetAtLevel;
};

// The printout with the flags of dummies left out: the report reader gives a dummy the flags of
// the label it stands for, where the label manager made it local; nothing reads a dummy's flags.
std::string Print(CLabelNode& root) {
  std::string text;
  const std::string printed = PrintLabels(root);
  for (std::size_t start = 0; start < printed.size();) {
    const std::size_t end = printed.find('\n', start);
    std::string line = printed.substr(start, end - start);
    if (const std::size_t kind = line.find_first_not_of(' '); line[kind] == 'D') {
      line = line.substr(0, line.find(' ', kind + 2));
    }
    text += line + '\n';
    start = end + 1;
  }
  return text;
}

std::string WithoutCommonFlags(std::string printed) {
  for (std::size_t flag = printed.find(" c\n"); flag != std::string::npos;
       flag = printed.find(" c\n", flag)) {
    printed.erase(flag, 2);
  }
  return printed;
}

class ReportRoundTrip : public LabelTest {
protected:
  std::unique_ptr<CSetDefinition> Parentage(const char* title, const char* dimension,
                                            const char* root, std::vector<const char*> levels) {
    auto subset = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
    subset->SetTitle(title);
    subset->SetRootCat(Category(dimension, root));
    for (const char* level : levels) subset->AddLevel(Category(dimension, level));
    return subset;
  }

  // The report as the server builds it: dimensions, both axes written by their roots, and the
  // subsets with their keys, which the subset locations then take.
  std::string Save(Crosstab& crosstab, const std::vector<CSetDefinition*>& subsets) {
    crosstab.AssignFirstSerialisationBranches();
    XMLTranslator writer;
    auto* report =
        static_cast<CMetaReportNode*>(writer.AccessMetaRoot()->AddChild(kMetaReportRoot));
    report->m_strTitle = "Round trip";
    report->m_nConnectionType = 1;
    report->m_strCubeLocation = cube_->GetTitle();
    CMetaNode* dimensions = report->AddChild(kMetaDimensions);
    for (std::int32_t i = 0; i < cube_->GetNumDimensions(); ++i) {
      BaseTypeNode* root = nullptr;
      cube_->GetChild(i, root);
      auto* dimension = static_cast<CMetaDimNode*>(dimensions->AddChild(kMetaDimension));
      dimension->m_strDimCode = static_cast<ZVDSCategory*>(root)->GetDimCode();
      dimension->m_strDimIdx = DimensionIndex(dimension->m_strDimCode);
    }
    *crosstab.GetRootNode(1) >> report->AddChild(kMetaXAxisCats);
    *crosstab.GetRootNode(0) >> report->AddChild(kMetaYAxisCats);
    CMetaNode* sets = report->AddChild(kMetaReportSettings)->AddChild(kMetaSets);
    for (std::size_t i = 0; i < subsets.size(); ++i) {
      auto* node = static_cast<CMetaParentageSetNode*>(sets->AddChild(kMetaParentageSet));
      const std::size_t levels = subsets[i]->GetLevelCats().size();
      node->m_nQueryType = levels == 1 ? 0 : levels == 2 ? 1 : 2;
      node->m_nCatID = subsets[i]->GetRootCatID();
      node->m_strSetID = std::to_string(i);
      node->m_strSetName = subsets[i]->GetTitle();
      ZVDSCategory* root = subsets[i]->GetRootCatPtr();
      auto* category = static_cast<CMetaCatNode*>(node->AddChild(kMetaCategory));
      category->m_nCatID = root->GetCategoryID();
      category->m_strCatCode = root->GetCatCode();
      category->m_strDimCode = root->GetDimCode();
      category->m_strDimIdx = DimensionIndex(root->GetDimCode());
    }
    for (std::uint64_t axis : {kMetaXAxisCats, kMetaYAxisCats}) {
      SetKeys(*report->GetChildOfType(axis, true), *sets);
    }
    return writer.GenerateReportXML();
  }

  std::string DimensionIndex(const std::string& code) {
    for (std::int32_t i = 0; i < cube_->GetNumDimensions(); ++i) {
      BaseTypeNode* root = nullptr;
      cube_->GetChild(i, root);
      if (static_cast<ZVDSCategory*>(root)->GetDimCode() == code) return std::to_string(i);
    }
    return {};
  }

  static void SetKeys(CMetaNode& node, const CMetaNode& sets) {
    for (CMetaNode* child = node.m_pFirstChild; child; child = child->m_pNext) {
      if (child->Type() == kMetaSetLoc) {
        auto* location = static_cast<CMetaSetLocNode*>(child);
        for (const CMetaNode* set = sets.m_pFirstChild; set; set = set->m_pNext) {
          const auto* definition = static_cast<const CMetaSetNode*>(set);
          if (definition->m_strSetName == location->m_strSetName) {
            location->m_strSetKey = definition->m_strSetID;
          }
        }
      }
      SetKeys(*child, sets);
    }
  }

  // Reads the report into a new crosstab; its subsets are read, bound and evaluated, and every
  // instance on the axes is rebuilt from them.
  std::unique_ptr<Crosstab> Open(const std::string& xml) {
    XMLTranslator reader;
    CMetaNode* report = reader.ReadXML(xml);
    EXPECT_NE(report, nullptr) << reader.GetReadError();
    auto crosstab = std::make_unique<Crosstab>(cube_.get());
    if (!report) return crosstab;
    *crosstab->GetRootNode(1) << report->GetChildOfType(kMetaXAxisCats, true);
    *crosstab->GetRootNode(0) << report->GetChildOfType(kMetaYAxisCats, true);
    const CMetaNode* sets =
        report->GetChildOfType(kMetaReportSettings, true)->GetChildOfType(kMetaSets, true);
    for (CMetaNode* node = sets->m_pFirstChild; node; node = node->m_pNext) {
      CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
      subset.ExtractMetadata(static_cast<CMetaSetNode*>(node), cube_.get());
      subset.UpdateDefinition(cube_.get());
      EXPECT_EQ(subset.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
      for (int axis : {0, 1}) {
        crosstab->GetRootNode(axis)->UpdateSets(subset.GetTitle(), &subset, cube_.get());
      }
      read_.push_back(subset.MakeCopy());
    }
    return crosstab;
  }

  // Rows: the subset of Europe and North America placed twice side by side, before 2023.
  void PlaceRegionsTwice(Crosstab& crosstab) {
    CLabelRoot& rows = *crosstab.GetRootNode(0);
    regions_ = Parentage("Regions", "REG", "WORLD", {"EU"});
    crosstab.InsertLevelAt(-1, 0, false, false, {Category("TIME", "2023")}, &rows, false);
    crosstab.InsertSetAt(0, 0, regions_.get(), &rows, false, true);
    crosstab.InsertSetAt(0, 0, regions_.get(), &rows, false, true);
    ASSERT_EQ(Print(rows), "S Regions\n  s EU\n  s NA\nS Regions\n  s EU\n  s NA\nL 2023 c\n");
  }

  std::vector<std::unique_ptr<CSetDefinition>> read_;
  std::unique_ptr<CSetDefinition> regions_;
};

TEST_F(ReportRoundTrip, SubsetsOnBothAxesComeBackAsTheyWere) {
  Crosstab crosstab(cube_.get());
  // Columns: the channels as a subset, each with the revenue and cost measures below it.
  const auto channels = Parentage("Channels", "CHAN", "CHAN", {"RET"});
  crosstab.InsertSetAtLevel(-1, 0, false, false, channels.get(), crosstab.GetRootNode(1), false);
  crosstab.InsertLevelAt(0, 0, false, false, {Category("MEAS", "REV"), Category("MEAS", "COST")},
                         crosstab.GetRootNode(1), false);
  // Rows: Europe and North America; product lines and types below Europe only, one line hidden.
  CLabelRoot* rows = crosstab.GetRootNode(0);
  crosstab.InsertLevelAt(-1, 0, false, false, {Category("REG", "EU"), Category("REG", "NA")}, rows,
                         false);
  const auto lines = Parentage("Lines", "PROD", "PROD", {"CAMP", "TENT"});
  crosstab.InsertSetAtLevel(0, 0, true, false, lines.get(), rows, false);
  CLabelNode* hiking = rows->GetChildLabels()[0]->GetChildLabels()[0]->GetChildLabels()[1];
  ASSERT_EQ(hiking->GetCatCode(false), "HIKE");
  hiking->SetHidden(true);
  const std::string columns = Print(*crosstab.GetRootNode(1));
  const std::string row_labels = Print(*rows);
  ASSERT_TRUE(columns.starts_with("S Channels c\n  s RET c\n    L REV c\n    L COST c\n"))
      << columns;

  const std::string xml = Save(crosstab, {channels.get(), lines.get()});
  ASSERT_FALSE(xml.empty());
  const auto reopened = Open(xml);
  EXPECT_EQ(Print(*reopened->GetRootNode(1)), columns);
  EXPECT_EQ(Print(*reopened->GetRootNode(0)), row_labels);
  ASSERT_EQ(read_.size(), 2u);
  EXPECT_EQ(*read_[0], *channels);
  EXPECT_EQ(*read_[1], *lines);
}

// A step made at one of two placements of a subset side by side acts there alone, broken or not,
// and the report read back shows what the step left.
TEST_F(ReportRoundTrip, AStepBesideASubsetPlacedTwiceActsOnItsOwnPlacement) {
  const auto member = [](CLabelRoot& rows, int placement, int index) {
    return static_cast<CSetLabel*>(
        rows.GetChildLabels()[placement]->GetChildLabels()[static_cast<std::size_t>(index)]);
  };
  const struct {
    const char* step;
    void (*act)(Crosstab&, CLabelRoot&, CLabelManager& labels, ZVDSCategory* year,
                CSetLabel* first_of_first, CSetLabel* second_of_first);
    const char* rows;
  } cases[] = {
      {"Delete Category on a member of the first placement, broken",
       [](Crosstab& crosstab, CLabelRoot& rows, CLabelManager& labels, ZVDSCategory*, CSetLabel*,
          CSetLabel* second) {
         labels.BreakSet(second, false);
         CLabelNode collector;
         crosstab.DeleteCategoryAt(0, 1, rows.GetChildLabels()[1], &rows, &collector);
       },
       "L EU\nS Regions\n  s EU\n  s NA\nL 2023 c\n"},
      {"a drop before the first placement, broken",
       [](Crosstab& crosstab, CLabelRoot& rows, CLabelManager& labels, ZVDSCategory* year,
          CSetLabel* first, CSetLabel*) {
         labels.BreakSet(first, false);
         crosstab.InsertCategoryAt(0, 0, {year}, &rows, false, true);
       },
       "L 2024\nL EU\nL NA\nS Regions\n  s EU\n  s NA\nL 2023 c\n"},
      {"a drop before the first placement",
       [](Crosstab& crosstab, CLabelRoot& rows, CLabelManager&, ZVDSCategory* year, CSetLabel*,
          CSetLabel*) { crosstab.InsertCategoryAt(0, 0, {year}, &rows, false, true); },
       "L 2024\nS Regions\n  s EU\n  s NA\nS Regions\n  s EU\n  s NA\nL 2023 c\n"},
      {"a drop after the first placement",
       [](Crosstab& crosstab, CLabelRoot& rows, CLabelManager&, ZVDSCategory* year, CSetLabel*,
          CSetLabel*) { crosstab.InsertCategoryAt(0, 1, {year}, &rows, false, false); },
       "S Regions\n  s EU\n  s NA\nL 2024\nS Regions\n  s EU\n  s NA\nL 2023 c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    read_.clear();
    Crosstab crosstab(cube_.get());
    CLabelRoot& rows = *crosstab.GetRootNode(0);
    PlaceRegionsTwice(crosstab);
    c.act(crosstab, rows, crosstab, Category("TIME", "2024"), member(rows, 0, 0),
          member(rows, 0, 1));
    EXPECT_EQ(Print(rows), c.rows);
    // The reader makes the first level common, where every label has the one parent anyway.
    const auto reopened = Open(Save(crosstab, {regions_.get()}));
    EXPECT_EQ(WithoutCommonFlags(Print(*reopened->GetRootNode(0))), WithoutCommonFlags(c.rows));
  }
}

TEST_F(ReportRoundTrip, HidingAMemberOfASubsetPlacedTwiceHidesItInItsOwnPlacement) {
  Crosstab crosstab(cube_.get());
  CLabelRoot& rows = *crosstab.GetRootNode(0);
  PlaceRegionsTwice(crosstab);
  CLabelNode* america = rows.GetChildLabels()[0]->GetChildLabels()[1];
  rows.HideSelected({{0, america}});
  EXPECT_EQ(Print(rows), "S Regions\n  s EU\n  s NA h\nS Regions\n  s EU\n  s NA\nL 2023 c\n");
}

}  // namespace
