// Subset definitions of a report, under "ReportRoot" -> "ReportSettings" -> "Sets": parentage,
// advanced, find and value-restriction subsets, and references to a subset by its key. Their
// Empty resets texts only; flags, numbers, the type and the children stay.
#pragma once

#include <cstdint>
#include <string>

#include "xmltr/meta/meta_node.h"

class CMetaSetRefNode : public CMetaNode {
public:
  CMetaSetRefNode() : CMetaNode(kMetaSetReference) {}
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strSetID;  // the subset's position in the sheet's subset list, in decimal

protected:
  explicit CMetaSetRefNode(std::uint64_t type) : CMetaNode(type) {}
};

class CMetaSetNode : public CMetaSetRefNode {
public:
  CMetaSetNode() : CMetaSetRefNode(kMetaNull) {}
  // Empties name and alias; the key stays.
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strSetName;
  std::string m_strAlias;

protected:
  explicit CMetaSetNode(std::uint64_t type) : CMetaSetRefNode(type) {}
};

class CMetaParentageSetNode : public CMetaSetNode {
public:
  CMetaParentageSetNode() : CMetaSetNode(kMetaParentageSet) {}
  std::string GetNodeString() const override;

  std::int32_t m_nQueryType = 0;  // 0 the root's children, 1 two levels, 2 all descendants
  std::uint32_t m_nCatID = 0;     // the root category
};

class CMetaAdvancedSetNode : public CMetaSetNode {
public:
  CMetaAdvancedSetNode() : CMetaSetNode(kMetaAdvanceSet) {}
  // Empties the dimension code, name and alias; the value restriction and the key stay.
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strValueRestriction;  // key of the restricting value subset; empty when none
  std::string m_strDimCode;
};

class CMetaFindSetNode : public CMetaSetNode {
public:
  CMetaFindSetNode() : CMetaSetNode(kMetaFindSet) {}
  // Empties every text but the key; the flags stay.
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strFindString;
  std::int32_t m_nPatternMatch = 0;  // 0 contains, 1 begins with, 2 ends with
  bool m_bMatchWhole = false;
  bool m_bMatchCase = false;
  bool m_bLongNames = true;
  bool m_bWildCards = false;
  bool m_bShowOptions = false;
  std::string m_strDimCode;  // the searched dimension when exactly one is searched
  std::string m_strCatCode;
};

class CMetaValRestrictNode : public CMetaSetNode {
public:
  // The value is stored first and the count over its first four bytes, so a new node reads
  // count 10 and a value of 1000.0 with its low half replaced.
  CMetaValRestrictNode();
  std::string GetNodeString() const override;

  // One storage, two views: filter kinds 1 and 2 use the count, the others the value.
  union {
    std::int32_t m_nCount;
    double m_dValue;
  };
  double m_dUpperValue = 2000.0;
  std::uint32_t m_nMeasureCatID = 0;
  std::uint32_t m_nDimCatID = 0;
  std::int32_t m_nFilterType = 1;  // one bit, 1 to 128, for restriction types 1 to 8; 0 none
};
