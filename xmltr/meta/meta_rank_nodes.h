// Ranks of a crosstab: the report-wide ranking state, and under each rank label the rank's
// definition, its cached ordinals and its sort state. Clear resets the data fields and keeps the
// children; Empty clears and then deletes the children.
#pragma once

#include <cstdint>
#include <string>

#include "xmltr/meta/meta_node.h"

class CMetaRankingNode : public CMetaNode {
public:
  CMetaRankingNode() : CMetaNode(kMetaRanking) {}
  void Empty() override;
  void Clear();
  std::string GetNodeString() const override;

  // -1 where a field does not apply.
  std::int32_t m_nLastID = -1;
  std::int32_t m_nColIndex = -1;
  std::int32_t m_nRowIndex = -1;
};

class CMetaRankInfoNode : public CMetaNode {
public:
  CMetaRankInfoNode() : CMetaNode(kMetaRankInfo) {}
  void Empty() override;
  void Clear();
  std::string GetNodeString() const override;

  std::string m_strLabel;
  std::int32_t m_nSortOrder = 0;  // 0 unsorted, 1 ascending, 2 descending
  std::int32_t m_nInitialSortOrder = 0;
  bool m_bReRank = true;
  bool m_bGoverning = false;
  std::int32_t m_nTopBottom = 1;  // 1 top ordinals shown, 2 bottom ones, 0 neither
  std::int32_t m_nCount = 0;
  bool m_bHighestIsOne = true;
};

class CMetaRankCacheNode : public CMetaNode {
public:
  CMetaRankCacheNode() : CMetaNode(kMetaRankCache) {}
  void Empty() override;
  void Clear() {
    m_nLayer = 0;
    m_bInRankKept = false;
  }
  std::string GetNodeString() const override;

  std::int32_t m_nLayer = 0;
  // The ordinals say which leaves were in rank when the report was saved (m_bInRank); without it
  // that is not known.
  bool m_bInRankKept = false;
};

class CMetaSortControllerNode : public CMetaNode {
public:
  CMetaSortControllerNode() : CMetaNode(kMetaSortController) {}
  void Empty() override;
  void Clear();  // m_bActive stays
  std::string GetNodeString() const override;

  std::int32_t m_nSortBy = 0;  // 1 sort by the rank
  bool m_bAutoSort = false;
  std::string m_strCatID;  // key of the rank's category expression
  std::int32_t m_nSortOrder = 0;
  bool m_bActive = false;  // travels in the tree only, not in the XML
};
