// Building a sheet's report document: the cube it shows, both label trees, the filter, the
// settings with currencies, ranking and subsets, the sheet's properties, its deployment record
// and its news item, as a metadata tree that the translator turns into text.
#include <algorithm>
#include <unordered_map>

#include "common/connection_string.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "server/excel/server_sheet.h"
#include "xmltr/translator/xml_translator.h"

namespace {

// The result keeps one entry per child of the cube, null where the child is no category, so an
// index here is the child's position in the cube. DimensionIndexText and AddDimensions both write
// that index, so nulls must not be filtered out, and callers have to test each entry.
std::vector<ZVDSCategory*> CubeChildren(ZVDSCube* cube) {
  NodeArray children;
  cube->CountChildren(BaseTypeNode::kAnyType, &children);
  std::vector<ZVDSCategory*> categories;
  for (BaseTypeNode* child : children) categories.push_back(dynamic_cast<ZVDSCategory*>(child));
  return categories;
}

// The position of the cube child whose dimension code is exactly `code`; empty when none is.
std::string DimensionIndexText(ZVDSCube* cube, const std::string& code) {
  const std::vector<ZVDSCategory*> children = CubeChildren(cube);
  for (std::size_t i = 0; i < children.size(); ++i) {
    // The first match wins, and null entries still count: with children {null, A, B} the code of B
    // gives "2".
    if (children[i] && children[i]->GetDimCode() == code) return std::to_string(i);
  }
  return {};
}

// The cube's title doubles as its connection string. The type written, 2 for a remote cube and 1
// for a local one, records which of the two parsers split it into location and name.
void FillConnection(ZVDSCube* cube, CMetaReportNode& report) {
  const std::string& name = cube->GetTitle();
  if (IsRemoteConnectionString(name)) {
    report.m_nConnectionType = 2;
    ParseRemoteConnectionString(name, report.m_strCubeLocation, report.m_strCubeName);
  } else {
    report.m_nConnectionType = 1;
    ParseLocalConnectionString(name, report.m_strCubeLocation, report.m_strCubeName);
  }
}

void AddDimensions(ZVDSCube* cube, CMetaNode* report) {
  CMetaNode* dimensions = report->AddChild(kMetaDimensions);
  const std::vector<ZVDSCategory*> children = CubeChildren(cube);
  for (std::size_t i = 0; i < children.size(); ++i) {
    auto* dimension = static_cast<CMetaDimNode*>(dimensions->AddChild(kMetaDimension));
    // A child that is no category still gets its node, with an empty code, so that the indexes
    // written stay aligned with those DimensionIndexText gives.
    if (children[i]) children[i]->GetText(ZVDS_TEXT_CODE, dimension->m_strDimCode, true);
    dimension->m_strDimIdx = std::to_string(i);
  }
}

// The measure dimension always, other dimensions only where the sheet's filter leaves the cube's
// default. A place whose category the cube lost is written by the lost category's codes, not by
// the default that stands in for it, so that a load finds it missing again (or shows it, once
// the file has it again).
void AddFilter(ZVDSCube* cube, CQueryContext& context, CMetaNode* report) {
  CMetaNode* filter = report->AddChild(kMetaFilter);
  // A context built afresh from the cube serves as the set of defaults that the sheet's own
  // context is compared with, place by place.
  const CQueryContext defaults(cube);
  const std::vector<ZVDSCategory*>& sheet = context.GetCategories();
  for (std::size_t j = 0; j < sheet.size(); ++j) {
    if (const CQueryContext::LostPlace* lost = context.GetLostPlace(j);
        lost && !lost->category_code.empty()) {
      auto* node = static_cast<CMetaCatNode*>(filter->AddChild(kMetaCategory));
      node->m_strDimIdx = std::to_string(j);
      node->m_nCatID = cube->LostCategoryID(lost->dimension_code, lost->category_code);
      node->m_strCatCode = lost->category_code;
      continue;
    }
    ZVDSCategory* category = sheet[j];
    if (!category) continue;
    const ZVDSCategory* standard =
        j < defaults.GetCategories().size() ? defaults.GetCategories()[j] : nullptr;
    // Categories are compared by ID. With a default of 10, a sheet category 10 is skipped unless
    // it is a measure, while 12 is written. A place beyond the end of the defaults has nothing to
    // compare with and counts as filtered.
    const bool filtered = !standard || standard->GetCategoryID() != category->GetCategoryID();
    if (!filtered && !category->IsMeasure(false)) continue;
    auto* node = static_cast<CMetaCatNode*>(filter->AddChild(kMetaCategory));
    node->m_strDimIdx = std::to_string(j);
    node->m_nCatID = category->GetCategoryID();
    category->GetText(ZVDS_TEXT_CODE, node->m_strCatCode, false);
  }
}

// The numbers are those the switch in ApplyReportXML reads back: 0 none, 1 both axes, 2 rows only,
// 3 columns only. Both must change together.
std::int32_t SuppressionKind(const CSheetManager& sheet) {
  const bool rows = sheet.GetSuppressRows(), columns = sheet.GetSuppressColumns();
  return rows && columns ? 1 : columns ? 3 : rows ? 2 : 0;
}

// Ranks and their axis: how many distinct ranks the axis holds and the leaf position of its
// governing one (-1 when it has none).
void RankCount(CLabelManager& sheet, CLabelNode* root, std::int32_t& count, std::int32_t& index) {
  NodeArray ranks;
  root->GetRankLeaves(false, true, &ranks, true, -1);
  // The outputs get their "no ranks" values before the early return, so the caller can add up the
  // counts and save the index without a test of its own.
  count = 0;
  index = -1;
  if (ranks.empty()) return;
  count = CLabelManager::GetNumDistinctRanks(&ranks);
  CLabelNode* governing = CLabelManager::GetGoverningRankFromRankList(ranks);
  index = sheet.GetLeafPos(governing);
}

// A sheet without a record gets no node at all, and a load then leaves the rebuilt sheet without
// one too. The has_filters flag is not written, because PublishToMarqen derives it again from the
// filter list before it uses the record.
void AddDeployment(const CDeployment* record, CMetaNode* report) {
  if (!record) return;
  auto* node = static_cast<CMetaDeploymentNode*>(report->AddChild(kMetaDeployment));
  node->m_bLongShortNames = record->long_short_names != 0;
  node->m_bCurrency = record->currency != 0;
  node->m_bSuppression = record->suppression != 0;
  node->m_bSwapRowColumn = record->swap_row_column != 0;
  for (const std::string& text : record->filters) {
    static_cast<CMetaDeploymentFilterNode*>(node->AddChild(kMetaDeploymentFilter))->m_strDimCode =
        text;
  }
}

}  // namespace

std::vector<ZVDSCategory*> CServerSheet::MeasuresOf(ZVDSCube* cube) {
  for (ZVDSCategory* dimension : CubeChildren(cube)) {
    if (!dimension || !dimension->IsMeasure(false)) continue;
    // Dummy children lead to an expansion, which has to happen before the categories are listed
    // below, or measures not loaded yet would be missing.
    if (dimension->CountChildren(BaseTypeNode::kDummy, nullptr) > 0) {
      dimension->ExpandAllChildren();
    }
    NodeArray children;
    dimension->CountChildren(BaseTypeNode::kCategory, &children);
    std::vector<ZVDSCategory*> measures;
    for (BaseTypeNode* child : children) {
      if (auto* measure = dynamic_cast<ZVDSCategory*>(child)) measures.push_back(measure);
    }
    return measures;
  }
  return {};
}

// The tree is built under a local translator and becomes text only in the last step. Subsets must
// be in the tree before the locations on the axes can be given their ids, which is why the two
// axis nodes are kept in variables. A null cube and any standard exception on the way both give an
// empty string, so no half-built document gets out.
std::string CServerSheet::GetReportXML(ZVDSCube* cube, const std::string* title) {
  if (!cube) return {};
  try {
    XMLTranslator translator;
    auto* report =
        static_cast<CMetaReportNode*>(translator.AccessMetaRoot()->AddChild(kMetaReportRoot));
    FillConnection(cube, *report);
    if (title) report->m_strTitle = *title;
    AddDimensions(cube, report);

    // Both calls prepare the sheet's labels, so they come before the label trees are written into
    // the axis nodes below.
    AssignOppositeAxesToRankNodes();
    AssignFirstSerialisationBranches();
    CMetaNode* columns = report->AddChild(kMetaXAxisCats);
    *GetRootNode(kColumnAxis) >> columns;
    CMetaNode* rows = report->AddChild(kMetaYAxisCats);
    *GetRootNode(kRowAxis) >> rows;
    AddFilter(cube, *GetPointerToQueryContext(), report);

    auto* settings = static_cast<CMetaReportSettingsNode*>(report->AddChild(kMetaReportSettings));
    settings->m_nSuppression = SuppressionKind(*this);
    CMetaNode* currencies = settings->AddChild(kMetaCurrencies);
    for (ZVDSCategory* measure : MeasuresOf(cube)) {
      std::uint32_t currency = 0;
      // A failed look-up and a currency ID of 0 are treated alike: the measure has no display
      // currency and gets no node.
      if (cube->GetDisplayCurrency(measure->GetCategoryID(), currency) != 0 || currency == 0) {
        continue;
      }
      // AddCategoryNode takes the type code as two 32-bit halves, hence the mask. It also fills in
      // the category code, by which ApplyCurrencies finds the measure again; the currency likewise
      // travels as its code, not as its ID.
      auto* node = static_cast<CMetaCurrencyNode*>(
          AddCategoryNode(measure, cube, currencies, kMetaCurrency & 0xFFFFFFFF, 0));
      node->m_strCurrency = cube->GetCurrencyCode(currency);
    }
    auto* ranking = static_cast<CMetaRankingNode*>(settings->AddChild(kMetaRanking));
    std::int32_t column_ranks = 0, row_ranks = 0;
    RankCount(*this, GetRootNode(kColumnAxis), column_ranks, ranking->m_nColIndex);
    RankCount(*this, GetRootNode(kRowAxis), row_ranks, ranking->m_nRowIndex);
    // The last ID counts from zero over both axes: two column ranks and one row rank give 2, and a
    // sheet without ranks gives -1.
    ranking->m_nLastID = column_ranks + row_ranks - 1;
    CMetaNode* sets = settings->AddChild(kMetaSets);
    FillSheetProperties(static_cast<CMetaSheetPropsNode*>(report->AddChild(kMetaSheetProperties)));
    AddSetNodes(cube, sets);
    // Locations are matched to subsets by name, so this works only after AddSetNodes has given
    // every written subset its name and id.
    ResolveSetLocations(sets, columns);
    ResolveSetLocations(sets, rows);
    AddDeployment(GetDeployment(), report);
    static_cast<CMetaNewsItemNode*>(report->AddChild(kMetaNewsItem))->m_strNewsItemID =
        GetNewsItemId();
    return translator.GenerateReportXML();
  } catch (const std::exception&) {
    return {};
  }
}

// Saving and loading both run through this table, so changing a bit would make documents saved
// earlier load with the wrong properties. With only kAutoUpdate and kIndent on, the saved word is
// 0x01 | 0x08 = 9.
const std::pair<CSheetManager::PROPERTY, std::uint32_t> CServerSheet::kReportPropertyBits[7] = {
    {kAutoUpdate, 0x01},      {kFormatMeasures, 0x02}, {kFormatBorders, 0x04},  {kIndent, 0x08},
    {kQueriesProperty, 0x10}, {kBoldDrillUp, 0x20},    {kDisplayContext, 0x40},
};

void CServerSheet::FillSheetProperties(CMetaSheetPropsNode* node) {
  node->m_nProperties = 0;
  for (const auto& [property, bit] : kReportPropertyBits) {
    if (GetProperty(property)) node->m_nProperties |= bit;
  }
  // The value is always 0 or 1, because ApplySheetProperties takes a negative one as absent and
  // then leaves the sheet's setting alone.
  node->m_nUpdateCategories = GetAutoUpdateCats() ? 1 : 0;
  // The crosstab's size is saved for clearing, not for layout: ApplySheetProperties limits it to
  // the worksheet and makes it the pending clear area.
  node->m_nRows = GetCrosstabRows();
  node->m_nCols = GetCrosstabCols();
}

// Each builder adds the fields of its own kind and returns null when the subset cannot be written;
// the fields common to all subsets are filled in here afterwards.
void CServerSheet::AddSetNodes(ZVDSCube* cube, CMetaNode* sets) {
  CSetArray& list = GetSetDefinitions();
  for (std::size_t i = 0; i < list.size(); ++i) {
    CSetDefinition* subset = list[i].get();
    CMetaNode* made = nullptr;
    switch (subset->GetType()) {
      case CSetDefinition::PARENTAGE_SUBSET: made = AddParentageSetNode(subset, cube, sets); break;
      case CSetDefinition::FIND_SUBSET: made = AddFindSetNode(subset, cube, sets); break;
      case CSetDefinition::VALUE_RESTRICTION_SUBSET:
        made = AddValueSetNode(subset, cube, sets);
        break;
      case CSetDefinition::ADVANCED_SUBSET: made = AddAdvancedSetNode(subset, cube, sets); break;
      default: break;
    }
    auto* node = dynamic_cast<CMetaSetNode*>(made);
    if (!node) continue;
    // The id is the position in the sheet's list, the same number SetPositionText gives, so
    // references between subsets agree with it. A subset that was not written leaves a gap: if the
    // second of three is skipped, the ids are 0 and 2.
    node->m_strSetID = std::to_string(i);
    if (node->m_strSetName.empty()) node->m_strSetName = subset->GetTitle();
    if (node->m_strAlias.empty()) node->m_strAlias = subset->GetUserAlias();
    // The options state belongs to the sheet, not to one subset, so every find node carries the
    // same value.
    if (auto* find = dynamic_cast<CMetaFindSetNode*>(node))
      find->m_bShowOptions = GetOptionsState();
    // For a value restriction the name replaces any user alias set just above. This must stay
    // after the name has been filled in, since that may have come from the title.
    if (auto* value = dynamic_cast<CMetaValRestrictNode*>(node))
      value->m_strAlias = value->m_strSetName;
  }
}

CMetaNode* CServerSheet::AddParentageSetNode(CSetDefinition* subset, ZVDSCube* cube,
                                             CMetaNode* sets) {
  auto* node = static_cast<CMetaParentageSetNode*>(sets->AddChild(kMetaParentageSet));
  const std::size_t levels = subset->GetLevelCats().size();
  // One level gives 0, two give 1, and any other number, none included, gives 2.
  node->m_nQueryType = levels == 1 ? 0 : levels == 2 ? 1 : 2;
  node->m_nCatID = subset->GetRootCatID();
  // Without a root pointer the node has only the root's ID and no category child, and
  // ApplyParentageSetNode passes over such a node on loading.
  if (ZVDSCategory* root = subset->GetRootCatPtr()) {
    AddCategoryNode(root, cube, node, kMetaCategory, 0);
  }
  return node;
}

// The find definition's own flag word is what is saved: one pattern bit (both the begins and
// the ends bit mean the whole name), case, long names (0x10) and wildcards (0x20).
CMetaNode* CServerSheet::AddFindSetNode(CSetDefinition* subset, ZVDSCube* cube, CMetaNode* sets) {
  auto* find = dynamic_cast<CFindSetDefinition*>(subset);
  if (!find) return nullptr;
  auto* node = static_cast<CMetaFindSetNode*>(sets->AddChild(kMetaFindSet));
  const std::uint32_t flags = find->GetFlags();
  // The bits are tested in this order, so a whole-name search, which has both the begins and the
  // ends bit, is saved as pattern 1 with m_bMatchWhole set. With none of the three bits the node
  // keeps its initial pattern.
  if (flags & find_flag::kContains) {
    node->m_nPatternMatch = 0;
  } else if (flags & find_flag::kBeginsWith) {
    node->m_nPatternMatch = 1;
  } else if (flags & find_flag::kEndsWith) {
    node->m_nPatternMatch = 2;
  }
  const std::uint32_t whole = find_flag::kBeginsWith | find_flag::kEndsWith;
  node->m_bMatchWhole = (flags & whole) == whole;
  node->m_bMatchCase = (flags & find_flag::kMatchCase) != 0;
  node->m_bLongNames = (flags & find_flag::kLongNames) != 0;
  node->m_bWildCards = (flags & find_flag::kWildCards) != 0;
  node->m_strFindString = find->GetFindString();
  const std::vector<ZVDSCategory*>& searched = find->GetSearchDimensions();
  const std::vector<ZVDSCategory*> dimensions = CubeChildren(cube);
  // A dimension code is written only when the search covers exactly one dimension and that is a
  // direct child of the cube, compared by pointer. A search over several dimensions is saved
  // without a code.
  if (searched.size() == 1 && std::ranges::find(dimensions, searched.front()) != dimensions.end()) {
    node->m_strDimCode = searched.front()->GetDimCode();
  }
  return node;
}

CMetaNode* CServerSheet::AddValueSetNode(CSetDefinition* subset, ZVDSCube* cube, CMetaNode* sets) {
  auto* value = dynamic_cast<CValueSetDefinition*>(subset);
  // The path holds the dimension's category first, the measure last and the selected categories
  // between them, so it needs at least two entries. These checks come before AddChild, so a
  // rejected subset leaves no node behind.
  if (!value || value->GetContextCats().size() < 2) return nullptr;
  const std::vector<ZVDSCategory*>& path = value->GetContextCats();
  if (!path.front() || !path.back()) return nullptr;
  auto* node = static_cast<CMetaValRestrictNode*>(sets->AddChild(kMetaValueRestriction));
  const std::int32_t kind = value->GetRestrictionType();
  // The kind becomes a single bit: 1 gives 1, 2 gives 2, 3 gives 4. Kind 0 is handled apart, since
  // it would shift by -1.
  node->m_nFilterType = kind == 0 ? 0 : 1 << (kind - 1);
  // Largest and smallest use their first bound as a whole count, the other restrictions as a
  // value; only a between restriction has a second bound to save.
  if (kind == CSetDefinition::LARGEST || kind == CSetDefinition::SMALLEST) {
    node->m_nCount = value->GetFirstBound().GetInt32();
  } else if (kind != CSetDefinition::NO_VALUE_RESTRICTION) {
    node->m_dValue = value->GetFirstBound().GetFloat();
  }
  if (kind == CSetDefinition::BETWEEN) node->m_dUpperValue = value->GetSecondBound().GetFloat();
  node->m_strSetName = value->GetName();
  node->m_nMeasureCatID = path.back()->GetCategoryID();
  node->m_nDimCatID = path.front()->GetCategoryID();
  // Both children have the same type code, so their order, dimension before measure, has to be
  // kept.
  AddCategoryNode(path.front(), cube, node, kMetaCategory, 0);
  AddCategoryNode(path.back(), cube, node, kMetaCategory, 0);
  CMetaNode* selected = node->AddChild(kMetaSelectedCats);
  // Only the entries strictly between first and last are written: a path of four gives 1 and 2, a
  // path of two gives none. Adding to i rather than subtracting from the size keeps the unsigned
  // arithmetic from wrapping.
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    if (path[i]) AddCategoryNode(path[i], cube, selected, kMetaCategory, 256);
  }
  return node;
}

CMetaNode* CServerSheet::AddAdvancedSetNode(CSetDefinition* subset, ZVDSCube* cube,
                                            CMetaNode* sets) {
  auto* advanced = dynamic_cast<CAdvSetDefinition*>(subset);
  if (!advanced) return nullptr;
  auto* node = static_cast<CMetaAdvancedSetNode*>(sets->AddChild(kMetaAdvanceSet));
  ZVDSCategory* root = advanced->GetRootCatPtr();
  // Returning null here keeps AddSetNodes from giving the emptied node an id and a name.
  if (!root) {
    node->Empty();
    return nullptr;
  }
  node->m_strDimCode = root->GetDimCode();
  const auto values = advanced->GetValueRestrictions();
  const std::int32_t selected = advanced->GetCurValRestrict();
  // The selection is an index into the restrictions this subset can use, not into the sheet's
  // list, so it is translated: selection 0 may be the list's fourth subset and is then saved as
  // "3". An index out of range, negative ones included, saves no restriction.
  if (selected >= 0 && static_cast<std::size_t>(selected) < values.size()) {
    node->m_strValueRestriction = SetPositionText(values[static_cast<std::size_t>(selected)]);
  }
  // A find subset missing from the list has no position to refer to: its reference is left out.
  for (CFindSetDefinition* find : advanced->GetUsedFindRestrictions()) {
    const std::string position = SetPositionText(find);
    if (position.empty()) continue;
    static_cast<CMetaSetRefNode*>(node->AddChild(kMetaFindSetReference))->m_strSetID = position;
  }
  CMetaNode* levels = node->AddChild(kMetaLevels);
  for (ZVDSCategory* category : advanced->GetLevelCats()) {
    if (!category) continue;
    auto* level = static_cast<CMetaLevelNode*>(levels->AddChild(kMetaLevel));
    level->m_strLevelCode = category->GetLevelCode();
    // A level without a code is identified by its label instead.
    if (level->m_strLevelCode.empty()) level->m_strLevelCode = category->GetLevelLabel();
    level->m_strLevelID = std::to_string(category->GetLevelID());
    level->m_strDimIdx = DimensionIndexText(cube, category->GetDimCode());
  }
  // The holder node is added even when there are no categories to put in it. With drill_paths each
  // category is replaced by its drill path, and one that has none is left out.
  const auto add_all = [&](std::uint64_t holder, const std::vector<ZVDSCategory*>& categories,
                           std::uint32_t high, bool drill_paths) {
    CMetaNode* list = node->AddChild(holder);
    for (ZVDSCategory* category : categories) {
      ZVDSCategory* written = category && drill_paths ? category->GetDrillPath() : category;
      if (written) AddCategoryNode(written, cube, list, kMetaCategory, high);
    }
  };
  // The include and exclude lists are each written twice, as the categories themselves and as
  // their drill paths. The high halves 64, 128, 512 and 1024 give the children of each list a type
  // code of their own.
  add_all(kMetaSetIncludeCats, advanced->GetIncludeCats(), 64, false);
  add_all(kMetaSetExcludeCats, advanced->GetExcludeCats(), 128, false);
  add_all(kMetaSetIncludeDrillPaths, advanced->GetIncludeCats(), 512, true);
  add_all(kMetaSetExcludeDrillPaths, advanced->GetExcludeCats(), 1024, true);
  return node;
}

CMetaNode* CServerSheet::AddCategoryNode(ZVDSCategory* category, ZVDSCube* cube, CMetaNode* parent,
                                         std::uint32_t low, std::uint32_t high) {
  // The type code is put together from two halves: a high half of 64 adds 64 * 2^32 to the low
  // one, and 0 leaves the low one as it is. The widening must come before the shift, as shifting a
  // 32-bit value by 32 is undefined.
  auto* node =
      dynamic_cast<CMetaCatNode*>(parent->AddChild(std::uint64_t{high} << 32 | std::uint64_t{low}));
  if (!node) return nullptr;
  node->m_strDimIdx = DimensionIndexText(cube, category->GetDimCode());
  node->m_nCatID = category->GetCategoryID();
  category->GetText(ZVDS_TEXT_CODE, node->m_strCatCode, false);
  return node;
}

std::string CServerSheet::SetPositionText(const CSetDefinition* subset) {
  const CSetArray& list = GetSetDefinitions();
  // Entries are compared by address, so two subsets with the same name are not confused.
  const auto found = std::ranges::find_if(
      list,
      [subset](const std::unique_ptr<CSetDefinition>& entry) { return entry.get() == subset; });
  return found == list.end() ? std::string() : std::to_string(found - list.begin());
}

// Value restrictions never stand on an axis, so they are no target of a location; a later subset
// of a name replaces an earlier one.
void CServerSheet::ResolveSetLocations(CMetaNode* sets, CMetaNode* axis) {
  // The 17 is only the initial number of buckets; the map grows beyond it when needed.
  std::unordered_map<std::string, std::string> ids(17);
  for (const CMetaNode* child = sets->m_pFirstChild; child; child = child->m_pNext) {
    const std::uint64_t type = child->Type();
    if (type != kMetaParentageSet && type != kMetaAdvanceSet && type != kMetaFindSet) continue;
    const auto* set = static_cast<const CMetaSetNode*>(child);
    ids[set->m_strSetName] = set->m_strSetID;
  }
  SetSetLocationIds(axis, ids);
}

void CServerSheet::SetSetLocationIds(CMetaNode* node,
                                     const std::unordered_map<std::string, std::string>& ids) {
  for (CMetaNode* child = node->m_pFirstChild; child; child = child->m_pNext) {
    // A location holds the subsets nested below it too: below its members, or right below it
    // when the subset is empty.
    SetSetLocationIds(child, ids);
    if (child->Type() != kMetaSetLoc) continue;
    auto* location = static_cast<CMetaSetLocNode*>(child);
    // A location whose name matches no written subset keeps the key it already has.
    if (const auto found = ids.find(location->m_strSetName); found != ids.end()) {
      location->m_strSetKey = found->second;
    }
  }
}
