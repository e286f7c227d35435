#include "xmltr/meta/meta_rank_nodes.h"

#include "xmltr/meta/node_text.h"

namespace {

int Flag(bool value) { return value ? 1 : 0; }

}  // namespace

void CMetaRankingNode::Clear() {
  m_nLastID = -1;
  m_nColIndex = -1;
  m_nRowIndex = -1;
}

void CMetaRankingNode::Empty() {
  Clear();
  DeleteChildren();
}

std::string CMetaRankingNode::GetNodeString() const {
  return m_strName + FormatNodeText(" LstId=%d;ColIdx=%d;RowIdx=%d", m_nLastID, m_nColIndex,
                                    m_nRowIndex);
}

void CMetaRankInfoNode::Clear() {
  m_strLabel.clear();
  m_nSortOrder = 0;
  m_nInitialSortOrder = 0;
  m_bReRank = true;
  m_bGoverning = false;
  m_nTopBottom = 1;
  m_nCount = 0;
  m_bHighestIsOne = true;
}

void CMetaRankInfoNode::Empty() {
  Clear();
  DeleteChildren();
}

std::string CMetaRankInfoNode::GetNodeString() const {
  return m_strName + FormatNodeText(" L=%s;RR=%d;H1=%d;Gov=%d;Cnt=%d;SO=%d;OSO=%d;TB=%d",
                                    m_strLabel.c_str(), Flag(m_bReRank), Flag(m_bHighestIsOne),
                                    Flag(m_bGoverning), m_nCount, m_nSortOrder,
                                    m_nInitialSortOrder, m_nTopBottom);
}

void CMetaRankCacheNode::Empty() {
  Clear();
  DeleteChildren();
}

std::string CMetaRankCacheNode::GetNodeString() const {
  return m_strName + FormatNodeText(" Lyr=%d", m_nLayer);
}

void CMetaSortControllerNode::Clear() {
  m_nSortBy = 0;
  m_bAutoSort = false;
  m_strCatID.clear();
  m_nSortOrder = 0;
}

void CMetaSortControllerNode::Empty() {
  Clear();
  DeleteChildren();
}

// "Act" prints before "Auto", which is not the declaration order.
std::string CMetaSortControllerNode::GetNodeString() const {
  return m_strName + FormatNodeText(" CatID=%s;Act=%d;Auto=%d;SO=%d;SB=%d", m_strCatID.c_str(),
                                    Flag(m_bActive), Flag(m_bAutoSort), m_nSortOrder,
                                    m_nSortBy);
}
