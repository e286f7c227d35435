// The label of a rank row or column. It stands beside the label it ranks by and carries that
// label's category, shares a rank definition with its copies, and ranks the leaves of the other
// axis, whose root it knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_definition.h"

class CRankNode : public CLabelNode {
public:
  CRankNode();
  // A rank label read back from a saved report; its definition comes with its metadata.
  CRankNode(bool common, bool hidden, std::string_view dimension_code,
            std::string_view category_code, std::uint32_t category_id, std::string_view title,
            CLabelNode* parent);
  // A free node adopting `definition`, to be inserted beside a label as a template.
  explicit CRankNode(CRankDefinition* definition);
  // The source's label fields under `parent` beside `sibling`, sharing its definition and taking
  // its governing flag; a governing copy governs its new axis.
  CRankNode(CRankNode& source, BaseTypeNode* parent, bool before, BaseTypeNode* sibling);
  // The same with the given kind; the governing flag is copied but the axis is not told.
  CRankNode(CRankNode& source, Type kind, BaseTypeNode* parent, bool before,
            BaseTypeNode* sibling);
  // A rank of `definition` (titled after it) carrying the category of `label`, after `label`
  // under `parent`.
  CRankNode(Type kind, CLabelNode* label, BaseTypeNode* parent, CRankDefinition* definition);
  // A governing rank stops governing its axis.
  ~CRankNode() override;

  // The label fields and both definitions' settings.
  bool operator==(CRankNode& other);

  using CLabelNode::InsertNode;

  // A copy of this rank (its own class, its definition shared).
  CLabelNode* MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) override;
  // A rank of this definition carrying the category of `sibling`, placed after it: how the copies
  // beside every instance of a label get the category they rank by.
  CLabelNode* MakeNode(BaseTypeNode* parent, Type kind, bool before,
                       BaseTypeNode* sibling) override;
  // A rank takes no level of labels below it, only as many levels of dummies.
  void InsertSubTree(const NodeArray& labels) override;
  // The context of the definition and the label are refreshed; the title reads "Rank(...)".
  std::int16_t UpdateLabels(ZVDSCube* cube) override;
  // The parent's extended title and the text inside this title's parentheses.
  std::string GetExtendedCatTitle() override;
  using CLabelNode::GetExtendedCatTitle;
  // A rank is not drilled.
  std::int16_t DrillDown(std::int32_t current, std::int32_t level, std::int32_t child_index,
                         CLabelNode* target, const NodeArray& categories) override;
  std::int16_t DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                       CLabelNode* target, ZVDSCategory* category) override;

  CRankDefinition* GetRankDataPtr() const { return definition_.Get(); }
  // Adopts `definition` and lets go of the former one.
  void SetRankDataPtr(CRankDefinition* definition) { definition_ = RankDefinitionRef(definition); }
  bool IsGoverningRank() const { return governing_; }
  void SetGoverningRank(bool governing) { governing_ = governing; }
  bool ForceRank() const { return force_; }
  void SetForceRank(bool force) { force_ = force; }
  CLabelRoot* GetOppositeAxis() const { return opposite_axis_; }
  void SetOppositeAxis(CLabelRoot* axis) { opposite_axis_ = axis; }
  // An ordinal a saved report gave a leaf of the other axis, with the leaf's category codes
  // (empty when the report did not name a known category).
  struct KeptOrdinal {
    std::int32_t ordinal = -1;
    std::string dimension_code;
    std::string category_code;
    bool in_rank = true;  // whether the leaf was in rank, when the report says (KeepsInRank)
  };
  // One per leaf of the other axis, in the leaves' order when the report was saved.
  std::vector<KeptOrdinal>& GetTempOrdinalList() { return temp_ordinals_; }
  // Whether the kept list says which leaves were in rank; a report written before it did not.
  bool KeepsInRank() const { return temp_in_rank_kept_; }

  // A number of this node's own, never given to another node; labels key their ordinals by it.
  std::uint64_t GetSerial() const { return registration_.serial; }
  // The live rank node of that serial; null once it is gone.
  static CRankNode* FromSerial(std::uint64_t serial);

protected:
  // A rank of `definition` carrying the category of `label`, after it under this node.
  CRankNode* InsertNode(Type kind, CLabelNode* label, CRankDefinition* definition);
  // A saved rank label keeps its definition, its ordinals over the other axis and its sort state;
  // written only once the node knows that axis.
  void ConstructMetadata(CMetaNode* node) override;
  // The label fields, then the definition (shared with a rank of the same expression already on
  // the axis), the governing flag and the saved ordinals. False when no definition comes of it.
  bool ExtractMetaData(CMetaNode* node) override;

private:
  // The definition a saved rank label names; null when the node does not describe one.
  RankDefinitionRef GetRankDefFromMetaData(CMetaNode* node, bool* governing);
  void StoreTempOrdinalList(CMetaNode* node);
  void WriteRankCache(CMetaNode* info);

  // The label fields of `fields` with the given title and kind, holding `definition`.
  CRankNode(const CLabelNode& fields, std::string_view title, Type kind, BaseTypeNode* parent,
            bool before, BaseTypeNode* sibling, CRankDefinition* definition);

  // Keeps the node findable by its serial for exactly its lifetime.
  struct Registration {
    explicit Registration(CRankNode* node);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    std::uint64_t serial;
  };

  RankDefinitionRef definition_;
  bool governing_ = false;
  bool force_ = false;
  CLabelRoot* opposite_axis_ = nullptr;
  std::vector<KeptOrdinal> temp_ordinals_;
  bool temp_in_rank_kept_ = false;
  Registration registration_{this};
};
