// A subset on a crosstab axis: one subset node (kind 32) with the subset's member labels (kind 64)
// below it, nested by the subset's levels; below the deepest members hang the labels of the axis
// levels that follow the subset (the payload). A subset node is transparent: it takes no level of
// its own, and position, count and edit walks pass through it as if its members were its parent's
// children. Each occurrence of a subset on an axis is an instance with a subset node of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nodes/labels/label_node.h"

class CSetDefinition;
class CSetNode;

// A member of a subset instance.
class CSetLabel : public CLabelNode {
public:
  CSetLabel();
  // Appended under `parent`, its XCode from the parent's cube.
  CSetLabel(bool common, std::string_view title, std::string_view dimension_code,
            std::string_view category_code, CLabelNode* parent, std::uint32_t category_id);
  CSetLabel(bool common, std::string_view title, std::string_view dimension_code,
            std::string_view category_code, Type kind, std::uint32_t category_id,
            BaseTypeNode* parent, bool before, BaseTypeNode* sibling);
  // The source's label data and a copy of its rank data; not suppressed, no percentile.
  CSetLabel(CSetLabel& source, BaseTypeNode* parent, bool before, BaseTypeNode* sibling);
  CSetLabel(CSetLabel& source, Type kind, BaseTypeNode* parent, bool before, BaseTypeNode* sibling);

  // The nearest subset node from here up.
  virtual CSetNode* GetSetNode();
  // Whether this member is on the subset's deepest level.
  virtual bool EndOfSet();
  virtual std::int32_t CountLevelsInSet();
  // Plain labels of kind 8 for the members below `target`, with what hangs below them.
  virtual void ConvertSubsetToLabels(CLabelNode* target);
  // This member and the members below it, in tree order.
  virtual void GetAllSetLabelNodes(NodeArray& nodes);
  // The deepest member along first children.
  CSetLabel* GetEndOfSet();

  // New labels at a member go beside its whole subset.
  std::int16_t InsertCategoryAt(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                CLabelNode* target, const NodeArray& labels, bool before) override;
  using CLabelNode::InsertCategoryAt;
  // A member is never drilled itself; the walk goes on to its children.
  std::int16_t DrillDown(std::int32_t current, std::int32_t level, std::int32_t child_index,
                         CLabelNode* target, const NodeArray& categories) override;
  std::int16_t DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                       CLabelNode* target, ZVDSCategory* category) override;
  std::int16_t DrillToLeaf(std::int32_t current, std::int32_t level, std::int32_t child_index,
                           CLabelNode* target, const NodeArray& categories) override;
  std::int16_t ExpandChildren() override { return 0; }
  CLabelNode* MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) override;
  CLabelNode* MakeNode(BaseTypeNode* parent, Type kind, bool before,
                       BaseTypeNode* sibling) override;

protected:
  void ConstructMetadata(CMetaNode* node) override;
  CLabelNode* AddSetLabelFromMetaData(CMetaSetLabelNode* node) override;
  // A plain label copy of the member `child` under `target`, after `sibling` when given.
  static CLabelNode* PlainCopy(CSetLabel& child, CLabelNode* target, BaseTypeNode* sibling);
  static bool IsMember(const BaseTypeNode* node);
};

// The heading node of one subset instance: its title is the subset's title.
class CSetNode : public CSetLabel {
public:
  CSetNode(ZVDSCube* cube, bool common, std::string_view name, CLabelNode* parent);
  // The cube taken from the parent.
  CSetNode(bool common, std::string_view name, CLabelNode* parent);
  // Category ID 0, beside `sibling`.
  CSetNode(ZVDSCube* cube, bool common, std::string_view name, CLabelNode* parent,
           CLabelNode* sibling, bool before);
  CSetNode(CSetNode& source, BaseTypeNode* parent, bool before, BaseTypeNode* sibling);
  CSetNode(CSetNode& source, Type kind, BaseTypeNode* parent, bool before, BaseTypeNode* sibling);
  CSetNode& operator=(const CSetNode& other);

  const std::string& GetAlias() const { return alias_; }
  void SetAlias(std::string alias) { alias_ = std::move(alias); }

  std::int32_t GetLevel() const override;
  void GetNodesAtLevel(NodeArray& nodes, std::int32_t level, std::int32_t current) override;
  bool EveryWhereOfType(Type type, std::int32_t level, std::int32_t target) override;
  std::string GetExtendedCatTitle() override;
  using CLabelNode::GetExtendedCatTitle;
  std::int32_t GetNumLevels() override;
  std::int16_t InsertLevelAt(std::int32_t current, std::int32_t level, std::int32_t child_index,
                             CLabelNode* target, bool local, const NodeArray& labels, bool expand,
                             CLabelNode* scratch) override;
  std::int16_t InsertCategoryAt(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                CLabelNode* target, const NodeArray& labels,
                                CLabelNode* kind_template) override;
  std::int16_t InsertCategoryAt(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                CLabelNode* target, const NodeArray& labels, bool before) override;
  std::int16_t DrillDown(std::int32_t current, std::int32_t level, std::int32_t child_index,
                         CLabelNode* target, const NodeArray& categories) override;
  std::int16_t DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                       CLabelNode* target, ZVDSCategory* category) override;
  std::int16_t DrillToLeaf(std::int32_t current, std::int32_t level, std::int32_t child_index,
                           CLabelNode* target, const NodeArray& categories) override;
  std::int16_t SetHiddenSel(std::int32_t current, std::int32_t level, std::int32_t child_index,
                            CLabelNode* target, bool hidden) override;
  std::int16_t SetHiddenUnSel(std::int32_t current, std::int32_t level, std::int32_t child_index,
                              CLabelNode* target) override;
  CLabelNode* GetNode(std::int32_t level, std::int32_t index, bool suppress, std::int32_t current,
                      std::int32_t before, bool exact) override;
  std::int32_t CountLeavesUpTo(bool suppress, bool all_ranks, std::int32_t limit) override;
  std::int32_t CountRankLeaves(bool suppress, bool all_ranks) override;
  using CLabelNode::GetLeaves;
  std::int32_t GetLeaves(NodeArray& leaves, bool suppress, bool all_ranks,
                         bool include_hidden) override;
  // Rebuilds this instance when it shows the subset titled `title`, keeping the members' report
  // attributes and the payload; instances in the payload follow.
  void UpdateSets(std::string title, CSetDefinition* subset, ZVDSCube* cube) override;
  // Removes every instance of the subset here and below, keeping the payload.
  void DeleteSubset(CSetDefinition* subset, ZVDSCube* cube, bool flag) override;
  ZVDSCube* GetCube() override { return cube_; }
  std::int16_t UpdateLabels(ZVDSCube* cube) override;
  std::int16_t DeleteLevelAt(std::int32_t current, std::int32_t level, CLabelNode* target,
                             CLabelNode* scratch) override;
  bool LeavesWithItsLevel() const override { return false; }
  std::int16_t DeleteCategoryAt(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                CLabelNode* target, CLabelNode* candidate,
                                CLabelNode* scratch) override;
  std::int16_t InsertDummyNodeEx(CLabelNode* parent) override;
  CLabelNode* MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) override;
  CLabelNode* MakeNode(BaseTypeNode* parent, Type kind, bool before,
                       BaseTypeNode* sibling) override;
  // A label added beside the subset goes beside the whole subset.
  CLabelNode* AddSubTree(CLabelNode* label, BaseTypeNode* sibling, bool copy_children,
                         bool before) override;
  void InsertSubTree(const NodeArray& labels) override;
  CSetNode* GetSetNode() override { return this; }
  std::int32_t CountLevelsInSet() override;
  void ConvertSubsetToLabels(CLabelNode* target) override;
  void GetAllSetLabelNodes(NodeArray& nodes) override;
  // False for an empty instance that takes no place: beside labels that do (unless real labels
  // hang below its dummies), after another empty instance, or alone on an axis's top level
  // without a payload.
  bool IsBranchVisible();

  // Moves the payload into `scratch` (emptied first, when given) and destroys the members.
  void DeleteSet(CLabelNode* scratch);

protected:
  void ConstructMetadata(CMetaNode* node) override;
  bool ExtractMetaData(CMetaNode* node) override;

private:
  std::string alias_;
  ZVDSCube* cube_ = nullptr;
};
