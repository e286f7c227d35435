// Rebuilding a sheet from a read report document: both label trees, the filter, suppression,
// display currencies, properties, subsets, ranks, deployment record and news item. Updating the
// worksheet afterwards is the caller's business.
#include <algorithm>
#include <limits>
#include <unordered_map>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "server/excel/server_sheet.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"
#include "zvds/zvds.h"

namespace {

CMetaNode* Exact(const CMetaNode* node, std::uint64_t code) {
  return node ? node->GetChildOfType(code, true) : nullptr;
}

// Each child of `node` whose type is exactly `code`.
template <class Visit>
void ForEachExact(const CMetaNode* node, std::uint64_t code, Visit visit) {
  for (CMetaNode* child = node ? node->m_pFirstChild : nullptr; child; child = child->m_pNext) {
    if (child->Type() == code) visit(child);
  }
}

// The filter's categories as one encoded context; empty when it names none.
std::string EncodedFilter(ZVDSCube* cube, const CMetaNode* filter) {
  std::string text;
  ForEachExact(filter, kMetaCategory, [&](CMetaNode* child) {
    const auto* category = dynamic_cast<const CMetaCatNode*>(child);
    std::string piece;
    if (!category ||
        cube->EncodeQuery(category->m_strDimCode, category->m_strCatCode, piece) != 0) {
      return;
    }
    text += (text.empty() ? "" : " ") + piece;
  });
  return text;
}

void ApplyCurrencies(ZVDSCube* cube, const CMetaNode* currencies) {
  if (!currencies) return;
  NodeArray children;
  cube->CountChildren(BaseTypeNode::kCategory, &children);
  const auto measures = std::ranges::find_if(children, [](BaseTypeNode* child) {
    auto* category = dynamic_cast<ZVDSCategory*>(child);
    return category && category->IsMeasure(false);
  });
  if (measures == children.end()) return;
  const std::uint32_t dimension = static_cast<ZVDSCategory*>(*measures)->GetDimensionID();
  ForEachExact(currencies, kMetaCurrency, [&](CMetaNode* child) {
    const auto* node = dynamic_cast<const CMetaCurrencyNode*>(child);
    if (!node || node->m_strCatCode.empty()) return;
    ZVDS_CATEGORY measure{};
    if (zvdsFindCategory(cube->GetConnection(), dimension, node->m_strCatCode.c_str(), &measure) !=
            0 ||
        node->m_strCurrency.empty()) {
      return;
    }
    if (const std::uint32_t currency = cube->GetCurrencyID(node->m_strCurrency); currency != 0) {
      cube->SetDisplayCurrency(measure.category_id, currency);
    }
  });
}

void ApplyDeployment(const CMetaNode* node, CSheetManager& sheet) {
  const auto* deployment = dynamic_cast<const CMetaDeploymentNode*>(node);
  if (!deployment) return;
  if (!sheet.GetDeployment()) sheet.SetDeployment(std::make_unique<CDeployment>());
  CDeployment& record = *sheet.GetDeployment();
  record.long_short_names = deployment->m_bLongShortNames ? 1 : 0;
  record.currency = deployment->m_bCurrency ? 1 : 0;
  record.suppression = deployment->m_bSuppression ? 1 : 0;
  record.swap_row_column = deployment->m_bSwapRowColumn ? 1 : 0;
  record.filters.clear();
  ForEachExact(deployment, kMetaDeploymentFilter, [&](CMetaNode* child) {
    record.filters.push_back(static_cast<CMetaDeploymentFilterNode*>(child)->m_strDimCode);
  });
}

}  // namespace

// Every required part is looked for before anything changes, so a document lacking one leaves
// the sheet as it was. A sheet that held a report before gives up its labels, subsets, deployment
// record and news item first, so nothing of the old report mixes with the new one.
std::int32_t CServerSheet::ApplyReportXML(ZVDSCube* cube, CMetaNode* report) {
  CMetaNode* columns = Exact(report, kMetaXAxisCats);
  CMetaNode* rows = Exact(report, kMetaYAxisCats);
  CMetaNode* filter = Exact(report, kMetaFilter);
  auto* settings = dynamic_cast<CMetaReportSettingsNode*>(Exact(report, kMetaReportSettings));
  if (!cube || !columns || !rows || !filter || !settings) return 1;
  // A crosstab this sheet wrote before goes at the next clearing, however small the one read.
  std::int32_t written_rows = 0, written_columns = 0;
  GetWrittenArea(written_rows, written_columns);

  ClearSetList();
  SetDeployment(nullptr);
  SetNewsItemId({});
  GetRootNode(kColumnAxis)->RemoveAllChildren();
  GetRootNode(kRowAxis)->RemoveAllChildren();
  *GetRootNode(kColumnAxis) << columns;
  *GetRootNode(kRowAxis) << rows;
  SetCrossTabParams();

  if (const std::string context = EncodedFilter(cube, filter); !context.empty()) {
    GetPointerToQueryContext()->Set(context, cube);
  }

  switch (settings->m_nSuppression) {
    case 0:
      SetProperty(kSuppressColumns, false);
      SetProperty(kSuppressRows, false);
      GetRootNode(kColumnAxis)->SuppressAll(false);
      GetRootNode(kRowAxis)->SuppressAll(false);
      break;
    case 1:
      SetProperty(kSuppressColumns, true);
      SetProperty(kSuppressRows, true);
      break;
    case 2: SetProperty(kSuppressRows, true); break;
    case 3: SetProperty(kSuppressColumns, true); break;
    default: break;
  }
  ApplyCurrencies(cube, Exact(settings, kMetaCurrencies));
  if (CMetaNode* properties = Exact(settings, kMetaSheetProperties)) {
    ApplySheetProperties(properties);
  }
  if (CMetaNode* sets = Exact(settings, kMetaSets)) ApplySetNodes(cube, sets);
  UpdateSets(cube);
  SetRankOrdinalMap();
  // The labels as the saved ranks showed them, so the rebuilt crosstab is the one saved.
  ShowRanksAsSaved();
  ApplyDeployment(Exact(report, kMetaDeployment), *this);
  if (const auto* news = dynamic_cast<const CMetaNewsItemNode*>(Exact(report, kMetaNewsItem))) {
    SetNewsItemId(news->m_strNewsItemID);
  }
  if (written_rows > 0) {
    std::int32_t pending_rows = 0, pending_columns = 0;
    TakePendingClear(pending_rows, pending_columns);
    SetPendingClear(std::max(pending_rows, written_rows),
                    std::max(pending_columns, written_columns));
  }
  return 0;
}

// The saved crosstab size becomes the next clearing's area; it comes from outside, so it is kept
// inside the worksheet, and a size below 1 clears nothing extra.
void CServerSheet::ApplySheetProperties(CMetaNode* node) {
  const auto* properties = dynamic_cast<const CMetaSheetPropsNode*>(node);
  if (!properties) return;
  for (const auto& [property, bit] : kReportPropertyBits) {
    SetProperty(property, (properties->m_nProperties & bit) != 0);
  }
  // Without it the loaded sheet took the preference, and the next update no longer brought back
  // the categories the saved one did.
  if (properties->m_nUpdateCategories >= 0) SetAutoUpdateCats(properties->m_nUpdateCategories != 0);
  const auto clamp = [](std::int32_t value, std::int32_t limit) {
    return value < 1 ? 0 : std::min(value, limit);
  };
  SetPendingClear(clamp(properties->m_nRows, MaxRows()), clamp(properties->m_nCols, MaxColumns()));
}

// Find and value subsets go first, so that advanced subsets find them whatever the document's
// order. The list then takes the document's order back: it is the order the sheet that saved it
// listed its subsets in, and the order the next save writes (find and value subsets keep theirs
// among themselves, which is all an advanced subset's references count on).
void CServerSheet::ApplySetNodes(ZVDSCube* cube, CMetaNode* sets) {
  CSetArray& list = GetSetDefinitions();
  SetMap finds, values;
  std::unordered_map<const CSetDefinition*, std::size_t> places;
  for (const bool restrictions : {true, false}) {
    std::size_t place = 0;
    for (CMetaNode* child = sets->m_pFirstChild; child; child = child->m_pNext, ++place) {
      const std::size_t before = list.size();
      const std::uint64_t type = child->Type();
      if (restrictions && type == kMetaFindSet) ApplyFindSetNode(cube, child, finds);
      if (restrictions && type == kMetaValueRestriction) ApplyValueSetNode(cube, child, values);
      if (!restrictions && type == kMetaParentageSet) ApplyParentageSetNode(cube, child);
      if (!restrictions && type == kMetaAdvanceSet) ApplyAdvancedSetNode(cube, child, finds, values);
      if (list.size() > before) places[list.back().get()] = place;
    }
  }
  std::ranges::stable_sort(list, {}, [&](const std::unique_ptr<CSetDefinition>& entry) {
    const auto found = places.find(entry.get());
    return found == places.end() ? std::numeric_limits<std::size_t>::max() : found->second;
  });
}

void CServerSheet::RecordLastSubset(CMetaNode* node, CSetDefinition::SUBSET_TYPE kind,
                                    SetMap& map) {
  CSetArray& list = GetSetDefinitions();
  const auto* set = dynamic_cast<const CMetaSetNode*>(node);
  if (set && !list.empty() && list.back()->GetType() == kind) {
    map[set->m_strSetID] = list.back().get();
  }
}

void CServerSheet::ApplyFindSetNode(ZVDSCube* cube, CMetaNode* node, SetMap& finds) {
  auto* find = dynamic_cast<CMetaFindSetNode*>(node);
  if (!find) return;
  CFindSetDefinition subset;
  subset.ExtractMetadata(find, cube);
  SaveSubset(&subset);
  SetOptionsState(find->m_bShowOptions);
  RecordLastSubset(node, CSetDefinition::FIND_SUBSET, finds);
}

void CServerSheet::ApplyValueSetNode(ZVDSCube* cube, CMetaNode* node, SetMap& values) {
  auto* value = dynamic_cast<CMetaValRestrictNode*>(node);
  if (!value) return;
  CValueSetDefinition subset;
  subset.ExtractMetadata(value, cube);
  SaveSubset(&subset);
  RecordLastSubset(node, CSetDefinition::VALUE_RESTRICTION_SUBSET, values);
}

void CServerSheet::ApplyParentageSetNode(ZVDSCube* cube, CMetaNode* node) {
  auto* parentage = dynamic_cast<CMetaSetNode*>(node);
  if (!parentage || !Exact(node, kMetaCategory)) return;
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  subset.ExtractMetadata(parentage, cube);
  SaveSubset(&subset);
}

// A find subset is referred to by its place among the find subsets that can restrict this
// advanced subset; one that is not among them is left out rather than copied into the list.
void CServerSheet::ApplyAdvancedSetNode(ZVDSCube* cube, CMetaNode* node, const SetMap& finds,
                                        const SetMap& values) {
  auto* advanced = dynamic_cast<CMetaAdvancedSetNode*>(node);
  if (!advanced) return;
  CAdvSetDefinition subset(&GetSetDefinitions());
  subset.ExtractMetadata(advanced, cube);
  ForEachExact(node, kMetaFindSetReference, [&](CMetaNode* child) {
    const auto found = finds.find(static_cast<CMetaSetRefNode*>(child)->m_strSetID);
    if (found == finds.end()) return;
    const auto applying = subset.GetAllFindRestrictions();
    const auto place = std::ranges::find(applying, found->second);
    if (place == applying.end()) return;
    subset.RestrictByFind(static_cast<CFindSetDefinition*>(found->second),
                          static_cast<std::int32_t>(place - applying.begin()));
  });
  if (const auto found = values.find(advanced->m_strValueRestriction); found != values.end()) {
    const auto restrictions = subset.GetValueRestrictions();
    const auto place = std::ranges::find(restrictions, found->second);
    if (place != restrictions.end()) {
      subset.SetSelectedValueRestriction(static_cast<std::int32_t>(place - restrictions.begin()));
    }
  }
  SaveSubset(&subset);
}
