// Categories and the crosstab axes of a report: a category reference and the kinds built on it
// (axis labels, subset labels, rank labels, cached rank ordinals, currencies), and the records of
// the axes' structure (dimensions, levels, subset nodes among the labels, rank expressions).
#pragma once

#include <cstdint>
#include <string>

#include "xmltr/meta/meta_node.h"

class CMetaCatNode : public CMetaNode {
public:
  CMetaCatNode() : CMetaNode(kMetaCategory) {}
  // Empties the three texts; the ID, the label flags and the children stay.
  void Empty() override;
  std::string GetNodeString() const override;
  // Copies the category data only: name, type and links stay.
  virtual CMetaCatNode& operator=(const CMetaCatNode& source);

  // A report keys each category by its ID, and a category the cube lost has none (0): two of them
  // would read back under one code. One is written under an ID made from its codes, in the upper
  // half of the range; the cube moves it off an ID one of its own categories has.
  static std::uint32_t LostCategoryID(const std::string& dimension_code,
                                      const std::string& category_code);

  std::string m_strDimIdx;  // position of the category's dimension in the cube, in decimal
  std::uint32_t m_nCatID = 0xFFFFFFFF;  // no category
  std::string m_strCatCode;
  std::string m_strDimCode;

protected:
  explicit CMetaCatNode(std::uint64_t type) : CMetaNode(type) {}
};

class CMetaLabelNode : public CMetaCatNode {
public:
  CMetaLabelNode() : CMetaCatNode(kMetaLabel) {}
  std::string GetNodeString() const override;
  using CMetaCatNode::operator=;
  CMetaLabelNode& operator=(const CMetaLabelNode& source);

  bool m_bCommon = false;
  bool m_bHidden = false;
  bool m_bSuppressed = false;

protected:
  explicit CMetaLabelNode(std::uint64_t type) : CMetaCatNode(type) {}
};

class CMetaSetLabelNode : public CMetaLabelNode {
public:
  CMetaSetLabelNode() : CMetaLabelNode(kMetaSetLabel) {}
  void Empty() override;
  std::string GetNodeString() const override;
  using CMetaLabelNode::operator=;
  CMetaSetLabelNode& operator=(const CMetaSetLabelNode& source);

  std::string m_strSetName;
};

class CMetaRankLabelNode : public CMetaLabelNode {
public:
  CMetaRankLabelNode() : CMetaLabelNode(kMetaRankLabel) {}
  void Empty() override;
  void Clear();  // the rank fields only
  std::string GetNodeString() const override;
  using CMetaLabelNode::operator=;
  CMetaRankLabelNode& operator=(const CMetaRankLabelNode& source);

  std::string m_strExpression;  // key of the rank's category expression
  std::string m_strLabel;
  std::int32_t m_nRankIndex = 0;
};

class CMetaRankOrdinalNode : public CMetaCatNode {
public:
  CMetaRankOrdinalNode() : CMetaCatNode(kMetaRankOrdinal) {}
  void Empty() override;
  void Clear() {
    m_nOrdinal = 0;
    m_bInRank = true;
  }
  std::string GetNodeString() const override;
  using CMetaCatNode::operator=;
  CMetaRankOrdinalNode& operator=(const CMetaRankOrdinalNode& source);

  std::int32_t m_nOrdinal = 0;  // -1: not ranked
  bool m_bInRank = true;        // false: the leaf was left out by its axis's governing rank
};

class CMetaCurrencyNode : public CMetaCatNode {
public:
  CMetaCurrencyNode() : CMetaCatNode(kMetaCurrency) {}
  void Empty() override;
  using CMetaCatNode::operator=;
  CMetaCurrencyNode& operator=(const CMetaCurrencyNode& source);

  std::string m_strCurrency;
};

// A rank expression of the report reader's data pool; it lives outside any tree.
class CMetaCatExpNode : public CMetaNode {
public:
  CMetaCatExpNode() : CMetaNode(kMetaCatExp) {}
  void Empty() override;
  std::string GetNodeString() const override;

  std::int32_t m_nRankID = 0;
  CMetaCatNode* m_pCatNode = nullptr;  // not owned
};

class CMetaLevelNode : public CMetaNode {
public:
  CMetaLevelNode() : CMetaNode(kMetaLevel) {}
  // Empties the level code and ID (m_strDimIdx stays) and deletes the children.
  void Empty() override;
  std::string GetNodeString() const override;

  std::string m_strLevelCode;
  std::string m_strDimIdx;
  std::string m_strLevelID;
};

class CMetaDimNode : public CMetaNode {
public:
  CMetaDimNode() : CMetaNode(kMetaDimension) {}
  void Empty() override;
  std::string GetNodeString() const override;
  virtual void Clear();

  std::string m_strDimCode;
  std::string m_strDimIdx;
};

// A subset node placed among the labels of an axis; its children are the member labels.
class CMetaSetLocNode : public CMetaNode {
public:
  CMetaSetLocNode() : CMetaNode(kMetaSetLoc) {}
  void Empty() override;
  std::string GetNodeString() const override;
  CMetaSetLocNode& operator=(const CMetaSetLocNode& source);

  bool m_bCommon = false;
  std::string m_strSetKey;
  std::string m_strSetName;
};
