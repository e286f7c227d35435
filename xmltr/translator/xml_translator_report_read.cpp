// Reading the report document into a "ReportRoot" tree: header, connection, data pool, filter,
// report settings, deployment and news item. The axes and the query list have files of their own.
#include "xmltr/translator/translator_support.h"
#include "xmltr/translator/xml_translator.h"

namespace {

// Passes null through, so lookups can be nested: if HEAD is missing, the search for TITLE also
// gives null and needs no test of its own.
const CXMLElement* Find(const CXMLElement* element, std::string_view name) {
  return element ? element->FindChild(name) : nullptr;
}

}  // namespace

// Works in a fixed order because later parts look things up in earlier ones: the data pool fills
// the category, level and expression maps, then come the subsets, the axes, the filter and the
// settings, which refer to pool entries by ID. A null result means the read failed; by then the
// report node already hangs under m_MetaRoot.
CMetaNode* XMLTranslator::ReadReportXML() {
  auto* report = static_cast<CMetaReportNode*>(m_MetaRoot.AddChild(kMetaReportRoot));
  const CXMLElement* document = m_pXMLDocument->GetRoot()->FindChild("Document");
  if (const CXMLElement* title = Find(Find(document, "HEAD"), "TITLE"))
    title->GetText(report->m_strTitle);

  const CXMLElement* zorvane = document->FindChild("ZorvaneReport");
  // WriteReport puts this same Author value on its documents, so a report written by this class
  // reads back as native.
  report->m_bNativeReport = AttributeIs(*zorvane, "Author", "ZVXL");
  const CXMLElement* layout = zorvane->FindChild("ReportSpecification");
  const CXMLElement* settings_element = Find(layout, "ReportSettings");

  const CXMLElement* connection = zorvane->FindChild("ZVDSConnection");
  if (!connection) return FailRead("The report names no cube connection.");
  // Server is tried first and wins if both attributes are present. With neither, the location and
  // the connection type stay as the node was created.
  if (ReadAttribute(*connection, "Server", report->m_strCubeLocation))
    report->m_nConnectionType = 2;
  else if (ReadAttribute(*connection, "Path", report->m_strCubeLocation))
    report->m_nConnectionType = 1;
  ReadAttribute(*connection, "Cube", report->m_strCubeName);

  const CXMLElement* pool = connection->FindChild("DataPool");
  // A report without a data pool is still a success, but it ends here with only its header and
  // connection: no settings, axes, filter, deployment or news item are added.
  if (!pool) return report;
  ConstructDataPoolMapEntries(*pool, *report);
  // ConstructDataPoolMapEntries has just added this node through ReadDimensionsXML. The subsets
  // need it to turn dimension indexes into codes.
  const CMetaNode* dimensions = report->GetChildOfType(kMetaDimensions, true);

  auto* settings = static_cast<CMetaReportSettingsNode*>(report->AddChild(kMetaReportSettings));
  const CXMLElement* query_list = Find(Find(settings_element, "StandardReporting"), "QueryList");
  // The node for the subsets is added only when the list has a child. A failure in
  // ReadSetDefinitions stops the whole read.
  if (query_list && query_list->GetFirstChild() &&
      !ReadSetDefinitions(*query_list, *settings->AddChild(kMetaSets), dimensions))
    return nullptr;
  ReadSheetProperties(*settings, *zorvane);

  // The size test comes before any label is read, so an oversized layout is refused without first
  // building its nodes.
  if (AxesTooLarge(layout)) return nullptr;
  // Both axis nodes exist whatever the document holds, which lets the writer leave out an axis
  // that has no labels.
  CMetaNode* column_axis = report->AddChild(kMetaXAxisCats);
  CMetaNode* row_axis = report->AddChild(kMetaYAxisCats);
  for (CXMLElement* axis = FirstNamed(layout, "ReportAxis"); axis;
       axis = NextNamed(axis, "ReportAxis")) {
    // An axis with any other Identifier gets a null node and is ignored. Two axis elements with
    // the same Identifier both add to the same node.
    CMetaNode* node = AttributeIs(*axis, "Identifier", "col")   ? column_axis
                      : AttributeIs(*axis, "Identifier", "row") ? row_axis
                                                                : nullptr;
    if (node && !ReadXMLLabelEntries(*node, axis)) return nullptr;
  }
  // A second pass is needed because the sort controllers of one axis are read against the opposite
  // node: those of "col" go with the row axis and those of "row" with the column axis. Both axes
  // must therefore be filled before the first call.
  for (CXMLElement* axis = FirstNamed(layout, "ReportAxis"); axis;
       axis = NextNamed(axis, "ReportAxis")) {
    if (AttributeIs(*axis, "Identifier", "col")) ReadSortControllers(axis, *row_axis);
    if (AttributeIs(*axis, "Identifier", "row")) ReadSortControllers(axis, *column_axis);
  }

  // The filter node is added even when the document has no Filter element; WriteFilter then finds
  // no category in it and writes nothing.
  CMetaNode* filter = report->AddChild(kMetaFilter);
  if (const CXMLElement* filter_element = connection->FindChild("Filter"))
    if (const std::string* ids = AttributeText(*filter_element, "RefIds")) FilterParser(*filter, *ids);

  if (settings_element) ReadReportSettings(*settings_element, *settings);
  ReadDeployment(*zorvane, *report);
  return report;
}

// Fills the three maps in order of dependence: dimensions first, since each category takes its
// dimension code from them, and categories before expressions, since an expression points at its
// category. The elements may stand in any order in the document, because every kind gets a pass of
// its own.
bool XMLTranslator::ConstructDataPoolMapEntries(const CXMLElement& pool, CMetaReportNode& report) {
  const CMetaNode* dimensions = ReadDimensionsXML(report, pool);
  // A category, level or expression named twice is the later one; the nodes stay where they are,
  // since expressions point at the categories.
  for (const CXMLElement* element = FirstNamed(&pool, "ZVDSID"); element;
       element = NextNamed(element, "ZVDSID")) {
    std::uint32_t id = 0;
    if (!ReadAttribute(*element, "CatId", id)) continue;
    std::unique_ptr<CMetaCatNode>& category = m_mapCategories[id];
    if (!category) category = std::make_unique<CMetaCatNode>();
    category->m_nCatID = id;
    // The node may be left from an earlier entry with the same ID, so both texts are emptied
    // before reading. If CatId 5 occurs twice and the second has no Code, the result has an empty
    // code and not the first one's.
    category->m_strDimIdx.clear();
    category->m_strCatCode.clear();
    ReadAttribute(*element, "DimIdx", category->m_strDimIdx);
    ReadAttribute(*element, "Code", category->m_strCatCode);
    category->m_strDimCode = GetDimCodeFromMetaData(dimensions, category->m_strDimIdx);
  }
  for (const CXMLElement* element = FirstNamed(&pool, "Level"); element;
       element = NextNamed(element, "Level")) {
    std::string id;
    if (!ReadAttribute(*element, "LevelId", id)) continue;
    auto level = std::make_unique<CMetaLevelNode>();
    level->m_strLevelID = id;
    ReadAttribute(*element, "DimIdx", level->m_strDimIdx);
    ReadAttribute(*element, "Code", level->m_strLevelCode);
    // Levels are replaced as a whole, unlike categories: the assignment destroys an earlier node
    // with the same ID.
    m_mapLevels[id] = std::move(level);
  }
  for (const CXMLElement* element = FirstNamed(&pool, "CatExp"); element;
       element = NextNamed(element, "CatExp")) {
    const std::string* id = AttributeText(*element, "ExpId");
    const CXMLElement* operation = element->FindChild("Op");
    const CXMLElement* reference = Find(operation, "Ref");
    std::int32_t rank = 0;
    std::uint32_t category = 0;
    // Only the operation "rank" is understood, and an expression lacking one of its parts is
    // dropped. The test for a null reference must come before the use of operation, because Find
    // gives a null reference when the operation is missing.
    if (!id || !reference || !AttributeIs(*operation, "Code", "rank") ||
        !ReadAttribute(*operation, "RankId", rank) || !ReadAttribute(*reference, "RefId", category))
      continue;
    auto found = m_mapCategories.find(category);
    // An expression whose category is not in the pool is dropped, so the pointer stored below is
    // not null.
    if (found == m_mapCategories.end()) continue;
    auto expression = std::make_unique<CMetaCatExpNode>();
    expression->m_nRankID = rank;
    // A borrowed pointer: the category stays owned by m_mapCategories, so its entry must outlive
    // the expression.
    expression->m_pCatNode = found->second.get();
    m_mapExpressions[*id] = std::move(expression);
  }
  return true;
}

// Adds the container node even if no dimension qualifies, and returns it for the lookups by index.
CMetaNode* XMLTranslator::ReadDimensionsXML(CMetaReportNode& report, const CXMLElement& pool) {
  CMetaNode* dimensions = report.AddChild(kMetaDimensions);
  for (const CXMLElement* element = FirstNamed(&pool, "Dimension"); element;
       element = NextNamed(element, "Dimension")) {
    const std::string* index = AttributeText(*element, "DimIdx");
    const std::string* code = AttributeText(*element, "Code");
    // A dimension needs an index to be found by and a code to give back; one with an empty code is
    // left out, so an empty result of GetDimCodeFromMetaData means that no dimension was found.
    if (!index || !code || code->empty()) continue;
    auto* dimension = static_cast<CMetaDimNode*>(dimensions->AddChild(kMetaDimension));
    dimension->m_strDimIdx = *index;
    dimension->m_strDimCode = *code;
  }
  return dimensions;
}

// Compares the index as text, so "01" does not match "1". The first match wins, and a null node or
// an unknown index gives an empty string.
std::string XMLTranslator::GetDimCodeFromMetaData(const CMetaNode* dimensions,
                                                  std::string_view index) {
  if (!dimensions) return {};
  for (const CMetaNode* node = dimensions->m_pFirstChild; node; node = node->m_pNext) {
    const auto* dimension = NodeAs<CMetaDimNode>(node);
    if (dimension && dimension->m_strDimIdx == index) return dimension->m_strDimCode;
  }
  return {};
}

void XMLTranslator::ReadSheetProperties(CMetaNode& settings, const CXMLElement& zorvane) {
  const CXMLElement* element = zorvane.FindChild("ZVXLSheetProperties");
  if (!element) return;
  // The same names and bits as kSheetProperties on the writing side; a bit added to one table has
  // to be added to the other to survive a round trip.
  static constexpr std::pair<std::string_view, std::uint32_t> kBits[] = {
      {"RefreshOnOpen", 0x01}, {"FormatMeasures", 0x02}, {"FormatBorders", 0x04},
      {"Indent", 0x08},        {"GenerateQueries", 0x10}, {"BoldDrillUp", 0x20},
      {"ShowFilter", 0x40}};
  auto* properties = static_cast<CMetaSheetPropsNode*>(settings.AddChild(kMetaSheetProperties));
  for (const auto& [name, bit] : kBits) {
    std::int32_t value = 0;
    // Any nonzero value sets the bit. The writer puts the masked value itself into the attribute,
    // so ShowFilter arrives as 64 and not as 1.
    if (ReadAttribute(*element, name, value) && value != 0) properties->m_nProperties |= bit;
  }
  // The writer omits a negative value, so a missing attribute leaves the field as the node was
  // created.
  if (std::int32_t value = 0; ReadAttribute(*element, "UpdateCategories", value))
    properties->m_nUpdateCategories = value != 0 ? 1 : 0;
  ReadAttribute(*element, "NumRows", properties->m_nRows);
  ReadAttribute(*element, "NumCols", properties->m_nCols);
}

// Category IDs joined by ","; an ID the data pool does not hold still keeps its number.
void XMLTranslator::FilterParser(CMetaNode& node, std::string_view ids) {
  while (!ids.empty()) {
    std::size_t comma = ids.find(',');
    std::string piece(ids.substr(0, comma));
    ids = comma == std::string_view::npos ? std::string_view() : ids.substr(comma + 1);
    // Empty pieces are skipped: "12,,40" gives 12 and 40, and a comma at the end adds nothing.
    if (piece.empty()) continue;
    std::uint32_t id = ReadXMLUnsigned(piece);
    // ReadCategory adds a full copy when the pool knows the ID. Otherwise the node made here holds
    // the number alone, without code or dimension.
    if (!ReadCategory(id, &node)) static_cast<CMetaCatNode*>(node.AddChild(kMetaCategory))->m_nCatID = id;
  }
}

// Two results in one call: the parent, if given, gets a new child holding a copy of the pool's
// category, while the returned pointer is the pool's own entry. A change made through that pointer
// reaches the pool and not the child. An unknown ID adds no child and returns null.
CMetaCatNode* XMLTranslator::ReadCategory(std::uint32_t id, CMetaNode* parent, std::uint64_t kind) {
  auto found = m_mapCategories.find(id);
  if (found == m_mapCategories.end()) return nullptr;
  if (parent) *static_cast<CMetaCatNode*>(parent->AddChild(kind)) = *found->second;
  return found->second.get();
}

// Takes the ID from the element's RefId; without a readable one nothing is added and the result is
// null.
CMetaCatNode* XMLTranslator::ReadCategory(const CXMLElement& element, CMetaNode* parent,
                                          std::uint64_t kind) {
  std::uint32_t id = 0;
  return ReadAttribute(element, "RefId", id) ? ReadCategory(id, parent, kind) : nullptr;
}

void XMLTranslator::ReadReportSettings(const CXMLElement& element,
                                       CMetaReportSettingsNode& settings) {
  const std::string* suppression = AttributeText(element, "Suppression");
  // A missing attribute, "none" and any unknown word all become 0.
  settings.m_nSuppression = !suppression                         ? 0
                            : *suppression == "zero"               ? 1
                            : *suppression == "zero-suppress-rows" ? 2
                            : *suppression == "zero-suppress-cols" ? 3
                                                                   : 0;
  CMetaNode* currencies = settings.AddChild(kMetaCurrencies);
  for (const CXMLElement* info = FirstNamed(element.FindChild("Currency"), "CurrencyInfo"); info;
       info = NextNamed(info, "CurrencyInfo")) {
    std::uint32_t id = 0;
    const std::string* code = AttributeText(*info, "Currency");
    if (!code || !ReadAttribute(*info, "RefId", id)) continue;
    auto* currency = static_cast<CMetaCurrencyNode*>(currencies->AddChild(kMetaCurrency));
    // The pool's category fields are copied first and the currency's own fields set after, so an
    // ID the pool does not hold still yields a node with its number and currency code.
    if (auto found = m_mapCategories.find(id); found != m_mapCategories.end())
      *currency = *found->second;
    currency->m_nCatID = id;
    currency->m_strCurrency = *code;
  }
  if (const CXMLElement* ranking_element = element.FindChild("Ranking")) {
    auto* ranking = static_cast<CMetaRankingNode*>(settings.AddChild(kMetaRanking));
    // AddRankingXML omits negative numbers, so each missing attribute leaves its field as the node
    // was created.
    ReadAttribute(*ranking_element, "LastRankID", ranking->m_nLastID);
    ReadAttribute(*ranking_element, "ColRankIndex", ranking->m_nColIndex);
    ReadAttribute(*ranking_element, "RowRankIndex", ranking->m_nRowIndex);
  }
}

// Both elements are optional and add no node when absent. A deployment flag is true only for the
// exact text "true", which matches WriteDeployment, where a false flag is simply not written.
void XMLTranslator::ReadDeployment(const CXMLElement& zorvane, CMetaReportNode& report) {
  if (const CXMLElement* element = zorvane.FindChild("Deployment")) {
    auto* deployment = static_cast<CMetaDeploymentNode*>(report.AddChild(kMetaDeployment));
    deployment->m_bCurrency = AttributeIs(*element, "Currency", "true");
    deployment->m_bLongShortNames = AttributeIs(*element, "LongShortNames", "true");
    deployment->m_bSuppression = AttributeIs(*element, "Suppression", "true");
    deployment->m_bSwapRowColumn = AttributeIs(*element, "SwapRowColumn", "true");
    for (const CXMLElement* filter = FirstNamed(element, "DimFilter"); filter;
         filter = NextNamed(filter, "DimFilter")) {
      auto* node = static_cast<CMetaDeploymentFilterNode*>(deployment->AddChild(kMetaDeploymentFilter));
      ReadAttribute(*filter, "Code", node->m_strDimCode);
    }
  }
  if (const CXMLElement* element = zorvane.FindChild("Marqen")) {
    auto* news = static_cast<CMetaNewsItemNode*>(report.AddChild(kMetaNewsItem));
    ReadAttribute(*element, "NewsItemId", news->m_strNewsItemID);
  }
}
