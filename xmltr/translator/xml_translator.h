// The translator between the metadata tree and the two documents the system keeps: the report
// document (a crosstab sheet, saved in workbooks and report files) and the cube-properties
// document (a cube's automatic-open flag and XCode map). The server builds a "ReportRoot" or
// "CubeRoot" tree under AccessMetaRoot() and asks for the text, or hands a text to ReadXML and
// walks the tree it answers. The tree belongs to the translator.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_node.h"
#include "xmltr/meta/meta_rank_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"
#include "xmltr/translator/xml_output.h"
#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_source.h"

// Bounds on what one report document may make: a nest group is copied under every leaf of the
// group before it, so a small hostile document could otherwise ask for an enormous tree. A step
// is one label made or one "Category" element looked at while the axes are read.
inline constexpr std::int32_t kMaxAxisSteps = 1 << 21;
inline constexpr std::int32_t kMaxAxisDepth = 512;
inline constexpr std::int32_t kMaxReportSubsets = 4096;

class XMLTranslator {
public:
  enum ReportType { kNoDocument = 0, kCubeDocument = 1, kReportDocument = 2 };

  XMLTranslator() = default;
  virtual ~XMLTranslator();
  XMLTranslator(const XMLTranslator&) = delete;
  XMLTranslator& operator=(const XMLTranslator&) = delete;

  CMetaNode* AccessMetaRoot() { return &m_MetaRoot; }

  // Parses the text and says which document it is. A text that does not parse, or whose
  // document element is cut short, is neither.
  ReportType ParseAndGetType(const std::string& text);
  // Replaces the tree with the one the document describes and answers its "ReportRoot" or
  // "CubeRoot"; null, with the root left empty and GetReadError() saying why, when the text is
  // not a whole document of either kind or asks for more than the bounds above.
  CMetaNode* ReadXML(const std::string& text);
  const std::string& GetReadError() const { return m_strReadError; }
  // The steps the last read took on the axes (up to one past the bound), the part of its work
  // that the document's size does not bound.
  std::int32_t GetAxisSteps() const { return m_nAxisSteps; }

  // The report document of the "ReportRoot" under the root; empty when there is nothing to write
  // or the document cannot be built. The tree is left as it was.
  std::string GenerateReportXML();
  // The cube-properties document of the "CubeRoot" under the root; the one-character text "\x01"
  // when there is nothing to write or the document cannot be built.
  std::string GenerateCubeXML();

  // Creates or empties the file and writes nothing into it; failures are ignored. Answers 1.
  std::int32_t WriteXML(const std::string& path);

  // The debugging node viewer: it is prepared and released without being shown, so nothing
  // appears and nothing changes, whatever the node and the parent window.
  void DisplayMetaNodeTree(CMetaNode* /*node*/, std::int32_t /*parent_window*/) {}

  // The element's next sibling when its tag is name (the element's own tag when null); else,
  // with create, a new element of that name after the element's siblings; else null.
  CXMLElement* GetNextElementOfTag(CXMLElement* element, bool create, const char* name = nullptr);

private:
  struct NestLists;
  struct AxisGroup;
  struct LeastSteps;

  void InitParser();
  void EmptyPointerMap();
  CMetaNode* FailRead(std::string_view reason);

  // Cube-properties document.
  CMetaNode* ReadCubeXML();

  // Report document, writing.
  bool WriteReport(const CMetaReportNode& report);
  void WriteHeader(const CMetaReportNode& report, CXMLElement* document_element);
  void WriteSheetProperties(const CMetaReportNode& report, CXMLElement* zorvane);
  void WriteDimensions(const CMetaReportNode& report, CXMLElement* pool);
  void WriteFilter(const CMetaReportNode& report, CXMLElement* connection, CXMLElement* pool);
  void WriteReportSettings(const CMetaReportSettingsNode& settings, CXMLElement* layout,
                           CXMLElement* pool);
  void AddRankingXML(const CMetaRankingNode& ranking, CXMLElement* report_settings);
  void WriteDeployment(const CMetaReportNode& report, CXMLElement* zorvane);
  void AddCatToDataPool(const CMetaCatNode& category, CXMLElement* pool);
  void AddLevelToDataPool(const CMetaLevelNode& level, CXMLElement* pool);
  void AddCatExpToDataPool(const CMetaRankLabelNode& label, CXMLElement* pool);

  // Report document, axes.
  CXMLElement* AddAxisElement(CXMLElement* layout, bool column);
  void BuildXMLLabelEntries(const CMetaNode& axis, bool column, CXMLElement* pool,
                            CXMLElement* axis_element);
  void BuildXMLLabelEntries(const AxisGroup& group, const CMetaNode& node, bool top, bool column,
                            CXMLElement* pool, CXMLElement* parent, CXMLElement* group_element,
                            std::int32_t depth);
  std::int32_t AddSetResultXML(const CMetaNode& first, std::string_view key,
                               std::string_view set_name, CXMLElement* pool);
  std::int32_t RecurseSetResults_HELPER(const CMetaNode* first, std::string_view set_name,
                                        CXMLElement* set_element, CXMLElement* pool,
                                        std::int32_t depth);
  static std::int32_t CountElementLevels(const CXMLElement* element, std::string_view name);
  void AddRankXML(const CMetaRankLabelNode& label, CXMLElement* category, CXMLElement* pool,
                  bool column);
  void AddRankCacheXML(const CMetaRankInfoNode& info, CXMLElement* info_element,
                       CXMLElement* pool);
  void AddSortControllerXML(const CMetaSortControllerNode& controller, CXMLElement* info_element,
                            bool column);
  CXMLElement* StandardReporting(CXMLElement* pool);
  std::string SetKeyOfName(std::string_view set_name) const;

  // Report document, subsets.
  void WriteSetDefinitions(const CMetaNode& sets, CXMLElement* query_list, CXMLElement* pool);
  CXMLElement* WriteParentageSetDefinition(const CMetaParentageSetNode& set,
                                           CXMLElement* query_list, CXMLElement* pool);
  CXMLElement* WriteFindSetDefinition(const CMetaFindSetNode& set, CXMLElement* query_list);
  CXMLElement* WriteAdvancedSetDefinition(const CMetaAdvancedSetNode& set,
                                          CXMLElement* query_list, CXMLElement* pool);
  CXMLElement* WriteValueRestriction(const CMetaValRestrictNode& set, CXMLElement* query_list,
                                     CXMLElement* pool);
  void WriteHolderCategories(const CMetaNode& set, std::uint64_t holder, std::uint64_t kind,
                             std::string_view element_name, CXMLElement* parent,
                             CXMLElement* pool);
  CXMLElement* WriteCategory(const CMetaCatNode& category, std::string_view element_name,
                             CXMLElement* parent, CXMLElement* pool);
  CXMLElement* WriteLevelRef(const CMetaLevelNode& level, CXMLElement* parent, CXMLElement* pool);

  // Report document, reading.
  CMetaNode* ReadReportXML();
  bool ConstructDataPoolMapEntries(const CXMLElement& pool, CMetaReportNode& report);
  CMetaNode* ReadDimensionsXML(CMetaReportNode& report, const CXMLElement& pool);
  static std::string GetDimCodeFromMetaData(const CMetaNode* dimensions, std::string_view index);
  void ReadSheetProperties(CMetaNode& settings, const CXMLElement& zorvane);
  void FilterParser(CMetaNode& node, std::string_view ids);
  CMetaCatNode* ReadCategory(std::uint32_t id, CMetaNode* parent,
                             std::uint64_t kind = kMetaCategory);
  CMetaCatNode* ReadCategory(const CXMLElement& element, CMetaNode* parent,
                             std::uint64_t kind = kMetaCategory);
  void ReadReportSettings(const CXMLElement& report_settings, CMetaReportSettingsNode& settings);
  void ReadDeployment(const CXMLElement& zorvane, CMetaReportNode& report);

  // Report document, reading axes.
  bool AxesTooLarge(const CXMLElement* layout);
  LeastSteps LeastStepsOfLevel(const CXMLElement& parent, std::int32_t depth, std::int32_t levels);
  std::uint64_t KindOfLabelRead(const CXMLElement& element);
  bool ReadXMLLabelEntries(CMetaNode& axis, CXMLElement* axis_element);
  bool AddNestGroupToMetaNode(CMetaNode& parent, CXMLElement& group, std::int32_t levels,
                              std::vector<CMetaNode*>& leaves);
  void FillLabel(CMetaNode& node, const CXMLElement& element, const CMetaCatNode& category,
                 const CMetaCatExpNode* expression, bool common, const std::string& set_name);
  std::uint64_t CreateMetaNodeForNestGroup_HELPER(const CXMLElement& element,
                                                  const CMetaCatNode*& category,
                                                  const CMetaCatExpNode*& expression,
                                                  std::string* set_name);
  bool GenerateSetMetadata(const CXMLElement& element, CMetaNode& parent, bool top,
                           NestLists& lists);
  void GenerateRankMetadata(const CMetaCatExpNode& expression, const CXMLElement& element,
                            CMetaRankLabelNode& label);
  void ReadSortControllers(CXMLElement* axis_element, CMetaNode& other_axis);
  CMetaNode* AddLabelNode(CMetaNode& parent, std::uint64_t code);
  bool StandsForRank(const CMetaNode& node) const;
  bool AddRankPlaceholders(CMetaNode& rank, std::int32_t levels, std::vector<CMetaNode*>& leaves);
  bool CountStep();

  // Report document, reading subsets.
  bool ReadSetDefinitions(const CXMLElement& query_list, CMetaNode& sets,
                          const CMetaNode* dimensions);
  CMetaSetNode* ReadParentageSetDefinition(const CXMLElement& element, CMetaNode& sets);
  CMetaSetNode* ReadFindSetDefinition(const CXMLElement& element, CMetaNode& sets,
                                      const CMetaNode* dimensions);
  CMetaSetNode* ReadAdvancedSetDefinition(const CXMLElement& element, CMetaNode& sets,
                                          const CMetaNode* dimensions);
  CMetaSetNode* ReadValueRestriction(const CXMLElement& element, CMetaNode& sets);
  CMetaLevelNode* ReadLevelRef(const CXMLElement& element, CMetaNode& levels);

  CMetaNode m_MetaRoot;

  // Scratch of one write.
  XMLOutput m_output;
  std::set<std::string> m_mapWrittenLevels;
  std::set<std::uint32_t> m_mapWrittenCategories;
  std::set<std::string> m_mapWrittenExpressions;
  std::map<std::string, std::string> m_mapDimIndex;
  const CMetaNode* m_pWrittenSets = nullptr;  // "Sets" of the report being written

  // Scratch of one read. The data pool's nodes live here, outside the tree; expressions point
  // at categories of m_mapCategories, whose nodes therefore never move or go while it is filled.
  std::map<std::uint32_t, std::unique_ptr<CMetaCatNode>> m_mapCategories;
  std::map<std::string, std::unique_ptr<CMetaLevelNode>> m_mapLevels;
  std::map<std::string, std::unique_ptr<CMetaCatExpNode>> m_mapExpressions;
  std::map<std::string, CMetaSetNode*> m_mapSets;  // nodes of the tree, not owned
  CMetaNode* m_pLastSetParent = nullptr;            // not owned
  std::set<const CMetaNode*> m_setRankPlaceholders;  // placeholders below a rank label, not owned
  std::int32_t m_nAxisSteps = 0;
  std::string m_strReadError;

  std::unique_ptr<CXMLSource> m_pSource;
  std::unique_ptr<CXMLDocument> m_pXMLDocument;
};
