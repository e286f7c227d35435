// Records of a report as a whole and of a cube's saved properties: the report root with its cube
// connection, sheet properties, report settings, XCode pairs, deployment options and the portal
// news item.
#pragma once

#include <cstdint>
#include <string>

#include "xmltr/meta/meta_node.h"

class CMetaReportNode : public CMetaNode {
public:
  CMetaReportNode() : CMetaNode(kMetaReportRoot) {}
  // Resets the connection and texts (not m_bNativeReport), the type to 0x1, deletes the children.
  void Empty() override;
  std::string GetNodeString() const override;

  std::int32_t m_nConnectionType = 0;  // 0 not given, 1 local cube file, 2 remote cube
  std::string m_strTitle;
  std::string m_strCubeName;
  std::string m_strCubeLocation;
  bool m_bNativeReport = false;  // the document's author is the product itself

protected:
  explicit CMetaReportNode(std::uint64_t type) : CMetaNode(type) {}
  void ResetConnection();
};

class CMetaCubeNode : public CMetaReportNode {
public:
  CMetaCubeNode() : CMetaReportNode(kMetaCubeRoot) {}
  // As the report node, but the type stays as it is.
  void Empty() override;
  std::string GetNodeString() const override;

  bool m_bAutoOpen = false;
  std::int32_t m_nXCodeCount = 0;
};

class CMetaSheetPropsNode : public CMetaNode {
public:
  CMetaSheetPropsNode() : CMetaNode(kMetaSheetProperties) {}
  std::string GetNodeString() const override;

  // 0x01 refresh on open, 0x02 format measures, 0x04 format borders, 0x08 indent,
  // 0x10 generate queries, 0x20 bold drill-up cues, 0x40 show the filter on the sheet.
  std::uint32_t m_nProperties = 0;
  // Whether the axes' categories are refreshed from the cube before an update: 1 on, 0 off, -1
  // not said (a document written before it was kept), which leaves the sheet's own setting.
  std::int32_t m_nUpdateCategories = -1;
  std::int32_t m_nRows = 0;
  std::int32_t m_nCols = 0;
};

class CMetaReportSettingsNode : public CMetaNode {
public:
  CMetaReportSettingsNode() : CMetaNode(kMetaReportSettings) {}
  void Empty() override;
  std::string GetNodeString() const override;

  std::int32_t m_nSuppression = 0;  // 0 none, 1 rows and columns, 2 rows only, 3 columns only
};

class CMetaXCodeNode : public CMetaNode {
public:
  CMetaXCodeNode() : CMetaNode(kMetaXCode) {}
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strXCode;
  std::string m_strCICode;  // the key of the cube's XCode map: the code the XCode stands for
};

class CMetaDeploymentNode : public CMetaNode {
public:
  CMetaDeploymentNode() : CMetaNode(kMetaDeployment) {}
  void Empty() override;
  void Clear();  // the four flags only; the children stay

  bool m_bLongShortNames = false;
  bool m_bCurrency = false;
  bool m_bSuppression = false;
  bool m_bSwapRowColumn = false;
};

class CMetaDeploymentFilterNode : public CMetaNode {
public:
  CMetaDeploymentFilterNode() : CMetaNode(kMetaDeploymentFilter) {}
  void Empty() override;
  void Clear() { m_strDimCode.clear(); }

  std::string m_strDimCode;
};

class CMetaNewsItemNode : public CMetaNode {
public:
  CMetaNewsItemNode() : CMetaNode(kMetaNewsItem) {}
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strNewsItemID;
};
