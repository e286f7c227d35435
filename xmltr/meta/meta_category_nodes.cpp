#include "xmltr/meta/meta_category_nodes.h"

#include <functional>

#include "xmltr/meta/node_text.h"

namespace {

int Flag(bool value) { return value ? 1 : 0; }

}  // namespace

void CMetaCatNode::Empty() {
  m_strCatCode.clear();
  m_strDimCode.clear();
  m_strDimIdx.clear();
}

std::string CMetaCatNode::GetNodeString() const {
  return m_strName + FormatNodeText("ID = %d; DIdx = %s; CC = %s; DC=%s;",
                                    static_cast<std::int32_t>(m_nCatID), m_strDimIdx.c_str(),
                                    m_strCatCode.c_str(), m_strDimCode.c_str());
}

std::uint32_t CMetaCatNode::LostCategoryID(const std::string& dimension_code,
                                           const std::string& category_code) {
  const std::size_t hash = std::hash<std::string>{}(dimension_code + '!' + category_code);
  return 0x80000000u | static_cast<std::uint32_t>(hash & 0x7FFFFFFFu);
}

CMetaCatNode& CMetaCatNode::operator=(const CMetaCatNode& source) {
  if (this != &source) {
    m_strDimIdx = source.m_strDimIdx;
    m_nCatID = source.m_nCatID;
    m_strCatCode = source.m_strCatCode;
    m_strDimCode = source.m_strDimCode;
  }
  return *this;
}

std::string CMetaLabelNode::GetNodeString() const {
  return CMetaCatNode::GetNodeString() +
         FormatNodeText(" Lvl=%d;Hd=%d;Sp=%d", Flag(m_bCommon), Flag(m_bHidden),
                        Flag(m_bSuppressed));
}

CMetaLabelNode& CMetaLabelNode::operator=(const CMetaLabelNode& source) {
  CMetaCatNode::operator=(source);
  m_bCommon = source.m_bCommon;
  m_bHidden = source.m_bHidden;
  m_bSuppressed = source.m_bSuppressed;
  return *this;
}

void CMetaSetLabelNode::Empty() {
  m_strSetName.clear();
  CMetaCatNode::Empty();
}

std::string CMetaSetLabelNode::GetNodeString() const {
  return CMetaLabelNode::GetNodeString() + FormatNodeText(" SN = %s;", m_strSetName.c_str());
}

CMetaSetLabelNode& CMetaSetLabelNode::operator=(const CMetaSetLabelNode& source) {
  CMetaLabelNode::operator=(source);
  m_strSetName = source.m_strSetName;
  return *this;
}

void CMetaRankLabelNode::Clear() {
  m_strExpression.clear();
  m_strLabel.clear();
  m_nRankIndex = 0;
}

void CMetaRankLabelNode::Empty() {
  Clear();
  CMetaCatNode::Empty();
}

std::string CMetaRankLabelNode::GetNodeString() const {
  return CMetaLabelNode::GetNodeString() +
         FormatNodeText(" Idx=%d;Exp=%s;L=%s", m_nRankIndex, m_strExpression.c_str(),
                        m_strLabel.c_str());
}

CMetaRankLabelNode& CMetaRankLabelNode::operator=(const CMetaRankLabelNode& source) {
  CMetaLabelNode::operator=(source);
  m_strExpression = source.m_strExpression;
  m_strLabel = source.m_strLabel;
  m_nRankIndex = source.m_nRankIndex;
  return *this;
}

void CMetaRankOrdinalNode::Empty() {
  Clear();
  CMetaCatNode::Empty();
}

std::string CMetaRankOrdinalNode::GetNodeString() const {
  return CMetaCatNode::GetNodeString() + FormatNodeText(" Ord=%d", m_nOrdinal);
}

CMetaRankOrdinalNode& CMetaRankOrdinalNode::operator=(const CMetaRankOrdinalNode& source) {
  CMetaCatNode::operator=(source);
  m_nOrdinal = source.m_nOrdinal;
  m_bInRank = source.m_bInRank;
  return *this;
}

void CMetaCurrencyNode::Empty() {
  m_strCurrency.clear();
  CMetaCatNode::Empty();
}

CMetaCurrencyNode& CMetaCurrencyNode::operator=(const CMetaCurrencyNode& source) {
  CMetaCatNode::operator=(source);
  m_strCurrency = source.m_strCurrency;
  return *this;
}

void CMetaCatExpNode::Empty() {
  m_nType = kMetaCatExp;
  m_nRankID = 0;
  m_pCatNode = nullptr;
  DeleteChildren();
}

std::string CMetaCatExpNode::GetNodeString() const {
  return m_strName + FormatNodeText(" ID=%d", m_nRankID);
}

void CMetaLevelNode::Empty() {
  m_strLevelID.clear();
  m_strLevelCode.clear();
  DeleteChildren();
}

std::string CMetaLevelNode::GetNodeString() const {
  return m_strName + FormatNodeText(" CILC = %s ", m_strLevelCode.c_str());
}

void CMetaDimNode::Clear() {
  m_strDimCode.clear();
  m_strDimIdx.clear();
}

void CMetaDimNode::Empty() {
  Clear();
  DeleteChildren();
}

std::string CMetaDimNode::GetNodeString() const {
  return m_strName +
         FormatNodeText(" Idx = %s; Dim = %s; ", m_strDimIdx.c_str(), m_strDimCode.c_str());
}

void CMetaSetLocNode::Empty() {
  m_bCommon = false;
  m_strSetKey.clear();
  m_strSetName.clear();
  DeleteChildren();
}

// The labels of the key and the name are crossed in this line; the node viewer always showed
// them so.
std::string CMetaSetLocNode::GetNodeString() const {
  return m_strName + FormatNodeText("SN=%s; IL=%d; SID=%s;", m_strSetKey.c_str(),
                                    Flag(m_bCommon), m_strSetName.c_str());
}

CMetaSetLocNode& CMetaSetLocNode::operator=(const CMetaSetLocNode& source) {
  m_bCommon = source.m_bCommon;
  m_strSetKey = source.m_strSetKey;
  m_strSetName = source.m_strSetName;
  return *this;
}
