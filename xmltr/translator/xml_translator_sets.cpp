// The query list of a report: its parentage, find, value-restriction and advanced subsets, in
// both directions. Categories and levels are referred to by identifier into the data pool.
#include <vector>

#include "common/text.h"
#include "xmltr/translator/translator_support.h"
#include "xmltr/translator/xml_translator.h"

namespace {

// A mask of four bits, 15 to 18, for the four kinds of subset handled by the switch in
// WriteSetDefinitions.
constexpr std::uint64_t kAnySetDefinition = 0x78000;

// One row links the filter type held in a node to the Type and Operator numbers of the document.
// Filter types are single bits, while operators run from 0 to 7.
struct FilterKind {
  std::int32_t filter_type;
  std::int32_t type;      // 0 a count, 1 a value
  std::int32_t operation;
};

// Each filter type and each operator occurs once, so a lookup in either direction finds at most
// one row; a new row must keep that. The operators do not follow the order of the filter types: 8
// goes with 4, but 32 goes with 3.
constexpr FilterKind kFilterKinds[] = {{1, 0, 0},  {2, 0, 1},  {4, 1, 2},  {8, 1, 4},
                                       {16, 1, 7}, {32, 1, 3}, {64, 1, 5}, {128, 1, 6}};

// The holders of an advanced subset, their element names, and the kind the server gives their
// categories (a tree read from a document holds plain categories there instead).
struct Holder {
  std::uint64_t holder;
  std::uint64_t kind;
  std::string_view element;
};

// Writer and reader both take the element names from this table, so they must stay exactly as
// spelled: with another spelling, categories in existing documents would no longer be found.
constexpr Holder kAdvancedHolders[] = {
    {kMetaSetIncludeCats, kMetaIncludeCat, "IncludeCat"},
    {kMetaSetExcludeCats, kMetaExcludeCat, "ExcludeCat"},
    {kMetaSetIncludeDrillPaths, kMetaIncludeDrillPathCat, "IncludeDrilPath"},
    {kMetaSetExcludeDrillPaths, kMetaExcludeDrillPathCat, "ExcludeDrillPath"}};

// An unknown code gives an empty string, and the lookup adds nothing to the map.
std::string DimIndexText(const std::map<std::string, std::string>& index, const std::string& code) {
  auto found = index.find(code);
  return found == index.end() ? std::string() : found->second;
}

}  // namespace

// Each kind has its own method for its element; the attributes common to all of them are added
// here afterwards. ReadSetDefinitions is divided in the same way.
void XMLTranslator::WriteSetDefinitions(const CMetaNode& sets, CXMLElement* query_list,
                                        CXMLElement* pool) {
  // The mask only finds the starting point. From there the loop visits every sibling, and the
  // default case passes over those that are not subsets.
  for (const CMetaNode* node = sets.GetChildOfType(kAnySetDefinition, false); node;
       node = node->m_pNext) {
    CXMLElement* element = nullptr;
    switch (node->Type()) {
      case kMetaParentageSet:
        if (auto* set = NodeAs<CMetaParentageSetNode>(node))
          element = WriteParentageSetDefinition(*set, query_list, pool);
        break;
      case kMetaFindSet:
        if (auto* set = NodeAs<CMetaFindSetNode>(node)) element = WriteFindSetDefinition(*set, query_list);
        break;
      case kMetaValueRestriction:
        if (auto* set = NodeAs<CMetaValRestrictNode>(node))
          element = WriteValueRestriction(*set, query_list, pool);
        break;
      case kMetaAdvanceSet:
        if (auto* set = NodeAs<CMetaAdvancedSetNode>(node))
          element = WriteAdvancedSetDefinition(*set, query_list, pool);
        break;
      default:
        continue;
    }
    const auto* set = NodeAs<CMetaSetNode>(node);
    // The element stays null when the node's class does not fit its type, and then no common
    // attributes are written.
    if (!element || !set) continue;
    m_output.Attribute(element, "Key", set->m_strSetID);
    if (!set->m_strSetName.empty()) m_output.Attribute(element, "Name", set->m_strSetName);
    if (!set->m_strAlias.empty()) m_output.Attribute(element, "Alias", set->m_strAlias);
  }
}

CXMLElement* XMLTranslator::WriteParentageSetDefinition(const CMetaParentageSetNode& set,
                                                        CXMLElement* query_list,
                                                        CXMLElement* pool) {
  CXMLElement* element = m_output.Child(query_list, "ParentageQuery");
  // Query types are shifted by one in the document: 0 is written as 1, 1 as 2 and anything else as
  // 0. ReadParentageSetDefinition undoes this.
  m_output.Attribute(element, "Type",
                     std::int32_t{set.m_nQueryType == 0 ? 1 : set.m_nQueryType == 1 ? 2 : 0});
  m_output.Attribute(element, "RefId", set.m_nCatID);
  // RefId comes from the set and the pool entry from its category child. A set without such a
  // child still writes its RefId, but adds nothing to the pool.
  if (const auto* root = ChildOfType<CMetaCatNode>(set, kMetaCategory)) AddCatToDataPool(*root, pool);
  return element;
}

// Needs m_mapDimIndex, so WriteDimensions must have run. Flags equal to the reader's default are
// left out, which is why long names are mentioned only when off and the other flags only when on.
CXMLElement* XMLTranslator::WriteFindSetDefinition(const CMetaFindSetNode& set,
                                                   CXMLElement* query_list) {
  CXMLElement* element = m_output.Child(query_list, "FindQuery");
  if (!set.m_strDimCode.empty())
    m_output.Attribute(element, "SearchDim", DimIndexText(m_mapDimIndex, set.m_strDimCode));
  m_output.Attribute(element, "QueryString", set.m_strFindString);
  // Only 1 and 2 are passed on; any other value is written as 0, so the reader's range test
  // accepts what is written here.
  m_output.Attribute(element, "PatternMatch",
                     std::int32_t{set.m_nPatternMatch == 1 || set.m_nPatternMatch == 2
                                      ? set.m_nPatternMatch
                                      : 0});
  if (set.m_bMatchCase) m_output.Attribute(element, "MatchCase", "true");
  if (!set.m_bLongNames) m_output.Attribute(element, "LongNames", "false");
  if (set.m_bMatchWhole) m_output.Attribute(element, "MatchWhole", "true");
  if (set.m_bShowOptions) m_output.Attribute(element, "ShowOptions", "true");
  if (set.m_bWildCards) m_output.Attribute(element, "WildCards", "true");
  return element;
}

CXMLElement* XMLTranslator::WriteValueRestriction(const CMetaValRestrictNode& set,
                                                  CXMLElement* query_list, CXMLElement* pool) {
  CXMLElement* element = m_output.Child(query_list, "ValueFilter");
  // The same ID is written again as Key by WriteSetDefinitions.
  m_output.Attribute(element, "UniqueId", set.m_strSetID);
  // A filter type found in no row, such as 0, writes neither Type nor Operator nor a limit. Filter
  // type 16 gives Type 1, Operator 7, Value and also BetweenValue for the upper limit.
  for (const FilterKind& kind : kFilterKinds) {
    if (kind.filter_type != set.m_nFilterType) continue;
    m_output.Attribute(element, "Type", kind.type);
    m_output.Attribute(element, "Operator", kind.operation);
    if (kind.type == 0)
      m_output.Attribute(element, "Count", set.m_nCount);
    else
      m_output.Attribute(element, "Value", set.m_dValue);
    if (kind.filter_type == 16) m_output.Attribute(element, "BetweenValue", set.m_dUpperValue);
  }
  m_output.Attribute(element, "Dimension", set.m_nDimCatID);
  m_output.Attribute(element, "Measure", set.m_nMeasureCatID);
  const CMetaNode* first = set.GetChildOfType(kMetaCategory, true);
  const CMetaNode* second = first ? first->GetNextOfType(kMetaCategory, true) : nullptr;
  // Up to two category children are written, and either may be missing. The reader does not look
  // at these Category elements: it goes by the Dimension and Measure IDs. The pool entries made by
  // WriteCategory are what let it resolve those IDs.
  for (const CMetaNode* node : {first, second})
    if (const auto* category = NodeAs<CMetaCatNode>(node))
      WriteCategory(*category, "Category", element, pool);
  WriteHolderCategories(set, kMetaSelectedCats, kMetaSelectedCat, "SelectedCat", element, pool);
  return element;
}

// References to other subsets are written by key and not by content: ValueFilter as an attribute,
// each find subset as a child with its Key. Levels and categories are written as IDs, with their
// definitions placed in the pool.
CXMLElement* XMLTranslator::WriteAdvancedSetDefinition(const CMetaAdvancedSetNode& set,
                                                       CXMLElement* query_list,
                                                       CXMLElement* pool) {
  CXMLElement* element = m_output.Child(query_list, "AdvancedSubset");
  m_output.Attribute(element, "Dimension", DimIndexText(m_mapDimIndex, set.m_strDimCode));
  if (!set.m_strValueRestriction.empty())
    m_output.Attribute(element, "ValueFilter", set.m_strValueRestriction);
  for (const CMetaNode* node = set.m_pFirstChild; node; node = node->m_pNext) {
    const auto* reference = NodeAs<CMetaSetRefNode>(node);
    if (reference && reference->Type() == kMetaFindSetReference)
      m_output.Attribute(m_output.Child(element, "FindQuery"), "Key", reference->m_strSetID);
  }
  if (const CMetaNode* levels = set.GetChildOfType(kMetaLevels, true)) {
    for (const CMetaNode* node = levels->m_pFirstChild; node; node = node->m_pNext) {
      const auto* level = NodeAs<CMetaLevelNode>(node);
      if (level && level->Type() == kMetaLevel) WriteLevelRef(*level, element, pool);
    }
  }
  for (const Holder& holder : kAdvancedHolders)
    WriteHolderCategories(set, holder.holder, holder.kind, holder.element, element, pool);
  return element;
}

// The categories of one holder of a subset, named after the holder.
void XMLTranslator::WriteHolderCategories(const CMetaNode& set, std::uint64_t holder,
                                          std::uint64_t kind, std::string_view element_name,
                                          CXMLElement* parent, CXMLElement* pool) {
  const CMetaNode* container = set.GetChildOfType(holder, true);
  if (!container) return;
  for (const CMetaNode* node = container->m_pFirstChild; node; node = node->m_pNext) {
    const auto* category = NodeAs<CMetaCatNode>(node);
    // Both kinds are accepted so that a tree from the server and one read from a document give the
    // same elements.
    if (category && (node->Type() == kind || node->Type() == kMetaCategory))
      WriteCategory(*category, element_name, parent, pool);
  }
}

// The standard form of a category reference: an element with only the ID, and the definition in
// the pool. AddCatToDataPool takes care of repeated references.
CXMLElement* XMLTranslator::WriteCategory(const CMetaCatNode& category,
                                          std::string_view element_name, CXMLElement* parent,
                                          CXMLElement* pool) {
  CXMLElement* element = m_output.Child(parent, element_name);
  m_output.Attribute(element, "RefId", category.m_nCatID);
  AddCatToDataPool(category, pool);
  return element;
}

// The counterpart of ReadLevelRef: the reference holds the level's ID, and the reader finds the
// code and the dimension in the pool under that ID.
CXMLElement* XMLTranslator::WriteLevelRef(const CMetaLevelNode& level, CXMLElement* parent,
                                          CXMLElement* pool) {
  CXMLElement* element = m_output.Child(parent, "Level");
  m_output.Attribute(element, "RefId", level.m_strLevelID);
  AddLevelToDataPool(level, pool);
  return element;
}

// Needs the category and level maps already filled, because the subset readers resolve their IDs
// at once. False stops the whole report; an unknown element is merely skipped.
bool XMLTranslator::ReadSetDefinitions(const CXMLElement& query_list, CMetaNode& sets,
                                       const CMetaNode* dimensions) {
  // The map holds plain pointers into the tree, so entries from an earlier list are dropped before
  // new ones are added.
  m_mapSets.clear();
  // Tested before any node is made, on the number of children of the list, whether or not each
  // turns out to be a known subset.
  if (query_list.GetChildCount() > kMaxReportSubsets) {
    FailRead("The report has too many subsets.");
    return false;
  }
  std::vector<std::string> names;
  for (const CXMLElement* element = query_list.GetFirstChild(); element;
       element = element->GetNextSibling()) {
    const CXMLString& tag = element->GetTag();
    CMetaSetNode* set = tag == "ParentageQuery" ? ReadParentageSetDefinition(*element, sets)
                        : tag == "FindQuery"    ? ReadFindSetDefinition(*element, sets, dimensions)
                        : tag == "AdvancedSubset"
                            ? ReadAdvancedSetDefinition(*element, sets, dimensions)
                        : tag == "ValueFilter" ? ReadValueRestriction(*element, sets)
                                               : nullptr;
    if (!set) continue;
    ReadAttribute(*element, "Key", set->m_strSetID);
    const std::string* name = AttributeText(*element, "Name");
    // The names given so far are passed in, so each new name is chosen against the earlier ones,
    // in document order. This also replaces the name that ReadValueRestriction has already read.
    set->m_strSetName = GenerateUniqueString(names, name ? name->c_str() : nullptr);
    names.push_back(set->m_strSetName);
    ReadAttribute(*element, "Alias", set->m_strAlias);
    // Value restrictions are left out of the map, as are subsets without a key. If a key occurs
    // twice, the later subset takes the entry while both nodes stay in the tree.
    if (!set->m_strSetID.empty() && set->Type() != kMetaValueRestriction)
      m_mapSets[set->m_strSetID] = set;
  }
  return true;
}

CMetaSetNode* XMLTranslator::ReadParentageSetDefinition(const CXMLElement& element,
                                                        CMetaNode& sets) {
  auto* set = static_cast<CMetaParentageSetNode*>(sets.AddChild(kMetaParentageSet));
  // A missing Type counts as 0 and so becomes query type 2. An unknown number matches none of the
  // three lines and leaves the field as the node was created.
  std::int32_t type = 0;
  ReadAttribute(element, "Type", type);
  if (type == 0) set->m_nQueryType = 2;
  if (type == 1) set->m_nQueryType = 0;
  if (type == 2) set->m_nQueryType = 1;
  // The ID is kept in the set even when the pool does not hold it; only the category child is then
  // missing.
  if (ReadAttribute(element, "RefId", set->m_nCatID)) ReadCategory(set->m_nCatID, set);
  return set;
}

CMetaSetNode* XMLTranslator::ReadFindSetDefinition(const CXMLElement& element, CMetaNode& sets,
                                                   const CMetaNode* dimensions) {
  auto* set = static_cast<CMetaFindSetNode*>(sets.AddChild(kMetaFindSet));
  // The document holds an index and the node a code. An index without a dimension gives an empty
  // code, for which the writer leaves out SearchDim.
  if (const std::string* index = AttributeText(element, "SearchDim"))
    set->m_strDimCode = GetDimCodeFromMetaData(dimensions, *index);
  ReadAttribute(element, "QueryString", set->m_strFindString);
  std::int32_t pattern = 0;
  // A number outside 0 to 2 is ignored and the field stays as the node was created.
  if (ReadAttribute(element, "PatternMatch", pattern) && pattern >= 0 && pattern <= 2)
    set->m_nPatternMatch = pattern;
  set->m_bMatchCase = AttributeIs(element, "MatchCase", "true");
  set->m_bMatchWhole = AttributeIs(element, "MatchWhole", "true");
  set->m_bWildCards = AttributeIs(element, "WildCards", "true");
  set->m_bShowOptions = AttributeIs(element, "ShowOptions", "true");
  // The one flag that is on by default: a missing attribute means true, and a present one is true
  // only for the exact text "true".
  set->m_bLongNames = !element.FindAttribute("LongNames") || AttributeIs(element, "LongNames", "true");
  return set;
}

CMetaSetNode* XMLTranslator::ReadAdvancedSetDefinition(const CXMLElement& element,
                                                       CMetaNode& sets,
                                                       const CMetaNode* dimensions) {
  auto* set = static_cast<CMetaAdvancedSetNode*>(sets.AddChild(kMetaAdvanceSet));
  if (const std::string* index = AttributeText(element, "Dimension"))
    set->m_strDimCode = GetDimCodeFromMetaData(dimensions, *index);
  ReadAttribute(element, "ValueFilter", set->m_strValueRestriction);
  for (const CXMLElement* find = FirstNamed(&element, "FindQuery"); find;
       find = NextNamed(find, "FindQuery")) {
    // Only the key of the find subset is kept, with no check that such a subset exists in the
    // list.
    auto* reference = static_cast<CMetaSetRefNode*>(set->AddChild(kMetaFindSetReference));
    ReadAttribute(*find, "Key", reference->m_strSetID);
  }
  // The containers for levels and for the four groups of categories are added even when they stay
  // empty. The writer produces no elements for an empty container, so this does not show in the
  // document.
  CMetaNode* levels = set->AddChild(kMetaLevels);
  for (const CXMLElement* level = FirstNamed(&element, "Level"); level; level = NextNamed(level, "Level"))
    ReadLevelRef(*level, *levels);
  for (const Holder& holder : kAdvancedHolders) {
    CMetaNode* container = set->AddChild(holder.holder);
    for (const CXMLElement* category = FirstNamed(&element, holder.element); category;
         category = NextNamed(category, holder.element))
      ReadCategory(*category, container);
  }
  return set;
}

// The whole level of the data pool: the server needs only its code, but a tree written again
// must give the same document.
CMetaLevelNode* XMLTranslator::ReadLevelRef(const CXMLElement& element, CMetaNode& levels) {
  const std::string* id = AttributeText(element, "RefId");
  auto entry = id ? m_mapLevels.find(*id) : m_mapLevels.end();
  // A missing RefId and an ID unknown to the pool both end up here, and no node is added.
  if (entry == m_mapLevels.end()) return nullptr;
  auto* level = static_cast<CMetaLevelNode*>(levels.AddChild(kMetaLevel));
  level->m_strLevelCode = entry->second->m_strLevelCode;
  level->m_strDimIdx = entry->second->m_strDimIdx;
  level->m_strLevelID = entry->second->m_strLevelID;
  return level;
}

// No "Operator" is what a value restriction without a filter kind writes, so it reads back as
// one (kind 0), not as the constructor's count filter.
CMetaSetNode* XMLTranslator::ReadValueRestriction(const CXMLElement& element, CMetaNode& sets) {
  auto* set = static_cast<CMetaValRestrictNode*>(sets.AddChild(kMetaValueRestriction));
  ReadAttribute(element, "Name", set->m_strSetName);
  ReadAttribute(element, "UniqueId", set->m_strSetID);
  // No row of the table has operator -1, so without the attribute the loop below leaves the filter
  // type at 0.
  std::int32_t operation = -1;
  if (!ReadAttribute(element, "Operator", operation)) set->m_nFilterType = 0;
  for (const FilterKind& kind : kFilterKinds) {
    if (kind.operation != operation) continue;
    // Reverses the writer's lookup: Operator 7 gives filter type 16, and only then is the upper
    // limit read.
    set->m_nFilterType = kind.filter_type;
    if (kind.filter_type == 16) ReadAttribute(element, "BetweenValue", set->m_dUpperValue);
  }
  std::int32_t type = -1;
  ReadAttribute(element, "Type", type);
  // Type alone decides which limit is read: Count for 0, Value for 1. With any other value, or
  // none, both fields stay as the node was created.
  if (type == 0) ReadAttribute(element, "Count", set->m_nCount);
  if (type == 1) ReadAttribute(element, "Value", set->m_dValue);
  // Each ID is kept even if the pool lacks it. The dimension's category is added before the
  // measure's, which is the order in which WriteValueRestriction picks up its first and second
  // category.
  if (ReadAttribute(element, "Dimension", set->m_nDimCatID)) ReadCategory(set->m_nDimCatID, set);
  if (ReadAttribute(element, "Measure", set->m_nMeasureCatID)) ReadCategory(set->m_nMeasureCatID, set);
  CMetaNode* selected = set->AddChild(kMetaSelectedCats);
  for (const CXMLElement* category = FirstNamed(&element, "SelectedCat"); category;
       category = NextNamed(category, "SelectedCat"))
    ReadCategory(*category, selected);
  return set;
}
