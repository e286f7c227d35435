#include "xmltr/meta/meta_factory.h"

#include <algorithm>
#include <array>

#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_rank_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

struct FactoryEntry {
  std::uint64_t code;
  std::string_view name;
  CMetaNode* (*make)();
};

template <typename Node>
CMetaNode* Make() {
  return new Node;
}

constexpr std::array<FactoryEntry, 48> kFactory{{
    {kMetaNull, "Null", Make<CMetaNode>},
    {kMetaReportRoot, "ReportRoot", Make<CMetaReportNode>},
    {kMetaCategory, "Category", Make<CMetaCatNode>},
    {kMetaXAxisCats, "XAxisCats", Make<CMetaNode>},
    {kMetaYAxisCats, "YAxisCats", Make<CMetaNode>},
    {kMetaSetLoc, "SetLoc", Make<CMetaSetLocNode>},
    {kMetaLevel, "Level", Make<CMetaLevelNode>},
    {kMetaLevels, "Levels", Make<CMetaNode>},
    {kMetaDimension, "Dimension", Make<CMetaDimNode>},
    {kMetaDimensions, "Dimensions", Make<CMetaNode>},
    {kMetaFilter, "Filter", Make<CMetaNode>},
    {kMetaReportSettings, "ReportSettings", Make<CMetaReportSettingsNode>},
    {kMetaCurrencies, "Currencies", Make<CMetaNode>},
    {kMetaCurrency, "Currency", Make<CMetaCurrencyNode>},
    {kMetaSets, "Sets", Make<CMetaNode>},
    {kMetaParentageSet, "ParentageSet", Make<CMetaParentageSetNode>},
    {kMetaAdvanceSet, "AdvanceSet", Make<CMetaAdvancedSetNode>},
    {kMetaFindSet, "FindSet", Make<CMetaFindSetNode>},
    {kMetaValueRestriction, "ValueRestriction", Make<CMetaValRestrictNode>},
    {kMetaSheetProperties, "SheetProperties", Make<CMetaSheetPropsNode>},
    {kMetaCubeRoot, "CubeRoot", Make<CMetaCubeNode>},
    {kMetaXCodes, "XCodes", Make<CMetaNode>},
    {kMetaXCode, "XCode", Make<CMetaXCodeNode>},
    {kMetaRankInfo, "RankInfo", Make<CMetaRankInfoNode>},
    {kMetaRankCache, "RankCache", Make<CMetaRankCacheNode>},
    {kMetaRankOrdinal, "RankOrdinal", Make<CMetaRankOrdinalNode>},
    {kMetaSetIncludeCats, "SetIncludeCats", Make<CMetaNode>},
    {kMetaSetExcludeCats, "SetExcludeCats", Make<CMetaNode>},
    {kMetaLabel, "Label", Make<CMetaLabelNode>},
    {kMetaSetLabel, "SetLabel", Make<CMetaSetLabelNode>},
    {kMetaRankLabel, "RankLabel", Make<CMetaRankLabelNode>},
    {kMetaRanking, "Ranking", Make<CMetaRankingNode>},
    {kMetaSortController, "SortController", Make<CMetaSortControllerNode>},
    {kMetaValueRestrictions, "ValueRestrictions", Make<CMetaNode>},
    {kMetaSelectedCats, "SelectedCats", Make<CMetaNode>},
    {kMetaDummyLabel, "DummyLabel", Make<CMetaLabelNode>},
    {kMetaIncludeCat, "IncludeCat", Make<CMetaCatNode>},
    {kMetaExcludeCat, "ExcludeCat", Make<CMetaCatNode>},
    {kMetaSelectedCat, "SelectedCat", Make<CMetaCatNode>},
    {kMetaIncludeDrillPathCat, "IncludeDrillPathCat", Make<CMetaCatNode>},
    {kMetaExcludeDrillPathCat, "ExcludeDrillPathCat", Make<CMetaCatNode>},
    {kMetaSetIncludeDrillPaths, "SetIncludeDrillPaths", Make<CMetaNode>},
    {kMetaSetExcludeDrillPaths, "SetExcludeDrillPaths", Make<CMetaNode>},
    {kMetaSetReference, "SetReference", Make<CMetaSetRefNode>},
    {kMetaFindSetReference, "SetReference", Make<CMetaSetRefNode>},
    {kMetaNewsItem, "NewsItem", Make<CMetaNewsItemNode>},
    {kMetaDeployment, "Deployment", Make<CMetaDeploymentNode>},
    {kMetaDeploymentFilter, "DeploymentFilter", Make<CMetaDeploymentFilterNode>},
}};

}  // namespace

std::unique_ptr<CMetaNode> CreateMetaNode(std::uint64_t code) {
  auto entry = std::ranges::find(kFactory, code, &FactoryEntry::code);
  if (entry == kFactory.end()) return nullptr;
  std::unique_ptr<CMetaNode> node(entry->make());
  node->m_nType = code;
  node->m_strName = entry->name;
  return node;
}
