// Metadata trees of reports and cubes as the server builds them for writing, and the golden
// documents they are compared with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <cstdlib>

#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_node.h"
#include "xmltr/meta/meta_rank_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace reports {

// Builds report and cube metadata trees under a root supplied by the test, and loads the golden
// text their output is compared with. Add makes a child by node code and hands it back typed;
// AddCategory fills the fields categories share on top of it, and the label, rank, report and cube
// builders stack on those two. Children keep the order of the calls, and tests that take a first
// child depend on it. Ids, codes and set keys are repeated by hand across branches, so a change to
// one needs its counterparts changed too.
template <typename Node = CMetaNode>
Node* Add(CMetaNode* parent, std::uint64_t code) {
  // The cast is unchecked: Node has to be the class AddChild creates for this code, and the
  // compiler does not notice a wrong pair.
  return static_cast<Node*>(parent->AddChild(code));
}

// Dimensions of the sample cube, in cube order.
inline const char* const kDimensions[] = {"Time", "Products", "Regions", "Measures"};

// The dimension argument indexes kDimensions, so it must be 0 to 3; 2 gives the code "Regions" and
// the index text "2". Node must derive from the category node, whose fields are set here.
template <typename Node = CMetaCatNode>
Node* AddCategory(CMetaNode* parent, std::uint64_t code, std::uint32_t id, const std::string& cat,
                  int dimension) {
  auto* node = Add<Node>(parent, code);
  node->m_nCatID = id;
  node->m_strCatCode = cat;
  node->m_strDimCode = kDimensions[dimension];
  node->m_strDimIdx = std::to_string(dimension);
  return node;
}

// For inner labels, common belongs on the first label of the run; the writer then puts the run in
// a nest group of its own instead of nesting it inside the outer group.
inline CMetaLabelNode* AddLabel(CMetaNode* parent, std::uint32_t id, const std::string& cat,
                                int dimension, bool common = false, bool hidden = false) {
  auto* label = AddCategory<CMetaLabelNode>(parent, kMetaLabel, id, cat, dimension);
  label->m_bCommon = common;
  label->m_bHidden = hidden;
  return label;
}

// The dimension indexes written here are the same positions AddCategory stores, so "Regions" is
// "2" in both places. Readers recover a category's dimension code through that index, which is why
// the two must agree.
inline CMetaReportNode* AddReport(CMetaNode* root, const std::string& title) {
  auto* report = Add<CMetaReportNode>(root, kMetaReportRoot);
  report->m_strTitle = title;
  report->m_nConnectionType = 1;
  report->m_strCubeLocation = "C:\\Cubes\\sales.mdc";
  report->m_strCubeName = "Sales";
  CMetaNode* dimensions = Add(report, kMetaDimensions);
  for (int i = 0; i < 4; ++i) {
    auto* dimension = Add<CMetaDimNode>(dimensions, kMetaDimension);
    dimension->m_strDimCode = kDimensions[i];
    dimension->m_strDimIdx = std::to_string(i);
  }
  return report;
}

// A rank on the column axis over the revenue measure, as the node library writes one.
inline CMetaRankLabelNode* AddRank(CMetaNode* parent, bool governing) {
  auto* rank = AddCategory<CMetaRankLabelNode>(parent, kMetaRankLabel, 401, "Revenue", 3);
  rank->m_strExpression = "Rank of Revenue";
  rank->m_strLabel = "Rank of Revenue";
  rank->m_nRankIndex = 0;
  auto* info = Add<CMetaRankInfoNode>(rank, kMetaRankInfo);
  info->m_strLabel = rank->m_strLabel;
  // Both orders get the same value, as if the user had not sorted again since the rank was made.
  info->m_nSortOrder = info->m_nInitialSortOrder = 2;
  info->m_bGoverning = governing;
  // With the count of five on the next line this asks for the bottom five, the range South is left
  // out of below.
  info->m_nTopBottom = 2;
  info->m_nCount = 5;
  info->m_bHighestIsOne = false;
  auto* cache = Add<CMetaRankCacheNode>(info, kMetaRankCache);
  cache->m_bInRankKept = true;
  // The cache first names the measure and the year the ordinals were computed for, then holds one
  // ordinal node per region.
  AddCategory(cache, kMetaCategory, 401, "Revenue", 3);
  AddCategory(cache, kMetaCategory, 11, "2000", 0);
  auto* first = AddCategory<CMetaRankOrdinalNode>(cache, kMetaRankOrdinal, 201, "North", 2);
  first->m_nOrdinal = 2;
  // Without an ordinal, left out of the bottom five.
  auto* second = AddCategory<CMetaRankOrdinalNode>(cache, kMetaRankOrdinal, 202, "South", 2);
  second->m_nOrdinal = -1;
  second->m_bInRank = false;
  auto* sort = Add<CMetaSortControllerNode>(rank, kMetaSortController);
  sort->m_nSortBy = 1;
  sort->m_bAutoSort = true;
  // The controller points at the rank by its expression text, not by the category id 401, so it is
  // copied from the rank to keep the two equal.
  sort->m_strCatID = rank->m_strExpression;
  sort->m_nSortOrder = 2;
  sort->m_bActive = governing;
  return rank;
}

// Every feature of a report at once: header, connection, sheet properties, filter, settings,
// subsets of the four kinds, both axes with nest groups, a hidden and a placeholder label, a
// subset placed on an axis, a rank with its cache and sort controller, deployment and news item.
inline CMetaReportNode* AddFullReport(CMetaNode* root) {
  auto* report = AddReport(root, " Q1 <Sales> & 'margins' ");
  // Added straight under the report here, but after reading it is found under the report settings.
  auto* properties = Add<CMetaSheetPropsNode>(report, kMetaSheetProperties);
  // The combined value is 0x51, which the reading side is checked against.
  properties->m_nProperties = 0x41 | 0x10;
  properties->m_nRows = 12;
  properties->m_nCols = 4;

  CMetaNode* columns = Add(report, kMetaXAxisCats);
  AddLabel(columns, 401, "Revenue", 3);
  AddLabel(columns, 402, "Cost", 3, false, true);
  AddRank(columns, true);

  CMetaNode* rows = Add(report, kMetaYAxisCats);
  CMetaLabelNode* north = AddLabel(rows, 201, "North", 2);
  AddLabel(rows, 202, "South", 2);
  // Name and key repeat those of the parentage set added further down, which is the subset being
  // placed.
  auto* placed = Add<CMetaSetLocNode>(rows, kMetaSetLoc);
  placed->m_strSetName = "Top products";
  placed->m_strSetKey = "0";
  for (std::uint32_t id : {301u, 302u}) {
    auto* member = AddCategory<CMetaSetLabelNode>(placed, kMetaSetLabel, id,
                                                  "P" + std::to_string(id), 1);
    // 301 stays visible and 302 is hidden, so both states pass through the document.
    member->m_bHidden = id == 302;
  }
  // The years repeat under every region: written once, under the first.
  AddLabel(north, 11, "2000", 0, true);
  // Left without the common flag: the one on the first year already covers the run.
  AddLabel(north, 12, "2001", 0);
  // A placeholder carries the id and code of the label it stands under, here North.
  auto* dummy = AddCategory<CMetaLabelNode>(north, kMetaDummyLabel, 201, "North", 2);
  (void)dummy;

  CMetaNode* filter = Add(report, kMetaFilter);
  // Keep this year first: a reading test takes the filter's first child to be it.
  AddCategory(filter, kMetaCategory, 11, "2000", 0);
  AddCategory(filter, kMetaCategory, 0xFFFFFFFF, "", 1);

  auto* settings = Add<CMetaReportSettingsNode>(report, kMetaReportSettings);
  settings->m_nSuppression = 2;
  auto* ranking = Add<CMetaRankingNode>(settings, kMetaRanking);
  ranking->m_nLastID = 0;
  ranking->m_nColIndex = 0;
  CMetaNode* currencies = Add(settings, kMetaCurrencies);
  auto* currency = AddCategory<CMetaCurrencyNode>(currencies, kMetaCurrency, 401, "Revenue", 3);
  currency->m_strCurrency = "EUR";

  CMetaNode* sets = Add(settings, kMetaSets);
  auto* parentage = Add<CMetaParentageSetNode>(sets, kMetaParentageSet);
  parentage->m_strSetID = "0";
  parentage->m_strSetName = "Top products";
  parentage->m_nQueryType = 2;
  parentage->m_nCatID = 300;
  AddCategory(parentage, kMetaCategory, 300, "All products", 1);

  auto* find = Add<CMetaFindSetNode>(sets, kMetaFindSet);
  find->m_strSetID = "1";
  find->m_strSetName = "Outdoor";
  find->m_strAlias = "Outdoor gear";
  find->m_strFindString = "tent*";
  find->m_nPatternMatch = 1;
  find->m_bMatchCase = true;
  find->m_bWildCards = true;
  find->m_strDimCode = "Products";

  auto* value = Add<CMetaValRestrictNode>(sets, kMetaValueRestriction);
  value->m_strSetID = "2";
  value->m_strSetName = value->m_strAlias = "Revenue between 0.1 and 2.5e6";
  value->m_nFilterType = 16;
  // 0.1 has no exact binary form, so the byte comparison after a round trip also covers how the
  // number is turned into text.
  value->m_dValue = 0.1;
  value->m_dUpperValue = 2.5e6;
  // These two ids match the two category children added just below.
  value->m_nDimCatID = 200;
  value->m_nMeasureCatID = 401;
  AddCategory(value, kMetaCategory, 200, "All regions", 2);
  AddCategory(value, kMetaCategory, 401, "Revenue", 3);
  AddCategory(Add(value, kMetaSelectedCats), kMetaSelectedCat, 11, "2000", 0);

  auto* advanced = Add<CMetaAdvancedSetNode>(sets, kMetaAdvanceSet);
  advanced->m_strSetID = "3";
  advanced->m_strSetName = "Big outdoor products";
  // An advanced set refers to others by set id: "2" is the value restriction and "1", below, the
  // find set. Renumbering either breaks the link.
  advanced->m_strValueRestriction = "2";
  advanced->m_strDimCode = "Products";
  Add<CMetaSetRefNode>(advanced, kMetaFindSetReference)->m_strSetID = "1";
  auto* level = Add<CMetaLevelNode>(Add(advanced, kMetaLevels), kMetaLevel);
  level->m_strLevelCode = "Product line";
  level->m_strDimIdx = "1";
  level->m_strLevelID = "2";
  AddCategory(Add(advanced, kMetaSetIncludeCats), kMetaIncludeCat, 301, "P301", 1);
  AddCategory(Add(advanced, kMetaSetExcludeCats), kMetaExcludeCat, 303, "P303", 1);
  AddCategory(Add(advanced, kMetaSetIncludeDrillPaths), kMetaIncludeDrillPathCat, 300,
              "All products", 1);
  AddCategory(Add(advanced, kMetaSetExcludeDrillPaths), kMetaExcludeDrillPathCat, 304, "P304", 1);

  auto* deployment = Add<CMetaDeploymentNode>(report, kMetaDeployment);
  deployment->m_bCurrency = deployment->m_bSwapRowColumn = true;
  Add<CMetaDeploymentFilterNode>(deployment, kMetaDeploymentFilter)->m_strDimCode = "Regions";
  Add<CMetaNewsItemNode>(report, kMetaNewsItem)->m_strNewsItemID = "news-17";
  return report;
}

inline CMetaCubeNode* AddCube(CMetaNode* root) {
  auto* cube = Add<CMetaCubeNode>(root, kMetaCubeRoot);
  cube->m_nConnectionType = 2;
  cube->m_strCubeName = "Sales";
  cube->m_strCubeLocation = "finance-server";
  cube->m_bAutoOpen = true;
  // Set by hand, so it must equal the number of pairs in the loop below.
  cube->m_nXCodeCount = 3;
  CMetaNode* xcodes = Add(cube, kMetaXCodes);
  // Each std::pair decays its literals to const char*, so the pairs share one type and can form a
  // single list.
  for (auto [code, xcode_text] : {std::pair{"Time!2000", "a"}, std::pair{"Products!P301", "b"},
                                  std::pair{"Regions!North", "c1"}}) {
    auto* xcode = Add<CMetaXCodeNode>(xcodes, kMetaXCode);
    xcode->m_strCICode = code;
    xcode->m_strXCode = xcode_text;
  }
  return cube;
}

inline std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(ZVXL_GOLDEN_DIR) / name;
}

// The golden document, or the written one stored as the new golden document when
// ZVXL_UPDATE_GOLDEN is set (review the difference before committing it).
inline std::string Golden(const std::string& name, const std::string& written) {
  // Only presence counts, so even a value of 0 rewrites the file. Returning the written text makes
  // the caller's comparison hold in this mode.
  if (std::getenv("ZVXL_UPDATE_GOLDEN")) {
    std::ofstream(GoldenPath(name), std::ios::binary) << written;
    return written;
  }
  // Binary mode keeps line ends as stored, since the comparison is byte for byte. A missing file
  // yields an empty string, so the comparison fails for any non-empty document.
  std::ifstream file(GoldenPath(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace reports
