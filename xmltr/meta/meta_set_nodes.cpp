/*
 * Resets the subset records and builds their one-line viewer texts. Each GetNodeString of a
 * derived kind puts its base's text first and appends its own fields, so a line runs from node
 * name and key through set name and alias to what the kind adds. The Empty overrides of the
 * derived kinds chain only as far as CMetaSetNode, which leaves the key alone.
 */
#include "xmltr/meta/meta_set_nodes.h"

#include "xmltr/meta/node_text.h"

namespace {

int Flag(bool value) { return value ? 1 : 0; }

}  // namespace

void CMetaSetRefNode::Empty() { m_strSetID.clear(); }

std::string CMetaSetRefNode::GetNodeString() const {
  return m_strName + FormatNodeText(" ID = %s; ", m_strSetID.c_str());
}

void CMetaSetNode::Empty() {
  m_strSetName.clear();
  m_strAlias.clear();
}

std::string CMetaSetNode::GetNodeString() const {
  return CMetaSetRefNode::GetNodeString() +
         FormatNodeText(" Name = %s; Alias = %s ", m_strSetName.c_str(), m_strAlias.c_str());
}

std::string CMetaParentageSetNode::GetNodeString() const {
  // The category ID is unsigned but printed with %d, so 4294967295 shows as CID=-1.
  return CMetaSetNode::GetNodeString() +
         FormatNodeText("QT=%d; CID=%d;", m_nQueryType, static_cast<std::int32_t>(m_nCatID));
}

void CMetaAdvancedSetNode::Empty() {
  m_strDimCode.clear();
  CMetaSetNode::Empty();
}

std::string CMetaAdvancedSetNode::GetNodeString() const {
  return CMetaSetNode::GetNodeString() + FormatNodeText("VR = %s; DC = %s; ",
                                                        m_strValueRestriction.c_str(),
                                                        m_strDimCode.c_str());
}

void CMetaFindSetNode::Empty() {
  m_strFindString.clear();
  m_strDimCode.clear();
  m_strCatCode.clear();
  CMetaSetNode::Empty();
}

// The flags print in the order MW, MC, WC, LN, SO, not in their declaration order.
std::string CMetaFindSetNode::GetNodeString() const {
  return CMetaSetNode::GetNodeString() +
         FormatNodeText("FS = %s; PM = %d; MW = %d; MC = %d; WC = %d; LN = %d; SO = %d; "
                        "DC = %s; CC = %s; ",
                        m_strFindString.c_str(), m_nPatternMatch, Flag(m_bMatchWhole),
                        Flag(m_bMatchCase), Flag(m_bWildCards), Flag(m_bLongNames),
                        Flag(m_bShowOptions), m_strDimCode.c_str(), m_strCatCode.c_str());
}

CMetaValRestrictNode::CMetaValRestrictNode() : CMetaSetNode(kMetaValueRestriction) {
  // Both members share storage, so the order matters: with the value stored last, the count of 10
  // that the default filter type 1 uses would be overwritten.
  m_dValue = 1000.0;
  m_nCount = 10;
}

std::string CMetaValRestrictNode::GetNodeString() const {
  // The temporary strings from FixedText live until the full expression ends, so their c_str
  // pointers hold through the call.
  return CMetaSetNode::GetNodeString() +
         FormatNodeText("MCID = %d; DCID = %d; FT = %d; C = %d; V = %s; UV = %s; ",
                        static_cast<std::int32_t>(m_nMeasureCatID),
                        static_cast<std::int32_t>(m_nDimCatID), m_nFilterType, m_nCount,
                        FixedText(m_dValue).c_str(), FixedText(m_dUpperValue).c_str());
}
