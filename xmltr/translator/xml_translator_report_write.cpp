// Writing the report document: header, cube connection, data pool, filter, report settings,
// deployment and news item. The axes and the query list have files of their own.
#include <new>

#include "xmltr/translator/translator_support.h"
#include "xmltr/translator/xml_translator.h"

namespace {

// Fixed so that documents compare byte for byte; readers ignore them.
constexpr std::string_view kDocumentNamespace = "urn:valtrane:zvxl:document";
constexpr std::string_view kHeadNamespace = "urn:valtrane:zvxl:head";
constexpr std::string_view kReportNamespace = "urn:valtrane:zvxl:report";

struct PropertyBit {
  std::string_view name;
  std::uint32_t bit;
};

// The names and bits must agree with the table in ReadSheetProperties, which turns the attributes
// back into the same mask.
constexpr PropertyBit kSheetProperties[] = {
    {"RefreshOnOpen", 0x01}, {"FormatMeasures", 0x02}, {"FormatBorders", 0x04},
    {"Indent", 0x08},        {"GenerateQueries", 0x10}, {"BoldDrillUp", 0x20},
    {"ShowFilter", 0x40}};

}  // namespace

// An empty string stands for every failure: no report node, a report without children, a failed
// output call or exhausted memory. The sets and the index map cleared here describe one document
// only; entries left from an earlier one would make the pool functions skip definitions that the
// new document needs.
std::string XMLTranslator::GenerateReportXML() {
  const auto* report = NodeAs<CMetaReportNode>(m_MetaRoot.m_pFirstChild);
  if (!report || !report->m_pFirstChild) return {};
  std::string text;
  try {
    InitParser();
    m_output.Reset();
    m_mapWrittenCategories.clear();
    m_mapWrittenLevels.clear();
    m_mapWrittenExpressions.clear();
    m_mapDimIndex.clear();
    m_pXMLDocument->SetIndentFormat(true, 0, 2);
    // Nothing is written to the text unless the whole tree was built, so the caller does not get
    // half a document.
    if (WriteReport(*report)) m_pXMLDocument->Write(text);
  } catch (const std::bad_alloc&) {
    // Write itself can run out of memory after adding some text, which is why the text is emptied
    // here.
    text.clear();
  }
  // Placed after the try block so that it runs on success and failure alike. The pointer refers to
  // a node of the report tree and must not outlast this call.
  m_pWrittenSets = nullptr;
  return text;
}

// The order matters. WriteDimensions fills m_mapDimIndex before the subsets look up their
// dimensions, and m_pWrittenSets is set before the axes are built. The pool element is created
// early and passed along, because axes, filter and settings each add the categories they mention
// to it.
bool XMLTranslator::WriteReport(const CMetaReportNode& report) {
  CXMLElement* document = m_output.Child(m_pXMLDocument->GetRoot(), "Document");
  m_output.Namespace(document, kDocumentNamespace);
  WriteHeader(report, document);

  CXMLElement* zorvane = m_output.Child(document, "ZorvaneReport");
  m_output.Namespace(zorvane, kReportNamespace);
  m_output.Attribute(zorvane, "Version", "1.0");
  m_output.Attribute(zorvane, "Author", "ZVXL");
  WriteSheetProperties(report, zorvane);

  CXMLElement* connection = m_output.Child(zorvane, "ZVDSConnection");
  // The attribute name carries the connection type: Server for 2, Path for 1. With another type
  // the location is not written.
  if (report.m_nConnectionType == 2) m_output.Attribute(connection, "Server", report.m_strCubeLocation);
  if (report.m_nConnectionType == 1) m_output.Attribute(connection, "Path", report.m_strCubeLocation);
  m_output.Attribute(connection, "Cube", report.m_strCubeName);
  CXMLElement* pool = m_output.Child(connection, "DataPool");
  WriteDimensions(report, pool);

  const auto* settings = ChildOfType<CMetaReportSettingsNode>(report, kMetaReportSettings);
  m_pWrittenSets = settings ? settings->GetChildOfType(kMetaSets, true) : nullptr;
  // Created here even if it stays empty; StandardReporting later finds this element again instead
  // of adding a second one.
  CXMLElement* layout = m_output.Child(zorvane, "ReportSpecification");
  // An axis without labels says nothing: the reader makes both axes whatever it finds.
  const CMetaNode* columns = report.GetChildOfType(kMetaXAxisCats, true);
  if (columns && columns->m_pFirstChild)
    BuildXMLLabelEntries(*columns, true, pool, AddAxisElement(layout, true));
  const CMetaNode* rows = report.GetChildOfType(kMetaYAxisCats, true);
  if (rows && rows->m_pFirstChild)
    BuildXMLLabelEntries(*rows, false, pool, AddAxisElement(layout, false));

  WriteFilter(report, connection, pool);
  if (settings) WriteReportSettings(*settings, layout, pool);
  WriteDeployment(report, zorvane);
  const auto* news = ChildOfType<CMetaNewsItemNode>(report, kMetaNewsItem);
  if (news && !news->m_strNewsItemID.empty())
    m_output.Attribute(m_output.Child(zorvane, "Marqen"), "NewsItemId", news->m_strNewsItemID);
  // One test at the end covers the output calls made by all the writing methods above.
  return !m_output.Failed();
}

void XMLTranslator::WriteHeader(const CMetaReportNode& report, CXMLElement* document_element) {
  CXMLElement* head = m_output.Child(document_element, "HEAD");
  m_output.Namespace(head, kHeadNamespace);
  m_output.Text(m_output.Child(head, "TITLE"), report.m_strTitle);
}

// The server puts the sheet properties under the report; a tree read from a document holds them
// under the report settings, and is written the same way.
void XMLTranslator::WriteSheetProperties(const CMetaReportNode& report, CXMLElement* zorvane) {
  const auto* properties = ChildOfType<CMetaSheetPropsNode>(report, kMetaSheetProperties);
  // The settings are consulted only when the report itself has no sheet properties, so the
  // report's own node wins if both exist.
  if (const CMetaNode* settings = report.GetChildOfType(kMetaReportSettings, true); !properties && settings)
    properties = ChildOfType<CMetaSheetPropsNode>(*settings, kMetaSheetProperties);
  if (!properties) return;
  CXMLElement* element = m_output.Child(zorvane, "ZVXLSheetProperties");
  // Each property is written, also the unset ones, with the masked bit as its value. For 0x41,
  // RefreshOnOpen is 1, ShowFilter is 64 and the other five are 0; the reader tests for nonzero
  // and gets 0x41 back.
  for (const PropertyBit& property : kSheetProperties)
    m_output.Attribute(element, property.name,
                       static_cast<std::int32_t>(properties->m_nProperties & property.bit));
  // A negative value means not set and is left out; any other value is reduced to 0 or 1.
  if (properties->m_nUpdateCategories >= 0)
    m_output.Attribute(element, "UpdateCategories", properties->m_nUpdateCategories != 0 ? 1 : 0);
  if (properties->m_nRows != 0) m_output.Attribute(element, "NumRows", properties->m_nRows);
  if (properties->m_nCols != 0) m_output.Attribute(element, "NumCols", properties->m_nCols);
}

// Numbers the dimensions afresh from 0 and ignores the index held in the nodes. The code-to-index
// map filled on the way is what find and advanced subsets use to name their dimension.
void XMLTranslator::WriteDimensions(const CMetaReportNode& report, CXMLElement* pool) {
  const CMetaNode* dimensions = report.GetChildOfType(kMetaDimensions, true);
  if (!dimensions) return;
  std::int32_t index = 0;
  for (const CMetaNode* node = dimensions->m_pFirstChild; node; node = node->m_pNext) {
    const auto* dimension = NodeAs<CMetaDimNode>(node);
    // A skipped node does not use up a number, so the written indexes have no gaps.
    if (!dimension || dimension->Type() != kMetaDimension) continue;
    CXMLElement* element = m_output.Child(pool, "Dimension");
    m_output.Attribute(element, "DimIdx", index);
    m_output.Attribute(element, "Code", dimension->m_strDimCode);
    m_mapDimIndex[dimension->m_strDimCode] = std::to_string(index);
    ++index;
  }
}

void XMLTranslator::WriteFilter(const CMetaReportNode& report, CXMLElement* connection,
                                CXMLElement* pool) {
  const CMetaNode* filter = report.GetChildOfType(kMetaFilter, true);
  // Tested beforehand so that a filter without categories leaves no Filter element behind.
  if (!filter || !filter->GetChildOfType(kMetaCategory, true)) return;
  std::string ids;
  for (const CMetaNode* node = filter->m_pFirstChild; node; node = node->m_pNext) {
    const auto* category = NodeAs<CMetaCatNode>(node);
    if (!category || category->Type() != kMetaCategory) continue;
    if (!ids.empty()) ids.push_back(',');
    ids += std::to_string(category->m_nCatID);
    // Adds the category's definition to the pool, since the reader can recover code and dimension
    // only from there.
    AddCatToDataPool(*category, pool);
  }
  m_output.Attribute(m_output.Child(connection, "Filter"), "RefIds", ids);
}

// The ReportSettings element appears only when there is something to put in it. Every part asks
// for it with FindOrAddChild, so suppression, ranking, currencies and subsets share one element
// whichever of them comes first.
void XMLTranslator::WriteReportSettings(const CMetaReportSettingsNode& settings,
                                        CXMLElement* layout, CXMLElement* pool) {
  if (settings.m_nSuppression != 0) {
    CXMLElement* element = m_output.FindOrAddChild(layout, "ReportSettings");
    switch (settings.m_nSuppression) {
      case 1: m_output.Attribute(element, "Suppression", "zero"); break;
      case 2: m_output.Attribute(element, "Suppression", "zero-suppress-rows"); break;
      case 3: m_output.Attribute(element, "Suppression", "zero-suppress-cols"); break;
      // Type 4 leaves the element without the attribute, while an unlisted type writes "none". The
      // reader gives 0 for both.
      case 4: break;
      default: m_output.Attribute(element, "Suppression", "none"); break;
    }
  }
  if (const auto* ranking = ChildOfType<CMetaRankingNode>(settings, kMetaRanking))
    AddRankingXML(*ranking, m_output.FindOrAddChild(layout, "ReportSettings"));

  const CMetaNode* currencies = settings.GetChildOfType(kMetaCurrencies, true);
  // Without this test an empty list of currencies would still produce a Currency element.
  if (currencies && currencies->GetChildOfType(kMetaCurrency, true)) {
    CXMLElement* list =
        m_output.Child(m_output.FindOrAddChild(layout, "ReportSettings"), "Currency");
    for (const CMetaNode* node = currencies->m_pFirstChild; node; node = node->m_pNext) {
      const auto* currency = NodeAs<CMetaCurrencyNode>(node);
      if (!currency || currency->Type() != kMetaCurrency) continue;
      CXMLElement* element = m_output.Child(list, "CurrencyInfo");
      AddCatToDataPool(*currency, pool);
      m_output.Attribute(element, "RefId", currency->m_nCatID);
      m_output.Attribute(element, "Currency", currency->m_strCurrency);
    }
  }

  const CMetaNode* sets = settings.GetChildOfType(kMetaSets, true);
  // Subsets go through StandardReporting, which finds its place by climbing from the pool, so the
  // layout is not passed on.
  if (sets && sets->m_pFirstChild)
    WriteSetDefinitions(*sets, m_output.FindOrAddChild(StandardReporting(pool), "QueryList"), pool);
}

void XMLTranslator::AddRankingXML(const CMetaRankingNode& ranking, CXMLElement* report_settings) {
  CXMLElement* element = m_output.FindOrAddChild(report_settings, "Ranking");
  // Negative numbers mean not set and are omitted; 0 is a real value and is written.
  if (ranking.m_nLastID >= 0) m_output.Attribute(element, "LastRankID", ranking.m_nLastID);
  if (ranking.m_nRowIndex >= 0) m_output.Attribute(element, "RowRankIndex", ranking.m_nRowIndex);
  if (ranking.m_nColIndex >= 0) m_output.Attribute(element, "ColRankIndex", ranking.m_nColIndex);
}

// Writes only the flags that are true, since ReadDeployment takes a missing flag as false. A
// deployment with no flag and no filter still gives an empty element, and so reads back as a node.
void XMLTranslator::WriteDeployment(const CMetaReportNode& report, CXMLElement* zorvane) {
  const auto* deployment = ChildOfType<CMetaDeploymentNode>(report, kMetaDeployment);
  if (!deployment) return;
  CXMLElement* element = m_output.Child(zorvane, "Deployment");
  if (deployment->m_bCurrency) m_output.Attribute(element, "Currency", "true");
  if (deployment->m_bLongShortNames) m_output.Attribute(element, "LongShortNames", "true");
  if (deployment->m_bSuppression) m_output.Attribute(element, "Suppression", "true");
  if (deployment->m_bSwapRowColumn) m_output.Attribute(element, "SwapRowColumn", "true");
  for (const CMetaNode* node = deployment->m_pFirstChild; node; node = node->m_pNext) {
    const auto* filter = NodeAs<CMetaDeploymentFilterNode>(node);
    if (filter && filter->Type() == kMetaDeploymentFilter)
      m_output.Attribute(m_output.Child(element, "DimFilter"), "Code", filter->m_strDimCode);
  }
}

// The first category with a given ID decides the pool entry; later ones with that ID are skipped
// even if their code or dimension differs. Callers can therefore call this for every reference
// without checking for duplicates.
void XMLTranslator::AddCatToDataPool(const CMetaCatNode& category, CXMLElement* pool) {
  if (!m_mapWrittenCategories.insert(category.m_nCatID).second) return;
  CXMLElement* element = m_output.Child(pool, "ZVDSID");
  m_output.Attribute(element, "CatId", category.m_nCatID);
  m_output.Attribute(element, "DimIdx", category.m_strDimIdx);
  m_output.Attribute(element, "Code", category.m_strCatCode);
}

void XMLTranslator::AddLevelToDataPool(const CMetaLevelNode& level, CXMLElement* pool) {
  if (!m_mapWrittenLevels.insert(level.m_strLevelCode).second) return;
  CXMLElement* element = m_output.Child(pool, "Level");
  m_output.Attribute(element, "LevelId", level.m_strLevelID);
  m_output.Attribute(element, "DimIdx", level.m_strDimIdx);
  m_output.Attribute(element, "Code", level.m_strLevelCode);
}

// Writes the nested form that ConstructDataPoolMapEntries expects: CatExp, then Op with code
// "rank", then Ref with the category ID. The expression text serves as both identifier and
// duplicate key.
void XMLTranslator::AddCatExpToDataPool(const CMetaRankLabelNode& label, CXMLElement* pool) {
  if (!m_mapWrittenExpressions.insert(label.m_strExpression).second) return;
  CXMLElement* expression = m_output.Child(pool, "CatExp");
  m_output.Attribute(expression, "ExpId", label.m_strExpression);
  CXMLElement* operation = m_output.Child(expression, "Op");
  m_output.Attribute(operation, "Code", "rank");
  m_output.Attribute(operation, "RankId", label.m_nRankIndex);
  m_output.Attribute(m_output.Child(operation, "Ref"), "RefId", label.m_nCatID);
  // The category has to be in the pool too, or the reader would drop the expression. It may follow
  // the expression, because the reader takes all categories before any expression.
  AddCatToDataPool(label, pool);
}

// Climbs from the pool to the report element and comes down the other branch, creating what is
// missing on the way. Repeated calls return the same element, so several callers can add to it.
CXMLElement* XMLTranslator::StandardReporting(CXMLElement* pool) {
  CXMLElement* zorvane = pool ? pool->FindAncestor("ZorvaneReport") : nullptr;
  CXMLElement* layout = m_output.FindOrAddChild(zorvane, "ReportSpecification");
  return m_output.FindOrAddChild(m_output.FindOrAddChild(layout, "ReportSettings"),
                                 "StandardReporting");
}
