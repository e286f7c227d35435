#include "xmltr/meta/meta_report_nodes.h"

#include "xmltr/meta/node_text.h"

void CMetaReportNode::ResetConnection() {
  m_nConnectionType = 0;
  m_strCubeLocation.clear();
  m_strCubeName.clear();
  m_strTitle.clear();
}

void CMetaReportNode::Empty() {
  m_nType = kMetaReportRoot;
  ResetConnection();
  DeleteChildren();
}

std::string CMetaReportNode::GetNodeString() const {
  return CMetaNode::GetNodeString() +
         FormatNodeText("RT = %s; IR = %d; CN = %s; CL = %s; ", m_strTitle.c_str(),
                        m_nConnectionType == 2 ? 1 : 0, m_strCubeName.c_str(),
                        m_strCubeLocation.c_str());
}

void CMetaCubeNode::Empty() {
  m_bAutoOpen = false;
  m_nXCodeCount = 0;
  ResetConnection();
  DeleteChildren();
}

std::string CMetaCubeNode::GetNodeString() const {
  return CMetaReportNode::GetNodeString() +
         FormatNodeText(" O=%d;XC=%d", m_bAutoOpen ? 1 : 0, m_nXCodeCount);
}

std::string CMetaSheetPropsNode::GetNodeString() const {
  return CMetaNode::GetNodeString() +
         FormatNodeText("PROP=%d;", static_cast<std::int32_t>(m_nProperties));
}

void CMetaReportSettingsNode::Empty() {
  m_nSuppression = 0;
  DeleteChildren();
}

std::string CMetaReportSettingsNode::GetNodeString() const {
  return CMetaNode::GetNodeString() + FormatNodeText("ST=%d;", m_nSuppression);
}

void CMetaXCodeNode::Empty() {
  m_strXCode.clear();
  m_strCICode.clear();
  DeleteChildren();
}

std::string CMetaXCodeNode::GetNodeString() const {
  return CMetaNode::GetNodeString() +
         FormatNodeText(" CI=%s;XC=%s", m_strCICode.c_str(), m_strXCode.c_str());
}

void CMetaDeploymentNode::Clear() {
  m_bLongShortNames = false;
  m_bCurrency = false;
  m_bSuppression = false;
  m_bSwapRowColumn = false;
}

void CMetaDeploymentNode::Empty() {
  Clear();
  DeleteChildren();
}

void CMetaDeploymentFilterNode::Empty() {
  Clear();
  DeleteChildren();
}

void CMetaNewsItemNode::Empty() {
  m_strNewsItemID.clear();
  DeleteChildren();
}

std::string CMetaNewsItemNode::GetNodeString() const {
  return CMetaNode::GetNodeString() + FormatNodeText("NIID = %s; ", m_strNewsItemID.c_str());
}
